// The coupled run with the wave model (run mode 3): the wave-grid copies of the flow fields and of
// the wave results, the two interpolation stencils between the grids with their coefficient
// files, the flow-to-wave transfer into the wave model's input planes, the wave-to-flow transfer
// into the newer steering level, the mean boundary water level of the wave time, the mass-flux
// correction of the wave forcing, the first wave run at set-up and the steering cycle.
// Every wave-grid field is (ni, nj), I fastest, in the orientation of the wave input grid.
#pragma once
#include <string>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

struct SteerWaveVars {
  struct Settings {
    int ni = 0, nj = 0;          // wave-grid points along I and J
    real x0 = 0.0f, y0 = 0.0f;   // wave-grid origin [m]
    real azimuth = 0.0f;         // wave-grid azimuth [deg]
    int width = 4;               // flow cells per wave point of the flow-to-wave stencil
    std::string f2w_file;        // "Intpcoef_flwav.bin" in the folder of the card file
    std::string w2f_file;        // "Intpcoef_wavfl.bin" in the folder of the simulation file
    bool keep_dep0 = false;      // the wave grid's own depth is kept for bed methods 1 to 3
  } settings;
  struct State {
    // Flow fields on the wave grid, kept from one steering time to the next.
    Array2<real> dep;     // still-water depth handed to the wave model [m, positive down]
    Array2<real> dep0;    // the wave model's own still-water depth at the start [m]
    Array2<real> h;       // total depth [m]; 1e-5 at points dry for the flow
    Array2<real> wse;     // water level [m]
    Array2<real> u, v;    // current along I and J [m/s]
  } state;
  struct Work {
    // Wave-grid geometry, released once both stencils exist.
    Array1<real> xc, yc;  // point distances from the origin along I and J [m]
    Array1<real> dx, dy;  // cell sizes along I and J [m]
    // Stencils (layout of input/interp_coef_wave.hpp).
    Array3<int> f2w_idx;   // (width + 1, ni, nj)
    Array3<real> f2w_wgt;  // (width, ni, nj)
    Array2<int> w2f_ij;    // (2, ncellsD)
    Array2<real> w2f_wgt;  // (4, ncellsD)
    // Wave results on the wave grid before they go to the flow cells; vectors along I and J.
    Array2<real> strx, stry;    // wave forcing [m^2/s^2]
    Array2<real> hgt, per;      // height [m], period [s]
    Array2<real> brk, diss;     // breaking index [-], dissipation [W/m^2]
    Array2<real> unitx, unity;  // unit vector of the wave direction [-]
    // Scratch made once: coverage of a point by wet flow cells, the all-valid mask, a smoothing
    // copy, the three momentum fluxes of the mass-flux correction, and per-cell fields.
    Array2<real> cover, tmp, mxx, myy, mxy;
    Array2<int> mask;
    Array1<real> cell, ueff, veff;
  } work;
};
extern SteerWaveVars steer_wg;

// Mean forced water level [m] of the open water-level boundaries at model time t [s], each
// boundary's level at its middle string cell blended with its start level by the current ramp.
real steer_tide_level(double t);

// Set-up of the stencils' storage after the first wave run: file names, wave-grid size and
// geometry from the wave model, the wave-grid fields from its depth, the final bed method.
void steer_intp_init();
// Builds or reads the two stencils through their coefficient files.
void steer_coef_flow2wave();
void steer_coef_wave2flow();
// Releases the wave-grid geometry once both stencils exist.
void steer_dealloc();

// Flow state to the wave model's input planes by the three coupling methods.
void steer_flow2wave();
// Wave results into the newer steering level of the flow cells.
void steer_wave2flow();
// Any wave-grid field, or pair along I and J, interpolated to all ncellsD flow cells with the
// wave-to-flow stencil, every wave point valid, -999 where no point reaches, a cell beyond the
// grid taking the tapered value of its nearest point. Vectors are not turned.
void interp_wave2flow_scal(const Array2<real>& wave, Array1<real>& flow);
void interp_wave2flow_vec(const Array2<real>& wx, const Array2<real>& wy, Array1<real>& fx, Array1<real>& fy);
// The surface roller solve on the wave grid, between the conditioning of the wave results and
// their interpolation to the flow cells: the roller's dissipation and forces added to the wave
// grid's, its datasets written, and the roller fields of the flow cells filled.
void steer_roller_solve();
// Takes the momentum of the wave mass flux out of the wave forcing on the wave grid.
void wave_mflux_correct();

// One run of the wave model in this process, its messages into the log.
void steer_wave_run();
// Set-up of a coupled run: the first wave run, the stencils, its results as both levels.
void steer_coupled_init();
// The steering cycle of a coupled run, when the model time has passed the newer level's time.
void steer_cycle();
// Roller energy of the wave grid onto the flow cells, ramped by r when the wave mass flux is on.
void steer_roller_energy(real r);

}  // namespace tav
