// Surface forcing along water-level boundaries and the set-up it drives. Waves, wind and the
// atmospheric pressure gradient push water against a boundary; along a string the steady balance
// g h d(eta)/ds = F gives the level difference between neighbouring entries. A water-level
// boundary whose forcing correction is on imposes its evaluated level plus that set-up, integrated
// from the middle entry of the string.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Forcing per unit area over water density at active cell i, x and y components [m^2/s^2]:
// wave forcing (with streaming, the divergence of the quasi-3D dispersion and the friction on the
// Stokes velocity), wind stress (Eulerian,
// or from the wind relative to the current in the Lagrangian frame) and minus h grad(p_atm)/rho.
// Reads bnd.work.force (and the derivative stencils der.opts2 for the dispersion); no side effects.
real bnd_force_x(int i);
real bnd_force_y(int i);

// Level increment from cell c2 to cell c1 along x (y): the trapezoidal integral of F/(g h),
// (x1 - x2)(F1 + F2)/(h1 + h2)/g [m]; zero when the two depths sum to zero.
real bnd_force_step_x(int c1, int c2);
real bnd_force_step_y(int c1, int c2);

// Corrected levels out(1..n) of one string of n entries (cells, their boundary faces) from the
// evaluated levels in(1..n) [m]: the middle entry n/2 keeps its level, the others add the set-up
// integrated outwards from it. A string of fewer than two entries keeps its levels.
void bnd_wse_forcing_correct(int n, View1<const int> cells, View1<const int> faces, View1<const real> in,
                             View1<real> out);

// The level a water-level record imposes this step: its evaluated level wse_cell, or, for the
// kinds that carry the forcing correction and have it switched on, that level plus the set-up
// along the string, recomputed from the present flow, wave and wind state into wse_cell_corr.
// With the switch off wse_cell_corr is neither written nor read.
template <class Rec>
View1<const real> bnd_wse_level(Rec& r) {
  if constexpr (requires { r.wse_corr_on; }) {
    if (r.wse_corr_on) {
      bnd_wse_forcing_correct(r.cs_ncells, r.cs_cells, r.cs_faces, r.wse_cell, r.wse_cell_corr);
      return r.wse_cell_corr;
    }
  }
  return r.wse_cell;
}

}  // namespace tav
