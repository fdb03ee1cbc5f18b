// Depth-induced breaking and orbital velocities: the breaker height, the explicit breaking
// fraction with the Battjes-Janssen dissipation, the error-function fraction, the bottom and the
// representative orbital velocity, and the per-row breaking rate of the column source terms with
// the breaking flag and dissipation planes (`wave_ibrk`, `wave_diss`) it records.
#pragma once
#include "base/array.hpp"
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

// Fraction of breaking waves Qb = exp(-(Hb/H)^2) at a flow cell of depth h [m], height hh [m],
// wavelength l [m] and breaker coefficient gamma [-], Hb = (0.88/k) tanh(gamma k h / 0.88); 0
// without waves (H = 0).
void wave_break_prob(real h, real hh, real l, real gamma, real& qb);
// Breaking dissipation [W/m^2] of a flow cell of depth h [m], height hh [m], period t [s] and
// wavelength l [m] (Battjes and Janssen 1978 with Hb = 0.14 L tanh(0.78 kh / 0.88)); 0 while fewer
// than half the waves break.
real wave_diss_flowcell(real h, real hh, real t, real l);
// Breaking fraction qb and dissipation over energy coef [1/s] of active cells 1..n from height
// hh [m, ramped], period t [s], direction dir [rad], depth h [m] and current (u, v) [m/s]; the
// height is freed of the ramp factor ramp before it is turned into a root-mean-square height.
void wave_break_flowgrid(int n, real ramp, View1<const real> hh, View1<const real> t, View1<const real> dir,
                         View1<const real> h, View1<const real> u, View1<const real> v, View1<real> qb,
                         View1<real> coef);
// Linear dispersion with a current, sigma = sigma_r + k U (U the current along theta [rad]), for
// absolute angular frequency sigma [rad/s] in depth h [m]; phase speed c and group speed cg
// [m/s], intrinsic frequency sigr [rad/s] and wavenumber k [1/m]. Gravity 9.806 m/s^2. Wave
// blocking warns and takes 2.5 times the still-water wavenumber; a wavenumber that is not a
// number stops the run.
void wavenumber(real theta, real h, real u, real v, real sigma, real& c, real& cg, real& sigr, real& k);

// Row values the breaking rate reads and the planes it records into: wavelength [m], depth [m],
// bed slope [-] and intrinsic angular frequency [rad/s] of the local rows of a strip at the
// representative period, the significant height of the rows of the column [m], and the
// dissipation [m^2/s] and breaking flag planes (column, row).
struct WaveBreakFields {
  View1<const real> row_len, row_depth, row_slope, row_sigma;
  View1<const real> row_hs;
  View2<real> diss;
  View2<int> ibrk;
};
// The breaking fraction of option `iwvbk`: 4 the error-function fraction, any other the explicit
// fit.
enum class WaveBreakLaw { kExplicit, kErf };
// What one pass of the march asks of the breaking rate: the fraction, whether the cells record
// their dissipation and flag (the forward march), whether the error-function fraction is off for
// the whole pass (the first backward pass), and 2 pi.
struct WaveBreakPass {
  WaveBreakLaw law = WaveBreakLaw::kExplicit;
  bool record = true;
  bool erf_off = false;
  real twopi = 6.2831855f;
};
// The fields and the pass of the wave model's current state.
WaveBreakFields wave_break_fields();
WaveBreakPass wave_break_pass();

// Breaking rate db [1/s, zero or positive] of row r (local row l of the strip) of column i of
// cell type `type`; records the cell's dissipation and flag when the pass records. The
// error-function fraction gives no breaking at cells of type 6 and above.
real wave_break_row(const WaveBreakFields& f, const WaveBreakPass& p, int type, int i, int l, int r);

// The same on the wave model's state: explicit fraction (`iwvbk` 2) and error-function fraction
// (`iwvbk` 4), and the fraction by the option `iwvbk`.
void wave_break_diss(real& db, int type, int i, int l, int r);
void wave_break_diss_erf(real& db, int type, int i, int l, int r);
real wave_break_rate(int i, int r, int l);

}  // namespace tav
