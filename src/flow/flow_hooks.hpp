// The calls a time step makes into the modules that sit above or beside the hydrodynamic model:
// the meteorological forcing, the waves, the hydraulic structures, sediment, salinity and
// dredging, the diagnostic datasets of a failing step and the restore of the transported levels.
// Run control builds one record of them at set-up from the modules that run and hands it to the
// time loop, which passes it to the scheme's step and to the transport steps. A null hook is a
// module that does not run: nothing is called for it. The record also carries the mark by which
// a step tells run control which phase it enters, so that each phase is timed without the flow
// model knowing the clock.
#pragma once
#include <utility>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

struct BndForceFields;

// The phases of a time step, in the order the end-of-run summary lists them.
enum class StepPhase {
  kLoop,        // time-step control, progress lines, level rotation, end of step
  kWaves,       // steering cycle, constant waves and the wave properties of the flow cells
  kBoundary,    // boundary values of the step's time
  kMet,         // wind, pressure and station winds
  kFlow,        // the hydrodynamic step apart from the phases above
  kStructures,  // tide gate and weir states of the step's time, structure discharge report
  kSediment,    // transport and bed change
  kSalinity,    // salinity transport
  kDredging,    // dredge operations and the beds and depths that follow them
  kBathymetry,  // bed from the bathymetry-update dataset
  kHotStart,    // hot-start file
  kOutput,      // output datasets and statistics
  kCount
};
inline constexpr int kStepPhases = static_cast<int>(StepPhase::kCount);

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
  // Tide gates and weirs open or shut at the model time (timehrs [h], timesec [s]) and the wet
  // flags of their cells, in every wet/dry pass (the set-up's too); p = g eta [m^2/s^2], zb and
  // hmin [m], grav [m/s^2].
  void (*struct_gates)(View1<int> iwet, View1<const real> p, View1<const real> zb, real grav, real hmin,
                       real timehrs, real timesec) = nullptr;
  // Discharge report of the structures at the end of an implicit step: face fluxes [m^3/s], model
  // time [s].
  void (*struct_report)(View2<const real> flux, real timesec) = nullptr;

  // Called by the time loop around the hydrodynamic step.
  Hook waves = nullptr;            // steering cycle or constant waves, before the levels rotate
  Hook sed_save_levels = nullptr;  // sediment levels a repeated step starts from, after the rotation
  LoopHook sediment = nullptr;     // transport and bed change after the hydrodynamic step
  LoopHook salinity = nullptr;     // salinity transport after the sediment
  Hook dredging = nullptr;         // dredge operations after the transport steps

  // Called by the sediment step: the fraction q [-] of breaking waves of the wave forcing at
  // depth h [m] of rms height hrms [m] and wavelength l [m] with breaker index gamma, which the
  // wave-induced transport (undertow) reads; set when the run has waves.
  void (*wave_break_prob)(real h, real hrms, real l, real gamma, real& q) = nullptr;

  // Phase mark: enters a phase and returns the one it leaves (null: nothing is timed).
  StepPhase (*phase)(StepPhase) = nullptr;
};

// Calls a hook that is set.
inline void hook_call(StepHooks::Hook f) {
  if (f) f();
}

// Enters a phase for the life of the object, then goes back to the phase it left.
class StepPhaseScope {
 public:
  StepPhaseScope(const StepHooks& h, StepPhase p) : mark_(h.phase), left_(mark_ ? mark_(p) : p) {}
  ~StepPhaseScope() {
    if (mark_) mark_(left_);
  }
  StepPhaseScope(const StepPhaseScope&) = delete;
  StepPhaseScope& operator=(const StepPhaseScope&) = delete;

 private:
  StepPhase (*mark_)(StepPhase);
  StepPhase left_;
};

// Calls a hook that is set with the arguments given, timed as phase p.
template <class... Params, class... Args>
inline void hook_call(const StepHooks& h, StepPhase p, void (*f)(Params...), Args&&... args) {
  if (!f) return;
  const StepPhaseScope scope(h, p);
  f(std::forward<Args>(args)...);
}

}  // namespace tav
