// Linear dispersion of the wave model: the solver of one wave component in a current used by the
// march and the flow side (`dispersion_current`), the flow side's own wavenumber and wavelength
// solver, and the per-frequency kinematics of one column strip (node speeds, row values, intrinsic
// frequencies and wavenumbers) that the column equations and the source terms read.
#pragma once
#include "base/array.hpp"
#include "base/array_view3.hpp"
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

// Views and settings of the per-frequency kinematics of a strip, bound once per column from the
// wave model's state: the node depth and current and the cell depth and current (column, row)
// [m, m/s], the period of the march [s] and the cell types; column and row widths [m], the mean
// direction of a row [rad] and the bin directions [rad]; and what the kinematics fill: the node
// speeds (local node row 0.., side, bin) [m/s], the row values at the representative period
// (local rows), the intrinsic frequencies (row, bin) [rad/s] of the column and the one before,
// and the wavenumbers (row, frequency, bin) [1/m].
struct WaveKin {
  View2<const real> node_h, node_u, node_v, depw, cur_u, cur_v, per;
  View2<const int> celltype;
  View1<const real> dxw, dyw, row_dir, theta;
  View3<real> cnode, cgnode;
  View1<real> row_sigma, row_c, row_len, row_depth, row_slope;
  View2<real> sig_cur, sig_prev;
  View3<real> kcell;

  real twopi = 6.2831855f;
  int bin1 = 1, ndir = 0;
  int ngx = 0, ngy = 0;      // working column and row counts: nothing is read past them
  real first_period = 1.0f;  // representative period of the first column [s]
  bool fref_on = false;      // forward reflection: reflecting cells take their own depth
  bool bref_on = false;      // backward reflection: cells before a dry one take their own depth
};
WaveKin wave_kin_bind();

// Node speeds (`cnode`, `cgnode`, node rows j1..j2+1 at local 0..n, sides column i and i+1) for
// frequency f [Hz], and the row values `row_depth`, `row_c`, `row_len`, `row_sigma`, `row_slope`
// (local rows 1..n) at the representative period of each row.
void wave_kin_rows(const WaveKin& kin, int i, int j1, int j2, real f);
// Intrinsic frequencies `sig_cur` (column i) and `sig_prev` (column i-1; column i's own in the
// first column) and wavenumbers `kcell` of rows j1..j2 for frequency index ifreq of frequency f
// [Hz].
void wave_kin_sigma(const WaveKin& kin, int i, int j1, int j2, int ifreq, real f);

// The same on the wave model's state.
void wave_kin_rows(int i, int j1, int j2, real f);
void wave_kin_sigma(int i, int j1, int j2, int ifreq);

}  // namespace tav
