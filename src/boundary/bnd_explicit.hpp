// Open boundaries of the explicit and semi-implicit schemes. Both walk the boundary records once
// per time step in one fixed order (flux strings, then the water-level kinds: tidal, single,
// multiple, multiple with velocity, nested, nested with velocity, tidal database, tidal database
// with velocity) and differ only in the rule applied to each string. The velocity series of the
// kinds with velocity and the cross-shore boundaries act only under the implicit scheme.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"
#include "boundary/bnd_flow_fields.hpp"

namespace tav {

// Rule applied to one flux string, and to one water-level string with its level(1..n) [m].
using BndStringRule = void (*)(int n, View1<const int> cells, View1<const int> faces, const BndFlowFields& f);
using BndLevelRule = void (*)(int n, View1<const int> cells, View1<const int> faces, View1<const real> level,
                              const BndFlowFields& f);

// The walk: every flux string, then every water-level string kind by kind in record order, each
// with its imposed level (corrected along the string where the record's correction is on).
void bnd_walk_strings(BndStringRule flux_rule, BndLevelRule level_rule, const BndFlowFields& f);

// Semi-implicit water-level system ap p = sum acoef p(nb) + su, between its assembly and its solve.
// A flux string cuts its boundary links (acoef = 0). A level eta on a ghost g of face k of cell c
// is a Dirichlet value: p(g) = g eta, h(g) = eta - zb(g), su(c) += acoef(k,c) g eta, acoef(k,c) = 0;
// ap keeps the coefficient.
void bnd_flux_string_semi(int n, View1<const int> cells, View1<const int> faces, const BndFlowFields& f);
void bnd_wse_string_semi(int n, View1<const int> cells, View1<const int> faces, View1<const real> level,
                         const BndFlowFields& f);
void bnd_semi_implicit(const BndFlowFields& f);
// After the semi-implicit correction and face fluxes, the ghosts of the water-level strings carry
// their imposed level as eta and the normal velocity Q/(ds hk) of the solved face discharge, so
// that the next step's Riemann fluxes see the boundary state rather than the start-up one.
void bnd_level_ghosts_semi(const BndFlowFields& f);
// After the semi-implicit level solve, the flux-string ghosts stand at the new level of their
// string cell (depth floored at hmin), with eta = p/g.
void bnd_flux_ghosts_semi(const BndFlowFields& f);

// Explicit scheme: ghost states that the Riemann fluxes of the next step read. A flux ghost takes
// the depth of its string cell on its own bed; a level ghost takes the level (eta, p, h) and the
// normal velocity Q/(ds hk) of the present face discharge, zero on a face without wetted area.
void bnd_flux_string_explicit(int n, View1<const int> cells, View1<const int> faces, const BndFlowFields& f);
void bnd_wse_string_explicit(int n, View1<const int> cells, View1<const int> faces, View1<const real> level,
                             const BndFlowFields& f);
void bnd_explicit(const BndFlowFields& f);

}  // namespace tav
