// Convection weight functions and normalised-variable limiters: the small stateless kernels that
// the transport assemblies call once per face and equation.
//
// A weight function turns the diffusive conductance D of a face and the volume flux F through
// it (positive out of the cell) into the neighbour coefficient of that face, in the units of the
// flux. A normalised-variable (NVD) function turns the normalised value of the upwind cell,
// phit = (phiC - phiU) / (phiD - phiU), into the weight psi of the central correction: the face
// value is phiC + psi * (philin - phiC), psi = 0 upwind, psi = 1 central.
// The kernel of a scheme is chosen once per assembly (acoef_select, nvd_select) and passed in.
#pragma once
#include <algorithm>
#include <cmath>

#include "base/bit_select.hpp"
#include "base/types.hpp"

namespace tav {

// Neighbour coefficient of a face from its conductance d and its outward volume flux f.
using AcoefFn = real (*)(real d, real f);
// Weight of the central correction from the normalised upwind value.
using NvdFn = real (*)(real phit);

// The weight functions are inline so that an assembly that chooses one once can have it
// expanded in its face loop (see acoef_dispatch).

// Flux over conductance, clipped at 1 (and finite when both vanish).
inline real acoef_clipped_ratio(real d, real f) {
  const real af = std::fabs(f);
  return af / std::max(std::max(d, af), 1e-6f);
}

// 0 whatever d and f (momentum without convection or diffusion coupling).
inline real acoef_none(real, real) { return 0.0f; }
// First-order upwind: d + max(0, -f).
inline real acoef_upwind(real d, real f) { return d + std::max(0.0f, -f); }
// Hybrid central/upwind (Patankar, 1980, ch. 5): d * max(0, 1 - 0.5 |f| / d) + max(0, -f).
// The 1e-6 floor keeps a face without diffusion finite: its diffusive part is then 0.
inline real acoef_hybrid(real d, real f) {
  return d * std::max(0.0f, 1.0f - 0.5f * std::fabs(f) / std::max(d, 1e-6f)) + std::max(0.0f, -f);
}
// Power-law form of the diffusive part, d * (1 - r^5) with r = |f| / max(d, |f|) clipped at 1,
// plus max(0, -f); the diffusive part vanishes once |f| >= d.
inline real acoef_powerlaw(real d, real f) {
  const real r = acoef_clipped_ratio(d, f);
  const real r2 = r * r;
  return d * (1.0f - r2 * r2 * r) + std::max(0.0f, -f);
}
// Exponential form (Patankar, 1980, ch. 5), d * r / (exp(r) - 1) with the same clipped r, plus
// max(0, -f); the diffusive part is d without flow and never falls below d / (e - 1).
// On 0 <= r <= 1 the factor r / (e^r - 1) is its Bernoulli series, 1 - r/2 + sum of
// B(2k) r^(2k) / (2k)! (radius of convergence 2 pi), summed in double precision to r^12, the
// terms in pairs (a short chain of dependent operations): the first term left out is below
// 1.4e-11 at r = 1, far under single-precision rounding, and the sum stays accurate as the flux
// vanishes, where e^r - 1 would cancel. A flux that is not a number keeps the whole diffusive
// coupling.
inline real acoef_exponential(real d, real f) {
  const double r = acoef_clipped_ratio(d, f);
  const double q = r * r, q2 = q * q;
  const double even = q * ((1.0 / 12.0 - q * (1.0 / 720.0)) +
                           q2 * ((1.0 / 30240.0 - q * (1.0 / 1209600.0)) +
                                 q2 * (1.0 / 47900160.0 - q * (691.0 / 1307674368000.0))));
  const real damped = d * static_cast<real>(1.0 - 0.5 * r + even);
  // Without flow (r = 0) or with a flux that is not a number the diffusive part is d itself
  // (d times a factor of 1). The two are chosen by their bits rather than by a branch, so that
  // a loop over faces has no branch and vectorises; the values are the same either way.
  const real diffusive = select_if(r > 0.0, damped, d);
  return diffusive + std::max(0.0f, -f);
}

// Bounded high-order schemes in normalised-variable form; each is 0 for phit outside (0, 1].
// GAMMA (Jasak et al., 1999): 2 phit up to 0.5, then 1.
real nvd_gamma(real phit);
// CUBISTA (Alves et al., 2003).
real nvd_cubista(real phit);
// ALVSMART: CUBISTA with a steeper first branch, 2.5 phit / (1 - phit) up to 0.25.
real nvd_alvsmart(real phit);
// HOAB: four branches with breaks at 0.1667 (single precision), 0.5 and 0.75; evaluated in
// double precision and rounded to single at the end.
real nvd_hoab(real phit);

// Weight function of advection scheme conv_scheme (ADVECTION_SCHEME 0..18): for the momentum
// equations NONE gives acoef_none; for scalars (salinity, sediment) NONE convects upwind.
// HYBRID, POWERLAW and EXPONENTIAL (2..4) have their own functions, every other scheme upwind.
AcoefFn acoef_select(int conv_scheme, bool momentum);
// NVD function of schemes 6 GAMMA, 7 CUBISTA, 8 ALVSMART, 9 HOAB; nullptr for every other.
NvdFn nvd_select(int conv_scheme);

// Calls body(w) once with the weight function fn as a callable that the compiler can expand in
// the caller's face loop (for the functions above), else with fn itself: the scheme is chosen
// once per assembly and never looked up per face.
template <class Body>
void acoef_dispatch(AcoefFn fn, Body&& body) {
  if (fn == acoef_exponential)
    body([](real d, real f) { return acoef_exponential(d, f); });
  else if (fn == acoef_upwind)
    body([](real d, real f) { return acoef_upwind(d, f); });
  else if (fn == acoef_hybrid)
    body([](real d, real f) { return acoef_hybrid(d, f); });
  else if (fn == acoef_powerlaw)
    body([](real d, real f) { return acoef_powerlaw(d, f); });
  else if (fn == acoef_none)
    body([](real d, real f) { return acoef_none(d, f); });
  else
    body(fn);
}

}  // namespace tav
