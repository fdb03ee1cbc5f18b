// Output module settings: the simulation label and output folder, the global and per-dataset
// output switches, the four output-time lists and the thirteen output groups that say when and
// where each kind of global result is written, and the switches of the grid text files that the
// grid module reads. Cards fill them (out_cards); the output set-up (output/out_setup.hpp)
// derives the file names and each group's own times from them.
#pragma once
#include <string>

#include "base/array.hpp"
#include "base/types.hpp"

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
  } settings;
  struct State {
  } state;
  struct Work {
    // The output groups; list_id comes from the cards, the rest from the set-up and the due test.
    Array1<OutGroup> group = Array1<OutGroup>(kOutNumGroups);
    // Computed fields of a global write (components, magnitudes, products), ncellsD entries,
    // sized once by the set-up so that a write allocates nothing.
    Array1<real> s1, s2, s3;
  } work;
};
extern OutVars out;

// Defaults: label "Simulation", the card file's folder, every switch at its default. The groups
// and the time lists are left as they are (a fresh OutVars has them empty).
void out_default();

// Output card reader: found is true when the card is one of the output cards (its value read).
void out_cards(CardFile& cards, const std::string& card, bool& found);

// The output base name (output folder and card-file name) and the result file names built on it.
void out_file_names();

// Reads the TIME_LIST_n card line just offered into list n (1..4).
void out_time_list_read(CardFile& cards, int n);

}  // namespace tav
