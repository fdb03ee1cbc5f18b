#include "base/array.hpp"

#include <fmt/format.h>

namespace tav::detail {
// A bounds violation is a programming fault, not bad input: it aborts loudly in the checked build.
void array_bounds_fail(int dim, long index, long lo, long hi) {
  throw std::out_of_range(fmt::format("array index {} out of bounds {}..{} in dimension {}", index, lo, hi, dim));
}
}  // namespace tav::detail
