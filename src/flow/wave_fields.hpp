// Wave forcing on the flow cells: the wave height, period, direction, length, orbital velocity,
// breaking and radiation stress that the wave coupling brings from the wave grid to every flow
// cell, and the surface-roller fields, for the hydrodynamic, sediment and output code to read.
// The coupling that fills them is not built yet: the arrays stay empty until it sizes them
// (ncellsD entries each). The wave mass-flux velocities us, vs live with the flow state.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

struct WaveFieldVars {
  struct Settings {
  } settings;
  struct State {
  } state;
  struct Work {
    Array1<real> whgt;                // wave height [m]
    Array1<real> wper;                // wave period [s]
    Array1<real> wang;                // wave direction, grid frame [rad]
    Array1<real> wlen;                // wave length [m]
    Array1<real> worb;                // bottom orbital velocity [m/s]
    Array1<real> wunitx, wunity;      // unit vector of the wave direction [-]
    Array1<real> wavestrx, wavestry;  // wave forcing per unit mass [m/s^2]
    Array1<real> wdiss;               // wave-breaking dissipation [W/m^2]
    Array1<real> wbrkind;             // wave-breaking index [-]
    Array1<real> rolenergy;           // surface-roller energy [J/m^2]
    // The roller solver's stress (x and y) and dissipation, already interpolated from the wave
    // grid to the flow cells by the coupling.
    Array1<real> roller_stx, roller_sty;  // [m/s]
    Array1<real> roller_diss;             // [-]
  } work;
};
extern WaveFieldVars wavefl;

// Sizes every array that is not sized yet to ncellsD entries of zero (calm): a run with waves
// has its wave fields before the coupling first fills them.
void wave_fields_alloc();

}  // namespace tav
