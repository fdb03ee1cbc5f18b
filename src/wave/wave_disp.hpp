// Linear dispersion of the wave model: the solver of one wave component in a current used by the
// march and the flow side (`dispersion_current`), the flow side's own wavenumber and wavelength
// solver, and the per-frequency kinematics of one column strip (node speeds, row values, intrinsic
// frequencies and wavenumbers) that the column equations and the source terms read.
#pragma once
#include "base/types.hpp"

namespace tav {

// Relative phase speed c [m/s], relative group speed cg [m/s], intrinsic angular frequency sigma
// [rad/s] and wavenumber k [1/m] of a component of absolute angular frequency omega [rad/s]
// travelling towards theta [rad, in the (u, v) frame] in depth h [m] on the current (u, v) [m/s].
// Gravity 9.806 m/s^2. Never reports: a current the iteration cannot handle gives the no-current
// values with sigma = omega.
void dispersion_current(real theta, real h, real u, real v, real omega, real& c, real& cg, real& sigma,
                        real& k);
// The values `dispersion_current` gives for every direction at once, when the current (u, v)
// [m/s] is too weak to shift or block any of them: then true and c, cg, sigma, k as above;
// otherwise false (and the outputs unset), and each direction needs its own call. Without a
// current the wavenumber depends on depth and frequency only, so the march solves it once per
// cell and frequency instead of once per bin.
bool dispersion_still(real h, real u, real v, real omega, real& c, real& cg, real& sigma, real& k);

// Wavenumber [rad/m] of absolute angular frequency omega [rad/s] towards theta [rad] in depth h [m]
// on the current (u, v) [m/s], with the flow model's gravity; Newton steps to the absolute
// tolerance tol [rad/m]. A depth of 0 or less is taken as 0.01 m.
real wavenumber(real omega, real theta, real h, real u, real v, real tol = 0.001f);
// Wavelength 2 pi / wavenumber [m], same arguments.
real wavelength(real omega, real theta, real h, real u, real v, real tol = 0.001f);

// Node speeds (`wave_cnode`, `wave_cgnode`, node rows j1..j2+1 at local 0..n, sides column i and
// i+1) for frequency f [Hz], and the row values `wave_row_depth`, `wave_row_c`, `wave_row_len`,
// `wave_row_sigma`, `wave_row_slope` (local rows 1..n) at the representative period of each row.
void wave_kin_rows(int i, int j1, int j2, real f);
// Intrinsic frequencies `wave_sig_cur` (column i) and `wave_sig_prev` (column i-1; column i's own
// in the first column) and wavenumbers `wave_kcell` of rows j1..j2 for frequency index ifreq.
void wave_kin_sigma(int i, int j1, int j2, int ifreq);

}  // namespace tav
