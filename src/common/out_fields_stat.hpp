// Rows of the statistics table. A module gives the statistics formed from its fields as families,
// in a function of its own folder (flow_stat_fields, sed_stat_fields, ...): a quantity's Max, Min,
// Avg and kindred datasets with their units, start values and restore rules, the routine that
// adds one sample into their accumulators and the routine that turns a period's sums into
// results. output/stat_write.cpp gathers them in one module table; the statistics set-up, the
// per-step sampling, the write at the end of a period and the hot-start read-back walk it, group
// by group, in table order. A new module's statistics reach the file through its rows and one row
// of that table.
#pragma once
#include <span>
#include <string_view>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Groups gathered by the statistics, in the order they are handled.
enum StatGroupId : int { kStatFlow = 0, kStatSed = 1, kStatSal = 2, kStatWave = 3 };
constexpr int kStatNumGroups = 4;

// Start value of a minimum: larger than any level or salinity a run can reach.
constexpr real kStatBig = 1.0e20f;

// Fields of the modules above the flow that the statistics sample, as views of ncellsD entries.
// A group whose fields are not given (empty views) is not sampled.
struct StatSedFields {
  View1<const real> qtx, qty;  // total-load transport rate [kg/m/s]
  View1<const real> cres;      // normalised residual of the concentration equation [-]
};
struct StatSalFields {
  View1<const real> sal;  // salinity [ppt]
  View1<const real> res;  // normalised residual of the salinity solve [-]
};
struct StatWaveFields {
  View1<const real> whgt, wlen, wper;  // wave height [m], length [m], period [s]
  View1<const real> wunitx, wunity;    // unit vector of the wave direction [-]
  View1<const real> wdiss;             // breaking dissipation [W/m^2 per water density]
};
struct StatInputs {
  StatSedFields sed;
  StatSalFields sal;
  StatWaveFields wave;
};

// One dataset of a family.
struct OutStatSet {
  std::string_view name{};   // dataset name
  std::string_view unit{};   // units of its values
  bool vector = false;       // x and y components
  real start = 0.0f;         // value of its accumulators at the start of every period
  bool keep = false;         // kept through a write (times of extremes, fields fixed at set-up)
  bool structured = false;   // written only on grids without polygonal cells
  bool restore = false;      // read back when a run continues from a hot start
};

// The accumulators of one family: x(k) and y(k) are the arrays of its dataset k (counted from 0
// in the order the family lists them, y for vectors only), ncellsD entries each. ninv is one over
// the samples of the current period (1 with none); interval and length are the group's update
// interval and period length [s].
struct OutStatAcc {
  Array1<real>* first = nullptr;
  real ninv = 1.0f;
  real interval = 0.0f;
  real length = 0.0f;
  Array1<real>& x(int k) const { return first[2 * k]; }
  Array1<real>& y(int k) const { return first[2 * k + 1]; }
};

// A family of statistics datasets formed from a module's fields.
struct OutStat {
  int group = kStatFlow;             // statistics group (StatGroupId)
  std::span<const OutStatSet> sets;  // its datasets, in the order they are written
  // Values fixed at set-up (constant fields), after the accumulators are sized; null: none.
  void (*init)(const OutStatAcc&) = nullptr;
  // Adds one sample of the fields to the accumulators in every cell; no strings, no allocation.
  void (*sample)(const StatInputs&, const OutStatAcc&) = nullptr;
  // Sums of the period into results (means, magnitudes) before the write; null: none.
  void (*finish)(const OutStatAcc&) = nullptr;
  std::string_view what{};  // one line saying what the family is
};

}  // namespace tav
