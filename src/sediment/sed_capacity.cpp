#include "sediment/sed_capacity.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "flow/friction_formulas.hpp"

namespace tav {

namespace {

constexpr real kTwoPi = 6.2831853f;

// Bed and suspended load of the two van Rijn families from the mobility (Ue - Uc)/sqrt((s-1) g d50).
// The bed-load depth factor h (d50/h)^1.2 is taken as d50 (d50/h)^0.2, which stays finite in
// very shallow water.
SedRates svr_rates(real g, real h, real u, real s, real d50, real dstar, real ue, real uc) {
  if (uc >= ue) return {};
  const real m = std::pow((ue - uc) / std::sqrt((s - 1.0f) * g * d50), 2.4f);
  return {0.005f * u * d50 * std::pow(d50 / h, 0.2f) * m, 0.012f * u * d50 * std::pow(dstar, -0.6f) * m};
}

SedRates vr_rates(real g, real h, real u, real s, real d50, real dstar, real ue, real uc) {
  const real me = (ue - uc) / std::sqrt((s - 1.0f) * g * d50);
  return {0.015f * u * d50 * std::pow(d50 / h, 0.2f) * std::pow(me, 1.5f),
          0.012f * u * d50 * std::pow(dstar, -0.6f) * std::pow(me, 2.4f)};
}

}  // namespace

real sed_ucrit_vanrijn(real h, real d50, real d90) {
  const real l = std::log10(4.0f * h / d90);
  return d50 < 0.0005f ? 0.19f * std::pow(d50, 0.1f) * l : 8.5f * std::pow(d50, 0.6f) * l;
}

real sed_uwcrit_vanrijn(real g, real t, real s, real d50) {
  const real rg = (s - 1.0f) * g;
  if (d50 < 0.0005f) return 0.24f * std::pow(rg, 0.66f) * std::pow(d50, 0.33f) * std::pow(t, 0.33f);
  return 0.95f * std::pow(rg, 0.57f) * std::pow(d50, 0.43f) * std::pow(t, 0.14f);
}

SedRates sed_rate_svr_c(real g, real h, real u, real s, real d50, real d90, real dstar, real xi) {
  return svr_rates(g, h, u, s, d50, dstar, u, std::sqrt(xi) * sed_ucrit_vanrijn(h, d50, d90));
}

SedRates sed_rate_svr_wc(real g, real h, real u, real cd, real urms, real s, real d50, real d90, real dstar, real xi) {
  const real ue = std::sqrt(u * u + (0.018f / cd) * urms * urms);
  return svr_rates(g, h, u, s, d50, dstar, ue, std::sqrt(xi) * sed_ucrit_vanrijn(h, d50, d90));
}

SedRates sed_rate_vr_c(real g, real h, real u, real s, real d50, real d90, real dstar, real xi) {
  const real uc = std::sqrt(xi) * sed_ucrit_vanrijn(h, d50, d90);
  if (u <= uc) return {};
  return vr_rates(g, h, u, s, d50, dstar, u, uc);
}

SedRates sed_rate_vr_wc(real g, real h, real u, real uw, real t, real s, real d50, real d90, real dstar, real xi) {
  const real beta = u / std::max(u + uw, 1e-6f);
  const real uc = std::sqrt(xi) * (beta * sed_ucrit_vanrijn(h, d50, d90) + (1.0f - beta) * sed_uwcrit_vanrijn(g, t, s, d50));
  const real ue = u + 0.4f * uw;
  if (uc + 1e-6f >= ue) return {};
  return vr_rates(g, h, u, s, d50, dstar, ue, uc);
}

real sed_taumax_watanabe(real rho, real d50, real tauc, real phi, real uw, real t) {
  const real a = uw * t / kTwoPi;
  const real ks = 2.5f * d50;
  const real fw = std::exp(5.5f * std::pow(std::max(a / ks, 1.0f), -0.2f) - 6.3f);
  const real tauw = 0.5f * rho * fw * uw * uw;
  return fric_vel_wavecur(tauc, tauw, phi);
}

real sed_rate_watanabe(real kw, real u, real tau, real taucr, real xi) {
  return kw * std::max(0.0f, tau - xi * taucr) * u;
}

SedRates sed_rate_wu_c(real gk, real taub, real tauck, real nprime, real n, real u, real ws) {
  const real taup = n > 0.0f ? std::pow(nprime / n, 1.5f) * taub : 0.0f;
  return {0.0053f * gk * std::pow(std::max(0.0f, taup / tauck - 1.0f), 2.2f),
          2.62e-5f * gk * std::pow(std::max(0.0f, taub / tauck - 1.0f) * u / ws, 1.74f)};
}

namespace {

constexpr real kPi = 3.14159265f;

// Capacity of the rates of one class: rho_s (qb + qs) / max(U h, floor), at most cap_max.
void store(const SedCapSettings& s, SedRates r, real uh, View2<real> ctstarp, View2<real> rsk, int i, int k) {
  ctstarp(i, k) = std::min(s.rhos * (r.qb + r.qs) / uh, s.cap_max);
  rsk(i, k) = r.qs / (r.qb + r.qs + 1e-15f);
}

void dry(int i, int nsed, View2<real> ctstarp, View2<real> rsk) {
  for (int k = 1; k <= nsed; ++k) {
    ctstarp(i, k) = 0.0f;
    rsk(i, k) = 1.0f;
  }
}

// A wet cell that the flow step has emptied (no depth, or less than the smallest normal
// number). The van Rijn rates take their limit as the depth goes to zero: the critical velocity
// log10(4h/d90) falls without bound, so both loads of a moving current grow without bound and
// the capacity reaches its upper limit; the bed load outgrows the suspended load (their ratio goes
// as h^-0.2), so the suspended share is 0 unless the bed load is scaled away. Both loads carry the
// factor U: still water carries nothing.
bool drained(real h) { return !(h >= std::numeric_limits<real>::min()); }

void drained_cap(const SedCapSettings& s, real u, int i, int nsed, View2<real> ctstarp, View2<real> rsk) {
  const bool moving = u > 0.0f && s.blsf + s.slsf > 0.0f;
  for (int k = 1; k <= nsed; ++k) {
    ctstarp(i, k) = moving ? s.cap_max : 0.0f;
    rsk(i, k) = moving && s.blsf == 0.0f ? 1.0f : 0.0f;
  }
}

// SOULSBY and VAN_RIJN; the hiding coefficient from xi when Hide.
template <SedCapForm Formula, bool Waves, bool Hide>
void cap_vanrijn_family(int ncells, const SedCapSettings& s, const SedCapFields& f, const SedCapClasses& c,
                        View2<const real> xi, View2<real> ctstarp, View2<real> rsk) {
  const real sg = s.rhos / s.rhow;
  for (int i = 1; i <= ncells; ++i) {
    if (f.iwet(i) == 0) {
      dry(i, c.nsed, ctstarp, rsk);
      continue;
    }
    const real h = f.h(i), u = f.uv(i);
    if (drained(h)) {
      drained_cap(s, u, i, c.nsed, ctstarp, rsk);
      continue;
    }
    real cd = 0.0f, urms = 0.0f;
    if constexpr (Waves && Formula == SedCapForm::kSoulsby) {
      // Drag coefficient of a bed of roughness length 0.0006 m (Soulsby 1997, eq. 37).
      const real a = 0.4f / (std::log(h / std::min(0.0006f, h)) - 1.0f);
      cd = a * a;
      urms = f.worbrep(i) / 1.414214f;
    }
    const real uh = std::max(u * h, Formula == SedCapForm::kSoulsby ? 1e-5f : 1e-15f);
    for (int k = 1; k <= c.nsed; ++k) {
      const real x = Hide ? xi(i, k) : 1.0f;
      const real d = c.diam(k);
      SedRates r;
      if constexpr (Formula == SedCapForm::kSoulsby) {
        r = Waves ? sed_rate_svr_wc(s.g, h, u, cd, urms, sg, d, d, c.dstar(k), x)
                  : sed_rate_svr_c(s.g, h, u, sg, d, d, c.dstar(k), x);
      } else {
        r = Waves ? sed_rate_vr_wc(s.g, h, u, f.worb(i), f.wper(i), sg, d, d, c.dstar(k), x)
                  : sed_rate_vr_c(s.g, h, u, sg, d, d, c.dstar(k), x);
      }
      r.qb *= s.blsf;
      r.qs *= s.slsf;
      store(s, r, uh, ctstarp, rsk, i, k);
    }
  }
}

// WATANABE: the total load split by the van Rijn ratio of the same cell and class.
template <bool Waves, bool Hide>
void sed_cap_watanabe(int ncells, const SedCapSettings& s, const SedCapFields& f, const SedCapClasses& c,
                      View2<const real> xi, View2<real> ctstarp, View2<real> rsk) {
  const real sg = s.rhos / s.rhow;
  for (int i = 1; i <= ncells; ++i) {
    const real h = f.h(i), u = f.uv(i);
    if (static_cast<real>(f.iwet(i)) * u <= 1e-4f) {  // dry or nearly still water
      dry(i, c.nsed, ctstarp, rsk);
      continue;
    }
    real tau = f.taubm(i);
    if constexpr (Waves) {
      const real phi = std::fabs(f.wang(i) - std::atan2(f.v(i), f.u(i)));
      tau = sed_taumax_watanabe(s.rhow, f.d50(i), tau, phi, f.worb(i), f.wper(i));
    }
    const real uh = std::max(u * h, 1e-15f);
    for (int k = 1; k <= c.nsed; ++k) {
      const real x = Hide ? xi(i, k) : 1.0f;
      const real d = c.diam(k);
      const real conc = s.rhos * sed_rate_watanabe(s.watanabe_k, u, tau, c.taucr(k), x) / uh;
      // The split of an emptied cell is the van Rijn limit: all bed load.
      real r = 0.0f;
      if (!drained(h)) {
        const SedRates vr = Waves ? sed_rate_vr_wc(s.g, h, u, f.worb(i), f.wper(i), sg, d, d, c.dstar(k), x)
                                  : sed_rate_vr_c(s.g, h, u, sg, d, d, c.dstar(k), x);
        r = vr.qs / std::max(vr.qb + vr.qs, 1e-15f);
      }
      rsk(i, k) = r;
      ctstarp(i, k) = std::min(((1.0f - r) * s.blsf + r * s.slsf) * conc, s.cap_max);
    }
  }
}

// WU (Wu et al. 2000, with the wave extension of Wu and Lin 2014): both rates carry the wet flag.
template <bool Waves, bool Hide>
void sed_cap_wu(int ncells, const SedCapSettings& s, const SedCapFields& f, const SedCapClasses& c,
                View2<const real> xi, View2<real> ctstarp, View2<real> rsk) {
  const real rg = (s.rhos / s.rhow - 1.0f) * s.g;
  for (int i = 1; i <= ncells; ++i) {
    const real h = f.h(i), u = f.uv(i), wet = static_cast<real>(f.iwet(i));
    const real nprime = std::pow(f.d50(i), 1.0f / 6.0f) / 20.0f;
    const real uh = std::max(h, 3.0f * s.hmin) * u + 1e-15f;
    // Per-cell wave terms: half-cycle grain stresses, their angles, the combined total stress.
    real tc = 0.0f, tt = 0.0f, theta = 0.0f, taucw = f.taubm(i);
    if constexpr (Waves) {
      const real t = f.wper(i), uw = f.worbrep(i);
      real phi = f.wang(i) - std::atan2(f.v(i), f.u(i));
      if (phi < 0.0f) phi += 2.0f * kPi;
      const real a = std::max(uw * t / (2.0f * kPi), 0.01f);
      // Ripples (Soulsby and Whitehouse 2005).
      const real del = a / f.d50(i);
      const real lr = a / (1.0f + 0.00187f * del * (1.0f - std::exp(-std::pow(0.0002f * del, 1.5f))));
      const real er = 0.15f * lr * (1.0f - std::exp(-std::pow(5000.0f / del, 3.5f)));
      const real kp = 3.0f * f.d90(i);
      const real r = std::min(nprime / f.manning(i), 1.0f);  // grain share of the roughness
      const real x = u * u / (1e-15f + u * u + 0.5f * uw * uw);
      // Equal crest and trough half periods: a_c = a_t = pi/2.
      const real ac = 0.5f * kPi;
      const real uw2 = 0.5f * uw * uw * std::fabs(1.0f + std::sin(2.0f * ac) / (12.0f * ac));
      const real uwc = std::sqrt(uw2);
      const real vc = std::sqrt(std::max(uw2 + u * u + 2.0f * u * uwc * std::cos(phi), 0.0f));
      const real vt = std::sqrt(std::max(uw2 + u * u + 2.0f * u * uwc * std::cos(kPi - phi), 0.0f));
      const real cf = f.cfrict(i);
      const real fp = 0.5f * (2.0f * cf * std::pow(r, 1.5f) * x + 0.237f * std::pow(a / kp, -0.52f) * (1.0f - x));
      tc = s.rhow * fp * vc * vc;
      tt = s.rhow * fp * vt * vt;
      auto half_angle = [u, uwc](real vv) {
        const real p = std::max({(uwc + u + vv) / 2.0f, vv, u});
        return 2.0f * std::asin(std::min(1.0f, std::sqrt((p - u) * (p - vv) / ((vv + 1e-15f) * (u + 1e-15f)))));
      };
      theta = half_angle(vc) + half_angle(vt);
      const real tauc = s.rhow * cf * u * u;
      const real tauw = 0.05925f * s.rhow * uw * uw * std::pow(a / (kp + 12.0f * er * er / lr), -0.52f);
      taucw = std::sqrt(tauc * tauc + tauw * tauw + 2.0f * tauc * tauw * std::cos(phi));
    }
    for (int k = 1; k <= c.nsed; ++k) {
      const real d = c.diam(k);
      const real gk = std::sqrt(rg * d * d * d);
      const real tauck = (Hide ? xi(i, k) : 1.0f) * 0.03f * (s.rhos - s.rhow) * s.g * d;
      SedRates r;
      if constexpr (Waves) {
        const real qc = 0.0053f * 0.5f * std::pow(std::max(0.0f, tc / tauck - 1.0f), 2.2f);
        const real qt = 0.0053f * 0.5f * std::pow(std::max(0.0f, tt / tauck - 1.0f), 2.2f);
        real q = std::sqrt(std::max(0.0f, qc * qc + qt * qt + 2.0f * qc * qt * std::cos(theta)));
        if (std::isnan(q)) q = 0.0f;
        r.qb = gk * q;
        r.qs = 2.62e-5f * gk * std::pow(std::max(0.0f, taucw / tauck - 1.0f) * u / c.ws(k), 1.74f);
      } else {
        r = sed_rate_wu_c(gk, f.taubm(i), tauck, nprime, f.manning(i), u, c.ws(k));
      }
      r.qb *= s.blsf * wet;
      r.qs *= s.slsf * wet;
      rsk(i, k) = r.qs / (1e-15f + r.qb + r.qs);
      ctstarp(i, k) = std::min(s.cap_max, s.rhos * (r.qb + r.qs) / uh);
    }
  }
}

// VAN_RIJN and SOULSBY (Soulsby-van Rijn): the two members of the van Rijn family.
template <bool Waves, bool Hide>
void sed_cap_vanrijn(int ncells, const SedCapSettings& s, const SedCapFields& f, const SedCapClasses& c,
                     View2<const real> xi, View2<real> ctstarp, View2<real> rsk) {
  cap_vanrijn_family<SedCapForm::kVanRijn, Waves, Hide>(ncells, s, f, c, xi, ctstarp, rsk);
}
template <bool Waves, bool Hide>
void sed_cap_soulsby(int ncells, const SedCapSettings& s, const SedCapFields& f, const SedCapClasses& c,
                     View2<const real> xi, View2<real> ctstarp, View2<real> rsk) {
  cap_vanrijn_family<SedCapForm::kSoulsby, Waves, Hide>(ncells, s, f, c, xi, ctstarp, rsk);
}

template <bool Waves, bool Hide>
void capacity(int ncells, const SedCapSettings& s, const SedCapFields& f, const SedCapClasses& c, View2<const real> xi,
              View2<real> ctstarp, View2<real> rsk) {
  switch (s.formula) {
    case SedCapForm::kSoulsby:
      sed_cap_soulsby<Waves, Hide>(ncells, s, f, c, xi, ctstarp, rsk);
      break;
    case SedCapForm::kVanRijn:
      sed_cap_vanrijn<Waves, Hide>(ncells, s, f, c, xi, ctstarp, rsk);
      break;
    case SedCapForm::kWatanabe:
      sed_cap_watanabe<Waves, Hide>(ncells, s, f, c, xi, ctstarp, rsk);
      break;
    case SedCapForm::kWu:
      sed_cap_wu<Waves, Hide>(ncells, s, f, c, xi, ctstarp, rsk);
      break;
    default:
      break;
  }
}

}  // namespace

void sed_capacity(int ncells, const SedCapSettings& s, const SedCapFields& f, const SedCapClasses& c,
                  View2<const real> xi, View2<real> ctstarp, View2<real> rsk) {
  const bool hide = xi.data() != nullptr;
  if (s.waves) {
    if (hide) capacity<true, true>(ncells, s, f, c, xi, ctstarp, rsk);
    else capacity<true, false>(ncells, s, f, c, xi, ctstarp, rsk);
  } else {
    if (hide) capacity<false, true>(ncells, s, f, c, xi, ctstarp, rsk);
    else capacity<false, false>(ncells, s, f, c, xi, ctstarp, rsk);
  }
}

}  // namespace tav
