// The flow model's side of the open boundaries: binds its fields to the boundary routines once
// per call (the boundaries sit below the flow model) and makes the calls of the three schemes' steps.
#pragma once
#include "boundary/bnd_flow_fields.hpp"
#include "flow/flow_hooks.hpp"

namespace tav {

// Views of the current flow state and equation arrays for the boundary routines; also binds the
// flow part of the boundaries' surface forcing. Storage rotates between steps, so call it anew.
BndFlowFields flow_bnd_fields();

// Forcing of every boundary at the new model time, with the ramp of the step, then the
// meteorological forcing of that time (hooks.met_update, which binds it into bnd.work.force).
void flow_bnd_eval(const StepHooks& hooks);
// Discharge of the flux boundaries over their faces (start of every outer iteration and refresh).
void flow_bnd_flux_distribute();
// Face fluxes of the flux and cross-shore faces from their ghost velocities.
void flow_bnd_flux_faces();
// Boundary terms of the pressure-correction equation.
void flow_bnd_wsevel_implicit();
// Boundary terms of the semi-implicit water-level system, between its assembly and its solve.
void flow_bnd_semi_implicit();
// Level and face-discharge velocity of the water-level ghosts after the semi-implicit correction.
void flow_bnd_level_ghosts_semi();
// Level of the flux-string ghosts after the semi-implicit level solve.
void flow_bnd_flux_ghosts_semi();
// Ghost states of the open boundaries for the explicit scheme's next Riemann fluxes.
void flow_bnd_explicit();
// Every ghost cell behind a wall face takes the pressure of its cell (no flow through the wall,
// no slope of the level across it) and the depth that follows over its own bed.
void flow_wall_ghost_levels();

}  // namespace tav
