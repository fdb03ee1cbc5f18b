// The statistics datasets: the module table of the families, the write at the end of a period and
// the reading back of a selection of them when a run continues from a hot start.
#include <algorithm>
#include <string>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/module_rows.hpp"
#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "datafile/datafile.hpp"
#include "flow/flow_out_fields.hpp"
#include "grid/grid_vars.hpp"
#include "input/read_dataset.hpp"
#include "output/out_dataset.hpp"
#include "output/stat_table.hpp"
#include "salinity/sal_out_fields.hpp"
#include "sediment/sed_out_fields.hpp"

namespace tav {

namespace {

// One row function per module with statistics of its own.
constexpr std::vector<OutStat> (*kStatModules[])() = {
    flow_stat_fields,    // hydrodynamics: water level, current, grid quality, residuals
    sed_stat_fields,     // sediment transport
    sal_stat_fields,     // salinity
    wavefl_stat_fields,  // waves on the flow grid
};

constexpr std::string_view kCardNames[kStatNumGroups] = {"FLOW_STATISTICS", "SEDIMENT_STATISTICS",
                                                         "SALINITY_STATISTICS", "WAVE_STATISTICS"};
constexpr std::string_view kWriteNames[kStatNumGroups] = {"Flow", "Sediment", "Salinity", "Wave"};

// Whether a dataset of group g is written in this run.
bool set_present(int g, const OutStatSet& set) { return stat_period(g).on && !(set.structured && grid.ncellpoly > 0); }

}  // namespace

const StatTable& stat_table() {
  // The rows are constant: function pointers and names, gathered once.
  static const StatTable table = [] {
    StatTable t;
    t.families = module_rows(kStatModules);
    for (const OutStat& f : t.families) {
      t.first.push_back(t.nsets);
      t.nsets += static_cast<int>(f.sets.size());
    }
    return t;
  }();
  return table;
}

OutStatAcc stat_acc(std::size_t f) {
  const StatTable& t = stat_table();
  const int g = t.families[f].group;
  const StatPeriod& p = stat_period(g);
  return {&stats.state.acc[2 * static_cast<std::size_t>(t.first[f])],
          1.0f / static_cast<real>(std::max(stats.state.count[static_cast<std::size_t>(g)], 1)), p.interval,
          p.end - p.start};
}

Array1<real>& stat_values(std::string_view name, bool y) {
  const StatTable& t = stat_table();
  for (std::size_t f = 0; f < t.families.size(); ++f)
    for (std::size_t k = 0; k < t.families[f].sets.size(); ++k)
      if (t.families[f].sets[k].name == name) {
        const std::size_t at = 2 * (static_cast<std::size_t>(t.first[f]) + k) + (y ? 1 : 0);
        if (at < stats.state.acc.size()) return stats.state.acc[at];
      }
  diag_print_error("No statistics accumulator of dataset: " + std::string(name));
}

std::string_view stat_card_name(int g) { return kCardNames[g]; }

void stat_write_group(int g) {
  const StatTable& t = stat_table();
  for (std::size_t f = 0; f < t.families.size(); ++f)
    if (t.families[f].group == g && t.families[f].finish != nullptr) t.families[f].finish(stat_acc(f));
  diag_print_message(" ", "Writing " + std::string(kWriteNames[g]) + " Statistics at: " + fmt_f(run.timehrs, 7, 2) + " hrs",
                     " ");
  const StatVars::Settings& s = stats.settings;
  for (std::size_t f = 0; f < t.families.size(); ++f) {
    if (t.families[f].group != g) continue;
    const OutStatAcc a = stat_acc(f);
    for (std::size_t k = 0; k < t.families[f].sets.size(); ++k) {
      const OutStatSet& set = t.families[f].sets[k];
      if (!set_present(g, set)) continue;
      const int j = static_cast<int>(k);
      if (set.vector)
        out_write_vector(s.file, s.path, std::string(set.name), a.x(j), a.y(j), std::string(set.unit), run.timehrs, 1);
      else
        out_write_scalar(s.file, s.path, std::string(set.name), a.x(j), std::string(set.unit), run.timehrs, 1);
    }
  }
  stats.state.count[static_cast<std::size_t>(g)] = 0;
  for (std::size_t f = 0; f < t.families.size(); ++f) {
    if (t.families[f].group != g) continue;
    const OutStatAcc a = stat_acc(f);
    for (std::size_t k = 0; k < t.families[f].sets.size(); ++k) {
      const OutStatSet& set = t.families[f].sets[k];
      if (set.keep || !set_present(g, set)) continue;
      a.x(static_cast<int>(k)).fill(set.start);
      if (set.vector) a.y(static_cast<int>(k)).fill(set.start);
    }
  }
}

void stat_restore() {
  const StatVars::Settings& s = stats.settings;
  {
    DataFile file;
    if (datafile_open(s.file, true, file) < 0) {
      diag_print_warning("Could not open simulation statistics file: ", s.file);
      return;
    }
    DataGroup group;
    if (group_open(file, rtrim(out.settings.sim_label), group) < 0) {
      diag_print_warning("Invalid dataset in simulation statistics file: ", s.file, "  Path: ",
                         rtrim(out.settings.sim_label));
      return;
    }
  }
  // The values land unchanged in the accumulators of the new period (an average read back
  // counts as one sum); the sample count starts again from 0.
  const StatTable& t = stat_table();
  for (std::size_t f = 0; f < t.families.size(); ++f) {
    const OutStatAcc a = stat_acc(f);
    for (std::size_t k = 0; k < t.families[f].sets.size(); ++k) {
      const OutStatSet& set = t.families[f].sets[k];
      if (!set.restore || !set_present(t.families[f].group, set)) continue;
      const std::string path = s.path + std::string(set.name);
      const int j = static_cast<int>(k);
      int status = 0;
      if (set.vector)
        read_vec_dataset(s.file, path, a.x(j), a.y(j), status);
      else
        read_scal_dataset(s.file, path, a.x(j), status);
      if (status < 0) diag_print_error("Could not read simulation statistics dataset: ", s.file, "  Path: " + path);
    }
  }
}

}  // namespace tav
