// Linear wave theory in double precision for the stress and set-up tests: the wavenumber of the
// dispersion relation w^2 = g k tanh(k h) by Newton's method, the group-to-phase speed ratio n
// and the shoaled height of a normally incident wave (constant energy flux, Longuet-Higgins and
// Stewart 1964).
#pragma once
#include <cmath>

namespace wavetest {

constexpr double kGrav = 9.806;

inline double lin_wavenumber(double period, double depth) {
  const double w = 2.0 * M_PI / period;
  double k = w / std::sqrt(kGrav * depth);  // shallow-water start
  for (int it = 0; it < 50; ++it) {
    const double t = std::tanh(k * depth);
    const double f = kGrav * k * t - w * w;
    const double df = kGrav * (t + k * depth * (1.0 - t * t));
    k -= f / df;
  }
  return k;
}

inline double lin_n(double kh) { return 0.5 * (1.0 + 2.0 * kh / std::sinh(2.0 * kh)); }

// Group speed [m/s] of a wave of the period in the depth.
inline double lin_cg(double period, double depth) {
  const double k = lin_wavenumber(period, depth);
  return lin_n(k * depth) * 2.0 * M_PI / period / k;
}

// Height [m] at depth d of a wave of height h0 at depth d0, without breaking or refraction.
inline double lin_shoal(double h0, double d0, double d, double period) {
  return h0 * std::sqrt(lin_cg(period, d0) / lin_cg(period, d));
}

}  // namespace wavetest
