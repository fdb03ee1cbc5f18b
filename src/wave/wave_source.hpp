// Assembly of one column strip's five-band system for one frequency: the propagation couplings
// across rows and bins, diffraction and direction diffusion, and the source terms on the diagonal
// (whitecapping, wind input and the wind-sea floor, bottom friction, mud, depth-induced breaking,
// nonlinear transfer), with the reflection couplings at the strip's side rows. Each source term
// is a routine of its own over scalars; the assembly is a kernel over the views of a `WaveStrip`
// that the caller binds once.
#pragma once
#include "base/array.hpp"
#include "base/array_view3.hpp"
#include "base/types.hpp"
#include "wave/wave_break.hpp"
#include "wave/wave_refl.hpp"

namespace tav {

// Wind over a cell as the source terms see it: speed [m/s] and direction [rad, working frame].
struct WaveWind {
  real speed = 0.0f;
  real dir = 0.0f;
};

// The wind of cell (i, r) from the wind planes (components along and across the march [m/s]).
WaveWind wave_cell_wind(View2<const real> wind_x, View2<const real> wind_y, int i, int r);

// --- Source terms, each a rate [1/s] on the diagonal of one bin's equation ----------------

// Whitecapping before the height-memory damping: coefficient cwc of the call, angular frequency
// omega [rad/s], upwave action e0, node phase and group speed cbar, cgbar [m/s], wind speed
// [m/s], cosine of the angle between wind and bin cwd, and tanh of the bin's kh.
real wave_src_whitecap(real cwc, real omega, real e0, real cbar, real cgbar, real wind, real cwd, real tanh_kh);

// What the wind input of one row needs: the wind and its speed ramped over the first columns
// [m/s], direction [rad], the cell depth [m], the input coefficient of the row, the divisor of
// the directional reduction (from the second column on), the peak direction of the row [rad],
// and for the wind-sea floor its spectral shape, the regrouping factor and whether the cell
// behind is dry.
struct WaveWindRow {
  real speed = 0.0f, ramp = 0.0f, dir = 0.0f;
  real depth = 0.0f;
  real cw = 0.0f;
  bool directional = false;
  real reduce = 1.0f;
  real peak_dir = 0.0f;
  bool floor = false;
  real shape = 0.0f, group = 1.0f;
  bool dry_behind = false;
  bool nonlinear = false;
  // Shares of the row, set by wave_src_wind_row: the shallow-water gain of the wind excess and
  // the peak-direction factor cos((peak_dir - dir) / 2).
  real shallow = 1.0f;
  real peak_cos = 1.0f;
};
// Fills the shares of the row from its depth, wind and peak direction.
void wave_src_wind_row(WaveWindRow& w);
// Wind input of one bin: the rate [1/s] subtracted from the diagonal, and the wind-sea floor
// [action] the upwave action is raised to (when the row has a floor).
struct WaveWindSource {
  real input = 0.0f;
  real floor = 0.0f;
};
// For node group speed cgbar [m/s], cosine cwd of the wind-bin angle, bin direction thw [rad] and
// the directional weight of the bin's wind sea.
WaveWindSource wave_src_wind(const WaveWindRow& w, real cgbar, real cwd, real thw, real spread);
// The same for a row whose shares are filled, with the bin's factor cos((dir - thw) / 2) given
// (the bins share it across the rows of one wind).
WaveWindSource wave_src_wind_bin(const WaveWindRow& w, real cgbar, real cwd, real bin_cos, real spread);

// Spectral shape of the wind-sea floor (the floor is proportional to its inverse) at omega
// [rad/s] for the wind-sea peak wfp [rad/s] and bin width dth [rad]:
// omega^5 exp(0.74 min(10, (min(1.25, 3 wfp) / omega)^4)) / (0.03 dth).
real wave_src_floor_shape(real omega, real wfp, real dth);

// Bottom friction of a row: the coefficient [1/s] before the bin's 1/sinh^2(kh), from the height
// of the row in the previous column h_prev [m] (none in the first column), the cell depth hc
// [m, at least 0.01], the friction coefficient fb, the peak period tp [s], omega [rad/s] and the
// root of gravity.
real wave_src_friction_row(real h_prev, bool first_col, real hc, real fb, real tp, real omega, real sqrt_g);
// The friction rate of a bin from the row coefficient and sinh(min(kh, 5)) of the bin.
real wave_src_friction(real row_coef, real sinh_kh);

// Mud: a damping coefficient [m^2/s] (option imud 0 and above) or a kinematic viscosity [m^2/s]
// acting over the oscillatory boundary layer (imud below 0).
enum class WaveMudLaw { kDamping, kViscous };
// Mud coefficient of a row for the coefficient `mud` of the cell, upwave height h_up [m], depth d
// [m] and omega [rad/s].
real wave_src_mud_row(WaveMudLaw law, real mud, real h_up, real d, real omega);
// Mud rate of a bin: row coefficient mu_r, omega, node phase speed cbar, mean wavenumber kbar
// [1/m], kh, mean group speed cghat [m/s] and sinh(min(2 kh, 5)) (read by the viscous law only).
real wave_src_mud(WaveMudLaw law, real mu_r, real omega, real cbar, real kbar, real khbar, real cghat, real sinh_2kh);

// Nonlinear transfer of a row: the three-wave (c2) and four-wave (c1) coefficients from the
// constants of the call c1p, c2p, the frequency ratio limit s0 and ratio rho, depth d [m], omega
// and gravity; active when rho < s0.
struct WaveNonlinRow {
  real c1 = 0.0f, c2 = 0.0f;
  bool active = false;
};
WaveNonlinRow wave_src_nonlinear_row(real c1p, real c2p, real s0, real rho, real d, real omega, real g);
// The two nonlinear terms of a bin, each subtracted from the diagonal in turn: three-wave across
// the bins (0 when kh >= pi; em, e0, ep the actions of the bins below, at and above, cosh_2kh
// = cosh(min(2 kh, 10))) and four-wave across the frequencies (sm, sc, sp the spectrum at the
// frequencies below, at and above).
struct WaveNonlinTerms {
  real three = 0.0f, four = 0.0f;
};
WaveNonlinTerms wave_src_nonlinear(const WaveNonlinRow& row, real kbar, real khbar, real nbar, real omega, real pi,
                                   real cosh_2kh, real em, real e0, real ep, real sm, real sc, real sp);

// --- The strip ----------------------------------------------------------------------------

// Views and settings of the assembly, bound once per column from the wave model's state.
struct WaveStrip {
  // The system (slot, unknown), its right-hand side, and the upwave action (row, bin) that the
  // assembly raises to the wind-sea floor.
  View2<real> amat;
  View2<int> aidx;
  View1<real> rhs;
  View2<real> act;
  // Planes of the working grid (column, row): node depth [m] and current [m/s], cell depth and
  // current, friction and mud coefficients, wind components [m/s], period [s] and height [m] of
  // the march, cell types; column and row widths [m] and the diffraction marker of a column.
  View2<const real> node_h, node_u, node_v, depw, cur_u, cur_v, fric, mud, wind_x, wind_y, per, hs_fwd;
  View2<const int> celltype;
  View1<const real> dxw, dyw;
  View1<const int> diffr_col;
  // Per row of the column: height memory [m] and peak direction [rad].
  View1<const real> row_hmod, row_pdir;
  // Per bin: direction [rad], its cosine and sine, directional weight of the wind sea.
  View1<const real> theta, cosd, sind, wspread;
  // Node speeds (local node row, side, bin) [m/s] and the spectrum of the march (row, frequency,
  // bin).
  View3<const real> cnode, cgnode, spec;
  WaveBreakFields brk;
  WaveReflFields refl;

  real g = 9.806f, twopi = 0.0f, halfpi = 0.0f, pi = 0.0f;
  int bin1 = 1, ndir = 0, nfreq = 0;
  real dtheta = 0.0f, dx = 0.0f;  // bin width [rad], marching step [m]
  bool backward = false;          // the backward reflection pass: no wind, undamped whitecapping
  bool fast7 = false;             // seven bins of the fast mode: stronger coefficients
  bool edge_no_sources = false;   // no wind input or whitecapping at lateral edge cells
  bool nonlinear = false;         // nonlinear transfer on
  WaveMudLaw mud_law = WaveMudLaw::kDamping;
  bool ig_beside_dry = false;     // infragravity in strips beside dry cells
  bool ig_always = false;         // infragravity everywhere
  real akap = 0.0f;               // diffraction coefficient
  real view_shift = 0.0f;         // bin direction offset of the wind angle [rad]
  real group = 1.0f;              // regrouping factor of the direction bins
  real wfp = 0.0f, hs_in = 0.0f, tp = 0.0f, first_period = 0.0f;
  bool wind_field = false;        // a wind field sets the wind cell by cell
  WaveBreakPass brk_pass;
};
WaveStrip wave_strip_bind();

// Clears and fills the system of rows j1..j2 of column i at frequency f [Hz] of bin width df
// [Hz] and index ifreq; returns the number of unknowns (rows x bins). Columns up to i0 take a
// diffraction coefficient of at most 1. Expects the kinematics of the strip and the upwave
// action; raises the action to the wind-sea floor before forming the right-hand side. `wind` is
// the wind held when the call starts (a wind field replaces it row by row).
int wave_assemble_strip(const WaveStrip& st, int i, int j1, int j2, real f, real df, int ifreq, int i0, WaveWind wind);

// The wind held after a strip ending at row r2 of column i: with a wind field that of its last
// cell, otherwise the wind held before.
WaveWind wave_strip_wind(const WaveStrip& st, WaveWind held, int i, int r2);

// The assembly on the wave model's state, with the wind it holds (which it does not change).
void wave_sources(int i, int j1, int j2, int& n, real f, real df, int ifreq, int i0);

}  // namespace tav
