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
#include "base/types.hpp"

namespace tav {

// Neighbour coefficient of a face from its conductance d and its outward volume flux f.
using AcoefFn = real (*)(real d, real f);
// Weight of the central correction from the normalised upwind value.
using NvdFn = real (*)(real phit);

// 0 whatever d and f (momentum without convection or diffusion coupling).
real acoef_none(real d, real f);
// First-order upwind: d + max(0, -f).
real acoef_upwind(real d, real f);
// Hybrid central/upwind (Patankar, 1980, ch. 5): d * max(0, 1 - 0.5 |f| / d) + max(0, -f).
real acoef_hybrid(real d, real f);
// Power-law form of the diffusive part, d * (1 - r^5) with r = |f| / max(d, |f|) clipped at 1,
// plus max(0, -f); the diffusive part vanishes once |f| >= d.
real acoef_powerlaw(real d, real f);
// Exponential form (Patankar, 1980, ch. 5), d * r / (exp(r) - 1) with the same clipped r, plus
// max(0, -f); the diffusive part is d without flow and never falls below d / (e - 1).
real acoef_exponential(real d, real f);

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

}  // namespace tav
