// Statistics set-up and the per-step sampling: the periods of each group settled against the
// modules that run, the accumulators of the statistics table allocated, and one sample of every
// family of each group that has begun.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "grid/grid_vars.hpp"
#include "output/hotstart.hpp"
#include "output/stat.hpp"
#include "output/stat_table.hpp"
#include "salinity/sal_vars.hpp"
#include "sediment/sed_vars.hpp"

namespace tav {

namespace {

// A group without an end of its own takes the global periods; one with its own end has its
// update interval raised to at least the card time step. Returns whether the values are global.
bool settle_period(StatPeriod& p) {
  const StatPeriod& g = stats.settings.global;
  if (p.end < 0.0f) {
    p.start = g.start;
    p.end = g.end;
    p.interval = g.interval;
    return true;
  }
  p.interval = std::max(p.interval, static_cast<real>(run.dtime_card));
  return false;
}

// A period must have a length: with the end on or before the start the period test would write
// at every step (or never), so the run stops naming the card that gave the values.
void check_period(const StatPeriod& p, int g, bool from_global) {
  if (p.end > p.start) return;
  const std::string card = from_global ? "GLOBAL_STATISTICS" : std::string(stat_card_name(g));
  diag_print_error("Statistics period ends before it starts: " + card,
                   "  Start: " + std::to_string(p.start / 3600.0f) + " hrs, end: " + std::to_string(p.end / 3600.0f) +
                       " hrs");
}

}  // namespace

void stat_init() {
  StatVars::Settings& s = stats.settings;
  s.path = rtrim(out.settings.sim_label) + "/";
  // A new run starts a new file; a continued run appends its periods to the earlier run's file.
  if (hot.settings.cold_start) file_delete(s.file);

  const real dtc = static_cast<real>(run.dtime_card);
  const bool waves = run_with_waves(run.run_mode);
  if (s.global.on) {
    s.flow.on = true;
    if (waves) s.wave.on = true;
    s.global.interval = std::max(s.global.interval, dtc);
    if (sed.settings.on) s.sed.on = true;
    if (sal.settings.on) s.sal.on = true;
  }
  if (!sed.settings.on) s.sed.on = false;
  if (!sal.settings.on) s.sal.on = false;
  if (!waves) s.wave.on = false;

  for (int g = 0; g < kStatNumGroups; ++g) {
    StatPeriod& p = stat_period(g);
    if (!p.on) continue;
    bool from_global;
    if (g == kStatWave) {
      // The wave group keeps a positive interval of its own even below the time step.
      if (p.interval < 0.0f) p.interval = dtc;
      from_global = p.end < 0.0f;
      if (from_global) p = StatPeriod{true, s.global.start, s.global.end, s.global.interval};
    } else {
      from_global = settle_period(p);
    }
    check_period(p, g, from_global);
  }

  // Every dataset of a group that runs has its accumulators; on a mesh the Froude numbers are
  // still sampled but, like the Courant and grid-quality numbers, not written.
  const int nd = grid.ncellsD;
  const StatTable& t = stat_table();
  stats.state.count.fill(0);
  stats.state.acc.assign(2 * static_cast<std::size_t>(t.nsets), Array1<real>());
  for (std::size_t f = 0; f < t.families.size(); ++f) {
    if (!stat_period(t.families[f].group).on) continue;
    const OutStatAcc a = stat_acc(f);
    for (std::size_t k = 0; k < t.families[f].sets.size(); ++k) {
      const OutStatSet& set = t.families[f].sets[k];
      const real start = set.keep ? 0.0f : set.start;
      for (Array1<real>* m : {&a.x(static_cast<int>(k)), set.vector ? &a.y(static_cast<int>(k)) : nullptr})
        if (m) m->resize(nd), m->fill(start);
    }
  }
  // Fields fixed for the run (a field of ones, the grid smoothness).
  for (std::size_t f = 0; f < t.families.size(); ++f)
    if (stat_period(t.families[f].group).on && t.families[f].init != nullptr) t.families[f].init(stat_acc(f));
}

namespace {

// Whether a group's input fields are there to be sampled.
bool has_fields(int g, const StatInputs& in) {
  switch (g) {
    case kStatSed: return in.sed.qtx.size() > 0 && in.sed.qty.size() > 0 && in.sed.cres.size() > 0;
    case kStatSal: return in.sal.sal.size() > 0 && in.sal.res.size() > 0;
    case kStatWave: {
      const StatWaveFields& w = in.wave;
      return w.whgt.size() > 0 && w.wlen.size() > 0 && w.wper.size() > 0 && w.wunitx.size() > 0 &&
             w.wunity.size() > 0 && w.wdiss.size() > 0;
    }
    default: return true;
  }
}

}  // namespace

void stat_update(const StatInputs& in) {
  const double now = static_cast<double>(run.timesec);
  for (int g = 0; g < kStatNumGroups; ++g) {
    const StatPeriod& p = stat_period(g);
    if (!p.on || !has_fields(g, in)) continue;
    // Sampling begins at the start time (within 0.1 ms of model time); sediment strictly after it.
    const double t = now + 0.0001;
    if (g == kStatSed ? !(t > p.start) : !(t >= p.start)) continue;
    stats.state.count[static_cast<std::size_t>(g)] += 1;
    const StatTable& table = stat_table();
    for (std::size_t f = 0; f < table.families.size(); ++f)
      if (table.families[f].group == g) table.families[f].sample(in, stat_acc(f));
    // The period ends where the time since the start is a whole number of periods.
    const real r = static_cast<real>(std::fmod(now - p.start, static_cast<double>(p.end) - p.start));
    if (r > 0.0001f) continue;
    stat_write_group(g);
  }
}

}  // namespace tav
