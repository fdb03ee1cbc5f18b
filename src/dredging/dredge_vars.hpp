// The dredging module's data: the dredge operations read from the cards, each with one source
// (dredge) area, a trigger, a dredge rate and its placement areas; the cell lists, dredge depths
// and placement limits its set-up derives from the area datasets; and the running state of the
// update step (active flags, sweep positions, volume totals, time since the last update).
#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Trigger methods, start methods, placement methods and distributions, with the numbers the cards
// give them (the first or second word of a method card; the trigger by its value card).
enum class DredgeTrigger : int { kDepth = 1, kVolume, kPercent, kTimePeriods };
enum class DredgeStart : int { kShallow = 1, kCell };
enum class DredgePlacement : int { kUniform = 1, kCell };
enum class DredgeDistribution : int { kSequential = 1, kPercent };

// Columns of the volume table of an update.
constexpr int kDredgeColumns = 10;

// Marker of a limit or percentage that no card gave.
constexpr real kDredgeUnset = -999.0f;

// One placement area of an operation: what its block gives, and the cells its dataset names.
struct DredgeAreaRec {
  std::string file, path;                 // dataset reference of the area (AREA)
  DredgePlacement method = DredgePlacement::kUniform;  // PLACEMENT_METHOD
  int start_cell = 1;                     // CELL areas: full-grid cell as read, active after set-up
  real thickness_limit = kDredgeUnset;    // largest thickness placed on the initial bed [m]
  real depth_limit = kDredgeUnset;        // smallest depth the placement may leave [m]
  real percent = kDredgeUnset;            // share of the dredged volume under PERCENT [%]
  // Set-up: the area's cells (CELL areas in order of distance from the start cell), the depth
  // up to which each may be filled [m, positive down] and the plan area of the whole area [m^2].
  int ncells = 0;
  Array1<int> cells;
  Array1<real> cell_limit;
  real area = 0.0f;
};

// One dredge operation as its block and the set-up leave it.
struct DredgeOpRec {
  std::string name = "no_name";           // operation name (at most 32 characters kept)
  std::string src_file, src_path;         // dataset of the dredge depths of the source area
  DredgeTrigger trigger_method = DredgeTrigger::kDepth;
  int ntrigger_periods = 0;
  real trigger_depth = 0.0f;              // depth of the DEPTH and PERCENT triggers [m]
  real trigger_volume = 0.0f;             // volume of the VOLUME trigger [m^3]
  real trigger_percent = 0.0f;            // share of the source plan area of the PERCENT trigger [%]
  Array1<real> trigger_start, trigger_end;  // trigger periods [h], in the order given
  DredgeStart start_method = DredgeStart::kShallow;  // START_METHOD
  real dredge_rate = 0.0f;                // m^3 per day as read; m^3/s after the set-up
  int start_cell = 1;                     // CELL: full-grid cell as read, active after the set-up
  DredgeDistribution distribution = DredgeDistribution::kSequential;  // DISTRIBUTION
  int npa = 0;                            // placement areas
  // Areas 1..max(npa, 1): a new operation holds one area with the defaults before its first
  // placement block.
  Array1<DredgeAreaRec> pa;
  // Set-up: the source cells (CELL: in order of distance from the start cell, otherwise in
  // full-grid order) and the dredge depth of each [m, positive down].
  int nsrc_cells = 0;
  Array1<int> src_cells;
  Array1<real> src_depth;
};

// The running state of one operation.
struct DredgeOpState {
  bool active = false;          // the operation is dredging
  int src_next = 1;             // position in src_cells where a CELL sweep goes on
  Array1<int> pa_next;          // per area: position where a CELL placement goes on
  real dredged_vol = 0.0f;      // volume removed in the last update that dredged [m^3]
  real dredged_vol_total = 0.0f;  // sums of removed, placed and excess volumes [m^3]
  real placed_vol_total = 0.0f;
  real excess_vol_total = 0.0f;
  Array1<real> pa_vol;          // per area: placed in the last update that shared [m^3]
  Array1<real> pa_vol_total;    // per area: sum placed [m^3]
};

// Closes a detail file.
struct DredgeFileClose {
  void operator()(std::FILE* f) const noexcept {
    if (f) std::fclose(f);
  }
};

struct DredgeVars {
  struct Settings {
    bool on = false;              // dredging runs (any DREDGE_OPERATION_BEGIN)
    int nops = 0;                 // dredge operations
    real update_interval = 5.0f;  // time between updates: minutes as read, seconds after set-up
    int npa_read = 0;             // placement blocks read for the operation being read
    std::string method_word;      // last START_METHOD, TRIGGER_METHOD, DISTRIBUTION or PLACEMENT_METHOD word
    Array1<DredgeOpRec> op;       // operations 1..nops
  } settings;
  struct State {
    real elapsed = 0.0f;          // model time since the last update [s]
    Array1<DredgeOpState> op;     // operations 1..nops
  } state;
  struct Work {
    // Volumes of the current update per operation [m^3]: (operation, column), columns 1..8 as
    // in the detail line, 9 the volume the removal set out to take, 10 unused.
    Array2<real> vol_table;
    // Scratch of the removal and placement, as long as the longest cell list: depths before
    // and after [m], sort keys and positions.
    Array1<double> dd, dd0;
    Array1<real> rd, rd0, key;
    Array1<int> perm;
    // The detail file of each operation, open from the set-up to the end of the run.
    std::vector<std::unique_ptr<std::FILE, DredgeFileClose>> detail;
  } work;
};
extern DredgeVars dredge;

// Defaults: off, no operations, an update every 5 minutes. The records and the method word are
// left as they are.
void dredge_default();
// Appends an operation record with its defaults (nops has been raised already) and clears the
// count of placement blocks read.
void dredge_grow_ops();
// Closes the detail files and releases the records and tables.
void dredge_dealloc();

// Records 1..n of a record array: the records already there keep their values and arrays, new
// ones take their defaults.
template <class T>
void dredge_grow(Array1<T>& a, int n) {
  Array1<T> grown(n);
  for (int k = 1; k <= a.size() && k <= n; ++k) grown(k) = std::move(a(k));
  a = std::move(grown);
}

}  // namespace tav
