// Simulation statistics of the flow run: per-cell running maxima, minima, times of extremes,
// averages and wet fractions gathered every step in four groups (Flow, Sediment, Salinity,
// Waves) over periods that repeat from a start time, written at the end of each period as one
// time step of the datasets of the statistics file ("<card file>_stat.h5"). The module owns the
// five period records of the statistics cards and the accumulator arrays of the families that
// the modules give as rows (common/out_fields_stat.hpp).
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/array.hpp"
#include "base/types.hpp"
#include "common/out_fields_stat.hpp"

namespace tav {

class CardFile;
struct CardDoc;

// The periods of one group, as its card gives them (held in seconds of model time).
struct StatPeriod {
  bool on = false;       // the group is gathered
  real start = -1.0f;    // start of the first period [s]
  real end = -1.0f;      // end of the first period [s]; periods of end - start repeat
  real interval = -1.0f; // update interval of the card [s]; scales the sediment transport sums
};

struct StatVars {
  struct Settings {
    StatPeriod global, flow, sed, sal, wave;  // the five cards
    std::string file;  // statistics file: card-file folder and name + "_stat.h5"
    std::string path;  // group of the datasets in it: simulation label + "/"
  } settings;
  // The accumulators of the current period; a hot start seeds some of them from the file.
  struct State {
    std::array<int, kStatNumGroups> count{};  // samples in the current period of each group
    // Two arrays (x, y) of ncellsD entries for every dataset of the statistics table, in table
    // order; sized for the groups that run (y for vectors only), empty otherwise. The units of
    // each are those of its dataset.
    std::vector<Array1<real>> acc;
  } state;
  struct Work {  // nothing: every array of the module is an accumulator of the state
  } work;
};
extern StatVars stats;

// Period record of a group and the card that names it.
StatPeriod& stat_period(int g);

// Defaults: every group off, start, end and interval -1; the statistics file name.
void stat_default();
// Card reader of GLOBAL_STATISTICS and the group cards: "NAME start end interval [unit]".
void stat_cards(CardFile& cards, const std::string& card, bool& found);
// The card reference of the statistics cards.
std::vector<CardDoc> stat_card_reference();
// Set-up, after the output set-up: groups brought in line with the modules that run, periods
// taken from the global card, accumulators allocated, the grid smoothness computed.
void stat_init();
// The statistics part of the settings summary.
void stat_print();

// One sample of every group that has begun, and the write of a group whose period ends now.
void stat_update(const StatInputs& in = {});

// Seeds the accumulators of a continued run from the statistics file of the earlier run.
void stat_restore();

// The accumulator of dataset `name` of the statistics table (its y component with y); for
// tests and diagnostics. Stops the run on a name the table does not hold.
Array1<real>& stat_values(std::string_view name, bool y = false);

}  // namespace tav
