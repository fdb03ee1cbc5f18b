// Wave forcing on the flow cells: the wave height, period, direction, length, orbital velocities,
// breaking and radiation stress that the wave coupling brings to every flow cell (from the wave
// model, from wave datasets or as constant waves), and the surface-roller fields, for the
// hydrodynamic, boundary, sediment and output code to read. The coupling sizes and fills them
// (ncellsD entries each); they stay empty in a run without waves. The wave mass-flux velocities
// us, vs live with the flow state. The binders hand the fields to the friction, eddy-viscosity,
// quasi-3D and boundary code while waves act on the flow (run mode 3 or more).
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

struct FricWaveFields;
struct EddyWaveFields;
struct Q3dWaveFields;
struct BndForceFields;

struct WaveFieldVars {
  struct Settings {
    // Roller coefficients that the quasi-3D profiles read, copied from the roller settings.
    real roller_eff = 1.0f;   // fraction of the breaking dissipation that feeds the roller [-]
    real roller_diss = 0.1f;  // roller dissipation coefficient [-]
  } settings;
  struct State {
  } state;
  struct Work {
    Array1<real> whgt;                // wave height [m]
    Array1<real> wper;                // wave period [s]
    Array1<real> wang;                // wave direction, grid frame [rad] (degrees as set up)
    Array1<real> wlen;                // wave length [m]
    Array1<real> worb;                // bottom orbital velocity [m/s]
    Array1<real> worbrep;             // representative bottom orbital velocity [m/s]
    Array1<real> wunitx, wunity;      // unit vector of the wave direction [-]
    Array1<real> wavestrx, wavestry;  // wave forcing per unit area over water density [m^2/s^2]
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
// Sizes every array to ncellsD entries afresh: zero, except the period and the wavelength, which
// start at 1 (s, m) so that no phase speed divides by zero.
void wave_fields_size();
// True while waves act on the flow: a run mode of 3 or more with the wave fields sized.
bool wave_fields_on();

// The wave fields as the friction, eddy-viscosity and quasi-3D code read them; null while no
// waves act on the flow.
const FricWaveFields* wave_fric_fields();
const EddyWaveFields* wave_eddy_fields();
const Q3dWaveFields* wave_q3d_fields();
// Binds the wave forcing of the boundaries' surface forcing (f.waves and its views); clears the
// switch while no waves act on the flow.
void wave_fields_bind_bnd(BndForceFields& f);

}  // namespace tav
