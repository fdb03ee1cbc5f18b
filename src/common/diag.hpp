// Messages, warnings and fatal errors to the console and the log file, and the diagnostic
// module (its defaults, cards and summary). Every line reaches the console first, then the log.
// The log stays closed between messages: a writer that finds it closed opens it for appending,
// writes and closes it again, so the log on disk is always complete.
#pragma once
#include <array>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/card_suggest.hpp"

namespace tav {

class CardFile;

struct DiagVars {
  int unit = 9;                         // channel number of the log file (kept for reports)
  std::string file = "TAV_DIAG.txt";    // log file name
  bool debug_mode = false;              // extra diagnostic output in other modules
  int level = 0;                        // diagnostic level (stored only)
  std::array<std::string, 8> msg;       // scratch lines a caller may compose a message in
  std::FILE* log = nullptr;             // the open log, or null while closed
  std::FILE* console = nullptr;         // console output; null means standard output
  std::FILE* input = nullptr;           // console input; null means standard input
};
extern DiagVars diag;

// Console and log primitives. Lines are written with trailing blanks removed.
std::FILE* console_out();
std::FILE* console_in();
void console_line(std::string_view line);
// A free-format console line: begins with one blank column.
void console_free(std::string_view text);
// Reads one line from the console; false at end of input.
bool console_read_line(std::string& line);

// Creates the log anew (replacing an earlier one) and leaves it open.
// Writes text as it stands (newlines included) to the console only; the data file library's
// diagnostic lines come through here.
void diag_console_text(std::string_view text);
void diag_log_create();
// Opens the log for appending if it is closed; returns true when this call opened it.
bool diag_log_open();
void diag_log_close();
bool diag_log_is_open();
void diag_log_line(std::string_view line);

// Writes the lines to the console, then the same lines to the log (opened and closed around
// them when it was closed). The block writer of settings summaries and reports.
void diag_write_block(const std::vector<std::string>& lines);

void diag_print_message_lines(const std::vector<std::string_view>& lines);
void diag_print_warning_lines(const std::vector<std::string_view>& lines);
[[noreturn]] void diag_print_error_lines(const std::vector<std::string_view>& lines);

// An informational message of one to eight lines.
template <class... S>
void diag_print_message(const S&... lines) {
  diag_print_message_lines({std::string_view(lines)...});
}
// A warning: an empty line, "WARNING: " and line 1, the further lines, an empty line.
template <class... S>
void diag_print_warning(const S&... lines) {
  diag_print_warning_lines({std::string_view(lines)...});
}
// A fatal error: an empty line, "ERROR: " and line 1, the further lines; the log is closed and
// FatalError is thrown, which main turns into the key prompt and a non-zero exit.
template <class... S>
[[noreturn]] void diag_print_error(const S&... lines) {
  diag_print_error_lines({std::string_view(lines)...});
}

// The pause before a fatal stop: the prompt, then one console line (returns at end of input).
// Text output files the model writes: a write that did not reach the disk (a full disk, a
// file-size limit) stops the run naming the file and the system's reason. The flush keeps the
// file open; the close leaves the handle null. A null handle is left alone.
void diag_flush_output(std::FILE* fp, const std::string& name);
void diag_close_output(std::FILE*& fp, const std::string& name);

void diag_pause();

// Diagnostic module.
void diag_default();
void diag_cards(CardFile& cards, const std::string& card, bool& found);
// The diagnostic cards, for the card reference.
struct CardDoc;
std::vector<CardDoc> diag_card_reference();
void diag_print();

}  // namespace tav
