/*
 * Prepares sediment input for the model: it picks an iteration count, turns percentile diameters
 * into class fractions, and turns hard-bottom depths into elevations with a compact cell list. The
 * functions are independent and work only on their arguments, overwriting the output arrays in
 * place.
 */
#include "sediment/sed_setup.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "common/diag.hpp"

namespace tav {

int sed_maxit_default(int maxit, int ncells, int nsed, real morfac) {
  if (maxit < 0) {
    // For 100000 cells, 5 classes and morfac 1 this is 0.15 * 10 * 6.9 = 10.3, so 28 iterations.
    const real n = 0.15f * std::sqrt(static_cast<real>(ncells) / 1000.0f) *
                   std::pow(static_cast<real>(nsed), 1.2f) * std::pow(morfac, 0.8f);
    maxit = static_cast<int>(n) + 18;
  }
  return std::max(maxit, 5);
}

void sed_frac_from_percentiles(int n, View1<const real> lim, int ncells, int npct, View1<const real> pct,
                               View2<const real> dpct, View2<real> plane) {
  for (int i = 1; i <= ncells; ++i) {
    // Percentage finer than limit m, carried from one limit to the next.
    real below = 0.0f;
    // h is carried over between limits, so the search only moves forward; this needs lim to
    // ascend.
    int h = 1;
    for (int m = 1; m <= n + 1; ++m) {
      const real l = lim(m);
      real cp = 0.0f;
      if (l > dpct(i, npct)) {
        cp = 100.0f;
      } else if (l > dpct(i, 1)) {
        // The bracket dpct(h) < l <= dpct(h+1) has a positive width, so equal neighbouring
        // diameters never divide by zero: they are passed over.
        while (h < npct && !(dpct(i, h) < l && l <= dpct(i, h + 1))) ++h;
        if (h < npct) {
          // With 16 % at 0.1 mm and 50 % at 0.2 mm, a limit of 0.15 mm gives w = 0.5 and 33 %.
          const real w = std::clamp((l - dpct(i, h)) / (dpct(i, h + 1) - dpct(i, h)), 0.0f, 1.0f);
          cp = (1.0f - w) * pct(h) + w * pct(h + 1);
        }
      }
      // The floor also keeps the sum t above zero for the division below.
      if (m > 1) plane(i, m - 1) = std::max((cp - below) / 100.0f, 1e-10f);
      below = cp;
    }
    real t = 0.0f;
    for (int k = 1; k <= n; ++k) t += plane(i, k);
    if (t < 0.8f) diag_print_warning("Sum of fractions is less than 0.8", fmt::format("  Cell: {}, Sum: {}", i, t));
    for (int k = 1; k <= n; ++k) plane(i, k) /= t;
  }
}

int sed_hardbottom_set(int ncells, View1<const real> zb, View1<real> hardzb, Array1<int>& ids, Array1<real>& elev) {
  auto given = [](real v) { return std::fabs(v + 999.0f) > 1e-4f; };
  int nhard = 0;
  // Counting comes first, because the next pass overwrites hardzb and needs both lists at full
  // size.
  for (int i = 1; i <= ncells; ++i) nhard += given(hardzb(i)) ? 1 : 0;
  ids.resize(nhard);
  elev.resize(nhard);
  int k = 0;
  for (int i = 1; i <= ncells; ++i) {
    const real v = hardzb(i);
    if (!given(v)) continue;
    const real e = -v;
    if (e > zb(i) + 0.001f)
      diag_print_warning("Specified hard bottom above bed elevation", fmt::format("  Cell: {}", i),
                         fmt::format("  Hard bottom depth: {} m", v), fmt::format("  Water Depth: {} m", -zb(i)),
                         "  Setting bed elevation as hard bottom");
    hardzb(i) = std::min(e, zb(i));
    if (hardzb(i) < -900.0f)
      diag_print_error("Could not calculate hard bottom ID", fmt::format("  Cell: {}", i),
                       fmt::format("  Hard bottom: {}", hardzb(i)));
    ++k;
    ids(k) = i;
    elev(k) = hardzb(i);
  }
  return nhard;
}

}  // namespace tav
