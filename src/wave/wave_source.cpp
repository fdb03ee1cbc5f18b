#include "wave/wave_source.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "wave/wave_break.hpp"
#include "wave/wave_disp.hpp"
#include "wave/wave_refl.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {
inline real sq(real x) { return x * x; }
inline real cube(real x) { return x * x * x; }
inline real pow10(real x) { return sq(sq(sq(x)) * x); }  // x^10 = (x^4 x)^2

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

void wave_sources(int i, int j1, int j2, int& n, real f, real df, int ifreq, int i0) {
  const WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  WaveGridVars::State& gr = wave_grid.state;
  WaveResVars::State& rs = wave_res.state;
  WaveSpecVars::State& spc = wave_spc.state;
  WaveSysVars::Work& sy = wave_sys.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const int b1 = spc.wave_bin1, b2 = spc.wave_ndir;
  const int nb = b2 - b1 + 1;
  n = (j2 - j1 + 1) * nb;

  View2<real> amat(sy.wave_amat);
  View2<int> aidx(sy.wave_aidx);
  View1<real> rhs(sy.wave_rhs);
  View2<real> act(sy.wave_act);
  View2<const real> nh(wg.wave_node_h), nu(wg.wave_node_u), nv(wg.wave_node_v);
  View2<const real> depw(wg.wave_depw), cur_u(wg.wave_cur_u), cur_v(wg.wave_cur_v);
  View1<const real> theta(spc.wave_theta), cosd(spc.wave_cosd), sind(spc.wave_sind);
  for (int m = 1; m <= n; ++m) {
    for (int k = 1; k <= 5; ++k) {
      amat(k, m) = 0.0f;
      aidx(k, m) = 0;
    }
    rhs(m) = 0.0f;
  }

  const real g = o.wave_grav;
  const real twopi = o.wave_twopi;
  const real omega = twopi * f;
  const real dth = spc.wave_dtheta;
  const real dx = s.wave_dx_step;
  const bool backward = s.wave_bwd_flag != 0;

  // --- Constants of the call ---------------------------------------------------------------
  // Whitecapping and wind-input coefficients (per bin and frequency width); the fast mode with 7
  // bins takes slightly stronger ones. Long marching cells weaken both.
  const bool fast7 = spc.wave_ndir == 7 && s.wave_iprp_cur == 2;
  real cwc = (fast7 ? 0.012f : 0.01f) * std::pow(omega, 3.5f) / (g * dth * df);
  real cw_base = (fast7 ? 2.7e-5f : 2e-5f) * omega * omega / (g * dth * 0.03f);
  if (wg.wave_dxw(i) > 300.0f) {
    const real ratio = 300.0f / wg.wave_dxw(i);
    cw_base *= std::sqrt(ratio);
    cwc *= std::pow(ratio, 0.6f);
  }
  real cw = cw_base;
  // Nonlinear transfer constants: four-wave (across frequencies) and three-wave (across bins).
  const real c1p = 2.0f * 0.25f * std::pow(omega, 5.0f) / (sq(twopi) * std::pow(df, 4.0f) * g);
  const real c2p = 2.0f * std::pow(omega, 8.0f) / (sq(twopi * dth) * cube(df) * g);
  real wind = spc.wave_wind_speed;
  real wind_dir = spc.wave_wind_dir;  // [rad, working frame]
  const real wind_ramp = std::tanh(50.0f * static_cast<real>(i) / wg.wave_dxw(1)) * wind;
  // Shape of the wind-sea floor (an omega^5 exp(...) fully developed level) and the frequency
  // ratio limit of the nonlinear terms.
  const bool floor_on = wind >= 0.1f;
  real pshape = 0.0f, s0 = 10.0f;
  if (floor_on) {
    pshape = std::pow(omega, 5.0f) *
             std::exp(0.74f * std::min(10.0f, std::pow(std::min(1.25f, 3.0f * spc.wave_wfp) / omega, 4.0f))) /
             (dth * 0.03f);
    s0 = spc.wave_hs_in < 0.5f ? 1.5f : 10.0f;
  }
  const real group = spc.wave_dir_regroup == 2
                         ? std::pow(static_cast<real>(spc.wave_ndir_in + 1) / static_cast<real>(spc.wave_ndir + 1), 1.4f)
                         : 1.0f;
  const real sqrt_group = std::sqrt(group);
  int side_rows = 0;  // rows of the strip beside dry cells (infragravity switch 1)
  if (o.igrav == 1)
    for (int r = j1; r <= j2; ++r)
      if (wg.wave_celltype(i, r) == 4 || wg.wave_celltype(i, r) == 5) ++side_rows;
  const bool ig_on = o.igrav >= 2 || (o.igrav == 1 && side_rows >= 2);

  // Diffraction: full strength only beyond the leading regular columns.
  real kap = o.akap;
  if (i <= i0 || wg.wave_diffr_col(i) == 0) kap = std::min(o.akap, 1.0f);
  const real kapp = 1e-4f * kap;
  const bool wind_field = gr.wave_wind_open != 0;
  const real sqrt_g = std::sqrt(g);
  // Ends of the strip: a lateral edge (type 2) folds the outward coupling of its slot into the
  // diagonal (zero gradient); types 3 and 9 drop it, 9 also its inflow.
  auto fold_edge = [&](int m, int slot, int type) {
    if (type == 2) amat(1, m) += amat(slot, m);
    if (type == 2 || type == 3 || type == 9) {
      amat(slot, m) = 0.0f;
      aidx(slot, m) = 0;
    }
    if (type == 9) rhs(m) = 0.0f;
  };

  LastValue cosh_kh{[](real kh) { return std::cosh(std::min(kh, 10.0f)); }};
  LastValue tanh_kh{[](real kh) { return std::tanh(kh); }};
  LastValue sinh_kh5{[](real kh) { return std::sinh(std::min(kh, 5.0f)); }};
  LastValue sinh_2kh5{[](real kh) { return std::sinh(std::min(2.0f * kh, 5.0f)); }};
  LastValue cosh_2kh{[](real kh) { return std::cosh(std::min(2.0f * kh, 10.0f)); }};

  for (int r = j1; r <= j2; ++r) {
    const int l = r - j1 + 1;
    const int type = wg.wave_celltype(i, r);
    const real d = depw(i, r);
    const real hc = std::max(0.01f, d);
    const real cu = cur_u(i, r), cv = cur_v(i, r);
    const real dy = wg.wave_dyw(r);

    // --- Row values ----------------------------------------------------------------------
    const real period = i >= 2 ? rs.wave_per(i - 1, r) : (gr.wave_hmax < 0.01f ? 1.0f : spc.wave_tp);
    if (wind_field) {
      const real wx = wg.wave_wind_x(i, r), wy = wg.wave_wind_y(i, r);
      wind = std::sqrt(wy * wy + wx * wx);
      wind_dir = std::atan2(wy, wx);
      spc.wave_wind_speed = wind;
      spc.wave_wind_dir = wind_dir;
    }
    const real rho = (wind > 0.1f ? twopi / (period + 1.0f) : twopi / period) / omega;
    real c1 = 0.0f, c2 = 0.0f;
    bool nonlinear = false;
    if (o.nonln == 1) {
      if (wind > 0.1f) cw = 1.5f * cw_base;
      const real sr = std::min(s0, rho);
      const real mdep = std::min(std::tanh(sq(d / 100.0f)), std::cosh(std::min(9.424f, omega * omega * std::fabs(d) / g)) / 6200.0f);
      const real s12 = std::pow(sr, 12.0f) * mdep * mdep;
      c1 = c1p * s12;
      c2 = c2p * s12;
      nonlinear = rho < s0;
    }
    const real hup = i >= 2 ? rs.wave_hs_fwd(i - 1, r) : spc.wave_hs_in;  // upwave height [m]
    const real mud_h = std::min(1.0f, hup / (std::fabs(d) + 0.01f));
    // Mud: a damping coefficient, or (negative switch) a kinematic viscosity acting over the
    // oscillatory boundary layer thickness sqrt(2 nu / omega).
    const real mu_r = o.imud >= 0 ? wg.wave_mud(i, r) * mud_h : mud_h * std::sqrt(2.0f * wg.wave_mud(i, r) / omega);
    const real db = wave_break_rate(i, r, l);
    const real ig = ig_on ? std::tanh(5.0f * f * hup * hup) * std::tanh(std::sqrt(g * hup) / (wind + 0.01f)) : 1.0f;
    const real q = sy.wave_row_hmod(r);
    const real tanhq = std::tanh(q);
    const real psi_p = sy.wave_row_pdir(r);

    // Bottom friction (JONSWAP-type, linear in the near-bed height): strong coefficients relax for
    // high waves.
    const real hh = i >= 2 ? rs.wave_hs_fwd(i - 1, r) / std::sqrt(hc) : 0.01f;
    real fb = wg.wave_fric(i, r);
    if (fb > 0.08f && hh > 0.5f) fb = 0.08f + (fb - 0.08f) * (spc.wave_tp >= 8.0f ? 0.25f : 0.5f);
    const real fric_base = hh * (0.5f * omega * omega / sqrt_g) * fb;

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
    const bool no_inflow = type >= 6 && type <= 9;  // dry cell behind
    const real dhx_dx = dhx / dx, dhy_dy = dhy / dy;
    // Without a current every bin edge has the same kinematics: solve them once for the cell.
    real c0 = 0, cg0 = 0, sg0 = 0, k0 = 0;
    const bool still = dispersion_still(hc, cu, cv, omega, c0, cg0, sg0, k0);

    for (int b = b1; b <= b2; ++b) {
      const int m = (r - j1) * nb + (b - b1) + 1;
      // --- Kinematics at the two direction edges of the bin ---------------------------------
      const real thm = theta(b) - 0.5f * dth, thp = theta(b) + 0.5f * dth;
      real cm = c0, cgm = cg0, sgm = sg0, km = k0, cp = c0, cgp = cg0, sgp = sg0, kp = k0;
      if (!still) {
        dispersion_current(thm, hc, cu, cv, omega, cm, cgm, sgm, km);
        dispersion_current(thp, hc, cu, cv, omega, cp, cgp, sgp, kp);
      }
      const real kbar = 0.5f * (km + kp);
      const real khbar = 0.5f * (km * hc + kp * hc);
      const real nbar = (cgm + cgp) / (cm + cp);
      const real cghat = 0.5f * (cgm + cgp);

      // Node speeds around the cell: side 1 the upwave face, side 2 the downwave face; local
      // node l-1 below the cell, l above it.
      const real c_lo1 = sy.wave_cnode(l - 1, 1, b), c_lo2 = sy.wave_cnode(l - 1, 2, b);
      const real c_hi1 = sy.wave_cnode(l, 1, b), c_hi2 = sy.wave_cnode(l, 2, b);
      const real g_lo1 = sy.wave_cgnode(l - 1, 1, b), g_lo2 = sy.wave_cgnode(l - 1, 2, b);
      const real g_hi1 = sy.wave_cgnode(l, 1, b), g_hi2 = sy.wave_cgnode(l, 2, b);
      const real cbar = 0.5f * (c_lo1 + c_lo2), cgbar = 0.5f * (g_lo1 + g_lo2);
      const real cgw = 0.5f * (g_lo1 + g_hi1), cge = 0.5f * (g_lo2 + g_hi2);
      const real cgs = 0.5f * (g_lo1 + g_lo2), cgn = 0.5f * (g_hi1 + g_hi2);
      const real cw_ = 0.5f * (c_lo1 + c_hi1), ce = 0.5f * (c_lo2 + c_hi2);
      const real cs = 0.5f * (c_lo1 + c_lo2), cn = 0.5f * (c_hi1 + c_hi2);

      // --- Propagation: advection along and across the march -------------------------------
      const real uxm = (cgw * cosd(b) + u_w) / dx, uxp = (cge * cosd(b) + u_e) / dx;
      const real vym = (cgs * sind(b) + v_s) / dy, vyp = (cgn * sind(b) + v_n) / dy;

      // Turning rate on each direction face: current shear and depth refraction,
      // dtheta/dt = (1/k) dsigma/dh (sin dh/dx - cos dh/dy) + current terms.
      auto turn = [&](real th, real k, real sg) {
        const real st = std::sin(th), ct = std::cos(th);
        const real ch = cosh_kh(k * hc);
        const real dsdh = g * k * k / (2.0f * sg * ch * ch);
        return (st * ct * dux / dx + st * st * dvx / dx - (st * ct * dvy + ct * ct * duy) / dy +
                dsdh * (st * dhx_dx - ct * dhy_dy) / k) /
               dth * ig;
      };
      const real rm = turn(thm, km, sgm), rp = turn(thp, kp, sgp);

      // Diffraction across the rows (parabolic approximation) and along the march, and diffusion
      // across the direction bins.
      const real dd = kapp * 2.0f / (omega * dy * dy);
      const real ccs = cs * cgs, ccn = cn * cgn, ccm = 0.5f * (ccs + ccn);
      const real ee = kapp * kbar * cghat / (dth * dth);

      // --- Source terms on the diagonal ----------------------------------------------------
      real e0 = act(r, b);
      const real thw = static_cast<real>(b) * dth - o.wave_halfpi - (o.iview > 0 ? 0.5f * dth : 0.0f);
      const real cwd = std::cos(wind_dir - thw);
      // Whitecapping, steepness-based (Komen-type), damped by the row's height memory.
      const real steep = e0 > 0.0f ? 2.0f * std::sqrt(omega * e0) / cbar : 0.0f;
      const real fw = std::min(2.0f, (1.0f + 0.3f * wind) / std::sqrt(cgbar * cgbar + 0.1f + wind * wind +
                                                                      2.0f * wind * cgbar * cwd));
      real wcap = cwc * cgbar * fw * steep * std::sqrt(steep) / tanh_kh(khbar);
      if (!backward) wcap /= 5.0f * tanhq + 1.0f;

      // Wind input (Miles-Phillips type growth on the wind excess over the group speed) and the
      // wind-sea floor the upwave energy is raised to.
      real input = 0.0f;
      if (!backward && wind >= 0.1f) {
        real uex = cwd * wind_ramp - cgbar;
        if (d < 5.0f) uex *= 2.0f - std::tanh(0.5f * d);
        const real uplus = o.nonln == 1 ? std::max(1.0f, uex) : std::max(0.0f, uex);
        const real rw = wind > cgbar ? wind / cgbar : 1.0f;
        input = cw * uplus * std::log10(rw) / rw;
        if (i >= 2) {
          const real a1 = std::cos(0.5f * (psi_p - wind_dir)), a2 = std::cos(0.5f * (wind_dir - thw));
          input *= pow10(a1 * a2) / (0.5f * (1.0f - std::tanh(0.2f * d)) + 0.8f + 3.0f * tanhq);
        }
        if (floor_on) {
          real ew = uplus * spc.wave_wspread(b) / rw / pshape * group;
          if (i >= 2 && depw(i - 1, r) < 0.1f) ew = 0.0f;
          e0 = std::max(e0, ew);
          act(r, b) = e0;
        }
      }
      const real fric = fric_base / sq(sinh_kh5(khbar));
      real nw = input * sqrt_group;
      if (s.wave_iprp_cur == 3 && type == 2) {
        nw = 0.0f;
        wcap = 0.0f;
      }
      if (!backward && wind < 0.01f) wcap = 0.0f;
      const real amud = o.imud >= 0 ? 4.0f * omega * omega / (cbar * cbar) * mu_r
                                    : kbar * kbar * mu_r * cghat / (sinh_2kh5(khbar) + 2.0f * khbar);
      real diag = std::max(db, wcap) + fric + amud - nw;

      if (nonlinear) {
        const real eps = e0 + 1e-10f;
        if (khbar < o.wave_pi) {
          const real em = b > b1 ? act(r, b - 1) : e0;
          const real ep = b < b2 ? act(r, b + 1) : e0;
          const real bb = ((sq(2.0f * nbar - 1.0f) * cosh_2kh(khbar) + 1.0f) / 2.0f / (nbar * nbar) - 1.0f) /
                          nbar / omega;
          diag -= c2 * cube(kbar) * bb * sq(sq(nbar)) * (cube(em) - 2.0f * cube(e0) + cube(ep)) / eps;
        }
        const real sm = ifreq > 1 ? sy.wave_spec(r, ifreq - 1, b) : 0.0f;
        const real sp = ifreq < spc.wave_nfreq ? sy.wave_spec(r, ifreq + 1, b) : 0.0f;
        const real sc = sy.wave_spec(r, ifreq, b);
        diag -= c1 * cube(kbar) * (sq(sq(nbar)) * nbar) * (3.0f * cube(sp) - cube(sm) - 2.0f * cube(sc)) / eps;
      }

      // --- The equation of unknown m ---------------------------------------------------------
      const real up = e0;  // upwave action after the floor
      real a1 = std::max(uxp, 0.0f) + dd * ccm + std::max(vyp, 0.0f) + std::max(-vym, 0.0f) + std::max(rp, 0.0f) +
                std::max(-rm, 0.0f) + 2.0f * ee + diag;
      real rh = std::max(uxm, 0.0f) * up;
      if (interior) {
        const real x = 0.5f * (cw_ * cgw + ce * cge);
        const real pp = kapp * 0.5f * (x / (dy * dy) + ccm / (dx * dx)) / omega;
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
      if (r == j1 && (type == 4 || type == 6)) wave_refl_couple(i, r, b, m, type, n, amat, aidx);
      else if (r == j2 && (type == 5 || type == 7)) wave_refl_couple(i, r, b, m, type, n, amat, aidx);
    }
  }
}

}  // namespace tav
