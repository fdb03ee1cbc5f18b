/*
 * Smooths wave-grid and flow-cell fields in repeated passes and clears NaN values from wave-grid
 * fields. A wave-grid pass writes to a scratch field and then swaps it with the input, so no point
 * sees a neighbour already smoothed in that pass. Vector components are smoothed separately as
 * scalars.
 */
#include "coupling/wave_smooth.hpp"

#include <algorithm>
#include <cmath>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"

namespace tav {

namespace {
// The weights add up to 6, so a uniform field keeps its values; at corner (1,1) two neighbours
// clamp to the point itself, which then weighs 4/6.
void five_point(const Array2<real>& a, Array2<real>& t) {
  const int ni = a.size(1), nj = a.size(2);
  for (int j = 1; j <= nj; ++j) {
    const int js = std::max(j - 1, 1), jn = std::min(j + 1, nj);
    for (int i = 1; i <= ni; ++i)
      t(i, j) = (2.0f * a(i, j) + a(std::max(i - 1, 1), j) + a(std::min(i + 1, ni), j) + a(i, js) + a(i, jn)) / 6.0f;
  }
}
}  // namespace

void smooth_wave_pass(Array2<real>& a) {
  Array2<real> t(a.size(1), a.size(2));
  five_point(a, t);
  swap(a, t);
}

void smooth_wave_scal(Array2<real>& a, int passes) {
  if (passes <= 0) return;
  Array2<real> t(a.size(1), a.size(2));
  smooth_wave_scal(a, passes, t);
}

void smooth_wave_scal(Array2<real>& a, int passes, Array2<real>& tmp) {
  for (int n = 1; n <= passes; ++n) {
    five_point(a, tmp);
    // The swap leaves the newest pass in a and the values before it in tmp, free to be
    // overwritten.
    swap(a, tmp);
  }
}

void smooth_wave_vec(Array2<real>& ax, Array2<real>& ay, int passes) {
  smooth_wave_scal(ax, passes);
  smooth_wave_scal(ay, passes);
}

void smooth_wet_scal(Array1<real>& a, int passes) {
  if (passes < 1) return;
  Array1<real> tmp(grid.ncells);
  for (int n = 1; n <= passes; ++n)
    smooth_wet_kernel(grid.ncells, grid.ncface, grid.cell2cell, flow.state.iwet, a, tmp);
}

void smooth_wet_vec(Array1<real>& ax, Array1<real>& ay, int passes) {
  smooth_wet_scal(ax, passes);
  smooth_wet_scal(ay, passes);
}

void steer_nan_scan(Array2<real>& a, const std::string& name, int& flag) {
  flag = 0;
  for (int i = 1; i <= a.size(1); ++i)
    for (int j = 1; j <= a.size(2); ++j) {
      if (!std::isnan(a(i, j))) continue;
      flag = -1;
      // Reported before the zeroing, while the value is still there to print.
      diag_write_block({name + "(" + fmt_i(i, 5) + fmt_i(j, 5) + ")=" + fmt_f(a(i, j), 12, 5)});
      a(i, j) = 0.0f;
    }
}

}  // namespace tav
