// Steering settings of the wave-flow coupling: whether the wave model runs inside the flow run
// and how often, which wave simulation file it runs, how the flow fields are passed to the wave
// grid (water level, current, bed), the extrapolation distances of the grid-to-grid
// interpolations, the wave datasets that may stand in for the wave model, and the smoothing of
// the wave fields brought back to the flow cells. The run mode, `flow_on` and `flow_path` that
// these settings decide with live in run control (common/run_vars.hpp).
#pragma once
#include <string>
#include <vector>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

class CardFile;

struct SteerVars {
  bool steer_on = false;              // the flow loop runs the steering cycle every step
  int steer_count = 0;                // steering cycles done (wave runs or dataset steps read)
  real steer_interval = -1;           // time between two wave runs [s]; -1 not given
  bool steer_temporal_interp = true;  // wave fields interpolated in time between two wave runs

  // Flow-to-wave methods.
  int steer_wse_mode = 3;  // water level: 0 zero, 1 flow level, 2 boundary tide at wave time,
                           // 3 flow level + tide(wave time) - tide(flow time)
  int steer_vel_mode = 1;  // current: 0 none, 1 flow current
  int steer_zb_mode = 1;   // bed: 0 wave grid's own, 1 flow bed, 2 own bed + flow bed change,
                           // 3 bathymetry-update dataset

  // Smoothing passes of the wave fields brought to the flow cells (0..10 each).
  int steer_smooth_brk = 3;   // breaking index
  int steer_smooth_diss = 3;  // wave dissipation
  int steer_smooth_str = 1;   // wave forcing (stresses)
  int steer_smooth_per = 4;   // wave period

  // Extrapolation distances of the grid-to-grid interpolations; mode 2 automatic, 1 by card.
  int steer_f2w_extrap_mode = 2;
  real steer_f2w_extrap = 0;   // flow-to-wave extrapolation distance [m]
  int steer_w2f_extrap_mode = 2;
  real steer_w2f_extrap = 0;   // wave-to-flow extrapolation distance [m]

  real steer_brk_thresh = 0.001f;  // wave dissipation above which a flow cell counts as breaking
                                   // [unit of the wave dissipation field]

  // Wave simulation file.
  std::string wave_path;       // folder of the wave simulation file, with its trailing separator
  std::string steer_sim_file;  // base name of the wave simulation file (no folder, no extension)
  std::string wave_sim_name;   // steer_sim_file + ".sim"

  // Paths, inside the grid file, of the wave datasets that stand in for the wave model.
  std::string steer_whgt_dset;     // wave height
  std::string steer_wper_dset;     // wave period
  std::string steer_wdir_dset;     // wave direction
  std::string steer_wdiss_dset;    // wave dissipation
  std::string steer_rstress_dset;  // radiation stress

  // The two steering levels of the wave fields on the flow cells (ncellsD entries each): the
  // older valid at time_old, the newer at time_new; the current fields (wavefl) lie between.
  struct Levels {
    double time_old = 0.0, time_new = 0.0;  // model times of the two levels [s]
    real tide_flow = 0.0f, tide_wave = 0.0f;  // mean boundary water level at the flow and wave time [m]
    Array1<real> whgt_old, whgt_new;          // wave height [m]
    Array1<real> wper_old, wper_new;          // wave period [s]
    Array1<real> wdiss_old, wdiss_new;        // breaking dissipation [W/m^2]
    Array1<real> wbrkind_old, wbrkind_new;    // breaking index [-]
    Array1<real> wavestrx_old, wavestrx_new;  // wave forcing along x [m^2/s^2]
    Array1<real> wavestry_old, wavestry_new;  // wave forcing along y [m^2/s^2]
    Array1<real> wunitx_old, wunitx_new;      // wave direction, x component of the unit vector [-]
    Array1<real> wunity_old, wunity_new;      // wave direction, y component [-]
    Array1<real> wetflag;                     // 1 at a cell wet at some step since the last wave run
    // Wave datasets (run mode 4): the time steps every given dataset holds, and the factor of each
    // dataset's time unit to seconds (height, period, direction, dissipation, stress).
    int dset_nsteps = 0;
    double dset_tsec[5] = {1.0, 1.0, 1.0, 1.0, 1.0};
  } levels;
};
extern SteerVars steer;

// Defaults of the steering settings, and of the run mode (3), `flow_on` (off) and `flow_path`
// (blank) of run control. Runs before the command line is read.
void steer_default();

// Steering card reader of the command-line pre-pass: `card` is the first word of the line just
// read from `cards` (37 characters at most). A steering card is read again from that line for its
// values; any other word is ignored. `cards` is left after the line.
void steer_cards(CardFile& cards, const std::string& card);

// True when `card` is one of the steering card names that steer_cards reads; the card loop of the
// flow set-up passes over these without a report.
bool steer_is_card(const std::string& card);

// The card reference of the steering cards: plain cards from their rows, then the others.
struct CardDoc;
std::vector<CardDoc> steer_card_reference();

// Sizes the wave fields of the flow cells (wave_fields_size) and both steering levels: zero,
// except the periods and the wavelength (1); the wet record is 1 at every active cell whose bed
// lies more than hdry below the datum.
void steer_alloc_flow();
// Copies the eight fields of the newer level into the older one (to_old), or the older into the
// newer.
void steer_copy_level(bool to_old);
// The per-step steering of a run with wave datasets (run mode 4): at a dataset time the newer
// level becomes the older one and the next dataset step is read as the newer; then the current
// wave fields are interpolated in time between the levels and ramped.
void steer_run();
// The wave fields of model time t between the two levels (or the older one without temporal
// interpolation), the direction renormalised and held in radians; then the ramp r: height times
// sqrt(r), forcing times r, period at least 1 s at the active cells.
void steer_current_fields(double t, real r);

}  // namespace tav
