#include "flow/flow_step_semi.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "base/fixfmt.hpp"
#include "boundary/bnd_vars.hpp"
#include "common/diag.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_bnd.hpp"
#include "flow/flow_eddy_viscosity.hpp"
#include "flow/flow_implicit.hpp"
#include "flow/flow_explicit_flux.hpp"
#include "flow/flow_grad_runs.hpp"
#include "flow/flow_step_explicit.hpp"
#include "flow/flow_vars.hpp"
#include "flow/flow_wetdry.hpp"
#include "flow/friction.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_vars.hpp"
#include "numerics/der_eval.hpp"
#include "numerics/der_limiters.hpp"
#include "numerics/der_vars.hpp"
#include "numerics/riemann.hpp"
#include "numerics/solv.hpp"

namespace tav {

namespace {

constexpr real kAxisAligned = 0.999f;  // a face normal this close to an axis counts as aligned
// Gauss-Seidel sweeps of the water-level equation: at least kLevelSweepsMin, then until no cell's
// level changes by more than kLevelTol over a sweep (or by more than the rounding of a large
// level), at most kLevelSweepsMax. The volume balance of every cell closes to this accuracy.
constexpr int kLevelSweepsMin = 10;
constexpr int kLevelSweepsMax = 500;
constexpr real kLevelTol = 1e-7f;       // water level [m]
constexpr real kLevelRel = 4e-7f;       // relative to p, a few roundings of a 32-bit real [-]

}  // namespace

void semi_predict_cells(const SemiPredictIn& in, const SemiPredictOut& out) {
  const int n = in.ncells;
  // Bed friction (linearised, implicit) and Coriolis of the previous level.
  for (int i = 1; i <= n; ++i) {
    const real lin = in.bedslope(i) * in.cfrict(i) * in.uelwc(i);
    out.lincoef(i) = lin;
    out.sp(i) = -lin;
    out.su(i) = in.fcor(i) * in.v1(i) * in.h1(i);
    out.sv(i) = -in.fcor(i) * in.u1(i) * in.h1(i);
  }
  // With the wave mass flux the bed friction acts on the velocity less the Stokes velocity.
  if (in.wave_mass_flux) {
    for (int i = 1; i <= n; ++i) {
      out.su(i) += out.lincoef(i) * in.us(i);
      out.sv(i) += out.lincoef(i) * in.vs(i);
    }
  }
  // Wall friction of a log-law layer at faces toward dry cells and closed-boundary ghosts, with
  // the velocity at the start of the step.
  if (!in.wall_on) {
    for (int i = 1; i <= n; ++i) out.spu(i) = out.spv(i) = out.sp(i);
  } else {
    for (int i = 1; i <= n; ++i) {
      if (in.iwet(i) != 1) continue;
      real spu = out.sp(i), spv = out.sp(i);
      const real L = in.wall_factor * in.kstot(i);
      const real u = out.u(i), v = out.v(i);
      for (int k = 1; k <= in.ncface(i); ++k) {
        if (in.iwet(in.cell2cell(k, i)) != 0) continue;
        const real g = in.ds(k, i) * in.hk(k, i) / in.areap(i);
        if (std::fabs(in.fny(k, i)) > kAxisAligned) {
          spu -= fric_cd_log(std::fabs(in.ry(k, i)), L) * std::fabs(u) * g;
        } else if (std::fabs(in.fnx(k, i)) > kAxisAligned) {
          spv -= fric_cd_log(std::fabs(in.rx(k, i)), L) * std::fabs(v) * g;
        } else {
          const real d = std::sqrt(in.rx(k, i) * in.rx(k, i) + in.ry(k, i) * in.ry(k, i));
          const real un = in.fnx(k, i) * u + in.fny(k, i) * v;
          const real ut = u - in.fnx(k, i) * un, vt = v - in.fny(k, i) * un;
          const real c = fric_cd_log(d, L) * std::sqrt(ut * ut + vt * vt) * g;
          spu -= c;
          spv -= c;
        }
      }
      out.spu(i) = spu;
      out.spv(i) = spv;
    }
  }
  // Momentum predictor without the water-level gradient. A cell below hdry stands still for the
  // step and predicts no discharge, so no stale value enters its face fluxes.
  const real dt = in.dt;
  for (int i = 1; i <= n; ++i) {
    if (out.h(i) < in.hdry) {
      out.h(i) = std::max(out.h(i), in.hmin);
      out.u(i) = out.v(i) = 0.0f;
      out.qx(i) = out.qy(i) = 0.0f;
      continue;
    }
    real smx = 0.0f, smy = 0.0f;
    for (int k = 1; k <= in.ncface(i); ++k) {
      smx += in.mfx(k, i);
      smy += in.mfy(k, i);
    }
    const real r = dt / in.areap(i);
    out.qx(i) = (in.u1(i) * in.h1(i) + dt * out.su(i) - r * smx) / (1.0f - out.spu(i) * dt / in.h1(i));
    out.qy(i) = (in.v1(i) * in.h1(i) + dt * out.sv(i) - r * smy) / (1.0f - out.spv(i) * dt / in.h1(i));
  }
}

void semi_level_equation(const SemiLevelIn& in, View2<real> flux_pred, View2<real> acoef, View1<real> ap,
                         View1<real> su) {
  const int n = in.ncells;
  // Face flux of the predicted discharges, linearly interpolated to the face; nothing through a
  // face with a dry cell on either side.
  face_runs_walk(in.runs, n, in.nfuniq, in.kfuniq, in.cell2cell, in.kback, [&](int i, int k, int nb, int kb) {
    const real w = in.wf(k, i);
    const real sx = in.dsx(k, i), sy = in.dsy(k, i);
    const real q = ((1.0f - w) * (in.qx(i) * sx + in.qy(i) * sy) + w * (in.qx(nb) * sx + in.qy(nb) * sy)) *
                   static_cast<real>(in.iwet(i) * in.iwet(nb));
    flux_pred(k, i) = q;
    flux_pred(kb, nb) = -q;
  });
  // Continuity: areap (p - p1)/(g dt) + sum [flux_pred - acoef (p(nb) - p)] = 0.
  const real rgdt = 1.0f / (in.grav * in.dt);
  for (int i = 1; i <= n; ++i) {
    const real c0 = in.areap(i) * rgdt;
    real s = c0 * in.p1(i), a = c0;
    for (int k = 1; k <= in.ncface(i); ++k) {
      const int nb = in.cell2cell(k, i);
      s -= flux_pred(k, i);
      const real c = static_cast<real>(in.iwet(i) * in.iwet(nb)) * in.dt * in.hk(k, i) * in.dsxy(k, i);
      acoef(k, i) = c;
      a += c;
    }
    su(i) = s;
    ap(i) = a;
  }
}

void semi_flux_string_level(int n, View1<const int> cells, View1<const int> faces, View2<const real> flux,
                            View2<const real> acoef, View2<real> flux_pred, View1<real> ap, View1<real> su) {
  for (int j = 1; j <= n; ++j) {
    const int c = cells(j), k = faces(j);
    su(c) += flux_pred(k, c) - flux(k, c);
    flux_pred(k, c) = flux(k, c);
    ap(c) -= acoef(k, c);
  }
}

void semi_correct_cells(const SemiCorrectIn& in, View1<real> h, View1<real> eta, View1<real> u, View1<real> v,
                        View2<real> flux) {
  const int n = in.ncells;
  const real dt = in.dt;
  for (int i = 1; i <= n; ++i) {
    eta(i) = in.p(i) * in.gravinv;
    const real hn = eta(i) - in.zb(i);
    if (hn < in.hdry) {
      h(i) = std::max(hn, in.hmin);
      u(i) = v(i) = 0.0f;
    } else {
      h(i) = hn;
      u(i) = (in.qx(i) - dt * in.h1(i) * in.dpx(i)) / hn;
      v(i) = (in.qy(i) - dt * in.h1(i) * in.dpy(i)) / hn;
    }
  }
  // The face relation of the level equation, so that each cell's volume balance closes.
  face_runs_walk(in.runs, n, in.nfuniq, in.kfuniq, in.cell2cell, in.kback, [&](int i, int k, int nb, int kb) {
    if (in.iwet(i) == 0 || in.iwet(nb) == 0) return;
    const real q = in.flux_pred(k, i) - dt * in.hk(k, i) * in.dsxy(k, i) * (in.p(nb) - in.p(i));
    flux(k, i) = q;
    flux(kb, nb) = -q;
  });
}

namespace {

// The checked build compares every run with the connectivity at each use: runs found for another
// grid would sweep the wrong neighbours. The runs must lie among the active cells, in order.
void check_sweep_runs([[maybe_unused]] const SolvConn& c, [[maybe_unused]] View1<const SweepRun> runs) {
#ifdef TAV_BOUNDS_CHECK
  int next = 1;
  for (int j = 1; j <= runs.size(); ++j) {
    const SweepRun& g = runs(j);
    if (g.i0 < next || g.i0 + g.m - 1 > c.ncells || g.nf < 1 || g.nf > 4)
      throw std::logic_error("level sweep run " + std::to_string(j) + " out of order or beyond the active cells");
    for (int i = g.i0; i < g.i0 + g.m; ++i) {
      bool same = c.ncface(i) == g.nf;
      for (int k = 1; same && k <= g.nf; ++k) same = c.cell2cell(k, i) == i + g.stride[k - 1];
      if (!same) throw std::logic_error("level sweep run of cell " + std::to_string(i) + " does not match the grid");
    }
    next = g.i0 + g.m;
  }
#endif
}

}  // namespace

SolvSweeps semi_level_sweeps(const SolvConn& c, View1<const SweepRun> runs, int nmin, int nmax, real tol, real rel,
                             View2<const real> acoef, View1<const real> ap, View1<const real> su, View1<real> p) {
  SolvSweeps r;
  if (c.ncells < 1) {
    r.converged = true;
    return r;
  }
  check_sweep_runs(c, runs);
  detail::check_index(1, c.ncellsD, p.lbound(), p.ubound());
  real* const pp = p.data() - p.lbound();  // pp[i] is p(i)
  bool within = true;
  real big = 0.0f;
  // The update of cell i from the neighbour sum s, as in the table sweep.
  auto update = [&](int i, real s) {
    const real v = (s + su(i)) / ap(i);
    const real d = std::fabs(v - pp[i]);
    within = within && d <= tol + rel * std::fabs(v);
    big = std::max(big, d);
    pp[i] = v;
  };
  auto tables = [&](int first, int last) {
    for (int i = first; i <= last; ++i) {
      real s = 0.0f;
      const int nf = c.ncface(i);
      for (int k = 1; k <= nf; ++k) s += acoef(k, i) * pp[c.cell2cell(k, i)];
      update(i, s);
    }
  };
  // A run of cells with four faces, the common case, with the strides in registers.
  auto run4 = [&](const SweepRun& g) {
    const int s1 = g.stride[0], s2 = g.stride[1], s3 = g.stride[2], s4 = g.stride[3];
    for (int i = g.i0; i < g.i0 + g.m; ++i) {
      real s = 0.0f;
      s += acoef(1, i) * pp[i + s1];
      s += acoef(2, i) * pp[i + s2];
      s += acoef(3, i) * pp[i + s3];
      s += acoef(4, i) * pp[i + s4];
      update(i, s);
    }
  };
  auto run = [&](const SweepRun& g) {
    for (int i = g.i0; i < g.i0 + g.m; ++i) {
      real s = 0.0f;
      for (int k = 1; k <= g.nf; ++k) s += acoef(k, i) * pp[i + g.stride[k - 1]];
      update(i, s);
    }
  };
  while (r.sweeps < nmax) {
    ++r.sweeps;
    within = true;
    big = 0.0f;
    int i = 1;
    for (int j = 1; j <= runs.size(); ++j) {
      const SweepRun& g = runs(j);
      tables(i, g.i0 - 1);
      if (g.nf == 4) run4(g);
      else run(g);
      i = g.i0 + g.m;
    }
    tables(i, c.ncells);
    r.change = big;
    if (within && r.sweeps >= nmin) {
      r.converged = true;
      break;
    }
  }
  return r;
}

void flow_semi_predict() {
  FlowVars& f = flow;
  SemiPredictIn in;
  in.ncells = grid.ncells;
  in.ncface = grid.ncface;
  in.cell2cell = grid.cell2cell;
  in.areap = grid.areap;
  in.h1 = f.state.h1;
  in.u1 = f.state.u1;
  in.v1 = f.state.v1;
  in.fcor = f.settings.fcor;
  in.cfrict = fric.work.cfrict;
  in.uelwc = fric.work.uelwc;
  in.bedslope = fric.work.bedslope;
  in.us = f.work.us;
  in.vs = f.work.vs;
  in.kstot = fric.state.kstot;
  in.mfx = f.work.momflux_x;
  in.mfy = f.work.momflux_y;
  in.ds = grid.ds;
  in.fnx = grid.fnx;
  in.fny = grid.fny;
  in.rx = grid.rx;
  in.ry = grid.ry;
  in.hk = f.work.hk;
  in.iwet = f.state.iwet;
  in.dt = run.dtime;
  in.hdry = f.settings.hdry;
  in.hmin = f.settings.hmin;
  in.wave_mass_flux = run_with_waves(run.run_mode) && f.settings.wave_mass_flux;
  in.wall_on = fric.settings.wall_on;
  in.wall_factor = fric.settings.wall_factor;
  const SemiPredictOut out{f.state.h, f.state.u, f.state.v, f.work.su,      f.work.sv,     f.work.sp,
                           f.work.spu, f.work.spv, fric.work.aux2, f.work.qx_pred, f.work.qy_pred};
  semi_predict_cells(in, out);
}

namespace {

// The first step whose level equation does not converge, and every hundredth after it, get a
// warning; the step goes on with the level the sweeps left.
void level_not_converged(const SolvSweeps& r) {
  int& n = flow.work.level_unconverged;
  ++n;
  if (n != 1 && n % 100 != 0) return;
  diag_print_warning("Water-level equation not converged", "  Time step:       " + std::to_string(run.flow_nprt),
                     "  Sweeps:          " + std::to_string(r.sweeps) + ", last change of the level " +
                         trim(fmt_es(r.change * flow.settings.gravinv, 10, 3)) + " m",
                     "  Steps not converged so far: " + std::to_string(n),
                     "  Reduce HYDRO_TIMESTEP");
}

}  // namespace

void flow_semi_level() {
  FlowVars& f = flow;
  // Ghost cells of the boundary cell strings carry their cell's predicted discharge.
  for (int s = 1; s <= bnd.nstr; ++s) {
    const BndCellStringRec& r = bnd.cellstring(s);
    for (int j = 1; j <= r.ncells; ++j) {
      const int c = r.cells(j), g = grid.cell2cell(r.faces(j), c);
      f.work.qx_pred(g) = f.work.qx_pred(c);
      f.work.qy_pred(g) = f.work.qy_pred(c);
    }
  }
  SemiLevelIn in;
  in.ncells = grid.ncells;
  in.ncface = grid.ncface;
  in.nfuniq = grid.geom_nfuniq;
  in.kfuniq = grid.geom_kfuniq;
  in.cell2cell = grid.cell2cell;
  in.kback = grid.geom_kback;
  in.dsx = grid.dsx;
  in.dsy = grid.dsy;
  in.dsxy = grid.dsxy;
  in.wf = interp.wf;
  in.hk = f.work.hk;
  in.areap = grid.areap;
  in.p1 = f.state.p1;
  in.qx = f.work.qx_pred;
  in.qy = f.work.qy_pred;
  in.iwet = f.state.iwet;
  in.dt = run.dtime;
  in.grav = f.settings.grav;
  in.runs = f.work.face_runs;
  semi_level_equation(in, f.work.flux_pred, f.work.acoef, f.work.ap, f.work.su);
  for (const BndFluxRec& r : bnd.flux)
    semi_flux_string_level(r.cs_ncells, r.cs_cells, r.cs_faces, f.state.flux, f.work.acoef, f.work.flux_pred,
                           f.work.ap, f.work.su);
  flow_bnd_semi_implicit();
  const SolvSweeps r = semi_level_sweeps(solv_conn(), f.work.sweep_runs, kLevelSweepsMin, kLevelSweepsMax, kLevelTol * f.settings.grav,
                                         kLevelRel, f.work.acoef, f.work.ap, f.work.su, f.state.p);
  if (!r.converged) level_not_converged(r);
  flow_bnd_flux_ghosts_semi();
}

void flow_semi_correct() {
  FlowVars& f = flow;
  SemiCorrectIn in;
  in.ncells = grid.ncells;
  in.nfuniq = grid.geom_nfuniq;
  in.kfuniq = grid.geom_kfuniq;
  in.cell2cell = grid.cell2cell;
  in.kback = grid.geom_kback;
  in.dsxy = grid.dsxy;
  in.hk = f.work.hk;
  in.flux_pred = f.work.flux_pred;
  in.p = f.state.p;
  in.zb = grid.state.zb;
  in.h1 = f.state.h1;
  in.qx = f.work.qx_pred;
  in.qy = f.work.qy_pred;
  in.dpx = f.work.dpx;
  in.dpy = f.work.dpy;
  in.iwet = f.state.iwet;
  in.dt = run.dtime;
  in.gravinv = f.settings.gravinv;
  in.hdry = f.settings.hdry;
  in.hmin = f.settings.hmin;
  in.runs = f.work.face_runs;
  semi_correct_cells(in, f.state.h, f.state.eta, f.state.u, f.state.v, f.state.flux);
}

namespace {

// Gradient of the new level: dpx, dpy unlimited, and the elevation gradient kept for the next
// step's second-order reconstruction.
void semi_level_gradient() {
  FlowVars& f = flow;
  grad_runs_eval(der.opts2, f.work.grad_runs, 0, f.state.p, f.work.dpx, f.work.dpy);
  const real gi = f.settings.gravinv;
  for (int i = 1; i <= grid.ncells; ++i) {
    f.work.detax(i) = f.work.dpx(i) * gi;
    f.work.detay(i) = f.work.dpy(i) * gi;
  }
}

}  // namespace

void flow_step_semi(const StepHooks& hooks) {
  FlowVars& f = flow;
  const RiemannFn solver = riemann_select(f.settings.riemann_solver);
  const bool second = f.settings.explicit_order == 2;
  flow_step_start_level();
  flow_explicit_wetdry();
  flow_step_stencils_follow();
  flow_bnd_eval(hooks);
  hook_call(hooks, StepPhase::kWaves, hooks.wave_props);
  if (second && der.limiter > 0) der_grad_lim(f.state.eta, der.limiter, f.work.detax, f.work.detay);
  if (second) flow_faceflux_2nd(solver);
  else flow_faceflux_1st(solver);
  flow_semi_predict();
  flow_bnd_flux_distribute();
  flow_semi_level();
  semi_level_gradient();
  flow_semi_correct();
  flow_bnd_flux_faces();
  flow_wetdry_keep_water();
  flow_bnd_level_ghosts_semi();
  grad_runs_evalvec(der.opts2, f.work.grad_runs, der.limiter, f.state.u, f.state.v, f.work.dux, f.work.duy, f.work.dvx,
                    f.work.dvy);
  fric_coef(wave_fric_fields(), fric.settings.manning_each_step);
  flow_eddy_viscosity();
  flow_step_check_finite();
  if (run.flow_nprt % 100 == 0) flow_step_report();
}

}  // namespace tav
