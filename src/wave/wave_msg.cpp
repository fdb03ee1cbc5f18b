/*
 * Turns mixed text and numbers into message lines and routes them to the console, the log or both.
 * A failed read ends here too, in a stop that quotes the offending input line.
 */
#include "wave/wave_msg.hpp"

#include <fmt/format.h>

#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"

namespace tav {

WaveItem::WaveItem(int v) : text(fmt::format("{}", v)) {}
WaveItem::WaveItem(long long v) : text(fmt::format("{}", v)) {}
WaveItem::WaveItem(float v) : text(fmt::format("{}", v)) {}
WaveItem::WaveItem(double v) : text(fmt::format("{}", v)) {}

std::string wave_free(std::initializer_list<WaveItem> items) {
  std::string line;
  for (const WaveItem& it : items) {
    // The first item gets no separator, and a blank on either side of a join counts as one: "No. "
    // then 3 gives "No. 3".
    bool joined = line.empty() || line.back() == ' ' || (!it.text.empty() && it.text.front() == ' ');
    if (!joined) line += ' ';
    line += it.text;
  }
  return " " + line;
}

void wave_say(const std::string& line) { console_line(line); }

void wave_log(const std::string& line) {
  bool opened = diag_log_open();
  diag_log_line(line);
  // A log the caller already held open stays open for its next lines.
  if (opened) diag_log_close();
}

void wave_say_log(const std::string& line) {
  console_line(line);
  if (run.run_mode == kRunCoupled) wave_log(line);
}

void wave_read_error(const std::string& what, const CardFile& file, int status) {
  const std::string head = "Could not read " + what + " from file: " + file.name();
  const int n = file.line_number();
  // With no line read yet there is nothing to step back to; this call must not return.
  if (status == kReadEnd || n == 0) diag_print_error(head, "  The file ends after line " + fmt::format("{}", n));
  // The reader stands after the line it failed on: step back to show it.
  CardFile copy = file;
  copy.backspace();
  std::string text;
  copy.read_line(text);
  diag_print_error(head, "  Line " + fmt::format("{}", n) + ": " + text);
}

}  // namespace tav
