// Surface roller of the wave model: a roller energy balance marched through the working grid,
// fed by the breaking dissipation, whose momentum flux is added to the radiation stresses; then
// the wave forcing from the stress gradients. The roller energy lives for one call.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// After the column march of a view when `irs` > 0: the roller (when `ibk` > 1 and `iroll` is
// not 0) into `wave_sxx`, `wave_sxy`, `wave_syy`, then the forcing `wave_strx`, `wave_stry`.
void wave_roller();

// --- Kernels over n columns and m rows of the working grid -----------------------------------

// Roller speed cel = sqrt(g max(h, 0.01)) [m/s] of every cell, and the roller energy e [m^3/s^2,
// 0 or negative] marched from column 1 (no roller) to column n: lateral flux, dissipation
// 0.025 iroll g e / cel, a share 0.25 iroll of the breaking dissipation `diss` [m^3/s^3] as
// source. `dir` is the mean wave direction [deg, 0 along the march]; e must be zero on entry.
void wave_roller_march(int n, int m, int iroll, real grav, real deg2rad, View1<const real> dx,
                       View1<const real> dy, View2<const real> dep, View2<const real> hs, View2<const real> dir,
                       View2<const real> diss, View2<const int> ibrk, View2<real> cel, View2<real> e);

// Adds the roller momentum flux of energy e [m^3/s^2] to the stresses of every cell.
void wave_roller_stress(int n, int m, real deg2rad, View2<const real> dir, View2<const real> e, View2<real> sxx,
                        View2<real> sxy, View2<real> syy);

}  // namespace tav
