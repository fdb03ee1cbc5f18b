#include "flow/water_props.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/math_utils.hpp"

namespace tav {

real coriolis_f(real lat_deg) { return kTwoOmega * std::sin(kDeg2Rad * lat_deg); }

real coriolis_beta(real lat_deg) { return kTwoOmega * std::cos(kDeg2Rad * lat_deg) / kEarthRadius; }

void coriolis_beta_plane(const Array1<real>& y, real y0, real lat_deg, Array1<real>& out) {
  const real ang = kDeg2Rad * lat_deg;
  const real f0 = kTwoOmega * std::sin(ang);
  const real beta = kTwoOmega * std::cos(ang) / kEarthRadius;
  const int lo = out.lbound();
  const int hi = out.ubound();
  for (int i = lo; i <= hi; ++i) out(i) = (y(i) - y0) * beta + f0;
}

real water_visc_kin_fresh(real t) {
  // Polynomial fit of the kinematic viscosity of pure water against temperature [m^2/s].
  return (1.793f - 0.06149f * t + 0.001519f * t * t - 2.436e-5f * t * t * t + 1.773e-7f * t * t * t * t) * 1e-6f;
}

real water_visc_dyn(real t, real s) {
  // Dynamic viscosity of sea water [kg/(m s)] as a cubic in temperature and quadratic in salinity.
  return 1.802863e-3f - 6.1086e-5f * t + 1.31419e-6f * t * t - 1.35576e-8f * t * t * t + 2.15123e-6f * s +
         3.59406e-11f * s * s;
}

namespace {
// Salinity terms of the one-atmosphere international equation of state of sea water
// (UNESCO 1981, Millero and Poisson 1981): rho(S,T,0) = rho_w(T) + A S + B S^1.5 + C S^2.
real unesco_salt_terms(real t, real s) {
  const real a = 0.824493f - 4.0899e-3f * t + 7.6438e-5f * t * t - 8.2467e-7f * t * t * t + 5.3875e-9f * t * t * t * t;
  const real b = -5.72466e-3f + 1.0227e-4f * t - 1.6546e-6f * t * t;
  const real c = 4.8314e-4f;
  return a * s + b * s * std::sqrt(s) + c * s * s;
}

// Density of pure water (standard mean ocean water, Bigg 1967) with the given T^3 coefficient.
real pure_water_density(real t, real c3) {
  const real t2 = t * t;
  return 999.8426f + 6.793952e-2f * t - 9.09529e-3f * t2 + c3 * t2 * t - 1.120083e-6f * t2 * t2 +
         6.536332e-9f * t2 * t2 * t;
}
}  // namespace

real water_density_unesco(real t, real s) { return pure_water_density(t, 1.001685e-4f) + unesco_salt_terms(t, s); }

real water_density_unesco_alt(real t, real s) { return pure_water_density(t, 1.00168e-4f) + unesco_salt_terms(t, s); }

real water_density_eckart(real t, real s) {
  // Eckart (1958): rho = 1000 P0 / (lambda + 0.698 P0), pressure terms at one atmosphere.
  const real p0 = 5890.0f + 38.0f * t - 0.375f * t * t + 3.0f * s;
  const real lambda = 1779.5f + 11.25f * t - 0.0745f * t * t - (3.8f + 0.01f * t) * s;
  return 1000.0f * p0 / (lambda + 0.698f * p0);
}

real water_density_linear(real t, real s) {
  return 1028.14f - 0.0735f * t - 0.00469f * t * t + (0.802f - 0.002f * t) * (s - 35.0f);
}

real water_salinity_from_density(real t, real rho) {
  // Secant search on rho - rho_unesco(t, S) from the salinities 25 and 35 ppt.
  std::array<real, 3> x = {25.0f, 35.0f, 35.0f};
  std::array<real, 2> r = {0.0f, 0.0f};
  real xtol = 0.001f;  // salinity step [ppt]
  real rtol = 0.001f;  // density misfit [kg/m^3]
  int maxit = 100;
  root_secant(water_density_unesco, rho, t, x, r, xtol, rtol, maxit);
  return x[2];
}

real streamline_curvature(real u, real v, real s, real dudx, real dudy, real dvdx, real dvdy) {
  // Curvature of a streamline as the turning rate of the velocity direction along it:
  // kappa = (u^2 dv/dx + u v (dv/dy - du/dx) - v^2 du/dy) / |U|^3.
  const real r = 1.0f / std::sqrt(std::max(s, 1e-6f));
  return (dvdx * u * u + (dvdy - dudx) * u * v - dudy * v * v) * (r * r * r);
}

}  // namespace tav
