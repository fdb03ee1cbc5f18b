// Initialisation and settings summary of the hydrodynamic model.
#pragma once

namespace tav {

// Turns the settings as the cards left them into the starting state once the grid is read:
// gravity terms, water density, salinity and viscosity, the ramp, the model clock and its step
// counters, the time levels and progress interval, the flow arrays with the initial wet and dry
// cells, the previous time levels, the average latitude and the Coriolis parameter of every
// cell, and the consistency rules between turbulence, advection, solver and grid, with the
// solver's iteration defaults. A time step that was never set stops the run.
void flow_init();

// Writes the "Hydrodynamics" block of the settings summary to the console, then to the log.
void flow_print();

}  // namespace tav
