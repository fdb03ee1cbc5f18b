// The flow run driver: set-up, the time loop with its progress lines and adaptive time step,
// the per-step module calls, and the end of the run.
#pragma once

namespace tav {

// Runs a whole flow (or coupled) simulation.
void run_flow();

// Time-step control at the start of a step: halves the step when the hydrodynamic solver asked
// for it (solver status 3), at most four times below the card step, and restores the next larger
// step after quiet steps when the model time is a multiple of it.
void run_time_step_control();

// Advances the model time by the current step and updates the ramp and the time-level flag.
void run_advance_time();

// Copies the current solution into the arrays of the previous time levels.
void run_save_levels();

}  // namespace tav
