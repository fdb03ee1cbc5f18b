/*
 * Closed-form grain formulas plus three routines on size classes, all free of shared state. The
 * dimensionless diameter comes first, since the Soulsby and Wu-Wang formulas take it as an
 * argument, while the other fall velocities work from the diameter directly. Class limits and
 * diameters convert into each other, and the percentile search interpolates between such limits.
 */
#include "sediment/sed_grain.hpp"

#include <cmath>

namespace tav {

real sed_dimless_diam(real g, real nu, real s, real d) { return d * std::cbrt((s - 1.0f) * g / (nu * nu)); }

// With dstar near 0 the root comes down to 10.36 and the velocity to 0; c = 0 leaves the hindering
// factor at 1.
real sed_fall_soulsby(real nu, real d, real dstar, real c) {
  // 107.3296 = 10.36^2
  return (nu / d) * (std::sqrt(107.3296f + 1.049f * std::pow(1.0f - c, 4.7f) * dstar * dstar * dstar) - 10.36f);
}

real sed_fall_wuwang(real nu, real sp, real d, real dstar) {
  const real m = 53.5f * std::exp(-0.65f * sp);
  const real nn = 5.65f * std::exp(-2.5f * sp);
  const real n = 0.7f + 0.9f * sp;
  const real x = (1.333333f * nn / (m * m)) * dstar * dstar * dstar;
  return (m * nu / nn) / d * std::pow(std::sqrt(0.25f + std::pow(x, 1.0f / n)) - 0.5f, n);
}

real sed_shields_crit_soulsby(real dstar) {
  return 0.30f / (1.0f + 1.2f * dstar) + 0.055f * (1.0f - std::exp(-0.02f * dstar));
}

real sed_shields_crit_wuwang(real dstar) {
  if (dstar < 1.5f) return 0.126f * std::pow(dstar, -0.44f);
  if (dstar < 10.0f) return 0.131f * std::pow(dstar, -0.55f);
  if (dstar < 20.0f) return 0.0685f * std::pow(dstar, -0.27f);
  if (dstar < 40.0f) return 0.0173f * std::pow(dstar, 0.19f);
  if (dstar < 150.0f) return 0.0115f * std::pow(dstar, 0.3f);
  return 0.052f;
}

void sed_limits_from_diams(int n, View1<const real> d, View1<real> lim) {
  if (n < 1) return;
  if (n == 1) {
    lim(1) = d(1) / std::sqrt(2.0f);
    lim(2) = d(1) * std::sqrt(2.0f);
    return;
  }
  // Interior limits come first because both end limits are mirrored from them: diameters 1 and 4
  // give the interior limit 2, then the ends 0.5 and 8.
  for (int k = 1; k <= n - 1; ++k) lim(k + 1) = std::sqrt(d(k) * d(k + 1));
  lim(1) = d(1) * d(1) / lim(2);
  lim(n + 1) = d(n) * d(n) / lim(n);
}

void sed_diams_from_limits(int n, View1<const real> lim, View1<real> d) {
  for (int k = 1; k <= n; ++k) d(k) = std::sqrt(lim(k) * lim(k + 1));
}

real sed_fall_vanrijn(real g, real nu, real s, real d) {
  const real rg = (s - 1.0f) * g;
  if (d <= 1e-4f) return rg * d * d / (18.0f * nu);                       // Stokes range
  if (d <= 1e-3f) return (10.0f * nu / d) * (std::sqrt(1.0f + 0.01f * rg * d * d * d / (nu * nu)) - 1.0f);
  return 1.1f * std::sqrt(rg * d);
}

// Positive root of w^2 + 2 a w = 1.09 (s - 1) g d.
real sed_fall_zhang(real g, real nu, real s, real d) {
  const real a = 13.95f * nu / d;
  return std::sqrt(a * a + 1.09f * (s - 1.0f) * g * d) - a;
}

real sed_fall_rubey(real g, real nu, real s, real d) {
  const real rg = (s - 1.0f) * g;
  const real b = 36.0f * nu * nu / (rg * d * d * d);
  return (std::sqrt(0.66667f + b) - std::sqrt(b)) * std::sqrt(rg * d);
}

real sed_porosity_wuwang(real d50_mm) { return 0.13f + 0.21f / std::pow(d50_mm + 0.002f, 0.21f); }

void sed_mix_percentile(int n, View1<const real> key, View1<const real> lim, View1<const real> lnlim,
                        View1<const real> f, real p, real& d) {
  real total = 0.0f;
  for (int j = 1; j <= n; ++j) total += f(j);
  if (p >= total) {
    d = lim(n + 1);
    return;
  }
  // The first class whose cumulative fraction reaches p.
  int k = n;
  real below = 0.0f;
  for (int j = 1; j <= n; ++j) {
    // The strict lower test passes over classes of zero fraction, so the chosen class has a width
    // to divide by below.
    if (below < p && p <= below + f(j)) {
      k = j;
      break;
    }
    below += f(j);
  }
  int lo = k, hi = k + 1;
  while (lo > 1 && std::fabs(key(lo - 1) - key(lo)) < 1e-6f) --lo;
  while (hi <= n && std::fabs(key(hi + 1) - key(hi)) < 1e-6f) ++hi;
  // clo and chi are the cumulative fractions at the limits lo and hi. Fractions 0.4 and 0.6 with p
  // = 0.5 choose class 2, so clo = 0.4, chi = 1 and w = 0.83; between the limits 2 and 8 this
  // gives d of about 2.5.
  real clo = 0.0f, chi = 0.0f;
  for (int j = 1; j < hi; ++j) {
    if (j < lo) clo += f(j);
    chi += f(j);
  }
  const real w = (chi - p) / (chi - clo);
  d = std::exp((1.0f - w) * lnlim(hi) + w * lnlim(lo));
}

}  // namespace tav
