#include "sediment/sed_lundkemo.hpp"

#include <algorithm>
#include <cmath>

namespace tav {

namespace {

constexpr real kPi = 3.14159265f;

// Wave sheet-flow roughness factor P(x), x = ln(uw / ((s-1) g T)).
real sheet_wave(real x) {
  if (x < -5.0f) return 0.03004f * x * x + 1.62956f * x + 0.58184f;
  if (x < -3.0f) return 0.1411f * x * x + 2.70983f * x + 3.23319f;
  return ((2.43875f * x + 19.85308f) * x + 56.02861f) * x + 51.59618f;
}

// Current sheet-flow roughness factor Q(y), y = ln(U^2 / ((s-1) g h)).
real sheet_current(real y) {
  if (y < -4.0f) return 0.0083f * y * y + 1.269405f * y - 4.167248f;
  if (y < -1.0f) return 0.022333f * y * y + 1.376399f * y - 3.95803f;
  return ((0.028461f * y + 0.086438f) * y + 1.461098f) * y - 3.907731f;
}

real current_friction(real k, real h) {
  const real a = 0.4f / (std::log(k / (30.0f * h)) + 1.0f);
  return std::min(2.0f * a * a, 0.3f);
}

real wave_friction(real a, real k) {
  return std::min(std::exp(5.2f * std::pow(std::max(a / k, 1.0f), -0.194f) - 5.98f), 0.3f);
}

real combine(real a, real b, real c) { return std::sqrt(a * a + b * b + 2.0f * a * b * c); }

real sin2(real x) {
  const real s = std::sin(x);
  return s * s;
}

}  // namespace

SedLkStress sed_lk_stress(bool ripples, real g, real h, real u, real uw, real t, real phi, real rhos, real rhow,
                          real d50) {
  const real rg = (rhos / rhow - 1.0f) * g;
  const real a = uw > 0.0f ? uw * t / (2.0f * kPi) : 0.0f;
  // Ripple roughness of waves (mobility psi) and of the current.
  real krw = 0.0f, krc = 0.0f;
  if (ripples && uw > 0.0f) {
    const real psi = uw * uw / (rg * d50);
    real eta = 0.0f, steep = 0.0f;
    if (psi <= 10.0f) {
      eta = 0.22f * a;
      steep = 0.22f / 1.25f;
    } else if (psi < 250.0f) {  // at 250 the ripples have vanished (height and length 0)
      eta = 2.8e-13f * std::pow(250.0f - psi, 5.0f) * a;
      steep = eta / (1.4e-6f * std::pow(250.0f - psi, 2.5f) * a);
    }
    krw = 7.5f * eta * steep;
  }
  if (ripples && u > 0.0f) {
    const real lc = 1000.0f * d50, ec = lc / 7.0f;
    krc = 7.5f * ec * (ec / lc);
  }
  // Sheet-flow roughness of waves and current; grain roughness.
  const real ksw = (uw > 0.0f && t > 0.0f) ? a * std::exp(sheet_wave(std::log(uw / (rg * t)))) : 0.0f;
  const real ksc = (u > 0.001f && h >= 0.001f) ? h * std::exp(sheet_current(std::log(u * u / (rg * h)))) : 0.0f;
  const real kg = 2.0f * d50;

  SedLkStress st;
  real fcp = 0.0f, fwp = 0.0f;
  if (h > 0.0f) {
    st.f_c = current_friction(krc + kg + ksc, h);
    fcp = current_friction(kg + ksc, h);
  }
  if (a > 0.0f) {
    st.f_w = wave_friction(a, krw + kg + ksw);
    fwp = wave_friction(a, kg + ksw);
  }
  const real au = std::fabs(u);
  const real xv = au > 0.0f ? au / (uw + au) : 0.0f;
  st.f_cw = (1.0f - xv) * st.f_w + xv * st.f_c;

  st.tau_c = 0.5f * rhow * st.f_c * u * u;
  st.tau_cp = 0.5f * rhow * fcp * u * u;
  st.tau_w = 0.5f * rhow * st.f_w * uw * uw;
  st.tau_wm = 0.25f * rhow * st.f_w * uw * uw;
  const real tau_wp = 0.5f * rhow * fwp * uw * uw;
  const real tau_wmp = 0.25f * rhow * fwp * uw * uw;
  const real c = std::fabs(std::cos(phi));
  st.tau_cwm = combine(st.tau_c, st.tau_wm, c);
  st.tau_cw = combine(st.tau_c, st.tau_w, c);
  st.tau_cwmp = combine(st.tau_cp, tau_wmp, c);
  st.tau_cwp = combine(st.tau_cp, tau_wp, c);
  return st;
}

SedLkSusp sed_lk_susp(real g, real h, real u, real uw, real rhos, real rhow, real dk, real ws, real dstar,
                      const SedLkStress& st, real db, real taucr) {
  SedLkSusp r;
  r.ustar_c = std::sqrt(st.f_c / 2.0f) * u;
  r.ustar_w = std::sqrt(st.f_w / 2.0f) * uw;
  // Mixing efficiencies of current and waves.
  real ec = 0.0f, ew = 0.0f;
  if (r.ustar_c != 0.0f) {
    const real q = ws / r.ustar_c;
    ec = q <= 1.0f ? 0.4f + 3.5f * sin2(kPi * q / 2.0f) : 1.0f + 2.9f * sin2(kPi / (2.0f * q));
  }
  if (r.ustar_w != 0.0f) {
    const real q = ws / r.ustar_w;
    ew = q <= 1.0f ? 0.15f + 1.5f * sin2(kPi * q / 2.0f) : 1.0f + 0.65f * sin2(kPi / (2.0f * q));
  }
  real kc = 0.4f * ec / 6.0f, kw = 0.4f * ew / 9.42f;
  if (st.tau_c > 0.0f && st.tau_w > 0.0f) {
    const real x = st.tau_c / (st.tau_c + st.tau_w);
    const real e = 0.4f * (x * ec + (1.0f - x) * ew);
    kc = e / 6.0f;
    kw = e / 9.42f;
  }
  r.eps = std::max(
      h * std::cbrt((1e-6f * db + kc * kc * kc * st.tau_c * r.ustar_c + kw * kw * kw * st.tau_w * r.ustar_w) / rhow),
      1e-6f);
  // Reference concentration from the combined Shields numbers.
  const real f = (rhos - rhow) * g * dk;
  const real th_cw = st.tau_cw / f, th_cwm = st.tau_cwm / f, th_cr = taucr / f;
  if (th_cw > 0.2f * th_cr) r.cr = 0.0035f * std::exp(-0.3f * dstar) * th_cwm * std::exp(-4.5f * th_cr / th_cw);
  if (h > 0.0f && r.eps > 0.0f && ws > 0.0f) {
    r.profile = (r.eps / ws) * (1.0f - std::exp(-ws * h / r.eps));
    r.qs = u * r.cr * r.profile;
  }
  return r;
}

real sed_lk_bedload(real g, real rhos, real rhow, real tau_cp, real tau_cwmp, real tau_cwp, real taucr) {
  if (!(tau_cwp > 0.2f * taucr)) return 0.0f;
  return 12.0f * std::sqrt(tau_cp / rhow) * tau_cwmp * std::exp(-4.5f * taucr / tau_cwp) / ((rhos - rhow) * g);
}

namespace {

template <bool Waves, bool Hide>
void lundkemo_cells(int ncells, int nsed, const SedLkSettings& s, const SedLkFields& f, View1<const real> diam,
                    View1<const real> dstar, View1<const real> ws, View1<const real> taucr, View2<const real> xi,
                    View2<real> ctstarp, View2<real> rsk, View2<real> eps, View2<real> cr) {
  for (int i = 1; i <= ncells; ++i) {
    if (f.iwet(i) == 0) {
      for (int k = 1; k <= nsed; ++k) {
        ctstarp(i, k) = 0.0f;
        rsk(i, k) = 1.0f;
      }
      continue;
    }
    const real h = f.h(i), u = f.uv(i);
    real uw = 0.0f, t = 10.0f, phi = 0.0f, db = 0.0f;
    if constexpr (Waves) {
      uw = f.worb(i);
      t = f.wper(i);
      phi = std::fabs(f.wang(i) - std::atan2(f.v(i), f.u(i)));
      db = f.wdiss(i);
    }
    const SedLkStress st = sed_lk_stress(true, s.g, h, u, uw, t, phi, s.rhos, s.rhow, f.d50(i));
    const real uh = std::max(u * h, 1e-15f);
    for (int k = 1; k <= nsed; ++k) {
      const SedLkSusp sp = sed_lk_susp(s.g, h, u, uw, s.rhos, s.rhow, diam(k), ws(k), dstar(k), st, db, taucr(k));
      eps(i, k) = sp.eps;
      cr(i, k) = sp.cr;
      const real x = Hide ? xi(i, k) : 1.0f;
      const real qb = s.blsf * sed_lk_bedload(s.g, s.rhos, s.rhow, st.tau_cp, st.tau_cwmp, st.tau_cwp, taucr(k)) / x;
      const real qs = s.slsf * sp.qs / x;
      ctstarp(i, k) = std::min(s.rhos * (qb + qs) / uh, s.cap_max);
      rsk(i, k) = std::max(qs, 1e-15f) / std::max(qb + qs, 1e-15f);
    }
  }
}

}  // namespace

void sed_cap_lundkemo(int ncells, int nsed, const SedLkSettings& s, const SedLkFields& f, View1<const real> diam,
                      View1<const real> dstar, View1<const real> ws, View1<const real> taucr, View2<const real> xi,
                      View2<real> ctstarp, View2<real> rsk, View2<real> eps, View2<real> cr) {
  const bool hide = xi.data() != nullptr;
  if (s.waves) {
    if (hide) lundkemo_cells<true, true>(ncells, nsed, s, f, diam, dstar, ws, taucr, xi, ctstarp, rsk, eps, cr);
    else lundkemo_cells<true, false>(ncells, nsed, s, f, diam, dstar, ws, taucr, xi, ctstarp, rsk, eps, cr);
  } else {
    if (hide) lundkemo_cells<false, true>(ncells, nsed, s, f, diam, dstar, ws, taucr, xi, ctstarp, rsk, eps, cr);
    else lundkemo_cells<false, false>(ncells, nsed, s, f, diam, dstar, ws, taucr, xi, ctstarp, rsk, eps, cr);
  }
}

}  // namespace tav
