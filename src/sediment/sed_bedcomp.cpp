/*
 * Turns median diameters and a spread into class limits and per-cell class shares. The three
 * fraction routines differ only in how they get a cell's log standard deviation, which they pass
 * as a function of the cell index to one shared template. Limits must be filled before fractions,
 * because class widths are their differences.
 */
#include "sediment/sed_bedcomp.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/fixfmt.hpp"
#include "common/math_utils.hpp"

namespace tav {

void sed_class_limits(int n, int ncells, View1<const real> d50, real sigmag, View1<real> lim) {
  real dmin = 1000.0f, dmax = -1000.0f;
  for (int i = 1; i <= ncells; ++i) {
    dmin = std::min(dmin, d50(i));
    dmax = std::max(dmax, d50(i));
  }
  const real lns = std::log(sigmag);
  const real dlow = lognormal_inv(0.001f, std::log(dmin), lns);
  const real dhigh = lognormal_inv(0.98f, std::log(dmax), lns);
  const real e = std::log(std::max(dlow, 0.05f));
  const real step = (std::log(dhigh) - e) / static_cast<real>(n - 1);
  // The half-step shift puts limits midway in ln d between class centres, the outer two half a
  // step beyond the range. With n = 3 and ends 0.1 and 0.4, step is ln 2 and the limits are about
  // 0.071, 0.141, 0.283 and 0.566.
  for (int m = 1; m <= n + 1; ++m) lim(m) = std::exp(e + (static_cast<real>(m) - 1.5f) * step);
}

namespace {

// The log-normal family: sigma(i) the log standard deviation of cell i.
template <class Sigma>
void frac_lognormal(int n, View1<const real> diam, View1<const real> lim, int ncells, View1<const real> d50,
                    Sigma sigma, View2<real> plane) {
  for (int i = 1; i <= ncells; ++i) {
    const real mu = std::log(d50(i)), sg = sigma(i);
    real sum = 0.0f;
    for (int k = 1; k <= n; ++k) {
      // The floor keeps the sum positive even where the density underflows in every class; four
      // floored classes then get 0.25 each.
      const real f = std::max(lognormal_pdf(diam(k), mu, sg) * (lim(k + 1) - lim(k)), 1e-20f);
      plane(i, k) = f;
      sum += f;
    }
    for (int k = 1; k <= n; ++k) plane(i, k) /= sum;
  }
}

}  // namespace

void sed_frac_lognormal(int n, View1<const real> diam, View1<const real> lim, int ncells, View1<const real> d50,
                        real sigmag, View2<real> plane) {
  const real lns = std::log(sigmag);
  frac_lognormal(n, diam, lim, ncells, d50, [lns](int) { return lns; }, plane);
}

void sed_frac_d16d84(int n, View1<const real> diam, View1<const real> lim, int ncells, View1<const real> d16,
                     View1<const real> d50, View1<const real> d84, View2<real> plane) {
  // D16 and D84 lie about one log standard deviation either side of the median, hence the root:
  // 0.1 and 0.4 give ln 2.
  frac_lognormal(n, diam, lim, ncells, d50, [&](int i) { return std::log(std::sqrt(d84(i) / d16(i))); }, plane);
}

void sed_frac_percentiles(int n, View1<const real> diam, View1<const real> lim, int ncells, View1<const real> d35,
                          View1<const real> d50, View1<const real> d90, View2<real> plane) {
  frac_lognormal(n, diam, lim, ncells, d50, [&](int i) { return std::log(std::pow(d90(i) / d35(i), 0.61f)); }, plane);
}

std::string sed_frac_dataset_path(const std::string& path, int k, int j, bool with_layer) {
  std::string p = fmt::format("{}_{:02d}", trim(path), k);
  if (with_layer) p += fmt::format(" ({})", j);
  return p;
}

}  // namespace tav
