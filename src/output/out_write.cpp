#include "output/out_write.hpp"

#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "output/out_obs.hpp"
#include "output/out_savept.hpp"
#include "output/out_super.hpp"
#include "output/out_tecplot.hpp"

namespace tav {

namespace {

// Tecplot files by step count: the snapshot at every second step, a history zone every twelfth;
// the history file is opened anew at step 0.
void out_tecplot_write() {
  const int n = run.flow_nprt;
  if (n % 2 == 0) out_tecplot_dat();
  if (n == 0) out_tecplot_his_open();
  if (n % 12 == 0) out_tecplot_his();
}

}  // namespace

bool out_time_due(int g) {
  OutGroup& grp = out.work.group(g);
  if (!grp.on || grp.ntimes < 1) return false;
  // The first test at a step decides; later tests at the same step (the ASCII writer after the
  // XMDF writer) get the same answer for the same listed time.
  const double now = run.timesec8;  // [s]
  if (!grp.tested || now != grp.tested_sec) {
    // A listed time written at an earlier step is done: the next one is due.
    if (grp.tested && grp.due) grp.idx += 1;
    const double t = now / 3600.0;              // model time [h]
    const double half = run.dtime8 / 7200.0;    // half a step [h]
    // Times an earlier step reached but did not write (several listed times within one step) are
    // passed over; before any step was tested, so are times more than half a step back (those
    // of the run a hot start continues).
    const bool reached_before = grp.tested;
    const double from = reached_before ? grp.reach_hrs : t - half;
    while (grp.idx <= grp.ntimes && (reached_before ? grp.times(grp.idx) <= from : grp.times(grp.idx) < from))
      grp.idx += 1;
    // Due at the first step that comes within half a step of the listed time.
    grp.due = grp.idx <= grp.ntimes && grp.times(grp.idx) <= t + half;
    grp.reach_hrs = t + half;
    grp.tested_sec = now;
    grp.tested = true;
  }
  if (!grp.due) return false;
  // The step is written under the listed time; timesec8 keeps the accumulated time.
  run.timehrs = static_cast<real>(grp.times(grp.idx));
  run.timesec = static_cast<real>(3600.0 * grp.times(grp.idx));
  return true;
}

void out_write() {
  const OutVars::Settings& s = out.settings;
  bool progress = false;
  if (s.tecplot_on) out_tecplot_write();
  if (s.xmdf_on) out_global_write(progress);
  if (s.super_on) out_super_write(progress);
  if (s.obsts) out_obs_write();
  if (s.obsflow) savept_write();
}

}  // namespace tav
