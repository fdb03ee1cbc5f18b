// The calls a time step makes into the modules that sit above the hydrodynamic model: the
// meteorological forcing, the waves, sediment, salinity and dredging, the diagnostic datasets of
// a failing step and the restore of the transported levels. Run control builds one record of
// them at set-up from the modules that run and hands it to the time loop, which passes it to the
// scheme's step and to the transport steps. A null hook is a module that does not run: nothing
// is called for it.
#pragma once

namespace tav {

struct BndForceFields;

struct StepHooks {
  using Hook = void (*)();
  using LoopHook = void (*)(const StepHooks&);

  // Called inside the hydrodynamic step.
  void (*met_update)(BndForceFields& force) = nullptr;  // forcing at the step's time, after the boundary values;
                                                        // it binds the wind and pressure the boundaries read
  Hook met_wind_stress = nullptr;  // relative-wind coefficient, in each outer iteration of the implicit step
  Hook wave_props = nullptr;       // wave properties of the flow cells, once the wet cells are known
  Hook diag_write = nullptr;       // diagnostic datasets of a failing step (flow, sediment, salinity)
  Hook restore_levels = nullptr;   // transported quantities back to their previous level, for a repeated step

  // Called by the time loop around the hydrodynamic step.
  Hook waves = nullptr;            // steering cycle or constant waves, before the levels rotate
  Hook sed_save_levels = nullptr;  // sediment levels a repeated step starts from, after the rotation
  LoopHook sediment = nullptr;     // transport and bed change after the hydrodynamic step
  LoopHook salinity = nullptr;     // salinity transport after the sediment
  Hook dredging = nullptr;         // dredge operations after the transport steps
};

// Calls a hook that is set.
inline void hook_call(StepHooks::Hook f) {
  if (f) f();
}

}  // namespace tav
