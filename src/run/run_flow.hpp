// The flow run driver: set-up, the time loop with its progress lines and adaptive time step,
// the per-step module calls, and the end of the run.
#pragma once
#include "flow/flow_hooks.hpp"

namespace tav {

// Runs a whole flow (or coupled) simulation.
void run_flow();

// One step of the time loop: count and progress, time-step control, model time, the waves,
// level rotation, the hydrodynamic step of the solution scheme, sediment, salinity, dredging,
// bed update, hot start, output, end of step. The hooks (from run_setup) call the modules that
// run.
void run_flow_step(const StepHooks& hooks);

// Dredge operations of the step, with the face beds, bed slopes and depths (suspended mass kept)
// that follow a changed bed.
void run_dredge_step();

// The transported quantities back to their previous level, for a flow step repeated with a
// smaller time step: salinity and the sediment state.
void run_restore_levels();
// Time-step control at the start of a step: halves the step when the hydrodynamic solver asked
// for it (solver status 3), at most four times below the card step, and restores the next larger
// step after quiet steps when the model time is a multiple of it.
void run_time_step_control();

// Advances the model time by the current step and updates the ramp and the time-level flag.
void run_advance_time();

// Moves the time levels on at the start of a step by swapping storage, never copying: the
// previous level becomes the one before it (suffix 2, where the scheme keeps it), the current
// level the previous one (suffix 1), and the oldest level's storage becomes the current level.
// The current level then holds the oldest values: every step routine writes every entry of it,
// starting from the previous level where it iterates. Depth, water level, velocities, face fluxes
// and wet flags rotate.
void run_rotate_levels();

// End of a step: keeps the step length as the previous one and clears the pressure correction
// and its gradient of the implicit scheme.
void run_finish_step();

}  // namespace tav
