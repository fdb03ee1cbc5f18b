/*
 * Turns the flow and wave state of each cell into a transport capacity per size class. The stress
 * function runs once a cell on the median diameter, and its result feeds the suspended load, bed
 * load, undertow and asymmetry functions for each class in turn. The mixing coefficient and
 * reference concentration of the suspended load must exist before the undertow can use them. The
 * formula functions keep no state; the entry point picks one of several compiled variants of the
 * cell loop, so switches that hold for the whole run are not tested per cell.
 */
#include "sediment/sed_lundkemo.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tav {

namespace {

constexpr real kPi = 3.14159265f;

// Wave sheet-flow roughness factor P(x), x = ln(uw / ((s-1) g T)).
real sheet_wave(real x) {
  // The three pieces nearly meet at their limits: at x = -5 the first gives -6.82 and the second
  // -6.79, so the roughness, the exponential of this, has only a small step there.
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
  // Needs h > 0, which the caller checks. The logarithm is usually negative, but squaring drops
  // the sign: k = 0.03 and h = 1 give a = 0.4 / (-6.91 + 1) = -0.068 and a factor of 0.0092. Where
  // k nears 30 h / e the denominator passes through zero, and the cap of 0.3 bounds the result.
  const real a = 0.4f / (std::log(k / (30.0f * h)) + 1.0f);
  return std::min(2.0f * a * a, 0.3f);
}

real wave_friction(real a, real k) {
  // The cap governs rough beds: a/k = 1 would give exp(-0.78) = 0.46 and returns 0.3, while a/k =
  // 100 gives 0.021.
  return std::min(std::exp(5.2f * std::pow(std::max(a / k, 1.0f), -0.194f) - 5.98f), 0.3f);
}

// Length of the sum of two vectors a and b with cosine c between them: 3 and 4 give 5 at right
// angles and 7 when aligned.
real combine(real a, real b, real c) { return std::sqrt(a * a + b * b + 2.0f * a * b * c); }

real sin2(real x) {
  const real s = std::sin(x);
  return s * s;
}

}  // namespace

SedLkStress sed_lk_stress(bool ripples, real g, real h, real u, real uw, real t, real phi, real rhos, real rhow,
                          real d50) {
  const real rg = (rhos / rhow - 1.0f) * g;
  // Orbital amplitude at the bed. Zero without waves, which later skips the wave friction and
  // leaves all wave stresses zero.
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
      // The divisor is the ripple length. The strict limit of 250 above matters here, since both
      // height and length are zero there and the ratio would be 0/0.
      steep = eta / (1.4e-6f * std::pow(250.0f - psi, 2.5f) * a);
    }
    krw = 7.5f * eta * steep;
  }
  if (ripples && u > 0.0f) {
    // Ripples 1000 grain diameters long and a seventh as high, so krc is about 153 d50: 0.031 m
    // for 0.2 mm sand.
    const real lc = 1000.0f * d50, ec = lc / 7.0f;
    krc = 7.5f * ec * (ec / lc);
  }
  // Sheet-flow roughness of waves and current; grain roughness.
  const real ksw = (uw > 0.0f && t > 0.0f) ? a * std::exp(sheet_wave(std::log(uw / (rg * t)))) : 0.0f;
  // The lower limits on u and h keep the logarithm finite in still or nearly dry cells.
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
  // Weight of the current by velocity: u = 0.3 and uw = 0.6 give a third of f_c and two thirds of
  // f_w. The test avoids 0/0 when both are zero.
  const real xv = au > 0.0f ? au / (uw + au) : 0.0f;
  st.f_cw = (1.0f - xv) * st.f_w + xv * st.f_c;

  st.tau_c = 0.5f * rhow * st.f_c * u * u;
  st.tau_cp = 0.5f * rhow * fcp * u * u;
  st.tau_w = 0.5f * rhow * st.f_w * uw * uw;
  st.tau_wm = 0.25f * rhow * st.f_w * uw * uw;
  const real tau_wp = 0.5f * rhow * fwp * uw * uw;
  const real tau_wmp = 0.25f * rhow * fwp * uw * uw;
  // The absolute value makes waves running with and against the current count alike, and phi needs
  // no wrapping to a single turn.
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
    // Both branches give 3.9 at q = 1, so the efficiency is continuous there; for grains that
    // settle much faster than the shear velocity it tends to 1. The wave version below meets at
    // 1.65.
    ec = q <= 1.0f ? 0.4f + 3.5f * sin2(kPi * q / 2.0f) : 1.0f + 2.9f * sin2(kPi / (2.0f * q));
  }
  if (r.ustar_w != 0.0f) {
    const real q = ws / r.ustar_w;
    ew = q <= 1.0f ? 0.15f + 1.5f * sin2(kPi * q / 2.0f) : 1.0f + 0.65f * sin2(kPi / (2.0f * q));
  }
  real kc = 0.4f * ec / 6.0f, kw = 0.4f * ew / 9.42f;
  if (st.tau_c > 0.0f && st.tau_w > 0.0f) {
    // With both stresses present, one efficiency weighted by stress serves both: tau_c = 1 and
    // tau_w = 3 give the current a weight of 0.25.
    const real x = st.tau_c / (st.tau_c + st.tau_w);
    const real e = 0.4f * (x * ec + (1.0f - x) * ew);
    kc = e / 6.0f;
    kw = e / 9.42f;
  }
  // The cube root of dissipation over density is a velocity, and depth makes it a mixing
  // coefficient. The floor keeps the later divisions by eps finite.
  r.eps = std::max(
      h * std::cbrt((1e-6f * db + kc * kc * kc * st.tau_c * r.ustar_c + kw * kw * kw * st.tau_w * r.ustar_w) / rhow),
      1e-6f);
  // Reference concentration from the combined Shields numbers.
  const real f = (rhos - rhow) * g * dk;
  const real th_cw = st.tau_cw / f, th_cwm = st.tau_cwm / f, th_cr = taucr / f;
  // The cutoff drops next to nothing, as the last exponential is already exp(-22.5) at the limit,
  // and it keeps th_cw from dividing as zero.
  if (th_cw > 0.2f * th_cr) r.cr = 0.0035f * std::exp(-0.3f * dstar) * th_cwm * std::exp(-4.5f * th_cr / th_cw);
  if (h > 0.0f && r.eps > 0.0f && ws > 0.0f) {
    // Depth integral of an exponential concentration profile: eps = 0.01, ws = 0.02 and h = 1 give
    // 0.5 (1 - exp(-2)) = 0.43 m.
    r.profile = (r.eps / ws) * (1.0f - std::exp(-ws * h / r.eps));
    r.qs = u * r.cr * r.profile;
  }
  return r;
}

real sed_lk_bedload(real g, real rhos, real rhow, real tau_cp, real tau_cwmp, real tau_cwp, real taucr) {
  // Written as a negation so that a NaN stress also returns zero. Past this test, a zero tau_cp
  // still gives no load: waves stir the grains here, but only a current moves them.
  if (!(tau_cwp > 0.2f * taucr)) return 0.0f;
  return 12.0f * std::sqrt(tau_cp / rhow) * tau_cwmp * std::exp(-4.5f * taucr / tau_cwp) / ((rhos - rhow) * g);
}

namespace {

// The loads of an undertow ur under waves of rms height hrms in depth h (trough above the bed).
SedLkUndertow undertow_loads(real ur, real h, real hrms, real rhos, real rhow, real dk, real ws, real fc, real taucr,
                             real tau_cwmp, real tau_cwp, real cr, real eps) {
  SedLkUndertow r;
  if (!(ur >= 1e-4f)) return r;
  const real ht = h - 0.5f * hrms;
  const real e = std::exp(-ht * ws / eps);
  const real prof = eps / ws;
  r.ur = ur;
  // Continuity: the flow ur ht under the trough equals ur_rel times hrms above it.
  r.ur_rel = ur * ht / hrms;
  r.qus = ur * cr * prof * (1.0f - e);
  // The cap of 10 on the argument stops sinh from overflowing for fast-settling grains, where e
  // can underflow to zero and the product would be NaN.
  r.qroll = r.ur_rel * cr * prof * e * 2.0f * std::sinh(std::min(0.5f * hrms * ws / eps, 10.0f));
  // Shields number of the grain stress with the gravity of the original fit, 9.81 m/s^2.
  const real thp = tau_cwmp / ((rhos - rhow) * 9.81f * dk);
  r.qub = 12.0f * std::sqrt(fc / 2.0f) * ur * dk * thp * std::exp(-4.5f * taucr / tau_cwp);
  return r;
}

}  // namespace

SedLkUndertow sed_lk_undertow(real h, real hw, real t, real l, real qb, real rhos, real rhow, real dk, real ws, real fc,
                              real taucr, real tau_cwmp, real tau_cwp, real cr, real eps) {
  const real hrms = hw / 1.414214f;
  const real ht = h - 0.5f * hrms;
  if (ht <= 0.0f) return {};  // the trough at or below the bed
  const real c = l / t;
  // A wave-drift term plus a roller term that grows with breaking. For h = 2, hrms = 1, c = 4 and
  // qb = 0.5, ht is 1.5 and the terms are 0.099 and 0.186 m/s.
  const real ur = 0.596448f * hrms * hrms / (c * ht) + 0.0896f * c * (0.78f * h) * qb / ht;
  return undertow_loads(ur, h, hrms, rhos, rhow, dk, ws, fc, taucr, tau_cwmp, tau_cwp, cr, eps);
}

SedLkUndertow sed_lk_undertow2(real h, real hrms, real t, real l, real rf, real rhos, real rhow, real dk, real ws,
                               real fc, real taucr, real tau_cwmp, real tau_cwp, real cr, real eps) {
  const real ht = h - 0.5f * hrms;
  if (ht <= 0.0f) return {};
  const real c = l / t;
  // Only the roller term differs from the version above; hrms is used as given, so it must not be
  // a height still to be divided by sqrt 2.
  const real ur = 0.596448f * hrms * hrms / (c * ht) + 1.12f * rf / ht;
  return undertow_loads(ur, h, hrms, rhos, rhow, dk, ws, fc, taucr, tau_cwmp, tau_cwp, cr, eps);
}

real sed_lk_asymload(real g, real h, real hrms, real t, real /*l*/, real uwrep, real rhos, real rhow, real dk, real fw,
                     real taucr, real tau_cwmp, real tau_cwp) {
  // Velocity asymmetry R of the Ursell number (a fit to stream-function waves).
  const real ursell = hrms * g * t * t / (h * h);
  real r = 0.21f;
  if (ursell < 290.0f) {
    // Each fit has its own scaling of the Ursell number, 10 here and 100 in the next range, and
    // its coefficients hold only with that. The two agree at 290 (R about 0.245), and the second
    // reaches the constant 0.21 at 2000.
    const real x = ursell / 10.0f;
    r = 0.04921138f + x * (0.04681084f + x * (-0.005056764f + x * (0.0002841238f + x * (-7.935128e-6f + x * 8.649462e-8f))));
  } else if (ursell < 2000.0f) {
    const real x = ursell / 100.0f;
    r = 0.2442656f + x * (0.002322352f + x * (-0.0009955405f + x * (9.043785e-5f + x * (-3.677715e-6f + x * 5.688513e-8f))));
  }
  const real th = tau_cwmp / ((rhos - rhow) * g * dk);
  return 6.0f * std::sqrt(fw / 2.0f) * dk * 2.0f * (1.0f - 0.4f * hrms / h) * uwrep * r * th *
         std::exp(-4.5f * taucr / tau_cwp);
}

real sed_lk_breakfrac(real h, real hrms, real gamma) {
  const real q = hrms / (gamma * h);
  const real a = q * q;
  if (a < 0.13f) return 0.0f;
  if (a >= 1.0f) return 1.0f;
  // The polynomial runs from about 0 at a = 0.13 to about 1 at a = 1, joining the limits above.
  // For h = 2, hrms = 1 and gamma = 0.78, a = 0.41 and the fraction is 0.12.
  return 0.028625855f + a * (-0.40087873f + a * (1.2953117f + a * (0.9925638881f + a * (-1.420121016f + a * 0.5046975858f))));
}

namespace {

// The flags are compile-time so that views a run does not supply, such as the wave fields or xi,
// are never read.
template <bool Waves, bool Hide, bool WaveOn>
void lundkemo_cells(int ncells, int nsed, const SedLkSettings& s, const SedLkFields& f, View1<const real> diam,
                    View1<const real> dstar, View1<const real> ws, View1<const real> taucr, View2<const real> xi,
                    View2<real> ctstarp, View2<real> rsk, View2<real> eps, View2<real> cr, View2<real> qwave) {
  for (int i = 1; i <= ncells; ++i) {
    if (f.iwet(i) == 0) {
      for (int k = 1; k <= nsed; ++k) {
        // A dry cell resets only these two; eps, cr and qwave keep the values they had.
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
    // Wave-induced transport of this cell: breaking fraction and surf-zone weight, which is 1
    // where the depth is at most the latest wave height and 0 from three times it on.
    bool wave_cell = false;
    real hw = 0.0f, hrms = 0.0f, qbr = 0.0f, wsz = 0.0f;
    if constexpr (WaveOn) {
      hw = f.whgt(i);
      wave_cell = hw > 2.0f * s.hmin && h > 3.0f * s.hmin;
      if (wave_cell) {
        hrms = hw / 1.414214f;
        s.break_prob(h, hrms, f.wlen(i), 0.78f, qbr);
        // A depth of twice the latest wave height gives rel = 1 and a weight of 0.5. The 0.01
        // floor avoids dividing by a vanished wave.
        const real rel = std::max(h / std::max(f.whgt_new(i), 0.01f) - 1.0f, 0.0f);
        wsz = 0.5f + 0.5f * std::cos(kPi * std::min(0.5f * rel, 1.0f));
      }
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
      // Volume rate to mass concentration: a total of 1e-4 m^2/s with u h = 2 gives 2650 * 1e-4 /
      // 2 = 0.13 kg/m^3. In still water both rates are zero, and the floor in uh turns 0/0 into 0.
      ctstarp(i, k) = std::min(s.rhos * (qb + qs) / uh, s.cap_max);
      // The equal floors make the share 1 when nothing moves, the same value as in dry cells.
      rsk(i, k) = std::max(qs, 1e-15f) / std::max(qb + qs, 1e-15f);
      if (WaveOn && wave_cell) {
        const SedLkUndertow ut = sed_lk_undertow(h, hw, t, f.wlen(i), qbr, s.rhos, s.rhow, diam(k), ws(k), st.f_c,
                                                 taucr(k), st.tau_cwmp, st.tau_cwp, sp.cr, sp.eps);
        const real qa = sed_lk_asymload(s.g, h, hrms, t, f.wlen(i), f.worbrep(i), s.rhos, s.rhow, diam(k), st.f_w,
                                        taucr(k), st.tau_cwmp, st.tau_cwp);
        // Onshore loads add and undertow loads subtract. The hiding coefficient is not applied to
        // this transport.
        qwave(i, k) = s.rhos * (s.wfac_bed_on * qa + wsz * (s.wfac_sus_on * ut.qroll - s.wfac_sus_off * ut.qus -
                                                             s.wfac_bed_off * ut.qub));
      }
    }
  }
}

// Turns the run-time hiding switch into a template argument; the caller does the same for the wave
// switches.
template <bool Waves, bool WaveOn>
void lundkemo_hide(bool hide, int ncells, int nsed, const SedLkSettings& s, const SedLkFields& f,
                   View1<const real> diam, View1<const real> dstar, View1<const real> ws, View1<const real> taucr,
                   View2<const real> xi, View2<real> ctstarp, View2<real> rsk, View2<real> eps, View2<real> cr,
                   View2<real> qwave) {
  if (hide)
    lundkemo_cells<Waves, true, WaveOn>(ncells, nsed, s, f, diam, dstar, ws, taucr, xi, ctstarp, rsk, eps, cr, qwave);
  else
    lundkemo_cells<Waves, false, WaveOn>(ncells, nsed, s, f, diam, dstar, ws, taucr, xi, ctstarp, rsk, eps, cr, qwave);
}

}  // namespace

void sed_cap_lundkemo(int ncells, int nsed, const SedLkSettings& s, const SedLkFields& f, View1<const real> diam,
                      View1<const real> dstar, View1<const real> ws, View1<const real> taucr, View2<const real> xi,
                      View2<real> ctstarp, View2<real> rsk, View2<real> eps, View2<real> cr, View2<real> qwave) {
  const bool hide = xi.data() != nullptr;
  // Checked once before the loop, which calls the pointer without testing it. wave_on without
  // waves is ignored and needs no function.
  if (s.waves && s.wave_on && s.break_prob == nullptr)
    throw std::logic_error("wave-induced sediment transport without a breaking fraction");
  if (s.waves && s.wave_on)
    lundkemo_hide<true, true>(hide, ncells, nsed, s, f, diam, dstar, ws, taucr, xi, ctstarp, rsk, eps, cr, qwave);
  else if (s.waves)
    lundkemo_hide<true, false>(hide, ncells, nsed, s, f, diam, dstar, ws, taucr, xi, ctstarp, rsk, eps, cr, qwave);
  else
    lundkemo_hide<false, false>(hide, ncells, nsed, s, f, diam, dstar, ws, taucr, xi, ctstarp, rsk, eps, cr, qwave);
}

}  // namespace tav
