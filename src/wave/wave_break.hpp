// Depth-induced breaking and orbital velocities: the breaker height, the explicit breaking
// fraction with the Battjes-Janssen dissipation, the error-function fraction, the bottom and the
// representative orbital velocity, and the per-row breaking rate of the column source terms with
// the breaking flag and dissipation planes (`wave_ibrk`, `wave_diss`) it records.
#pragma once
#include "base/types.hpp"

namespace tav {

// Breaker height hb [m] at depth h [m] for wavenumber k [1/m]; the bed slope s is accepted and
// not used.
void wave_break_height(real h, real s, real k, real& hb);
// Explicit fraction of breaking waves qb [-] for breaker height hb [m], root-mean-square height
// h [m] and frequency fp [Hz]; dissipation d [m^2/s, zero or negative], breaking flag and the
// ratio d_over_e = D/E [1/s, zero or positive]. Below 1e-4 m qb is left as it was.
void wave_break_frac(real hb, real h, real fp, real& qb, real& d, int& flag, real& d_over_e);
// Error-function fraction at depth depth [m], otherwise as wave_break_frac.
void wave_break_qb(real depth, real hb, real h, real fp, real& qb, real& d, int& flag, real& d_over_e);
// Bottom orbital velocity [m/s] at depth h [m] of height hh [m], period t [s], wavelength l [m];
// 0 at a dry cell (h <= 0).
real wave_orb_vel(real h, real hh, real t, real l);
// Representative orbital velocity [m/s] with gravity g [m/s^2], depth h [m], height hh [m], period
// t [s]; 0 at a dry cell.
real wave_orb_rep(real g, real h, real hh, real t);

// Breaking rate db [1/s] of row r (local row l of the strip) of column i, explicit fraction
// (`iwvbk` 2); records the dissipation and flag of the cell outside the backward pass.
void wave_break_diss(real& db, int type, int i, int l, int r);
// The same with the error-function fraction (`iwvbk` 4); no breaking in the backward pass or at
// cells of type 6 and above.
void wave_break_diss_erf(real& db, int type, int i, int l, int r);
// The breaking rate of row r (local row l) of column i by the option `iwvbk`.
real wave_break_rate(int i, int r, int l);

}  // namespace tav
