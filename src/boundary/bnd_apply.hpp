// Application of the open boundaries to the explicit and semi-implicit steps. So far only closed
// basins are carried: every routine works over the boundary records, and with no open boundary
// there is nothing to evaluate, distribute or impose. A run with an open boundary under these
// schemes stops at the first step instead of running on as if the boundary were a wall.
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

// Surface forcing of cell i per unit area (wave stress, roller and mass-flux terms, wind stress);
// divided by the depth it is the forcing acceleration [m^2/s^2]. No wave or wind forcing reaches
// the flow yet, so both components are 0.
real bnd_force_x(int i);
real bnd_force_y(int i);

}  // namespace tav
