// Initialisation and settings summary of the hydrodynamic model.
#pragma once
#include "flow/flow_hooks.hpp"

namespace tav {

// Turns the settings as the cards left them into the starting state once the grid is read:
// gravity terms, water density, salinity and viscosity, the ramp, the model clock and its step
// counters, the time levels and progress interval, the flow arrays with the initial wet and dry
// cells, the previous time levels, the average latitude and the Coriolis parameter of every
// cell, and the consistency rules between turbulence, advection, solver and grid, with the
// solver's iteration defaults. A time step that was never set stops the run. The wet/dry pass
// sets the tide gates and weirs of the start time through the structure hook of `hooks`.
void flow_init(const StepHooks& hooks);

// Writes the "Hydrodynamics" block of the settings summary to the console, then to the log.
void flow_print();

}  // namespace tav
