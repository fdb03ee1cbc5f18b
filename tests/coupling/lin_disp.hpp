// Linear dispersion in double precision for the wave-forcing tests: the wavenumber of
// sigma^2 = g k tanh(k h) by bisection, for the gravity of the flow (9.81) or of the wave model
// (9.806).
#pragma once
#include <cmath>

namespace coupletest {

inline double lin_k(double period, double h, double g) {
  const double s2 = std::pow(2.0 * M_PI / period, 2);
  double lo = 1e-6, hi = 10.0;
  for (int n = 0; n < 200; ++n) {
    const double k = 0.5 * (lo + hi);
    (g * k * std::tanh(k * h) < s2 ? lo : hi) = k;
  }
  return 0.5 * (lo + hi);
}

}  // namespace coupletest
