#include "run/run_flow.hpp"

#include <array>
#include <cmath>
#include <string>

#include "base/fixfmt.hpp"
#include "dredging/dredge_update.hpp"
#include "dredging/dredge_vars.hpp"
#include "flow/flow_bnd.hpp"
#include "flow/flow_eddy_viscosity.hpp"
#include "flow/flow_implicit.hpp"
#include "flow/flow_step_explicit.hpp"
#include "flow/flow_step_semi.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "flow/q3d_dispersion.hpp"
#include "flow/q3d_setup.hpp"
#include "flow/vegetation.hpp"
#include "flow/wave_fields.hpp"
#include "salinity/sal_step.hpp"
#include "salinity/sal_vars.hpp"
#include "sediment/sed_step.hpp"
#include "sediment/sed_vars.hpp"
#include "flow/bathy_update.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/solver_settings.hpp"
#include "output/hotstart.hpp"
#include "common/out_vars.hpp"
#include "output/out_savept.hpp"
#include "output/out_tecplot.hpp"
#include "output/out_write.hpp"
#include "output/stat.hpp"
#include "common/diag.hpp"
#include "run/run_report.hpp"
#include "run/run_setup.hpp"
#include "common/run_vars.hpp"
#include "common/time.hpp"
#include "common/watch.hpp"
#include "structures/struct_vars.hpp"

namespace tav {

namespace {

// Solver status by which the implicit step asks the loop for a smaller time step.
constexpr int kSolverAsksSmallerStep = 3;
// Weighting below which the scheme keeps no second previous time level.
constexpr real kThetaTwoLevels = 1e-4f;

// Progress lines: simulated and clock time, speed since the last report, remaining clock time.
void progress_report() {
  const double now = time_datetime2sec();
  const double elapsed = now - run.run_clock_start;
  const double dclock = now - run.run_clock_last;
  const double dsim = static_cast<double>(run.timesec) - static_cast<double>(run.timesec_last);
  // Under a millisecond of clock time (or no simulated time) gives no meaningful speed: report 0
  // and leave the remaining time at 0 rather than printing an infinity.
  const double speed = dclock > 1e-3 ? dsim / dclock : 0.0;
  const double remaining = speed > 0.0 ? (static_cast<double>(run.stimet) - run.timesec) / speed : 0.0;
  run.run_clock_last = now;
  run.timesec_last = run.timesec;
  diag_print_message(" ", "Elapsed Simulation Time:  " + time_sec2str(run.timesec8));
  diag_print_message("Elapsed Clock Time:       " + time_sec2str(elapsed));
  diag_print_message("Computational Speed:      " + fmt_f_fit(speed, 10, 3));
  diag_print_message("Remaining Clock Time:     " + time_sec2str(remaining));
}

// The hydrodynamic step of each solution scheme (implicit, explicit, semi-implicit); a scheme
// without a step advances time over the starting state.
using SchemeStep = void (*)(const StepHooks&);
constexpr SchemeStep kSchemeSteps[] = {flow_step_implicit, flow_step_explicit, flow_step_semi};

// Output and statistics of the model time, once it is past the last step an earlier run already
// wrote. The statistics sample the total-load transport and the concentration residual of the
// sediment step, the salinity and its residual, and the wave fields on the flow grid.
void run_output() {
  if (run.timehrs <= hot.work.hot_time) return;
  out_write();
  StatInputs in;
  if (sed.settings.on) in.sed = {sed.work.qtx, sed.work.qty, sed.work.cres};
  if (sal.settings.on) in.sal = {sal.state.sal, sal.work.sal_work};
  if (wave_fields_on()) {
    const WaveFieldVars::Work& w = wavefl.work;
    in.wave = {w.whgt, w.wlen, w.wper, w.wunitx, w.wunity, w.wdiss};
  }
  stat_update(in);
}

// The implicit step that follows starts from the levels behind the walls, the gradients and
// face values and the eddy viscosity of the state this step ended with: the last outer iteration
// computed them before the end of the step brought each level to the water its faces passed
// (and before the bed moved). A continued run derives them from the same state at set-up.
void implicit_start_fields() {
  flow_wall_ghost_levels();
  flow_init_fields();
  flow_eddy_viscosity();
  if (q3d.settings.on) q3d_dispersion();
}

// Another step is due while the steps taken so far fall short of the end of the run by more
// than a hundredth of a step. The test reads the accumulated model time, not the time the last
// step was written under (an output step takes its listed time, which a list whose increment is
// rounded leaves a little short of the step's own), and the tolerance keeps a sum of steps that
// meets the end only to rounding from taking one step more.
bool run_before_end() { return static_cast<double>(run.stimet) - run.timesec8 > 0.01 * run.dtime8; }

// The sediment hard bottom that a dredge cutting through it moves down (none without sediment).
DredgeHardBottom sed_hard_bottom() {
  if (!sed.settings.on || !sed.settings.hardbottom) return {};
  SedVars::Work& w = sed.work;
  return {w.idhard, w.hardaux, w.hardzb};
}

}  // namespace

void run_flow_step(const StepHooks& hooks) {
  using P = StepPhase;
  run.flow_nprt += 1;
  if (run.flow_nprt == 11 || (run.flow_prt_int > 0 && run.flow_nprt % run.flow_prt_int == 0)) progress_report();

  run_time_step_control();
  run_advance_time();

  // Wave fields of the step: from the steering levels, or the constant waves' wavelength and
  // orbital velocities at the depth and current the step starts from. The dynamic roughness of
  // the step from the same depth and current. Both read the current level, so they come before
  // the levels rotate (after it, the current level holds the oldest values until the step
  // starts from the previous one).
  hook_call(hooks, P::kWaves, hooks.waves);
  if (fric.settings.rough_type == kRoughDynamic) {
    const StepPhaseScope phase(hooks, P::kFlow);
    fric_roughness_update(sed_bed_material());
  }

  run_rotate_levels();
  hook_call(hooks, P::kSediment, hooks.sed_save_levels);

  const int scheme = flow.settings.solution_scheme;
  if (scheme >= 0 && scheme < static_cast<int>(std::size(kSchemeSteps)) && kSchemeSteps[scheme]) {
    const StepPhaseScope phase(hooks, P::kFlow);
    kSchemeSteps[scheme](hooks);
  }
  // The hydrodynamic step leaves in the solver status whether the next step must be shorter (its
  // iterations ended unconverged); the transport solves reset the status, so the flow's verdict is
  // put back after them. Without it a run with sediment or salinity would go on at a time step
  // the flow cannot carry, and never reach "Model is divergent".
  const int flow_status = solv.status;
  if (hooks.sediment) {
    const StepPhaseScope phase(hooks, P::kSediment);
    hooks.sediment(hooks);
  }
  if (hooks.salinity) {
    const StepPhaseScope phase(hooks, P::kSalinity);
    hooks.salinity(hooks);
  }
  solv.status = flow_status;
  hook_call(hooks, P::kDredging, hooks.dredging);

  // Bed from the bathymetry-update dataset, then the depths that follow it.
  if (grid.settings.bathyupd) {
    const StepPhaseScope phase(hooks, P::kBathymetry);
    bathy_update_step(grid.state.zb, -1);
    depth_update_after_bed();
  }

  if (hot.settings.hot_out_on) {
    const StepPhaseScope phase(hooks, P::kHotStart);
    hot_write();
  }

  // Output and statistics once the model time is past the last step an earlier run already wrote.
  {
    const StepPhaseScope phase(hooks, P::kOutput);
    run_output();
  }

  run_finish_step();
  if (flow.settings.solution_scheme == kSchemeImplicit) {
    const StepPhaseScope phase(hooks, P::kFlow);
    implicit_start_fields();
  }
}

namespace {

// (older, old, current) <- (old, current, older): the storage of the oldest level becomes the
// new current level. Where the oldest level is not kept, (old, current) <- (current, old).
template <class A>
void rotate(A& older, A& old, A& current) {
  if (!old.allocated() || !current.allocated()) return;
  if (older.allocated()) swap(older, old);
  swap(old, current);
}
template <class A>
void rotate(A& old, A& current) {
  if (old.allocated() && current.allocated()) swap(old, current);
}

// The stop-watch of each phase of the step (its number in the watch table, looked up once when
// the loop starts) and the phase the loop is in.
struct PhaseClock {
  std::array<int, kStepPhases> watches{};
  StepPhase now = StepPhase::kLoop;
};
PhaseClock phase_clock;

// One name per StepPhase, in its order (a phase added without a name does not compile).
constexpr const char* kPhaseNames[] = {
    "Time loop",     "Waves",              "Boundary conditions", "Meteorological forcing",
    "Hydrodynamics", "Structures",         "Sediment transport",  "Salinity",
    "Dredging",      "Bathymetry update",  "Hot start",           "Output"};
static_assert(std::size(kPhaseNames) == static_cast<std::size_t>(kStepPhases));

int phase_watch(StepPhase p) { return phase_clock.watches[static_cast<std::size_t>(p)]; }

StepPhase phase_enter(StepPhase p) {
  const StepPhase left = phase_clock.now;
  if (p != left) {
    watch_switch(phase_watch(left), phase_watch(p));
    phase_clock.now = p;
  }
  return left;
}

// Names the watches of the phases, clears what an earlier run in the process left on them, starts
// the time loop's and points the hooks' phase mark at them.
void phase_clock_start(StepHooks& hooks) {
  for (int p = 0; p < kStepPhases; ++p) {
    const int n = watch_index(kPhaseNames[static_cast<std::size_t>(p)]);
    const std::string name = watch.table(n).name;
    watch.table(n) = watch.blank;
    watch.table(n).name = name;
    phase_clock.watches[static_cast<std::size_t>(p)] = n;
  }
  phase_clock.now = StepPhase::kLoop;
  watch_start(phase_watch(StepPhase::kLoop));
  hooks.phase = phase_enter;
}

}  // namespace

void run_dredge_step() {
  // Dredging moves bed from its source to its placement areas; the face beds and bed slopes
  // that the flow reads follow a changed bed, and the depths with the suspended mass kept.
  if (dredge_update(sed_hard_bottom())) {
    dredge_bed_follow();
    if (sed.settings.on) sed_depth_update();
  }
}

void run_restore_levels() {
  if (sal.settings.on) sal_restore_level();
  if (sed.settings.on) sed_restore_levels();
}

void run_time_step_control() {
  const int n = run.flow_nstep_dt;
  const double t = run.timesec8;
  if (solv.status == kSolverAsksSmallerStep && run.dtime_card / run.dtime8 <= 10.0) {
    console_free("Time Step Reduced");
    run.flow_nstep_dt = n + 1;
    run.dtime8 = run.dtime_card / std::pow(2.0, n + 1);
    run.dtime = static_cast<real>(run.dtime8);
    run.flow_nstep = 0;
    return;
  }
  if (n < 1 || run.flow_nstep < 2) return;
  const real pres = flow.work.res(1);
  const bool quiet = pres < flow.settings.p_tol / 100.0f || (run.flow_nstep >= 4 && pres < flow.settings.p_tol / 10.0f);
  if (!quiet) return;
  // The larger step comes back only where the model time is a multiple of it.
  const double d = run.dtime_card / std::pow(2.0, n - 1);
  const double r = std::fmod(t + d, d);
  if (r < 0.01 || r / d < 0.01) {
    run.flow_nstep_dt = n - 1;
    run.dtime8 = d;
    run.dtime = static_cast<real>(d);
    run.flow_nstep = 0;
  }
}

void run_advance_time() {
  run.timesec8 += run.dtime8;
  run.flow_nstep += 1;
  run.timesec = static_cast<real>(run.timesec8);
  run.timehrs = run.timesec / 3600.0f;
  run.ramp = time_ramp_cos(run.timehrs, run.rampdur);
  run.flow_tlev = (run.flow_nprt > 1 && flow.settings.theta > kThetaTwoLevels && std::fabs(run.dtime - run.dtime_old) < 1e-4f)
                      ? 2
                      : 1;
}

void run_rotate_levels() {
  FlowVars& f = flow;
  if (f.settings.theta > kThetaTwoLevels) {
    rotate(f.state.h2, f.state.h1, f.state.h);
    rotate(f.state.p2, f.state.p1, f.state.p);
    rotate(f.state.v2, f.state.v1, f.state.v);
    rotate(f.state.u2, f.state.u1, f.state.u);
  } else {
    rotate(f.state.h1, f.state.h);
    rotate(f.state.p1, f.state.p);
    rotate(f.state.v1, f.state.v);
    rotate(f.state.u1, f.state.u);
  }
  rotate(f.state.flux1, f.state.flux);
  rotate(f.state.iwet1, f.state.iwet);
  SalVars::State& s = sal.state;
  rotate(s.sal2, s.sal1, s.sal);
}

void run_finish_step() {
  run.dtime_old = run.dtime;
  if (flow.settings.solution_scheme == kSchemeImplicit) {
    if (flow.work.dppy.allocated()) flow.work.dppy.fill(0.0f);
    if (flow.work.dppx.allocated()) flow.work.dppx.fill(0.0f);
    if (flow.work.pp.allocated()) flow.work.pp.fill(0.0f);
  }
}

void run_flow() {
  StepHooks hooks = run_setup();
  run_print_start();
  run_output();
  phase_clock_start(hooks);
  while (run_before_end()) run_flow_step(hooks);
  watch_stop(phase_watch(phase_clock.now));
  fric_manning_update();  // the run ends with every friction measure of its last step
  out_tecplot_close();
  if (out.settings.obsflow) savept_close();
  run_print_end();
  std::array<int, kStepPhases> watches = phase_clock.watches;
  run_print_phases(watches);
  flow_dealloc();
  fric_dealloc();
  veg_dealloc();
  q3d_dealloc();
  sed_dealloc();
  sal_dealloc();
  dredge_dealloc();
  struct_dealloc();
}

}  // namespace tav
