// Radiation stresses of the wave model (Longuet-Higgins and Stewart 1964) per column of the
// working grid from its directional spectrum, and the wave forcing, minus the divergence of the
// stress tensor, limited beside land. All values per unit water density.
#pragma once
#include <cmath>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// --- Step routines over the wave model's storage ---------------------------------------------

// Sxx, Sxy, Syy [m^3/s^2] of every row of working column `col` from `wave_spec` and `wave_kcell`
// of that column. In the backward reflection pass (`wave_bwd_flag` set, depth plane mirrored)
// `col` is the unmirrored column and the reflected stresses are added to the forward ones.
void wave_radstress(int col);

// Wave forcing `wave_strx`, `wave_stry` [m^2/s^2] of the working grid from the stress planes,
// through the four derivative planes; combines the two views when the two-view option is on.
void wave_force();

// --- Kernels ----------------------------------------------------------------------------------

// Ratio of group to phase speed of linear waves, n = (1 + 2kh / sinh 2kh) / 2, with the argument
// of sinh capped at 10 (single precision; deep water then gives n slightly above 1/2).
inline real wave_rs_ratio(real kh) {
  const real x = 2.0f * kh;
  return 0.5f * (1.0f + x / std::sinh(x < 10.0f ? x : 10.0f));
}

// Stresses of column `col` (rows 1..ngy) of the stress planes from the spectrum (row, frequency,
// direction) [m^2 per bin] and wavenumbers [rad/m] of the column; depths taken from column
// `dcol` of `dep` [m]. `add`: add Sxx, Syy and subtract Sxy (reflected waves) instead of storing.
// Fewer than three rows: the column is set to zero.
void wave_rs_column(int col, int dcol, int ngy, int nfreq, int bin1, int ndir, real grav, bool add,
                    View2<const real> dep, const Array3<real>& spec, const Array3<real>& kcell,
                    View1<const real> cosd, View1<const real> sind, View2<real> sxx, View2<real> sxy,
                    View2<real> syy);

// Derivatives of the stresses on n x m cells of widths dx(i), dy(j) [m]: dSxx/dx, dSxy/dx along
// the march (one-sided three-point at the first and last column), dSxy/dy, dSyy/dy across;
// the edge rows copy their neighbours. Needs n, m >= 3.
void wave_force_gradients(int n, int m, View1<const real> dx, View1<const real> dy, View2<const real> sxx,
                          View2<const real> sxy, View2<const real> syy, View2<real> dsxx_dx, View2<real> dsxy_dx,
                          View2<real> dsxy_dy, View2<real> dsyy_dy);

// Forcing Fx = -(dSxx/dx + dSxy/dy), Fy = -(dSxy/dx + dSyy/dy) [m^2/s^2] per cell: zero where
// shallower than 0.01 m, its magnitude at most 0.0005 sqrt(dx^2 + dy^2) / k beside k land cells
// (depth 0 or less; side neighbours, else diagonal ones). `add`: added to fx, fy (second view).
void wave_force_cells(int n, int m, bool add, View1<const real> dx, View1<const real> dy, View2<const real> dep,
                      View2<const real> dsxx_dx, View2<const real> dsxy_dx, View2<const real> dsxy_dy,
                      View2<const real> dsyy_dy, View2<real> fx, View2<real> fy);

// Turns a forcing field of n x m cells into the frame of the grid turned by 180 degrees:
// f(i,j) := -f(n+1-i, m+1-j), in place.
void wave_force_turn(int n, int m, View2<real> fx, View2<real> fy);

}  // namespace tav
