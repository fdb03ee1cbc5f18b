#include "dredging/dredge_text.hpp"

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "base/fixfmt.hpp"

namespace tav {

std::string dredge_free_int(long long v) { return fmt_i(v, 12); }

std::string dredge_free_logical(bool v) { return v ? " T" : " F"; }

std::string dredge_free_real(real v) {
  const double x = v;
  if (std::isfinite(x) && x != 0.0) {
    // The decimal exponent after rounding to 7 significant digits decides the notation, so that
    // 0.09999999 is written as 0.1000000.
    const std::string e = fmt::format("{:.6e}", x);
    const int exp10 = std::atoi(e.c_str() + e.find('e') + 1);
    if (exp10 >= -1 && exp10 <= 6) return fmt_f(x, 11, 6 - exp10) + "    ";
  }
  return fmt_es(x, 15, 6);
}

}  // namespace tav
