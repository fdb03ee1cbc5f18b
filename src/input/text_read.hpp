// Small pieces shared by the readers of plain-text input files (time series, parent-model
// records, ASCII datasets): taking one item that must be there, and saying in a message line
// where and why a free-format read of a file stopped.
#pragma once
#include <string>

#include "base/types.hpp"
#include "common/listread.hpp"

namespace tav {

// Reads one item into v; true when a value was stored (false on a null item, a slash, a
// malformed or out-of-range value, or the end of the file).
template <class T>
bool text_read_item(ListReader& r, T& v) {
  r(v);
  return r.got();
}

// "  Line 7: \"1.x\" is not a number", "  Line 7: a value is missing" or "  The file ends after
// line 9": where the read r of the file stopped and why.
std::string text_read_failure(const CardFile& file, const ListReader& r);

// A number for a message line, as free-format output writes it.
std::string text_int(long long v);
std::string text_real(real v);

}  // namespace tav
