/*
 * Turns the stopping point of a free-format read, or a number, into text for error messages.
 */
#include "input/text_read.hpp"

#include <fmt/format.h>

namespace tav {

std::string text_read_failure(const CardFile& file, const ListReader& r) {
  const std::string line = std::to_string(file.line_number());
  if (r.status() == kReadEnd) return "  The file ends after line " + line;
  if (r.status() != kReadOk) {
    return "  Line " + line + ": \"" + r.bad_item() + "\"" +
           (r.out_of_range() ? " is out of range" : " is not a valid value");
  }
  // Status is still ok here, so the item was null or a slash and nothing was stored.
  return "  Line " + line + ": a value is missing";
}

std::string text_int(long long v) { return fmt::format("{}", v); }
std::string text_real(real v) { return fmt::format("{}", v); }

}  // namespace tav
