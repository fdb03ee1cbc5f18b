#include "wave/wave_disp.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "common/diag.hpp"
#include "flow/flow_vars.hpp"
#include "wave/wave_celltype.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {
constexpr real kGravWave = 9.806f;  // gravity of the wave model's dispersion [m/s^2]
constexpr real kGravFlowDefault = 9.81f;  // the flow model's gravity before its defaults are set [m/s^2]

// Shoaling factor n = Cg/C of linear theory with the argument of sinh capped at 10, so that deep
// water stays finite (the numerator kh is not capped: n -> 0.5 there anyway).
inline real group_ratio(real kh) { return 0.5f + kh / std::sinh(std::min(2.0f * kh, 10.0f)); }

// Explicit first guess kh of still water for x = omega sqrt(h/g), exact in the deep and shallow
// limits: kh = x^2 / (1 - exp(-x^2.5))^0.4 (x^2.5 as x^2 sqrt(x)).
inline real first_guess_kh(real x) {
  const real x2 = x * x;
  return x2 / std::pow(1.0f - std::exp(-x2 * std::sqrt(x)), 0.4f);
}

// Speeds and intrinsic frequency of wavenumber kk [1/m] in depth h [m] from g k tanh(kh).
inline void speeds_of_k(real kk, real h, real& c, real& cg, real& sigma) {
  const real kh = kk * h;
  sigma = std::sqrt(kGravWave * kk * std::tanh(std::min(kh, 10.0f)));
  c = sigma / kk;
  cg = group_ratio(kh) * c;
}

// The still-water values a blocked or unsolvable component keeps: the first guess k0 with the
// absolute frequency.
inline void still_values(real omega, real kh0, real k0, real& c, real& cg, real& sigma, real& k) {
  k = k0;
  sigma = omega;
  c = omega / k0;
  cg = group_ratio(kh0) * omega / k0;
}
}  // namespace

bool dispersion_still(real h, real u, real v, real omega, real& c, real& cg, real& sigma, real& k) {
  h = std::max(h, 0.01f);
  const real speed = std::sqrt(u * u + v * v);
  if (!(speed < 0.01f)) return false;
  const real kh0 = first_guess_kh(omega * std::sqrt(h / kGravWave));
  const real k0 = kh0 / h;
  if (!(k0 >= 1e-5f)) {
    still_values(omega, kh0, k0, c, cg, sigma, k);
    return true;
  }
  speeds_of_k(k0, h, c, cg, sigma);
  k = k0;
  // Weak currents keep the first guess; the current along the wave is at most the speed, so a
  // group speed of twice the speed travels in every direction. Otherwise some direction may be
  // blocked and each takes its own call.
  return cg > 2.0f * speed;
}

void dispersion_current(real theta, real h, real u, real v, real omega, real& c, real& cg, real& sigma,
                        real& k) {
  const real g = kGravWave;
  // The kinematics floor depths at 0.01 m; a caller that does not gets the same floor rather than
  // a 0/0 in the first guess.
  h = std::max(h, 0.01f);
  const real speed = std::sqrt(u * u + v * v);
  const real cpsi = std::cos(theta - std::atan2(v, u));

  // Explicit first guess for still water.
  const real kh0 = first_guess_kh(omega * std::sqrt(h / g));
  const real k0 = kh0 / h;

  const real un = u * std::cos(theta) + v * std::sin(theta);  // current along the wave [m/s]
  const real ur = speed * cpsi;                              // the same, from speed and angle

  // Doppler-shifted relation (omega - k U)^2 = g k tanh(kh), Newton's method with tanh and cosh
  // frozen at the first guess. Weak currents and currents across the wave (more than 60 degrees)
  // keep the first guess.
  bool converged = true;
  real kk = k0;
  if (!(speed < 0.01f || std::fabs(cpsi) < 0.5f)) {
    converged = false;
    const real t0 = std::tanh(std::min(k0 * h, 10.0f));
    const real ch0 = std::cosh(std::min(k0 * h, 10.0f));
    for (int step = 1; step <= 40; ++step) {
      const real dop = kk * ur - omega;
      const real f = dop * dop - kk * g * t0;
      const real fp = 2.0f * dop * un - g * t0 - kk * g * h / (ch0 * ch0);
      if (std::fabs(fp) < 1e-10f) break;
      const real knew = kk - f / fp;
      if (std::fabs(knew - kk) / knew < 1e-5f) {
        kk = knew;
        converged = true;
        break;
      }
      if (std::fabs(h * knew) >= 30.0f || h * knew <= 0.0f) break;
      kk = knew;
    }
  }

  if (converged && kk >= 1e-5f) {
    real cc, cgg, s;
    speeds_of_k(kk, h, cc, cgg, s);
    // A wave that cannot travel against the current (absolute group speed not forward) is
    // blocked; it keeps the still-water values.
    if (un + cgg > 0.0f) {
      c = cc;
      cg = cgg;
      sigma = s;
      k = kk;
      return;
    }
  }
  still_values(omega, kh0, k0, c, cg, sigma, k);
}

real wavenumber(real omega, real theta, real h, real u, real v, real tol) {
  const real g = flow.settings.grav > 0.0f ? flow.settings.grav : kGravFlowDefault;
  // A dry or negative depth would divide the first guess by zero: take a film of 0.01 m.
  if (!(h > 0.0f)) h = 0.01f;
  const real x = omega * std::sqrt(h / g);
  const real kh0 = x * x / std::pow(1.0f - std::exp(-std::pow(x, 2.4908f)), 0.4015f);
  const real k0 = kh0 / h;
  const real un = u * std::cos(theta) + v * std::sin(theta);
  const real d0 = omega - k0 * un;
  real k = 0.3f * k0 + 0.7f * d0 * d0 / (g * std::tanh(k0 * h));
  real knew = k;
  for (int step = 1; step <= 6; ++step) {
    const real s = omega - k * un;
    const real t = std::tanh(k * h);
    knew = k - (g * k * t - s * s) / (2.0f * un * s + g * (t - (t * t - 1.0f) * k * h));
    if (knew < 1e-6f || knew > 1e6f) return 2.0f * k0;
    if (std::isnan(knew)) {
      // Reported once per run: the same inputs come back for every cell and step, and the report
      // would bury the rest of the log.
      static bool reported = false;
      if (!reported) {
        reported = true;
        diag_print_message("ERROR: Calculated NaN value for wk in wavenumber", fmt::format(" wa= {}", omega),
                           fmt::format(" wd= {}", theta), fmt::format(" h= {}", h), fmt::format(" u= {}", u),
                           fmt::format(" v= {}", v), "  Further such values are not reported.");
      }
      return k0;
    }
    if (std::fabs(knew - k) < tol) return knew;
    k = knew;
  }
  return knew;
}

real wavelength(real omega, real theta, real h, real u, real v, real tol) {
  return 6.2831855f / wavenumber(omega, theta, h, u, v, tol);
}

WaveKin wave_kin_bind() {
  const WaveVars::State& s = wave.state;
  WaveKin k;
  k.node_h = wave_wgrid.work.wave_node_h;
  k.node_u = wave_wgrid.work.wave_node_u;
  k.node_v = wave_wgrid.work.wave_node_v;
  k.depw = wave_wgrid.work.wave_depw;
  k.cur_u = wave_wgrid.work.wave_cur_u;
  k.cur_v = wave_wgrid.work.wave_cur_v;
  k.per = wave_res.state.wave_per;
  k.celltype = wave_wgrid.work.wave_celltype;
  k.dxw = wave_wgrid.work.wave_dxw;
  k.dyw = wave_wgrid.work.wave_dyw;
  k.row_dir = wave_sys.work.wave_row_dir;
  k.theta = wave_spc.state.wave_theta;
  k.cnode = wave_sys.work.wave_cnode;
  k.cgnode = wave_sys.work.wave_cgnode;
  k.row_sigma = wave_sys.work.wave_row_sigma;
  k.row_c = wave_sys.work.wave_row_c;
  k.row_len = wave_sys.work.wave_row_len;
  k.row_depth = wave_sys.work.wave_row_depth;
  k.row_slope = wave_sys.work.wave_row_slope;
  k.sig_cur = wave_sys.work.wave_sig_cur;
  k.sig_prev = wave_sys.work.wave_sig_prev;
  k.kcell = wave_sys.work.wave_kcell;
  k.twopi = wave.settings.wave_twopi;
  k.bin1 = wave_spc.state.wave_bin1;
  k.ndir = wave_spc.state.wave_ndir;
  k.ngx = s.wave_ngx;
  k.ngy = s.wave_ngy;
  k.first_period = wave_grid.state.wave_hmax < 0.01f ? 1.0f : wave_spc.state.wave_tp;
  k.fref_on = s.wave_fref_on != 0;
  k.bref_on = s.wave_bref_on != 0;
  return k;
}

void wave_kin_rows(const WaveKin& kin, int i, int j1, int j2, real f) {
  const real twopi = kin.twopi;
  const real omega = twopi * f;
  const int n = j2 - j1 + 1;
  const int b1 = kin.bin1, b2 = kin.ndir;
  const View2<const real> nh = kin.node_h, nu = kin.node_u, nv = kin.node_v, depw = kin.depw;
  const View2<const int> celltype = kin.celltype;
  const View1<const real> theta = kin.theta, dxw = kin.dxw, dyw = kin.dyw;
  const View3<real> cnode = kin.cnode, cgnode = kin.cgnode;
  const bool fref_on = kin.fref_on, bref_on = kin.bref_on;
  // Past the last column and row the march sees an empty neighbour: no width and no depth, so
  // the slope there is taken over the last cell's width alone and a wet last cell reads as one in
  // front of a dry cell.
  const bool last_col = i >= kin.ngx;
  const real dx_next = last_col ? 0.0f : dxw(i + 1);

  // Phase and group speed of every bin at node row r (local index l), both sides of the strip.
  auto node_row = [&](int r, int l) {
    for (int side = 1; side <= 2; ++side) {
      const int ic = i + side - 1;
      const real h = std::max(0.01f, nh(ic, r));
      const real u = nu(ic, r), v = nv(ic, r);
      real c, cg, sig, k;
      if (dispersion_still(h, u, v, omega, c, cg, sig, k)) {
        for (int d = b1; d <= b2; ++d) {
          cnode(l, side, d) = c;
          cgnode(l, side, d) = cg;
        }
        continue;
      }
      for (int d = b1; d <= b2; ++d) {
        dispersion_current(theta(d), h, u, v, omega, c, cg, sig, k);
        cnode(l, side, d) = c;
        cgnode(l, side, d) = cg;
      }
    }
  };

  node_row(j1, 0);
  for (int l = 1; l <= n; ++l) {
    const int r = j1 + l;
    node_row(r, l);
    const int c = r - 1;  // cell row between node rows r-1 and r

    // Representative period: that of the previous column; the peak period in the first column,
    // or 1 s when the whole first column is dry.
    const real period = i >= 2 ? kin.per(i - 1, c) : kin.first_period;
    const real omega_m = twopi / period;

    const real h11 = std::max(0.01f, nh(i, c)), h21 = std::max(0.01f, nh(i + 1, c));
    const real h12 = std::max(0.01f, nh(i, c + 1)), h22 = std::max(0.01f, nh(i + 1, c + 1));
    // Depth decrease along the march and across it (positive towards shallower water).
    const real dy_next = c >= kin.ngy ? 0.0f : dyw(c + 1);
    const real gx = ((h11 + h12) - (h21 + h22)) / (dxw(i) + dx_next);
    const real gy = ((h11 + h21) - (h12 + h22)) / (dyw(c) + dy_next);

    real depth = 0.25f * (h11 + h21 + h12 + h22);
    // Reflecting cells and cells in front of a backward-reflecting dry cell take their own depth.
    if (fref_on && celltype(i, c) >= wave_cell::kDryBelow) depth = depw(i, c);
    const real dep_next = last_col ? 0.0f : depw(i + 1, c);
    if (bref_on && depw(i, c) > 0.01f && dep_next <= 0.0f) depth = depw(i, c);
    depth = std::max(depth, 0.01f);

    const real beta = kin.row_dir(c);
    real cc, cg, sig, k;
    dispersion_current(beta, depth, kin.cur_u(i, c), kin.cur_v(i, c), omega_m, cc, cg, sig, k);
    kin.row_sigma(l) = sig;
    kin.row_c(l) = cc;
    kin.row_len(l) = twopi / k;
    kin.row_depth(l) = depth;
    kin.row_slope(l) = celltype(i, c) > wave_cell::kDryAbove ? 0.0f : gx * std::cos(beta) + gy * std::sin(beta);
  }
}

namespace {
// Intrinsic frequency of every bin of rows j1..j2 of column `col` into sig (row, bin), and the
// wavenumbers into kcell (row, ifreq, bin) when asked.
template <bool with_k>
void sigma_rows(const WaveKin& kin, int col, int j1, int j2, real omega, View2<real> sig_out, int ifreq) {
  const int b1 = kin.bin1, b2 = kin.ndir;
  const View1<const real> theta = kin.theta;
  const View2<const real> depw = kin.depw, cur_u = kin.cur_u, cur_v = kin.cur_v;
  const View3<real> kcell = kin.kcell;
  for (int r = j1; r <= j2; ++r) {
    const real h = std::max(0.01f, depw(col, r));
    const real u = cur_u(col, r), v = cur_v(col, r);
    real c, cg, sig, k;
    if (dispersion_still(h, u, v, omega, c, cg, sig, k)) {
      for (int d = b1; d <= b2; ++d) {
        sig_out(r, d) = sig;
        if constexpr (with_k) kcell(r, ifreq, d) = k;
      }
      continue;
    }
    for (int d = b1; d <= b2; ++d) {
      dispersion_current(theta(d), h, u, v, omega, c, cg, sig, k);
      sig_out(r, d) = sig;
      if constexpr (with_k) kcell(r, ifreq, d) = k;
    }
  }
}
}  // namespace

void wave_kin_sigma(const WaveKin& kin, int i, int j1, int j2, int ifreq, real f) {
  const real omega = kin.twopi * f;
  sigma_rows<true>(kin, i, j1, j2, omega, kin.sig_cur, ifreq);
  if (i == 1) {
    for (int r = j1; r <= j2; ++r)
      for (int d = kin.bin1; d <= kin.ndir; ++d) kin.sig_prev(r, d) = kin.sig_cur(r, d);
    return;
  }
  sigma_rows<false>(kin, i - 1, j1, j2, omega, kin.sig_prev, ifreq);
}

void wave_kin_rows(int i, int j1, int j2, real f) { wave_kin_rows(wave_kin_bind(), i, j1, j2, f); }

void wave_kin_sigma(int i, int j1, int j2, int ifreq) {
  wave_kin_sigma(wave_kin_bind(), i, j1, j2, ifreq, wave_spc.state.wave_freq(ifreq));
}

}  // namespace tav
