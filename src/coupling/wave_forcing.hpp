// Wave forcing of a flow run: the set-up before the first time step (constant waves, or the
// first two time steps of the wave datasets as the two steering levels) and the per-step wave
// properties of the flow cells that the hydrodynamic step reads: the height limited by the depth,
// the wavelength with the current, the orbital velocities, the wave (and roller) mass-flux
// velocity and no wave forcing on dry cells.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Largest wave height over depth a flow cell carries [-]: wave fields from the wave model, wave
// datasets and constant waves are all limited by it.
inline constexpr real kBreakerRatio = 0.88f;

// Once, after the settings summaries and the initial condition or hot start, before the first
// wet/dry pass. Constant waves take precedence over steering and dataset cards (with a warning).
void wave_forcing_init();

// What a step calls of the wave forcing, null where there is none, as wave_forcing_init left the
// run: the waves of the step before the levels rotate (the steering cycle, or constant waves),
// and the wave properties of the flow cells once the step's wet cells are known (steering).
struct WaveStepHooks {
  void (*waves)() = nullptr;
  void (*props)() = nullptr;
  // The fraction of breaking waves the wave-induced sediment transport reads (any waves).
  void (*break_prob)(real h, real hrms, real l, real gamma, real& q) = nullptr;
};
WaveStepHooks wave_forcing_hooks();

// Wave properties of every active cell from the current wave fields (see the module comment).
void wave_props_flowgrid();

// What the per-cell wave properties read and write, unpacked once per step.
struct WavePropsIn {
  int n = 0;                 // active cells
  real grav = 9.81f;         // gravitational acceleration [m/s^2]
  real rhow = 1025.0f;       // water density [kg/m^3]
  real hmin = 0.05f;         // least depth a wet cell's mass flux is spread over [m]
  bool mass_flux = false;    // the wave mass flux enters the flow
  bool roller_flux = false;  // the roller adds its mass flux
  bool wet_history = false;  // keep the record of cells wet since the last wave run
  View1<const real> h, u, v;       // depth [m], current [m/s]
  View1<const int> iwet;           // wet flag
  View1<const real> wper, wang;    // period [s], direction [rad, grid frame]
  View1<const real> wunitx, wunity;
  View1<real> whgt, wavestrx, wavestry, wlen, worb, worbrep, rolenergy, us, vs, wetflag;
};
void wave_props_kernel(const WavePropsIn& in);

}  // namespace tav
