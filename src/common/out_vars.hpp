// Output module settings: the simulation label and output folder, the global and per-dataset
// output switches, the four output-time lists and the thirteen output groups that say when and
// where each kind of global result is written, and the switches of the grid text files that the
// grid module reads. Cards fill them (out_cards); the output set-up (output/out_setup.hpp)
// derives the file names and each group's own times from them.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "base/array.hpp"
#include "base/types.hpp"
#include "common/card_suggest.hpp"

namespace tav {

class CardFile;

// Output groups, in table order.
enum OutGroupId {
  kOutWse = 1,
  kOutVel,
  kOutEddy,
  kOutSed,
  kOutMorph,
  kOutSalt,
  kOutWave,
  kOutMet,
  kOutTrans,
  kOutBedcomp,
  kOutSedfrac,
  kOutWaveadv,
  kOutFric
};
constexpr int kOutNumGroups = 13;
constexpr int kOutNumLists = 4;
// Most output times one list may hold: a list is built in memory before the run starts, so a
// count beyond this (a typing slip in an increment or a count) stops at the card.
constexpr long long kOutMaxTimes = 1000000;
// Value of cells without a result in every model data file written by the flow model.
constexpr real kOutNull = -999.0f;

// An output-time list: times in hours of model time, indices 1..ntimes.
struct OutTimeList {
  int ntimes = 0;
  Array1<double> times;  // [h]
};

// One output group: a kind of global result with its own output times and file.
struct OutGroup {
  std::string name;      // WSE, VEL, ... (set by the set-up)
  bool on = false;       // the group writes output
  int list_id = 0;       // time list the group follows, 1..4; 0 none (set by the cards)
  int idx = 1;           // index of the next output time, moved on by the due test
  int ntimes = 0;
  Array1<double> times;  // the group's own copy of its list's times [h]
  std::string file;      // model data file the group writes into
  // The due test's memory of the last step it answered (kept by out_time_due): the model time of
  // that step, its answer, and how far the steps tested so far reached (step time plus half a
  // step), so that a listed time is written at one step only.
  bool tested = false;   // a step has been tested
  double tested_sec = 0.0;  // model time of the step tested last [s]
  bool due = false;      // times(idx) was due at that step
  double reach_hrs = 0.0;   // latest time reached by the steps tested so far [h]
};

// Observation groups, in table order: time series of level and velocity, flow rate, transport,
// bed composition. Each writes one text file per variable with a line per output time.
constexpr int kObsNumGroups = 4;
constexpr int kObsMaxCells = 1000;  // cells one block may list
struct OutObsGroup {
  std::string name;                    // "Time_Series", "Flow_Rate", "Transport", "Bed_Composition"
  bool on = false;                     // the group's block was given
  real interval = 0.0f;                // output interval [s]; -1 for a group that is off
  std::vector<std::string> var_names;  // variables of the group
  std::vector<std::string> files;      // one text file per variable (built by the set-up)
  Array1<int> cells_full;              // listed cells as given on the cards (full-grid numbers)
  Array1<int> cells;                   // the same cells as active-cell numbers (set-up)
  int cell_count = 0;
  std::string card;                    // the block's opening card and its line, for messages
};

// Save-point groups: HYDRO, SEDIMENT, SALINITY, WAVES, "Morhology".
enum SaveptGroupId { kSpHydro = 1, kSpSed, kSpSalt, kSpWaves, kSpMorph };
constexpr int kSaveptNumGroups = 5;
struct SaveptVar {
  std::string name;   // quantity name, also the file suffix
  std::string units;  // units text of the header
  int kind = 1;       // 1 scalar, 2 vector
  std::string file;   // its time-series file (built by the set-up)
};
struct SaveptGroup {
  std::string name;
  bool on = false;
  real interval = 0.0f;  // output interval [s]
  std::vector<SaveptVar> vars;
  // Points, in the order added: name in double quotes, active cell, coordinates [m].
  std::vector<std::string> pt_name;
  std::vector<int> pt_cell;
  std::vector<real> pt_x, pt_y;
  int npoints() const { return static_cast<int>(pt_cell.size()); }
};

struct OutVars {
  struct Settings {
    std::string sim_label = "Simulation";  // label of the group holding the datasets in every file
    std::string path;                      // output folder (default the card file's folder)
    int compression = 0;                   // 1: datasets are created compressed

    // Global switches.
    bool tecplot_on = false, super_on = false, xmdf_on = true, cellarea_on = false;
    bool cell2cell = false;   // write the cell-to-cell table ("_cell2cell.txt")
    bool cell2node = false;   // write the cell-to-node table ("_cell2node.txt")
    bool node2cell = false;   // write the node-to-cell table ("_node2cell.txt")
    bool geocells = false;    // write the cell geometry table ("_geo.txt") of general grids
    bool ascii_in = false;    // write the Cartesian grid file ("_grid.cart") and the Boundary ID file
    bool wavedetails_on = false;
    bool ascii_input = false, cellfromcell_on = false, concsusp_on = false;  // accepted, read by nothing

    // Dataset switches (defaults in the card table of out_vars.cpp).
    bool velmag_on = true, totvel_on = false, totvelmag_on = false;
    bool pres_on = false, presgrad_on = false, depth_on = false;
    bool preddepth_on = false, predwse_on = false, predvel_on = false;
    bool velcurv_on = false, velgrad_on = false, streamcurv_on = false, wsegrad_on = false;
    bool prescor_on = false, prescorgrad_on = false, volres_on = false, presres_on = false, velres_on = false;
    bool conc_on = true, concfrac_on = false, capac_on = true, morph_on = true;
    bool fracsusp_on = false, bedfrac_on = false, thick_on = false;
    bool adaptcoef_on = false, adaptlen_tot_on = false, adaptlen_susp_on = false, adaptlen_bed_on = false;
    bool sedcor_tot_on = false, sedcor_susp_on = false, bedloadvel_on = false;
    bool wavediss_on = false, waverad_on = false, wavebrkidx_on = false, wavefracbrk_on = false;
    bool wavedisscoef_on = false, waveorb_on = false, wavelen_on = false, wavevel_on = false, wavevelmag_on = false;
    bool rollenergy_on = false, rollstress_on = false, rolldiss_on = false;
    bool wind_on = false, windmag_on = false, windstress_on = false, windstressmag_on = false;
    bool atmpres_on = false, atmpresgrad_on = false;
    bool bedshear_on = false, normrough_on = false, normapprough_on = false;
    bool roughht_on = false, roughripple_on = false, roughmegaripple_on = false, roughdune_on = false;
    bool roughgrain_on = false, roughtransp_on = false;
    bool manning_on = false;  // no card: on whenever the FRIC group has times

    // Output-time lists 1..4, filled by TIME_SERIES_n and TIME_LIST_n.
    Array1<OutTimeList> time_list = Array1<OutTimeList>(kOutNumLists);

    // Derived by the set-up.
    std::string grid_rec;          // output base name: folder and card-file name
    double time_ref_julian = 0.0;  // Julian day of the run's start, "Reftime" of every dataset [d]
    std::string sol_file, diag_file, tecplot_his_file, tecplot_dat_file;
    bool steer_on = false;  // coupled flow-wave run: the wave model runs inside the flow run

    // Observation cells and save points (cards; files named by their set-up).
    bool obsts = false;    // observation-cell output: some group lists a cell
    bool obsflow = false;  // save-point output: some group holds a point
    Array1<OutObsGroup> obs = Array1<OutObsGroup>(kObsNumGroups);
    Array1<SaveptGroup> savept = Array1<SaveptGroup>(kSaveptNumGroups);
    std::string savept_label;  // label written into the save-point list file and headers
    std::string savept_block_name;  // name of the last SAVE_POINT_BEGIN block; a block without NAME keeps it
  } settings;
  struct State {
  } state;
  struct Work {
    // The output groups; list_id comes from the cards, the rest from the set-up and the due test.
    Array1<OutGroup> group = Array1<OutGroup>(kOutNumGroups);
    // Computed fields of a global write (components, magnitudes, products), ncellsD entries,
    // sized once by the set-up so that a write allocates nothing.
    Array1<real> s1, s2, s3;
    // Velocity gradients of the current state evaluated for a write of the velocity group
    // (x and y derivatives of u and v) [1/s]; sized by the set-up when a dataset needs them.
    Array1<real> dux, duy, dvx, dvy;
    std::vector<std::string> sup_listed;  // short names of the super-file datasets listed in this run's super file
    std::FILE* tecplot_his = nullptr;  // Tecplot history file, open from the first zone to the end of the run
  } work;
};
extern OutVars out;

// Defaults: label "Simulation", the card file's folder, every switch at its default. The groups
// and the time lists are left as they are (a fresh OutVars has them empty).
void out_default();

// Output card reader: found is true when the card is one of the output cards (its value read).
void out_cards(CardFile& cards, const std::string& card, bool& found);
// The output cards, for the card reference.
struct CardDoc;
std::vector<CardDoc> out_card_reference();

// The cards of observation cells and save points (out_point_cards.cpp); true when the card is one
// of them. Called by out_cards.
bool out_point_cards(CardFile& cards, const std::string& name);
// The cards of observation cells and save points, for the card reference.
std::vector<CardDoc> out_point_card_reference();
// The five save-point groups with their quantities, no points.
void savept_default();
// Adds a save point to every group its words select (HYDRO/FLOW, SEDIMENT/SED,
// SALINITY/SAL/SALT, WAVE/WAVES, MORPH/MORPHOLOGY); other words are passed over.
void savept_group_id(const std::string& name, int cell, real x, real y, const std::vector<std::string>& words);

// The output base name (output folder and card-file name) and the result file names built on it.
void out_file_names();

// Reads the TIME_LIST_n card line just offered into list n (1..4).
void out_time_list_read(CardFile& cards, int n);

}  // namespace tav
