#include "output/out_write.hpp"

#include <cmath>

#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "common/time.hpp"
#include "flow/flow_vars.hpp"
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
  // A third of a step for the implicit scheme, half a step for the others [h].
  const double tol = flow.settings.solution_scheme == kSchemeImplicit ? run.dtime / 10800.0 : run.dtime / 7200.0;
  const double t = run.timehrs;
  int i = grp.idx;
  while (i < grp.ntimes && t > grp.times(i) + tol) {
    i += 1;
    grp.idx = i;
  }
  const real due_time = static_cast<real>(grp.times(i));
  if (std::fabs(run.timehrs - due_time) >= static_cast<real>(tol)) return false;
  run.timehrs = due_time;
  run.timesec = 3600.0f * due_time;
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
