// Open boundaries of the implicit (pressure-correction) scheme. In every outer iteration the
// momentum equations get the boundary velocity of each open face on its ghost cell (flux,
// water-level and velocity boundaries), wall friction and dry cells (bnd_terms_walls) and the
// longshore current of the cross-shore boundaries; the pressure-correction equation gets the
// imposed level of every water-level boundary as a Dirichlet value on the ghost cells, uncoupled
// flux-boundary faces, the neighbour-mean equation of dry cells and the cross-shore set-up.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"
#include "boundary/bnd_flow_fields.hpp"
#include "boundary/bnd_walls.hpp"

namespace tav {

// Boundary and wall terms of the u and v equations, between their assembly and their solve.
void bnd_terms_implicit(const BndFlowFields& f, const BndWallTerms& walls);

// Boundary terms of the pressure-correction equation, between its assembly and its solve.
void bnd_wsevel_implicit(const BndFlowFields& f);

// Dirichlet level(1..n) [m] on the ghost cells of one string in the pressure-correction
// equation: pp(g) = g level - p(g), the face coefficient moved into the sources.
void bnd_wse_string_implicit(int n, View1<const int> cells, View1<const int> faces, View1<const real> level,
                             const BndFlowFields& f);

// Face terms of one string in the momentum equations: flux boundaries (ghost velocity from the
// distribution), water-level boundaries (normal velocity of the face discharge), single
// water-level boundaries (the same, or the damped local balance on inflow), velocity boundaries
// (ub, vb imposed on inflow faces, zero gradient on outflow).
void bnd_flux_face_mom(int n, View1<const int> cells, View1<const int> faces, const BndFlowFields& f);
void bnd_wse_face_mom(int n, View1<const int> cells, View1<const int> faces, const BndFlowFields& f);
void bnd_wse1_face_mom(int n, View1<const int> cells, View1<const int> faces, const BndFlowFields& f);
void bnd_vel_face_mom(int n, View1<const int> cells, View1<const int> faces, View1<const real> ub,
                      View1<const real> vb, const BndFlowFields& f);

// Longshore current of every cross-shore string: Gauss-Seidel sweeps (max(5, 30 - iter^2)) of the
// alongshore balance h1 (w - w1)/dt + C w = F + sum D (w_nb - w), under-relaxed by one half, w1
// the string cell's current at the previous time level (the steady balance when dt = 0).
void bnd_xshore_current(const BndFlowFields& f);

}  // namespace tav
