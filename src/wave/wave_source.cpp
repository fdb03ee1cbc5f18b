#include "wave/wave_source.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "base/bit_select.hpp"
#include "wave/wave_break.hpp"
#include "wave/wave_celltype.hpp"
#include "wave/wave_disp.hpp"
#include "wave/wave_refl.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {
inline real sq(real x) { return x * x; }
inline real cube(real x) { return x * x * x; }
inline real pow10(real x) { return sq(sq(sq(x)) * x); }  // x^10 = (x^4 x)^2

// --- Whitecapping: steepness-dependent dissipation of the kind of Komen, Hasselmann and
// Hasselmann (1984), rate ~ cg (steepness)^1.5 / tanh(kh); the coefficients are the model's own
// calibration (no published values).
constexpr real kWhitecap = 0.01f;        // coefficient per bin and frequency width
constexpr real kWhitecapFast7 = 0.012f;  // the same in the seven-bin fast mode
constexpr real kWhitecapPower = 3.5f;    // power of omega in the coefficient
constexpr real kWhitecapWind = 0.3f;     // wind gain of the whitecapping factor [s/m]
constexpr real kWhitecapFactorMax = 2.0f;
constexpr real kWhitecapMemory = 5.0f;   // damping 1 / (5 tanh(q) + 1) by the row's height memory
constexpr real kCalmWind = 0.01f;        // below this wind speed [m/s] no whitecapping

// --- Wind input: growth on the excess of the wind over the group speed (a Miles-Phillips
// type rate); coefficients of the model's own calibration.
constexpr real kWindInput = 2e-5f;       // coefficient per bin
constexpr real kWindInputFast7 = 2.7e-5f;
constexpr real kRefWidth = 0.03f;        // reference frequency width of the coefficients [Hz]
constexpr real kWindMin = 0.1f;          // wind speed [m/s] from which wind input and floor act
constexpr real kWindRamp = 50.0f;        // columns over which the wind input ramps up, x dx(1) [-]
constexpr real kShallowWind = 5.0f;      // depth [m] below which the wind excess is enhanced
constexpr real kShallowWindRate = 0.5f;  // its depth scale [1/m]: factor 2 - tanh(0.5 d)
constexpr real kNonlinWindBoost = 1.5f;  // stronger input once the nonlinear terms see wind
constexpr real kReduceDepth = 0.2f;      // directional reduction: depth scale [1/m] of its divisor
constexpr real kReduceBase = 0.8f;
constexpr real kReduceMemory = 3.0f;
constexpr real kGroupPower = 1.4f;       // power of the regrouped bin ratio

// --- Wind-sea floor: the fully developed shape omega^-5 exp(-0.74 (omega_p / omega)^4) of
// Pierson and Moskowitz (1964), beta = 0.74, with the exponent capped.
constexpr real kPiersonMoskowitz = 0.74f;
constexpr real kFloorExpMax = 10.0f;
constexpr real kFloorPeakMax = 1.25f;    // cap of the peak angular frequency [rad/s]
constexpr real kFloorPeakFactor = 3.0f;  // peak angular frequency from the wind-sea peak
constexpr real kLowSeaHeight = 0.5f;     // incident heights [m] below which the ratio limit is low
constexpr real kRatioLimitLow = 1.5f, kRatioLimit = 10.0f;
constexpr real kDryBehind = 0.1f;        // depth [m] of the cell behind below which no floor

// --- Long marching cells: both coefficients weaken beyond 300 m.
constexpr real kLongCell = 300.0f;
constexpr real kLongCellWhitecapPower = 0.6f;

// --- Bottom friction: the linear-theory form of the JONSWAP friction (Hasselmann et al. 1973),
// omega^2 / sinh^2(kh), with a coefficient linear in the near-bed height; strong coefficients
// relax for high waves (the model's own calibration).
constexpr real kFricStrong = 0.08f;        // coefficients above this relax
constexpr real kFricHighWave = 0.5f;       // for H / sqrt(h) above this [m^0.5]
constexpr real kFricLongPeriod = 8.0f;     // peak period [s] from which the excess is cut more
constexpr real kFricRelaxLong = 0.25f, kFricRelaxShort = 0.5f;
constexpr real kFricFirstColumn = 0.01f;   // near-bed height factor of the first column
constexpr real kFricKhMax = 5.0f;          // cap of kh in sinh

// --- Mud: damping 4 omega^2 / c^2 mu, or a viscous layer of the Stokes thickness
// sqrt(2 nu / omega) with the laminar boundary-layer rate k^2 cg / (sinh 2kh + 2kh) of linear
// theory (no published source identified for the coefficients).
constexpr real kMudDamping = 4.0f;
constexpr real kMudKhMax = 5.0f;
constexpr real kMudDepthFloor = 0.01f;  // [m]

// --- Nonlinear transfer: the diffusion approximation of the four-wave transfer across the
// frequencies of Jenkins and Phillips (2001), and the same diffusion form across the direction
// bins for the three-wave transfer (constants of the model's own calibration).
constexpr real kFourWave = 0.25f;
constexpr real kRatioPower = 12.0f;    // power of the limited frequency ratio
constexpr real kDeepScale = 100.0f;    // depth scale [m] of the depth modulation
constexpr real kCoshArgMax = 9.424f;   // cap of omega^2 h / g in cosh
constexpr real kCoshScale = 6200.0f;
constexpr real kNonlinEps = 1e-10f;    // guard of the division by the action
constexpr real kCosh2KhMax = 10.0f;

// --- Infragravity factor on the refraction rates (the model's own form).
constexpr real kIgFreqHeight = 5.0f;  // [s/m^2]
constexpr real kIgWind = 0.01f;       // [m/s]

// --- Diffraction: the coefficient of the parabolic approximation scaled to the equations.
constexpr real kDiffrScale = 1e-4f;

// The last argument and value of a one-argument function. The bins of a cell without a current
// share their wavenumbers, so each hyperbolic factor of kh is computed once per cell rather than
// once per bin; a changed argument recomputes it, so the value is always the function's.
template <class F>
struct LastValue {
  F f;
  real x = std::numeric_limits<real>::quiet_NaN();
  real y = 0.0f;
  real operator()(real a) {
    if (!(a == x)) {
      x = a;
      y = f(a);
    }
    return y;
  }
};
template <class F>
LastValue(F) -> LastValue<F>;
}  // namespace

WaveWind wave_cell_wind(View2<const real> wind_x, View2<const real> wind_y, int i, int r) {
  const real wx = wind_x(i, r), wy = wind_y(i, r);
  return {std::sqrt(wy * wy + wx * wx), std::atan2(wy, wx)};
}

real wave_src_whitecap(real cwc, real omega, real e0, real cbar, real cgbar, real wind, real cwd, real tanh_kh) {
  // An empty bin has no steepness (+0). The root is taken either way and kept by a bit mask, so
  // that a pass over the bins of a row runs them side by side in vector lanes.
  const real root = 2.0f * std::sqrt(omega * e0) / cbar;
  const real steep = select_if(e0 > 0.0f, root, 0.0f);
  const real fw = std::min(kWhitecapFactorMax, (1.0f + kWhitecapWind * wind) /
                                                   std::sqrt(cgbar * cgbar + 0.1f + wind * wind + 2.0f * wind * cgbar * cwd));
  return cwc * cgbar * fw * steep * std::sqrt(steep) / tanh_kh;
}

void wave_src_wind_row(WaveWindRow& w) {
  w.shallow = w.depth < kShallowWind ? 2.0f - std::tanh(kShallowWindRate * w.depth) : 1.0f;
  w.peak_cos = w.directional ? std::cos(0.5f * (w.peak_dir - w.dir)) : 1.0f;
}

WaveWindSource wave_src_wind_bin(const WaveWindRow& w, real cgbar, real cwd, real bin_cos, real spread) {
  WaveWindSource out;
  real uex = cwd * w.ramp - cgbar;
  if (w.depth < kShallowWind) uex *= w.shallow;
  const real uplus = w.nonlinear ? std::max(1.0f, uex) : std::max(0.0f, uex);
  const real rw = w.speed > cgbar ? w.speed / cgbar : 1.0f;
  out.input = w.cw * uplus * std::log10(rw) / rw;
  if (w.directional) out.input *= pow10(w.peak_cos * bin_cos) / w.reduce;
  if (w.floor) out.floor = w.dry_behind ? 0.0f : uplus * spread / rw / w.shape * w.group;
  return out;
}

WaveWindSource wave_src_wind(const WaveWindRow& w, real cgbar, real cwd, real thw, real spread) {
  WaveWindRow row = w;
  wave_src_wind_row(row);
  return wave_src_wind_bin(row, cgbar, cwd, std::cos(0.5f * (w.dir - thw)), spread);
}

real wave_src_floor_shape(real omega, real wfp, real dth) {
  return std::pow(omega, 5.0f) *
         std::exp(kPiersonMoskowitz *
                  std::min(kFloorExpMax, std::pow(std::min(kFloorPeakMax, kFloorPeakFactor * wfp) / omega, 4.0f))) /
         (dth * kRefWidth);
}

real wave_src_friction_row(real h_prev, bool first_col, real hc, real fb, real tp, real omega, real sqrt_g) {
  const real hh = first_col ? kFricFirstColumn : h_prev / std::sqrt(hc);
  if (fb > kFricStrong && hh > kFricHighWave)
    fb = kFricStrong + (fb - kFricStrong) * (tp >= kFricLongPeriod ? kFricRelaxLong : kFricRelaxShort);
  return hh * (0.5f * omega * omega / sqrt_g) * fb;
}

real wave_src_friction(real row_coef, real sinh_kh) { return row_coef / sq(sinh_kh); }

real wave_src_mud_row(WaveMudLaw law, real mud, real h_up, real d, real omega) {
  const real mud_h = std::min(1.0f, h_up / (std::fabs(d) + kMudDepthFloor));
  return law == WaveMudLaw::kDamping ? mud * mud_h : mud_h * std::sqrt(2.0f * mud / omega);
}

real wave_src_mud(WaveMudLaw law, real mu_r, real omega, real cbar, real kbar, real khbar, real cghat, real sinh_2kh) {
  return law == WaveMudLaw::kDamping ? kMudDamping * omega * omega / (cbar * cbar) * mu_r
                                     : kbar * kbar * mu_r * cghat / (sinh_2kh + 2.0f * khbar);
}

WaveNonlinRow wave_src_nonlinear_row(real c1p, real c2p, real s0, real rho, real d, real omega, real g) {
  const real sr = std::min(s0, rho);
  const real mdep =
      std::min(std::tanh(sq(d / kDeepScale)), std::cosh(std::min(kCoshArgMax, omega * omega * std::fabs(d) / g)) / kCoshScale);
  const real s12 = std::pow(sr, kRatioPower) * mdep * mdep;
  return {c1p * s12, c2p * s12, rho < s0};
}

namespace {
// The factors of the nonlinear terms that depend on the bin's kinematics alone (the three-wave
// one zero where kh is too deep for it), and the terms from them and the actions around the bin.
WaveNonlinTerms nonlinear_factors(const WaveNonlinRow& row, real kbar, real khbar, real nbar, real omega, real pi,
                                  real cosh_2kh) {
  WaveNonlinTerms f;
  if (khbar < pi) {
    const real bb = ((sq(2.0f * nbar - 1.0f) * cosh_2kh + 1.0f) / 2.0f / (nbar * nbar) - 1.0f) / nbar / omega;
    f.three = row.c2 * cube(kbar) * bb * sq(sq(nbar));
  }
  f.four = row.c1 * cube(kbar) * (sq(sq(nbar)) * nbar);
  return f;
}
inline WaveNonlinTerms nonlinear_terms(const WaveNonlinTerms& f, real em, real e0, real ep, real sm, real sc, real sp) {
  const real eps = e0 + kNonlinEps;
  return {f.three * (cube(em) - 2.0f * cube(e0) + cube(ep)) / eps, f.four * (3.0f * cube(sp) - cube(sm) - 2.0f * cube(sc)) / eps};
}
}  // namespace

WaveNonlinTerms wave_src_nonlinear(const WaveNonlinRow& row, real kbar, real khbar, real nbar, real omega, real pi,
                                   real cosh_2kh, real em, real e0, real ep, real sm, real sc, real sp) {
  return nonlinear_terms(nonlinear_factors(row, kbar, khbar, nbar, omega, pi, cosh_2kh), em, e0, ep, sm, sc, sp);
}

WaveStrip wave_strip_bind() {
  const WaveVars::Settings& o = wave.settings;
  const WaveVars::State& s = wave.state;
  WaveStrip st;
  st.amat = wave_sys.work.wave_amat;
  st.aidx = wave_sys.work.wave_aidx;
  st.rhs = wave_sys.work.wave_rhs;
  st.act = wave_sys.work.wave_act;
  st.node_h = wave_wgrid.work.wave_node_h;
  st.node_u = wave_wgrid.work.wave_node_u;
  st.node_v = wave_wgrid.work.wave_node_v;
  st.depw = wave_wgrid.work.wave_depw;
  st.cur_u = wave_wgrid.work.wave_cur_u;
  st.cur_v = wave_wgrid.work.wave_cur_v;
  st.fric = wave_wgrid.work.wave_fric;
  st.mud = wave_wgrid.work.wave_mud;
  st.wind_x = wave_wgrid.work.wave_wind_x;
  st.wind_y = wave_wgrid.work.wave_wind_y;
  st.per = wave_res.state.wave_per;
  st.hs_fwd = wave_res.state.wave_hs_fwd;
  st.celltype = wave_wgrid.work.wave_celltype;
  st.dxw = wave_wgrid.work.wave_dxw;
  st.dyw = wave_wgrid.work.wave_dyw;
  st.diffr_col = wave_wgrid.work.wave_diffr_col;
  st.row_hmod = wave_sys.work.wave_row_hmod;
  st.row_pdir = wave_sys.work.wave_row_pdir;
  st.theta = wave_spc.state.wave_theta;
  st.cosd = wave_spc.state.wave_cosd;
  st.sind = wave_spc.state.wave_sind;
  st.wspread = wave_spc.state.wave_wspread;
  st.cnode = wave_sys.work.wave_cnode;
  st.cgnode = wave_sys.work.wave_cgnode;
  st.spec = wave_sys.work.wave_spec;
  st.brk = wave_break_fields();
  st.refl = wave_refl_fields();
  st.g = o.wave_grav;
  st.twopi = o.wave_twopi;
  st.halfpi = o.wave_halfpi;
  st.pi = o.wave_pi;
  st.bin1 = wave_spc.state.wave_bin1;
  st.ndir = wave_spc.state.wave_ndir;
  st.nfreq = wave_spc.state.wave_nfreq;
  st.dtheta = wave_spc.state.wave_dtheta;
  st.dx = s.wave_dx_step;
  st.backward = s.wave_bwd_flag;
  st.fast7 = wave_spc.state.wave_ndir == 7 && s.wave_prop_cur == WaveProp::kWindSea;
  st.edge_no_sources = s.wave_prop_cur == WaveProp::kNoEdgeSources;
  st.nonlinear = o.sw.nonlinear;
  st.mud_law = o.sw.mud_damping ? WaveMudLaw::kDamping : WaveMudLaw::kViscous;
  st.ig_beside_dry = o.sw.ig_beside_dry;
  st.ig_always = o.sw.ig_always;
  st.akap = o.akap;
  st.view_shift = o.sw.half_planes ? 0.5f * wave_spc.state.wave_dtheta : 0.0f;
  st.group = wave_spc.state.wave_bins_grouped
                 ? std::pow(static_cast<real>(wave_spc.state.wave_ndir_in + 1) / static_cast<real>(wave_spc.state.wave_ndir + 1), kGroupPower)
                 : 1.0f;
  st.wfp = wave_spc.state.wave_wfp;
  st.hs_in = wave_spc.state.wave_hs_in;
  st.tp = wave_spc.state.wave_tp;
  st.first_period = wave_grid.state.wave_hmax < 0.01f ? 1.0f : wave_spc.state.wave_tp;
  st.wind_field = wave_grid.state.wave_wind_open != 0;
  st.brk_pass = wave_break_pass();
  return st;
}

WaveWind wave_strip_wind(const WaveStrip& st, WaveWind held, int i, int r2) {
  return st.wind_field ? wave_cell_wind(st.wind_x, st.wind_y, i, r2) : held;
}

int wave_assemble_strip(const WaveStrip& st, int i, int j1, int j2, real f, real df, int ifreq, int i0, WaveWind wind_in) {
  const int b1 = st.bin1, b2 = st.ndir;
  const int nb = b2 - b1 + 1;
  const int n = (j2 - j1 + 1) * nb;

  const View2<real> amat = st.amat;
  const View2<int> aidx = st.aidx;
  const View1<real> rhs = st.rhs;
  const View2<real> act = st.act;
  const View2<const real> nh = st.node_h, nu = st.node_u, nv = st.node_v;
  const View2<const real> depw = st.depw, cur_u = st.cur_u, cur_v = st.cur_v;
  const View2<const int> celltype = st.celltype;
  const View1<const real> theta = st.theta, cosd = st.cosd, sind = st.sind, wspread = st.wspread;
  const View1<const real> dyw = st.dyw;
  const View3<const real> cnode = st.cnode, cgnode = st.cgnode, spec = st.spec;
  for (int m = 1; m <= n; ++m) {
    for (int k = 1; k <= 5; ++k) {
      amat(k, m) = 0.0f;
      aidx(k, m) = 0;
    }
    rhs(m) = 0.0f;
  }

  const real g = st.g;
  const real twopi = st.twopi;
  const real omega = twopi * f;
  const real dth = st.dtheta;
  const real dx = st.dx;
  const bool backward = st.backward;
  const real halfpi = st.halfpi, view_shift = st.view_shift, pi = st.pi;
  const int nfreq = st.nfreq;
  const WaveMudLaw mud_law = st.mud_law;

  // --- Constants of the call ---------------------------------------------------------------
  // Whitecapping and wind-input coefficients (per bin and frequency width); the fast mode with 7
  // bins takes slightly stronger ones. Long marching cells weaken both.
  real cwc = (st.fast7 ? kWhitecapFast7 : kWhitecap) * std::pow(omega, kWhitecapPower) / (g * dth * df);
  real cw_base = (st.fast7 ? kWindInputFast7 : kWindInput) * omega * omega / (g * dth * kRefWidth);
  if (st.dxw(i) > kLongCell) {
    const real ratio = kLongCell / st.dxw(i);
    cw_base *= std::sqrt(ratio);
    cwc *= std::pow(ratio, kLongCellWhitecapPower);
  }
  real cw = cw_base;
  // Nonlinear transfer constants: four-wave (across frequencies) and three-wave (across bins).
  const real c1p = 2.0f * kFourWave * std::pow(omega, 5.0f) / (sq(twopi) * std::pow(df, 4.0f) * g);
  const real c2p = 2.0f * std::pow(omega, 8.0f) / (sq(twopi * dth) * cube(df) * g);
  real wind = wind_in.speed;
  real wind_dir = wind_in.dir;  // [rad, working frame]
  const real wind_ramp = std::tanh(kWindRamp * static_cast<real>(i) / st.dxw(1)) * wind;
  // Shape of the wind-sea floor and the frequency ratio limit of the nonlinear terms.
  const bool floor_on = wind >= kWindMin;
  real pshape = 0.0f, s0 = kRatioLimit;
  if (floor_on) {
    pshape = wave_src_floor_shape(omega, st.wfp, dth);
    s0 = st.hs_in < kLowSeaHeight ? kRatioLimitLow : kRatioLimit;
  }
  const real group = st.group;
  const real sqrt_group = std::sqrt(group);
  int side_rows = 0;  // rows of the strip beside dry cells (infragravity switch 1)
  if (st.ig_beside_dry)
    for (int r = j1; r <= j2; ++r)
      if (celltype(i, r) == wave_cell::kDryBelow || celltype(i, r) == wave_cell::kDryAbove) ++side_rows;
  const bool ig_on = st.ig_always || (st.ig_beside_dry && side_rows >= 2);

  // Diffraction: full strength only beyond the leading regular columns.
  real kap = st.akap;
  if (i <= i0 || st.diffr_col(i) == 0) kap = std::min(st.akap, 1.0f);
  const real kapp = kDiffrScale * kap;
  const bool wind_field = st.wind_field;
  const real sqrt_g = std::sqrt(g);
  const bool first_col = i < 2;
  // Ends of the strip: a lateral edge (type 2) folds the outward coupling of its slot into the
  // diagonal (zero gradient); types 3 and 9 drop it, 9 also its inflow.
  auto fold_edge = [&](int m, int slot, int type) {
    if (type == wave_cell::kLateral) amat(1, m) += amat(slot, m);
    if (type == wave_cell::kLateral || type == wave_cell::kLateralOpen || type == wave_cell::kLateralAfterDry) {
      amat(slot, m) = 0.0f;
      aidx(slot, m) = 0;
    }
    if (type == wave_cell::kLateralAfterDry) rhs(m) = 0.0f;
  };

  LastValue cosh_kh{[](real kh) { return std::cosh(std::min(kh, 10.0f)); }};
  LastValue tanh_kh{[](real kh) { return std::tanh(kh); }};
  LastValue sinh_kh5{[](real kh) { return std::sinh(std::min(kh, kFricKhMax)); }};
  LastValue sinh_2kh5{[](real kh) { return std::sinh(std::min(2.0f * kh, kMudKhMax)); }};
  LastValue cosh_2kh{[](real kh) { return std::cosh(std::min(2.0f * kh, kCosh2KhMax)); }};

  // Values of a bin shared by every row of the strip: the sines and cosines of its two edge
  // directions, its wind angle thw and, while one wind holds for the strip, the cosines of the
  // angle between wind and bin (whole and half).
  std::array<real, kWaveMaxDir + 1> sin_m, cos_m, sin_p, cos_p, thw_b, cwd_b, half_b;
  for (int b = b1; b <= b2; ++b) {
    const real thm = theta(b) - 0.5f * dth, thp = theta(b) + 0.5f * dth;
    sin_m[b] = std::sin(thm);
    cos_m[b] = std::cos(thm);
    sin_p[b] = std::sin(thp);
    cos_p[b] = std::cos(thp);
    thw_b[b] = static_cast<real>(b) * dth - halfpi - view_shift;
    if (!wind_field) {
      cwd_b[b] = std::cos(wind_dir - thw_b[b]);
      half_b[b] = std::cos(0.5f * (wind_dir - thw_b[b]));
    }
  }

  for (int r = j1; r <= j2; ++r) {
    const int l = r - j1 + 1;
    const int type = celltype(i, r);
    const real d = depw(i, r);
    const real hc = std::max(0.01f, d);
    const real cu = cur_u(i, r), cv = cur_v(i, r);
    const real dy = dyw(r);

    // --- Row values ----------------------------------------------------------------------
    const real period = first_col ? st.first_period : st.per(i - 1, r);
    if (wind_field) {
      const WaveWind cell = wave_cell_wind(st.wind_x, st.wind_y, i, r);
      wind = cell.speed;
      wind_dir = cell.dir;
    }
    const real rho = (wind > kWindMin ? twopi / (period + 1.0f) : twopi / period) / omega;
    WaveNonlinRow nl;
    if (st.nonlinear) {
      if (wind > kWindMin) cw = kNonlinWindBoost * cw_base;
      nl = wave_src_nonlinear_row(c1p, c2p, s0, rho, d, omega, g);
    }
    const real hup = first_col ? st.hs_in : st.hs_fwd(i - 1, r);  // upwave height [m]
    const real mu_r = wave_src_mud_row(mud_law, st.mud(i, r), hup, d, omega);
    const real db = wave_break_row(st.brk, st.brk_pass, type, i, l, r);
    const real ig = ig_on ? std::tanh(kIgFreqHeight * f * hup * hup) * std::tanh(std::sqrt(g * hup) / (wind + kIgWind))
                          : 1.0f;
    const real tanhq = std::tanh(st.row_hmod(r));
    const real wc_damp = backward ? 1.0f : kWhitecapMemory * tanhq + 1.0f;
    const real fric_row = wave_src_friction_row(first_col ? 0.0f : st.hs_fwd(i - 1, r), first_col, hc, st.fric(i, r),
                                                st.tp, omega, sqrt_g);
    const bool wind_on = !backward && wind >= kWindMin;
    WaveWindRow wr;
    if (wind_on) {
      wr.speed = wind;
      wr.ramp = wind_ramp;
      wr.dir = wind_dir;
      wr.depth = d;
      wr.cw = cw;
      wr.directional = !first_col;
      wr.reduce = 0.5f * (1.0f - std::tanh(kReduceDepth * d)) + kReduceBase + kReduceMemory * tanhq;
      wr.peak_dir = st.row_pdir(r);
      wr.floor = floor_on;
      wr.shape = pshape;
      wr.group = group;
      wr.dry_behind = !first_col && depw(i - 1, r) < kDryBehind;
      wr.nonlinear = st.nonlinear;
      wave_src_wind_row(wr);
    }
    const bool no_sources = st.edge_no_sources && type == wave_cell::kLateral;
    const bool calm = !backward && wind < kCalmWind;

    // Face geometry of the cell: currents on the four faces and the differences across the cell of
    // node depth and current (downwave minus upwave, upper minus lower).
    const real u_w = 0.5f * (nu(i, r) + nu(i, r + 1)), u_e = 0.5f * (nu(i + 1, r) + nu(i + 1, r + 1));
    const real v_s = 0.5f * (nv(i, r) + nv(i + 1, r)), v_n = 0.5f * (nv(i, r + 1) + nv(i + 1, r + 1));
    const real dhx = 0.5f * ((nh(i + 1, r) + nh(i + 1, r + 1)) - (nh(i, r) + nh(i, r + 1)));
    const real dhy = 0.5f * ((nh(i, r + 1) + nh(i + 1, r + 1)) - (nh(i, r) + nh(i + 1, r)));
    const real dux = u_e - u_w;
    const real duy = 0.5f * ((nu(i, r + 1) + nu(i + 1, r + 1)) - (nu(i, r) + nu(i + 1, r)));
    const real dvx = 0.5f * ((nv(i + 1, r) + nv(i + 1, r + 1)) - (nv(i, r) + nv(i, r + 1)));
    const real dvy = v_n - v_s;
    const bool interior = r > j1 && r < j2;
    const bool no_inflow = type >= wave_cell::kDryBehindBelow && type <= wave_cell::kLateralAfterDry;  // dry behind
    const real dhx_dx = dhx / dx, dhy_dy = dhy / dy;
    // Without a current every bin edge has the same kinematics: solve them once for the cell.
    real c0 = 0, cg0 = 0, sg0 = 0, k0 = 0;
    const bool still = dispersion_still(hc, cu, cv, omega, c0, cg0, sg0, k0);
    // In still water the bins share the edge kinematics and all that follows from them alone:
    // the mean wavenumber, kh, group ratio and group speed, the depth refraction factor and the
    // direction diffusion.
    real kbar0 = 0, khbar0 = 0, nbar0 = 0, cghat0 = 0, dsdh0 = 0;
    if (still) {
      kbar0 = 0.5f * (k0 + k0);
      khbar0 = 0.5f * (k0 * hc + k0 * hc);
      nbar0 = (cg0 + cg0) / (c0 + c0);
      cghat0 = 0.5f * (cg0 + cg0);
      const real ch = cosh_kh(k0 * hc);
      dsdh0 = g * k0 * k0 / (2.0f * sg0 * ch * ch);
    }
    const real dd = kapp * 2.0f / (omega * dy * dy);
    const real ee0 = kapp * kbar0 * cghat0 / (dth * dth);

    // Turning rate on a direction face of sine st_ and cosine ct: current shear and depth
    // refraction, dtheta/dt = (1/k) dsigma/dh (sin dh/dx - cos dh/dy) + current terms.
    auto turn_rate = [&](real st_, real ct, real k, real dsdh) {
      return (st_ * ct * dux / dx + st_ * st_ * dvx / dx - (st_ * ct * dvy + ct * ct * duy) / dy +
              dsdh * (st_ * dhx_dx - ct * dhy_dy) / k) /
             dth * ig;
    };
    // Advection rates along and across the march of every bin, from the group speeds on the four
    // faces of the cell, and in still water the turning rates: one pass over the bins of the row,
    // their divisions side by side, before the bins' equations read them.
    // The parabolic diffraction term of an interior row (diffr_b) goes the same way.
    std::array<real, kWaveMaxDir + 1> cg_w, cg_e, cg_s, cg_n, ux_m, ux_p, vy_m, vy_p, rate_m, rate_p;
    std::array<real, kWaveMaxDir + 1> c_w, c_e, c_s, c_n, diffr_b;
    for (int b = b1; b <= b2; ++b) {
      // Node speeds around the cell: side 1 the upwave face, side 2 the downwave face; local
      // node l-1 below the cell, l above it. Face values are the means of their two nodes.
      const real c_lo1 = cnode(l - 1, 1, b), c_lo2 = cnode(l - 1, 2, b);
      const real c_hi1 = cnode(l, 1, b), c_hi2 = cnode(l, 2, b);
      const real g_lo1 = cgnode(l - 1, 1, b), g_lo2 = cgnode(l - 1, 2, b);
      const real g_hi1 = cgnode(l, 1, b), g_hi2 = cgnode(l, 2, b);
      cg_w[b] = 0.5f * (g_lo1 + g_hi1);
      cg_e[b] = 0.5f * (g_lo2 + g_hi2);
      cg_s[b] = 0.5f * (g_lo1 + g_lo2);
      cg_n[b] = 0.5f * (g_hi1 + g_hi2);
      c_w[b] = 0.5f * (c_lo1 + c_hi1);
      c_e[b] = 0.5f * (c_lo2 + c_hi2);
      c_s[b] = 0.5f * (c_lo1 + c_lo2);
      c_n[b] = 0.5f * (c_hi1 + c_hi2);
    }
    if (interior)
      for (int b = b1; b <= b2; ++b) {
        const real ccm = 0.5f * (c_s[b] * cg_s[b] + c_n[b] * cg_n[b]);
        const real x = 0.5f * (c_w[b] * cg_w[b] + c_e[b] * cg_e[b]);
        diffr_b[b] = kapp * 0.5f * (x / (dy * dy) + ccm / (dx * dx)) / omega;
      }
    for (int b = b1; b <= b2; ++b) {
      ux_m[b] = (cg_w[b] * cosd(b) + u_w) / dx;
      ux_p[b] = (cg_e[b] * cosd(b) + u_e) / dx;
      vy_m[b] = (cg_s[b] * sind(b) + v_s) / dy;
      vy_p[b] = (cg_n[b] * sind(b) + v_n) / dy;
    }
    if (still)
      for (int b = b1; b <= b2; ++b) {
        rate_m[b] = turn_rate(sin_m[b], cos_m[b], k0, dsdh0);
        rate_p[b] = turn_rate(sin_p[b], cos_p[b], k0, dsdh0);
      }
    // Cosine of the angle between the row's wind and each bin.
    std::array<real, kWaveMaxDir + 1> cwd_r;
    if (wind_field)
      for (int b = b1; b <= b2; ++b) cwd_r[b] = std::cos(wind_dir - thw_b[b]);
    const std::array<real, kWaveMaxDir + 1>& cwd_row = wind_field ? cwd_r : cwd_b;
    // In still water the whitecapping of every bin and the wind's input and floor depend on the
    // bin's own speeds and action alone: one pass over the bins of the row makes them side by side
    // (the action the whitecapping sees is the bin's before any floor raises it).
    std::array<real, kWaveMaxDir + 1> wcap_b, input_b, floor_b, three_b, four_b;
    if (still) {
      const real tanh0 = tanh_kh(khbar0);
      for (int b = b1; b <= b2; ++b)
        wcap_b[b] = wave_src_whitecap(cwc, omega, act(r, b), c_s[b], cg_s[b], wind, cwd_row[b], tanh0) / wc_damp;
      if (wind_on)
        for (int b = b1; b <= b2; ++b) {
          const real half = wind_field ? std::cos(0.5f * (wr.dir - thw_b[b])) : half_b[b];
          const WaveWindSource ws = wave_src_wind_bin(wr, cg_s[b], cwd_row[b], half, wspread(b));
          input_b[b] = ws.input;
          floor_b[b] = ws.floor;
        }
      // The nonlinear terms of every bin: the bins below have been raised to the floor when a
      // bin's turn comes, those above not yet; the end bins see their own action outside.
      if (nl.active) {
        std::array<real, kWaveMaxDir + 2> lower, upper;  // lower(b - 1), upper(b + 1) of bin b
        for (int b = b1; b <= b2; ++b) {
          upper[b] = act(r, b);
          lower[b] = wind_on && wr.floor ? std::max(upper[b], floor_b[b]) : upper[b];
        }
        lower[b1 - 1] = lower[b1];
        upper[b2 + 1] = lower[b2];
        const WaveNonlinTerms fac = nonlinear_factors(nl, kbar0, khbar0, nbar0, omega, pi, khbar0 < pi ? cosh_2kh(khbar0) : 0.0f);
        for (int b = b1; b <= b2; ++b) {
          const real sm = ifreq > 1 ? spec(r, ifreq - 1, b) : 0.0f;
          const real sp = ifreq < nfreq ? spec(r, ifreq + 1, b) : 0.0f;
          const WaveNonlinTerms t = nonlinear_terms(fac, lower[b - 1], lower[b], upper[b + 1], sm, spec(r, ifreq, b), sp);
          three_b[b] = t.three;
          four_b[b] = t.four;
        }
      }
    }

    for (int b = b1; b <= b2; ++b) {
      const int m = (r - j1) * nb + (b - b1) + 1;
      // --- Kinematics at the two direction edges of the bin ---------------------------------
      const real thm = theta(b) - 0.5f * dth, thp = theta(b) + 0.5f * dth;
      real cm = c0, cgm = cg0, sgm = sg0, km = k0, cp = c0, cgp = cg0, sgp = sg0, kp = k0;
      if (!still) {
        dispersion_current(thm, hc, cu, cv, omega, cm, cgm, sgm, km);
        dispersion_current(thp, hc, cu, cv, omega, cp, cgp, sgp, kp);
      }
      const real kbar = still ? kbar0 : 0.5f * (km + kp);
      const real khbar = still ? khbar0 : 0.5f * (km * hc + kp * hc);
      const real nbar = still ? nbar0 : (cgm + cgp) / (cm + cp);
      const real cghat = still ? cghat0 : 0.5f * (cgm + cgp);

      // Phase and group speeds on the lower and upper faces; the mean over the cell's width is
      // that of the lower face.
      const real cs = c_s[b], cn = c_n[b], cgs = cg_s[b], cgn = cg_n[b];
      const real cbar = cs, cgbar = cgs;

      // --- Propagation: advection along and across the march -------------------------------
      const real uxm = ux_m[b], uxp = ux_p[b], vym = vy_m[b], vyp = vy_p[b];

      // Turning rate on each direction face; in still water the row's pass has made them.
      auto turn = [&](real st_, real ct, real k, real sg) {
        const real ch = cosh_kh(k * hc);
        return turn_rate(st_, ct, k, g * k * k / (2.0f * sg * ch * ch));
      };
      const real rm = still ? rate_m[b] : turn(sin_m[b], cos_m[b], km, sgm);
      const real rp = still ? rate_p[b] : turn(sin_p[b], cos_p[b], kp, sgp);

      // Diffraction across the rows (parabolic approximation) and along the march, and diffusion
      // across the direction bins.
      const real ccs = cs * cgs, ccn = cn * cgn, ccm = 0.5f * (ccs + ccn);
      const real ee = still ? ee0 : kapp * kbar * cghat / (dth * dth);

      // --- Source terms on the diagonal ----------------------------------------------------
      real e0 = act(r, b);
      const real cwd = cwd_row[b];
      real wcap = still ? wcap_b[b] : wave_src_whitecap(cwc, omega, e0, cbar, cgbar, wind, cwd, tanh_kh(khbar)) / wc_damp;
      real input = 0.0f;
      if (wind_on) {
        WaveWindSource ws;
        if (still) {
          ws.input = input_b[b];
          ws.floor = floor_b[b];
        } else {
          const real half = wind_field ? std::cos(0.5f * (wr.dir - thw_b[b])) : half_b[b];
          ws = wave_src_wind_bin(wr, cgbar, cwd, half, wspread(b));
        }
        input = ws.input;
        if (wr.floor) {
          e0 = std::max(e0, ws.floor);
          act(r, b) = e0;
        }
      }
      const real fric = wave_src_friction(fric_row, sinh_kh5(khbar));
      real nw = input * sqrt_group;
      if (no_sources) {
        nw = 0.0f;
        wcap = 0.0f;
      }
      if (calm) wcap = 0.0f;
      const real amud = wave_src_mud(mud_law, mu_r, omega, cbar, kbar, khbar, cghat,
                                     mud_law == WaveMudLaw::kViscous ? sinh_2kh5(khbar) : 0.0f);
      real diag = std::max(db, wcap) + fric + amud - nw;

      if (nl.active) {
        const bool three = khbar < pi;
        WaveNonlinTerms t{three_b[b], four_b[b]};
        if (!still) {
          const real em = b > b1 ? act(r, b - 1) : e0;
          const real ep = b < b2 ? act(r, b + 1) : e0;
          const real sm = ifreq > 1 ? spec(r, ifreq - 1, b) : 0.0f;
          const real sp = ifreq < nfreq ? spec(r, ifreq + 1, b) : 0.0f;
          t = wave_src_nonlinear(nl, kbar, khbar, nbar, omega, pi, three ? cosh_2kh(khbar) : 0.0f, em, e0, ep, sm,
                                 spec(r, ifreq, b), sp);
        }
        if (three) diag -= t.three;
        diag -= t.four;
      }

      // --- The equation of unknown m ---------------------------------------------------------
      const real up = e0;  // upwave action after the floor
      real a1 = std::max(uxp, 0.0f) + dd * ccm + std::max(vyp, 0.0f) + std::max(-vym, 0.0f) + std::max(rp, 0.0f) +
                std::max(-rm, 0.0f) + 2.0f * ee + diag;
      real rh = std::max(uxm, 0.0f) * up;
      if (interior) {
        const real pp = diffr_b[b];
        a1 += pp;
        rh += pp * up;
      }
      if (no_inflow) rh = 0.0f;
      amat(1, m) = a1;
      aidx(1, m) = m;
      amat(2, m) = dd * (0.5f * ccm - ccs) - std::max(vym, 0.0f);
      aidx(2, m) = m - nb;
      amat(3, m) = dd * (0.5f * ccm - ccn) + std::min(vyp, 0.0f);
      aidx(3, m) = r < j2 ? m + nb : 0;
      if (b > b1) {
        amat(4, m) = -std::max(rm, 0.0f) - ee;
        aidx(4, m) = m - 1;
      }
      if (b < b2) {
        amat(5, m) = std::min(rp, 0.0f) - ee;
        aidx(5, m) = m + 1;
      }
      rhs(m) = rh;

      // Ends of the strip: lateral edges fold, dry sides reflect into the mirrored bin.
      if (r == j1) fold_edge(m, 2, type);
      if (r == j2) fold_edge(m, 3, type);
      if (r == j1 && (type == wave_cell::kDryBelow || type == wave_cell::kDryBehindBelow))
        wave_refl_couple(st.refl, i, r, b, m, type, n, amat, aidx);
      else if (r == j2 && (type == wave_cell::kDryAbove || type == wave_cell::kDryBehindAbove))
        wave_refl_couple(st.refl, i, r, b, m, type, n, amat, aidx);
    }
  }
  return n;
}

void wave_sources(int i, int j1, int j2, int& n, real f, real df, int ifreq, int i0) {
  n = wave_assemble_strip(wave_strip_bind(), i, j1, j2, f, df, ifreq, i0, {wave_spc.state.wave_wind_speed, wave_spc.state.wave_wind_dir});
}

}  // namespace tav
