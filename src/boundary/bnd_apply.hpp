// Application of the open boundaries to the explicit and semi-implicit steps. So far these
// schemes carry only closed basins: a run with an open boundary under them stops at the first
// step instead of running on as if the boundary were a wall. The implicit scheme uses the
// forcing, flux distribution and face fluxes of bnd_eval.hpp and bnd_flux.hpp, which take the
// flow fields as arguments.
#pragma once
#include "base/types.hpp"

namespace tav {

// Forcing of every boundary record at the current model time; stops with a fatal error when a
// boundary cell string exists, since its forcing cannot yet reach these schemes.
void bnd_eval();
// Discharge of the flux boundaries over their faces and ghost cells.
void bnd_flux_distribute();
// Ghost-cell values of the open boundaries for the explicit scheme.
void bnd_explicit();
// Boundary terms of the semi-implicit water-level equation.
void bnd_semi_implicit();
// Volume fluxes of the flux-boundary faces after the semi-implicit correction.
void bnd_flux_faces();


}  // namespace tav
