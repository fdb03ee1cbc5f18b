/*
 * Evaluates the normalised-variable limiters and maps scheme numbers to kernels. Branches are
 * tested in ascending phit, and none divides by 1 - phit above 0.75, so phit = 1 stays finite.
 */
#include "numerics/conv_weights.hpp"

#include <algorithm>
#include <cmath>

namespace tav {

real nvd_gamma(real phit) {
  if (phit <= 0.0f || phit > 1.0f) return 0.0f;
  return phit <= 0.5f ? 2.0f * phit : 1.0f;
}

real nvd_cubista(real phit) {
  if (phit <= 0.0f || phit > 1.0f) return 0.0f;
  if (phit <= 0.375f) return 1.5f * phit / (1.0f - phit);
  // Meets both neighbouring branches: 2.25 / 2.5 = 0.9 at phit = 0.375 and 1.5 / 1 = 1.5 at 0.75.
  if (phit <= 0.75f) return (3.0f - 2.0f * phit) / (4.0f - 4.0f * phit);
  return 1.5f;
}

real nvd_alvsmart(real phit) {
  if (phit <= 0.0f || phit > 1.0f) return 0.0f;
  if (phit <= 0.25f) return 2.5f * phit / (1.0f - phit);
  if (phit <= 0.75f) return (3.0f - 2.0f * phit) / (4.0f - 4.0f * phit);
  return 1.5f;
}

real nvd_hoab(real phit) {
  const double p = phit;
  // The first break is the single-precision value of 0.1667, widened, not 1/6.
  constexpr double kBreak1 = static_cast<double>(0.1667f);
  if (p <= 0.0 || p > 1.0) return 0.0f;
  if (p <= kBreak1) return static_cast<real>(5.0 * p / (1.0 - p));
  if (p <= 0.5) return 1.0f;
  // Rises from 1 at phit = 0.5 to 2 at 0.75, joining both plateaus.
  if (p <= 0.75) return static_cast<real>(0.5 / (1.0 - p));
  return 2.0f;
}

AcoefFn acoef_select(int conv_scheme, bool momentum) {
  switch (conv_scheme) {
    case 0: return momentum ? acoef_none : acoef_upwind;
    case 2: return acoef_hybrid;
    case 3: return acoef_powerlaw;
    case 4: return acoef_exponential;
    // Schemes 6 to 9 land here too, pairing upwind coefficients with a limiter from nvd_select.
    default: return acoef_upwind;
  }
}

NvdFn nvd_select(int conv_scheme) {
  switch (conv_scheme) {
    case 6: return nvd_gamma;
    case 7: return nvd_cubista;
    case 8: return nvd_alvsmart;
    case 9: return nvd_hoab;
    // Test for null before calling the result.
    default: return nullptr;
  }
}

}  // namespace tav
