// Time-step reduction of the implicit scheme: a failed step is halved and computed again from
// the previous time level, down to one 128th of the card step.
#include <algorithm>

#include "common/diag.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_bnd.hpp"
#include "flow/flow_eddy_viscosity.hpp"
#include "flow/flow_implicit.hpp"
#include "flow/flow_step_diag.hpp"
#include "flow/flow_vars.hpp"
#include "flow/flow_wetdry.hpp"
#include "flow/friction.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_face.hpp"
#include "numerics/der_eval.hpp"
#include "numerics/der_vars.hpp"

namespace tav {

namespace {

// Halvings in force at which the run is divergent: the shortest step tried is the card step
// over 2^7.
constexpr int kMaxHalvings = 8;
// One 256th of the card step: a step at or below it is divergent.
constexpr double kDivergentFraction = 0.00390625;

template <class A>
void copy_level(A& to, const A& from) {
  std::copy(from.data(), from.data() + from.size(), to.data());
}

}  // namespace

void flow_start_from_previous_level() {
  FlowVars& f = flow;
  copy_level(f.state.flux, f.state.flux1);
  copy_level(f.state.iwet, f.state.iwet1);
  copy_level(f.state.h, f.state.h1);
  copy_level(f.state.p, f.state.p1);
  copy_level(f.state.v, f.state.v1);
  copy_level(f.state.u, f.state.u1);
}

void flow_step_reduce(const StepHooks& hooks) {
  FlowVars& f = flow;
  const int n = run.flow_nstep_dt + 1;
  run.flow_tlev = 1;  // the repeated step is two-level whatever the card asks
  run.flow_nstep = 1;
  const double dt = run.dtime_card / static_cast<double>(1LL << n);
  // Start of the failed step, never before the start of the run (a hot start at T rewinds to T).
  const double t0 = std::max(static_cast<double>(f.settings.time_start_sec), run.timesec8 - run.dtime8);
  run.dtime8 = dt;
  run.flow_nstep_dt = n;
  run.timesec8 = t0 + dt;
  run.timesec = static_cast<real>(run.timesec8);
  run.timehrs = run.timesec / 3600.0f;
  run.dtime = static_cast<real>(dt);
  // The halving count bounds the repetitions even for a card step that does not compare (NaN).
  if (n >= kMaxHalvings || run.dtime_card * kDivergentFraction >= static_cast<double>(run.dtime)) {
    hook_call(hooks.diag_write);
    flow_stop_divergent();
  }
  console_line("");
  console_line("Time Step Reduced. Recalculating ...");
  // The state at the start of the failed step, with no pressure correction left over, and the
  // levels of the transport modules that step after the flow.
  flow_start_from_previous_level();
  hook_call(hooks.restore_levels);
  f.work.dppy.fill(0.0f);
  f.work.dppx.fill(0.0f);
  f.work.pp.fill(0.0f);
  flow_wetdry(hooks);
  flow_bnd_flux_faces();
  // The derived fields a step starts from; the face pressure without the skewness correction.
  der_gradvec_eval(der.opts2, der.limiter, f.state.u, f.state.v, f.work.dux, f.work.duy, f.work.dvx, f.work.dvy);
  interp_cell2face(f.state.p, kInterpWetSide, f.state.iwet, f.settings.skew_corr, flow_face_pressures());
  flow_face_depths();
  fric_coef();
  flow_eddy_viscosity();
}

}  // namespace tav
