/*
 * Sends text to the console and the log through the shared state in `diag`, where a null console
 * or input handle selects the standard stream and a null log handle means closed. Messages,
 * warnings and report blocks become a list of lines for write_both, which opens the log if needed
 * and has check_log_written confirm the write. Fatal errors write their lines themselves, close
 * the log and throw FatalError; failures of model output files end there too.
 */
#include "common/diag.hpp"

#include <cerrno>
#include <cstring>
#include <utility>

#include "base/fatal.hpp"
#include "base/fixfmt.hpp"

namespace tav {

DiagVars diag;

std::FILE* console_out() { return diag.console ? diag.console : stdout; }
std::FILE* console_in() { return diag.input ? diag.input : stdin; }

void diag_console_text(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), console_out());
  std::fflush(console_out());
}

static void put_line(std::FILE* f, std::string_view line) {
  std::string t = rtrim(line);
  t += '\n';
  std::fwrite(t.data(), 1, t.size(), f);
}

void console_line(std::string_view line) {
  put_line(console_out(), line);
  std::fflush(console_out());
}

void console_free(std::string_view text) { console_line(" " + std::string(text)); }

bool console_read_line(std::string& line) {
  line.clear();
  std::FILE* in = console_in();
  int c;
  bool any = false;
  while ((c = std::fgetc(in)) != EOF) {
    any = true;
    if (c == '\n') return true;
    line += static_cast<char>(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // A last line without its newline still counts as read; false means that not one character came
  // before the end.
  return any;
}

void diag_log_create() {
  // Closing first keeps an already open handle from being lost when fopen replaces it.
  diag_log_close();
  diag.log = std::fopen(rtrim(diag.file).c_str(), "w");
  if (!diag.log) throw FatalError("cannot create log file " + rtrim(diag.file));
}

// The result tells the caller whether closing is its job: a log that was already open stays open
// for whoever opened it.
bool diag_log_open() {
  if (diag.log) return false;
  diag.log = std::fopen(rtrim(diag.file).c_str(), "a");
  if (!diag.log) throw FatalError("cannot open log file " + rtrim(diag.file));
  return true;
}

void diag_log_close() {
  if (diag.log) {
    std::fclose(diag.log);
    diag.log = nullptr;
  }
}

bool diag_log_is_open() { return diag.log != nullptr; }

void diag_log_line(std::string_view line) {
  if (diag.log) put_line(diag.log, line);
}

namespace {
// A log that cannot take its lines (a full disk) stops the run at once with the reason on the
// console, rather than going on with a log cut short.
void check_log_written(bool close_after) {
  std::FILE* f = diag.log;
  const bool flushed = std::fflush(f) == 0 && !std::ferror(f);
  // Saved now because fclose below may change errno.
  const int err = errno;
  bool ok = flushed;
  if (close_after || !flushed) {
    // Cleared before the close so that nothing later writes through a dead handle, even when the
    // throw below is caught.
    diag.log = nullptr;
    ok = (std::fclose(f) == 0) && ok;
  }
  if (ok) return;
  const std::string reason = std::strerror(flushed ? errno : err);
  // Written straight to the console: diag_print_error would open the failing log again.
  for (const std::string& l : {std::string(), "ERROR: Could not write the log file: " + rtrim(diag.file), "  " + reason})
    put_line(console_out(), l);
  std::fflush(console_out());
  throw FatalError("could not write the log file " + rtrim(diag.file));
}

void write_both(const std::vector<std::string>& lines) {
  bool opened = diag_log_open();
  for (const auto& l : lines) put_line(console_out(), l);
  std::fflush(console_out());
  for (const auto& l : lines) put_line(diag.log, l);
  check_log_written(opened);
}
}  // namespace

void diag_write_block(const std::vector<std::string>& lines) { write_both(lines); }

void diag_print_message_lines(const std::vector<std::string_view>& lines) {
  write_both(std::vector<std::string>(lines.begin(), lines.end()));
}

void diag_print_warning_lines(const std::vector<std::string_view>& lines) {
  std::vector<std::string> out;
  out.emplace_back();
  for (std::size_t i = 0; i < lines.size(); ++i)
    out.push_back(i == 0 ? "WARNING: " + rtrim(lines[i]) : std::string(lines[i]));
  out.emplace_back();
  write_both(out);
}

// The lines "Could not find file: " and "a.txt" print as an empty line, "ERROR: Could not find
// file:" and "a.txt"; the exception carries only "Could not find file:".
void diag_print_error_lines(const std::vector<std::string_view>& lines) {
  std::vector<std::string> out;
  out.emplace_back();
  for (std::size_t i = 0; i < lines.size(); ++i)
    out.push_back(i == 0 ? "ERROR: " + rtrim(lines[i]) : std::string(lines[i]));
  diag_log_open();
  for (const auto& l : out) put_line(console_out(), l);
  std::fflush(console_out());
  for (const auto& l : out) put_line(diag.log, l);
  diag_log_close();
  throw FatalError(lines.empty() ? std::string("fatal error") : rtrim(lines[0]));
}

namespace {
[[noreturn]] void output_failed(const std::string& name, int err) {
  diag_print_error("Could not write output file: ", "  File: " + name,
                   "  Reason: " + std::string(err ? std::strerror(err) : "write error"));
}
}  // namespace

void diag_flush_output(std::FILE* fp, const std::string& name) {
  if (!fp) return;
  // An error flag left by an earlier write can fail the test while fflush succeeds; errno then
  // stays 0 and the reason reads "write error".
  errno = 0;
  if (std::fflush(fp) != 0 || std::ferror(fp)) output_failed(name, errno);
}

void diag_close_output(std::FILE*& fp, const std::string& name) {
  if (!fp) return;
  // The caller's handle is null before anything can throw, so cleanup during unwinding cannot
  // close the stream twice.
  std::FILE* f = std::exchange(fp, nullptr);
  errno = 0;
  const bool flushed = std::fflush(f) == 0 && !std::ferror(f);
  const int err = errno;
  const bool closed = std::fclose(f) == 0;
  if (!flushed) output_failed(name, err);
  if (!closed) output_failed(name, errno);
}

void diag_pause() {
  console_free("  Press any key to continue.");
  std::string answer;
  console_read_line(answer);
}

// Log name, level and stream handles keep their values.
void diag_default() {
  diag.debug_mode = false;
  for (auto& m : diag.msg) m.clear();
}

}  // namespace tav
