// The implicit time step: the order of its stages, the outer-iteration loop with its report
// lines, the reaction to the solver state, the convergence test and the rain and evaporation
// update after the loop.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "base/fixfmt.hpp"
#include "boundary/bnd_vars.hpp"
#include "common/diag.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_check.hpp"
#include "flow/flow_bnd.hpp"
#include "flow/flow_eddy_viscosity.hpp"
#include "flow/flow_implicit.hpp"
#include "flow/flow_step_diag.hpp"
#include "flow/flow_vars.hpp"
#include "flow/flow_wetdry.hpp"
#include "flow/q3d_dispersion.hpp"
#include "flow/friction.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/conv_deferred.hpp"
#include "numerics/der_setup.hpp"
#include "numerics/der_vars.hpp"
#include "numerics/solv.hpp"

namespace tav {

FlowImplicitVars flow_imp;

namespace {

// Equations of the common solve entry.
constexpr int kEqPres = 1, kEqU = 2, kEqV = 3;
// Residual above which a step diverges whatever the iteration [-].
constexpr real kResDivergent = 5.0f;
// Residual above which a step diverges in debug mode after iteration 5 [-].
constexpr real kResDivergentDebug = 0.1f;

void step_header() {
  diag_print_message(" ",
                     "ntime=" + fmt_i(run.flow_nprt, 8) + ",  dt=" + fmt_f(run.dtime, 8, 3) + ", time=" +
                         fmt_es(run.timesec, 12, 5),
                     " Flow: iter    p_res          U_res          V_res");
}

void log_line(const std::string& line) {
  const bool opened = diag_log_open();
  diag_log_line(line);
  if (opened || diag_log_is_open()) diag_log_close();
}

// Deferred corrections of the higher-order convection schemes and the skewness correction of
// telescoping and unstructured grids, added to su and sv.
void deferred_corrections() {
  FlowVars& f = flow;
  const int cs = f.settings.conv_scheme;
  if (cs == 0) return;
  const ConvFlow fl{f.state.iwet, f.state.flux, f.work.acoef};
  const bool regular = grid.ncellsimple >= grid.ncells;
  View1<real> su = f.work.su, sv = f.work.sv;
  if (cs == 5) {
    if (regular)
      conv_hlpa_vec_reg(fl, f.state.u, f.state.v, su, sv);
    else
      conv_hlpa_vec(fl, f.state.u, f.state.v, f.work.dux, f.work.duy, f.work.dvx, f.work.dvy, su, sv);
  } else if (cs >= 6 && cs <= 9) {
    const NvdFn lim = nvd_select(cs);
    if (regular)
      conv_nvd_vec_reg(fl, lim, f.state.u, f.state.v, su, sv);
    else
      conv_nvd_vec(fl, lim, f.state.u, f.state.v, f.work.dux, f.work.duy, f.work.dvx, f.work.dvy, su, sv);
  } else if (!regular) {
    conv_skew_vec(fl, f.work.dux, f.work.duy, f.work.dvx, f.work.dvy, su, sv);
  }
}

// A diverging step: the extremes line and the diagnostic datasets, then the step is repeated with
// half the time step (false) when the variable time step is on, else the run stops.
bool diverged(const StepHooks& h) {
  fric_manning_update();
  flow_step_diag(1);
  hook_call(h.diag_write);
  if (flow.settings.var_dt) return false;
  flow_stop_divergent();
}

// A failed linear solve: repeated at once and without a word under the variable time step;
// otherwise reported like a divergence after the iteration line (unless already printed).
bool solve_failed(const StepHooks& h, bool line_printed) {
  fric_manning_update();  // the failed attempt's diagnostics see every friction measure
  if (flow.settings.var_dt) return false;
  if (!line_printed) diag_print_message(flow_iter_line(flow_imp.work.iter));
  return diverged(h);
}

// Rain and evaporation raise the level of every cell; a wet cell keeps its discharge per width.
void rain_evaporation() {
  const FlowImplicitVars::Settings& m = flow_imp.settings;
  if (!m.rain_evap_on) return;
  FlowVars& f = flow;
  const real dp = f.settings.grav * run.ramp * (m.precip_rate - m.evap_rate) * run.dtime / 3600.0f;
  for (int i = 1; i <= grid.ncellsD; ++i) {
    f.state.p(i) += dp;
    if (f.state.iwet(i) != 1) continue;
    f.state.eta(i) = f.state.p(i) * f.settings.gravinv;
    const real hn = std::max(f.settings.hmin, f.state.eta(i) - grid.state.zb(i));
    f.state.u(i) = f.state.u(i) * f.state.h(i) / hn;
    f.state.v(i) = f.state.v(i) * f.state.h(i) / hn;
    f.state.h(i) = hn;
  }
}

}  // namespace

void flow_implicit_reset() { flow_imp = FlowImplicitVars(); }

void flow_implicit_init() {
  Array1<int>& s = flow_imp.work.on_string;
  s = Array1<int>(grid.ncellsD);
  s.fill(0);
  for (int n = 1; n <= bnd.nstr; ++n) {
    const BndCellStringRec& r = bnd.cellstring(n);
    for (int j = 1; j <= r.ncells; ++j) s(r.cells(j)) = 1;
  }
}

std::string flow_iter_line(int iter) {
  const Array1<real>& r = flow.work.res;
  return " " + fmt_i(iter, 8) + "   " + fmt_es(r(1), 12, 4) + "   " + fmt_es(r(2), 12, 4) + "   " +
         fmt_es(r(3), 12, 4);
}

std::array<real, 4> flow_res_floor(bool velocity) {
  const FlowVars& f = flow;
  const GridVars& g = grid;
  View1<const real> p = f.state.p, u = f.state.u, v = f.state.v, h = f.state.h, d = f.work.dcoef, areap = g.areap;
  View1<const int> iwet = f.state.iwet, ncface = g.ncface;
  const FaceView dsx = g.dsx, dsy = g.dsy;
  double sp = 0.0, su = 0.0, sv = 0.0;
  int n = 0;
  for (int i = 1; i <= g.ncells; ++i) {
    if (iwet(i) == 0) continue;
    // The momentum equations feel the level through the Green-Gauss pressure gradient of the
    // face pressures: one unit in the last place of p on the faces moves the normalised momentum
    // residual by |p| sum|ds| h/aP, with h/aP = h d/A from the velocity response d of the cell.
    real ax = 0.0f, ay = 0.0f;
    for (int k = 1; velocity && k <= ncface(i); ++k) {
      ax += std::fabs(dsx(k, i));
      ay += std::fabs(dsy(k, i));
    }
    const double pa = std::fabs(p(i)), c = static_cast<double>(h(i)) * d(i) / areap(i);
    const double mu = std::fabs(u(i)) + pa * ax * c, mv = std::fabs(v(i)) + pa * ay * c;
    sp += pa * pa;
    su += mu * mu;
    sv += mv * mv;
    ++n;
  }
  std::array<real, 4> fl{};
  if (n == 0) return fl;
  const double eps = std::numeric_limits<real>::epsilon();
  fl[1] = static_cast<real>(eps * std::sqrt(sp / n));
  if (!velocity) return fl;
  fl[2] = static_cast<real>(eps * std::sqrt(su / n));
  fl[3] = static_cast<real>(eps * std::sqrt(sv / n));
  return fl;
}

void flow_conv_check() {
  FlowVars& f = flow;
  FlowImplicitVars::Work& w = flow_imp.work;
  const FlowVars::Settings& s = f.settings;
  const int it = w.iter;
  const real rp = f.work.res(1), ru = f.work.res(2), rv = f.work.res(3);
  const real ruv = std::max(ru, rv);
  int& st = solv.status;
  // A residual that is not a number diverges: every comparison below would fail on it.
  if (!std::isfinite(rp) || !std::isfinite(ru) || !std::isfinite(rv)) {
    st = 0;
    return;
  }
  // The residuals of the iteration before, for the test at the precision of the fields.
  const std::array<real, 4> last = w.res_last;
  w.res_last = {0.0f, rp, ru, rv};
  if (it <= 2) {
    for (int k = 1; k <= 3; ++k) f.work.res0(k) = std::max(f.work.res(k), 1e-15f);
    for (int k = 1; k <= 5; ++k) w.res_prev(k) = f.work.res0(k);
  }
  if (std::max(rp, ruv) > kResDivergent) { st = 0; return; }
  if (it <= 5) { st = 1; return; }
  if (diag.debug_mode) {
    const real um = std::fabs(flow_diag.max_u), vm = std::fabs(flow_diag.max_v), pm = std::fabs(flow_diag.max_p);
    if (std::max(rp, ruv) > kResDivergentDebug || um > s.vel_max || vm > s.vel_max || pm > s.wse_max) {
      st = 0;
      return;
    }
  }
  w.res_pn = rp / f.work.res0(1);
  w.res_vn = std::max(ru / f.work.res0(2), rv / f.work.res0(3));
  auto debug_line = [&](int code, std::initializer_list<real> vals) {
    if (!diag.debug_mode) return;
    std::string line = fmt_i(code, 3) + " " + fmt_i(it, 5);
    for (real x : vals) line += "   " + fmt_es(x, 12, 5);
    diag_print_message(line);
  };
  if ((w.res_pn >= 10.0f * s.p_res_norm || w.res_vn >= 10.0f * s.v_res_norm) && rp > s.p_tol) {
    st = 0;
    debug_line(2, {w.res_pn, w.res_vn, rp});
    return;
  }
  if (it == s.maxit) {
    if ((w.res_pn >= s.p_res_norm || w.res_vn >= s.v_res_norm) && rp > s.p_res_max) {
      st = 0;
      debug_line(4, {w.res_pn, w.res_vn, rp});
      return;
    }
    if ((w.res_pn >= s.p_res_norm / 5.0f || w.res_vn >= s.v_res_norm / 5.0f) && rp > s.p_tol) {
      st = s.var_dt ? 3 : 0;
      debug_line(12, {w.res_pn, w.res_vn, rp});
      return;
    }
  }
  if (rp <= s.p_res_min && ruv <= s.v_res_min) {
    st = 2;
    debug_line(5, {rp, ruv});
    return;
  }
  // Convergence at the precision of the fields. The normalised pressure residual is the level
  // correction (as pressure) that each cell still asks for, a velocity residual the velocity
  // change: a correction below one unit in the last place of the single-precision field is lost
  // when it is added, so once a residual has fallen to about that size it stops falling (it
  // wanders with the rounding of the fields and fluxes it is formed from) and further iterations
  // change nothing that the fields can hold. p_res_min (1e-8 as pressure, 1e-9 m of level) is
  // finer than that wherever the level lies more than about a centimetre from the datum. So a
  // residual above its target counts as met when it is at most its floor (flow_res_floor) and
  // fell by less than half over the last iteration; one still falling fast is left to the
  // iterations, below its floor or not.
  // The velocity floors (a pass over the faces) only when a velocity residual is above its
  // target, or for the debug line that shows them: a residual at its target is met either way.
  const bool precision = flow_imp.settings.stop_at_precision;
  const bool vel_floor = diag.debug_mode || ru > s.v_res_min || rv > s.v_res_min;
  const std::array<real, 4> floor = precision ? flow_res_floor(vel_floor) : std::array<real, 4>{};
  auto met = [&](int k, real target) {
    const std::size_t e = static_cast<std::size_t>(k);
    const real r = f.work.res(k);
    return r <= target || (precision && r <= floor[e] && r > 0.5f * last[e]);
  };
  const bool at_rest = met(1, s.p_res_min) && met(2, s.v_res_min) && met(3, s.v_res_min);
  if (at_rest) {
    st = 2;
    debug_line(10, {rp, ruv, floor[1], std::max(floor[2], floor[3])});
    return;
  }
  if (it == s.maxit) {
    if (rp > s.p_res_max || ruv > s.v_res_max) {
      st = 0;
      debug_line(8, {rp, ruv});
      return;
    }
    if (rp > s.p_tol || ruv > s.v_tol) {
      st = s.var_dt ? 3 : 0;
      debug_line(13, {w.res_pn, w.res_vn, rp, ruv});
      return;
    }
  }
  if (it <= s.maxit / 2 || it % 2 == 1) { st = 1; return; }
  // Stagnation: the residuals no longer fall over two iterations.
  w.res_pdrop = w.res_prev(1) - rp;
  w.res_vdrop = std::max(w.res_prev(2), w.res_prev(3)) - ruv;
  if (w.res_pdrop < 0.0f || w.res_vdrop < 0.0f) { st = 1; return; }
  if (w.res_pdrop <= s.p_res_min && w.res_vdrop <= s.v_res_min) {
    st = 2;
    debug_line(9, {w.res_pdrop, w.res_vdrop, rp, ruv});
    return;
  }
  st = 1;
  for (int k = 1; k <= 4; ++k) w.res_prev(k) = f.work.res(k);
  w.res_prev(5) = f.work.sal_res;
}

namespace {

// One attempt at the step; false when it failed and is to be repeated with a shorter step.
bool step_attempt(const StepHooks& h) {
  FlowVars& f = flow;
  FlowImplicitVars::Work& w = flow_imp.work;
  const int prt = f.settings.iter_prt;

  flow_start_from_previous_level();
  flow_bnd_eval(h);
  flow_wetdry(h);
  der_update_wetdry(f.state.iwet, f.state.iwet1);
  // The gradient runs follow the stencils: found at the first step and whenever the wetting and
  // drying has rebuilt stencils (a repeated attempt finds them again from the stencils it sees).
  if (run.flow_nprt == 1 || der.nlist > 0 || !w.grad_runs_found) {
    f.work.grad_runs = grad_runs_find(der.opts2, grid.ncells);
    w.grad_runs_found = true;
  }
  hook_call(h, StepPhase::kWaves, h.wave_props);
  step_header();
  flow_time_terms();

  w.iter = 1;
  run.flow_iter = 1;
  const int maxit = f.settings.maxit;
  const AcoefFn afn = acoef_select(f.settings.conv_scheme, true);
  const auto solve = flow_imp.links.solve;
  // A momentum system whose start velocities already meet the velocity target v_res_min in
  // every cell is not solved: its solve would move them by less than the convergence test
  // resolves (a still or settled component, the last iterations of a converging one).
  solv.res_skip[kEqU] = solv.res_skip[kEqV] = flow_imp.settings.skip_settled_solves ? f.settings.v_res_min : 0.0f;
  for (; w.iter <= maxit; ++w.iter) {
    run.flow_iter = w.iter;
    const int it = w.iter;
    flow_bnd_flux_distribute();
    hook_call(h, StepPhase::kMet, h.met_wind_stress);
    flow_mom_coef(afn);
    deferred_corrections();
    flow_bnd_terms_implicit();
    if (diag.debug_mode) flow_check_coef(h.diag_write);
    solve(f.work.acoef, f.work.su, f.work.spu, f.work.resu, f.state.u, kEqU, f.state.iwet, f.work.res);
    if (solv.status == 0) return solve_failed(h, it % prt == 0);
    solve(f.work.acoef, f.work.sv, f.work.spv, f.work.resv, f.state.v, kEqV, f.state.iwet, f.work.res);
    if (solv.status == 0) return solve_failed(h, it % prt == 0);
    flow_pcorr_coef();
    flow_bnd_wsevel_implicit();
    if (diag.debug_mode) flow_check_nan(kEqPres, h.diag_write);
    solve(f.work.acoef, f.work.su, f.work.sp, f.work.resp, f.work.pp, kEqPres, f.state.iwet, f.work.res);
    if (solv.status == 0) return solve_failed(h, it % prt == 0);
    flow_correct();
    flow_iteration_face_values();
    flow_bnd_flux_distribute();
    flow_bnd_flux_faces();
    // Manning's n only for flux boundaries: the call after the step forms it for everyone else.
    fric_coef(wave_fric_fields(), bnd.nflux > 0);
    flow_eddy_viscosity();
    if (q3d.settings.on) q3d_dispersion();
    if (diag.debug_mode) flow_step_diag(0);

    // Iteration lines: iteration 1 is shown (with the residuals of iteration 2) once the
    // second iteration has run, then every prt iterations and at the end.
    if (it == 2) console_line(flow_iter_line(1));
    if (it % prt == 0) console_line(flow_iter_line(it));
    flow_conv_check();
    if (solv.status == 0) {
      if (it % prt != 0) console_line(flow_iter_line(it));
      log_line(flow_iter_line(it));
      return diverged(h);
    }
    if (solv.status == 2) {
      if (it % prt != 0 && !diag.debug_mode) console_line(flow_iter_line(it));
      log_line(flow_iter_line(it));
      break;
    }
    if (it == maxit) {
      if (it % prt != 0) console_line(flow_iter_line(it));
      log_line(flow_iter_line(it));
    }
  }

  rain_evaporation();
  flow_step_finish();
  fric_coef();
  hook_call(h, StepPhase::kStructures, h.struct_report, f.state.flux, run.timesec);
  flow_step_diag(1);
  if (f.settings.volbal) flow_water_balance();
  return true;
}

}  // namespace

// A failed attempt is repeated with half the step until one succeeds or the reduction stops the
// run; a loop in place of nested steps, with the same order of everything printed and computed.
void flow_step_implicit(const StepHooks& hooks) {
  while (!step_attempt(hooks)) flow_step_reduce(hooks);
  solv_work_release();
}

}  // namespace tav
