// Items of the free-form lines that the dredging module writes to the console and its files: an
// integer right-justified in 12 columns, a logical as T or F in 2 columns, a single-precision
// real in 15 columns with 7 significant digits (fixed notation and 4 blanks from 0.1 up to
// 10^7, exponent notation with one digit before the point otherwise).
#pragma once
#include <string>

#include "base/types.hpp"

namespace tav {

std::string dredge_free_int(long long v);
std::string dredge_free_logical(bool v);
std::string dredge_free_real(real v);

}  // namespace tav
