// Ghost-cell values of the open boundaries.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"
#include "boundary/bnd_flow_fields.hpp"

namespace tav {

// Every ghost cell behind a boundary cell string takes the value of the boundary cell that faces
// it: values(cell2cell(k, c)) = values(c) for each cell c of each string with its boundary face k.
void bnd_ghost_copy(View1<real> values);

// The ghost cells of one string take the water level of their string cell over their own bed:
// p(g) = p(i), h(g) = max(hmin, p(g)/g - zb(g)).
void bnd_string_ghost_level(int n, View1<const int> cells, View1<const int> faces, const BndFlowFields& f);

// The ghost cells of one string carry the unit discharge of their string cell at their own depth:
// (u, v)(g) = iwet(i) (u, v)(i) h(i)/h(g).
void bnd_string_ghost_vel(int n, View1<const int> cells, View1<const int> faces, const BndFlowFields& f);

// Zero-gradient pressure correction on the ghost cells of the flux strings and of the cross-shore
// faces without outflow (flux(k, c) <= 0). The ghost of a cross-shore outflow face keeps the
// correction that imposed its set-up level, so that the level update brings it to that level.
void bnd_ghost_pp_strings(View1<real> pp, View2<const real> flux);

// Ghost level and depth after the correction: every flux-string ghost, and the cross-shore
// ghosts whose face does not carry outflow (an outflow ghost keeps its imposed set-up level).
void bnd_ghost_level_strings(const BndFlowFields& f);

}  // namespace tav
