// Fields of the working grid refreshed for every spectrum: the water level and depths of the
// input grid (next water-level record with the depth file read again), the clean-up of the
// working depths, and the bottom friction, mud, current and wind fields turned into the working
// orientation; the rules that give weak alongshore currents an opposing component.
#pragma once

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Input cell <-> working cell for an orientation imod (0 lower-left origin, 1 lower-right,
// 2 upper-right, 3 upper-left) of an input grid of ni x nj cells, and the turn of a vector
// (u, v) along the input axes into the working axes.
struct WaveCellMap {
  int imod = 0, ni = 0, nj = 0;
  void work(int i, int j, int& iw, int& jw) const {
    iw = i;
    jw = j;
    if (imod == 1) { iw = j; jw = ni + 1 - i; }
    if (imod == 2) { iw = ni + 1 - i; jw = nj + 1 - j; }
    if (imod == 3) { iw = nj + 1 - j; jw = i; }
  }
  void input(int iw, int jw, int& i, int& j) const {
    i = iw;
    j = jw;
    if (imod == 1) { i = ni + 1 - jw; j = iw; }
    if (imod == 2) { i = ni + 1 - iw; j = nj + 1 - jw; }
    if (imod == 3) { i = jw; j = nj + 1 - iw; }
  }
  void turn(real& u, real& v) const {
    const real a = u, b = v;
    if (imod == 1) { u = b; v = -a; }
    if (imod == 2) { u = -a; v = -b; }
    if (imod == 3) { u = -b; v = a; }
  }
};
// The map of the working grid in use (after the orientation step: ni, nj are the working counts).
WaveCellMap wave_cell_map();

// Cycle step 6 outside steering: from the second cycle on, the next water-level record with a
// fresh reading of the depth file, or zero water level without a water-level file.
void wave_fields_level();
// Cycle steps 13 and 14: clean-up of the working depths, then friction, mud, currents and wind.
void wave_fields_working();
// Cycle step 19: the second opposition rule for weak alongshore currents on a steep bottom.
void wave_fields_oppose();

// --- Kernels over the working grid of nx columns and ny rows -----------------------------------

// Depth clean-up of the working grid: a wet first column, single dry gaps of the last column
// closed, thin and isolated water made dry [m].
void wave_depth_cleanup(int nx, int ny, View2<real> d);
// Friction coefficients at least 0.001; with `per_depth` turned into f^2 / max(0.3, d)^(1/3).
// Returns the largest coefficient.
real wave_fric_limits(int nx, int ny, bool per_depth, View2<const real> d, View2<real> f);
// Second opposition rule on a bottom steeper than the waves: where fp^2 Hs / slope^2 < 20
// (fp [Hz], Hs [m]) and the current runs more along the coast than across it, the cell and node
// currents across the coast become minus the alongshore ones [m/s].
void wave_oppose_steep(int nx, int ny, real fp, real hs, View1<const real> dx, View2<const real> d,
                       View2<const real> cv, View2<const real> nv, View2<real> cu, View2<real> nu);

// Depths of input row j as read: below -20 m become -20 m; with `wet_rule` below 0.01 m land (-10 m).
void wave_depth_row_clamp(int ni, int j, bool wet_rule, View2<real> dep);

// Mean speed sum|W| / (2 nx ny) [m/s], the largest speed [m/s] and its direction [deg] of a wind
// field (first cell in row order on ties).
void wave_wind_stats(int nx, int ny, View2<const real> wx, View2<const real> wy, real& mean, real& wmax,
                     real& dir_deg);

}  // namespace tav
