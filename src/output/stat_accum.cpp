// Statistics set-up and the per-step sampling: the periods of each group settled against the
// modules that run, the accumulators allocated, the grid smoothness, and the per-cell kernels
// that add one sample of the flow, sediment, salinity and wave fields.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "flow/flow_vars.hpp"
#include "flow/water_props.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/der_eval.hpp"
#include "numerics/der_vars.hpp"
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

// Grid smoothness of every active cell: the largest jump of cell area between neighbours,
// relative to the smaller cell's size and the distance between the centres,
// |A1 - A2| / sqrt(min(A1, A2)) / distance, taken over the largest and smallest cell of the
// cell's own neighbourhood and over each pair (cell, neighbour). Pairs at zero distance are left
// out rather than dividing by zero.
void grid_smoothness(Array1<real>& s) {
  const GridVars& gr = grid;
  auto dist = [&](int a, int b) { return std::hypot(gr.x(a) - gr.x(b), gr.y(a) - gr.y(b)); };
  auto jump = [&](int a, int b) {
    const real d = dist(a, b);
    const real amin = std::min(gr.areap(a), gr.areap(b));
    return d > 0.0f && amin > 0.0f ? std::fabs(gr.areap(a) - gr.areap(b)) / std::sqrt(amin) / d : 0.0f;
  };
  for (int i = 1; i <= gr.ncells; ++i) {
    s(i) = 0.0f;
    const int n = gr.ncface(i);
    if (n < 1) continue;
    int big = i, small = i;
    for (int k = 1; k <= n; ++k) {
      const int nb = gr.cell2cell(k, i);
      if (nb < 1) continue;
      if (gr.areap(nb) > gr.areap(big)) big = nb;
      if (gr.areap(nb) < gr.areap(small)) small = nb;
    }
    if (big != small) s(i) = jump(big, small);
    for (int k = 1; k <= n; ++k) {
      const int nb = gr.cell2cell(k, i);
      if (nb >= 1) s(i) = std::max(s(i), jump(i, nb));
    }
  }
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

  const int nd = grid.ncellsD;
  const bool structured = grid.ncellpoly == 0;
  stats.state.count.fill(0);
  // Every result of a group that runs has its array; on a mesh the Froude numbers are still
  // sampled but, like the Courant and grid-quality numbers, not written.
  for (const StatRow& r : stat_rows()) {
    if (!stat_period(r.group).on) continue;
    for (Array1<real> StatFields::*m : {r.x, r.y})
      if (m) (stats.state.f.*m).resize(nd), (stats.state.f.*m).fill(r.keep ? 0.0f : r.start);
  }
  if (s.sed.on) stats.state.f.ones.fill(1.0f);
  if (s.flow.on) {
    stats.work.zero.resize(nd);
    stats.work.zero.fill(0.0f);
    if (structured) grid_smoothness(stats.state.f.gq_smooth);
  }
}

// --- Per-cell kernels ------------------------------------------------------------------------

void stat_flow_sample(const StatFlowIn& in, StatFields& f, int n) {
  const View1<const real> eta = in.eta, uv = in.uv, u = in.u, v = in.v, h = in.h, dpx = in.dpx, dpy = in.dpy,
                          dux = in.dux, duy = in.duy, dvx = in.dvx, dvy = in.dvy, resu = in.resu, resv = in.resv,
                          resp = in.resp;
  const View1<const int> iwet = in.iwet;
  const View1<real> wmax = f.wse_max, wmaxt = f.wse_max_time, wmin = f.wse_min, wmint = f.wse_min_time,
                    wavg = f.wse_avg, hyd = f.hydroperiod, wgrad = f.wse_grad_max, vx = f.vel_max_x, vy = f.vel_max_y,
                    vmag = f.vel_max_mag, vt = f.vel_max_time, crx = f.cur_res_x, cry = f.cur_res_y,
                    curv = f.curvature, cgrad = f.cur_grad_max, ruavg = f.resu_avg, rvavg = f.resv_avg,
                    rpavg = f.resp_avg, rumax = f.resu_max, rvmax = f.resv_max, rpmax = f.resp_max,
                    frx = f.froude_x, fry = f.froude_y, uxx = f.dudx_max, uyy = f.dudy_max, vxx = f.dvdx_max,
                    vyy = f.dvdy_max;
  const DerCoefRec& der2 = *in.der;
  const real t = in.timehrs, gravinv = in.gravinv, grav = in.grav;
  for (int i = 1; i <= n; ++i) {
    if (iwet(i) == 0) continue;
    const real e = eta(i);
    if (e > wmax(i)) wmax(i) = e, wmaxt(i) = t;
    if (e < wmin(i)) wmin(i) = e, wmint(i) = t;
    wavg(i) += e;
    hyd(i) += static_cast<real>(iwet(i));
    wgrad(i) = std::max(wgrad(i), std::sqrt(dpx(i) * dpx(i) + dpy(i) * dpy(i)) * gravinv);
    const real s = uv(i);
    if (s > vmag(i)) vmag(i) = s, vx(i) = u(i), vy(i) = v(i), vt(i) = t;
    crx(i) += u(i);
    cry(i) += v(i);
    curv(i) += streamline_curvature(u(i), v(i), s * s, dux(i), duy(i), dvx(i), dvy(i));
    cgrad(i) = std::max({cgrad(i), std::sqrt(dux(i) * dux(i) + duy(i) * duy(i)),
                         std::sqrt(dvx(i) * dvx(i) + dvy(i) * dvy(i))});
    ruavg(i) += resu(i);
    rvavg(i) += resv(i);
    rpavg(i) += resp(i);
    rumax(i) = std::max(rumax(i), resu(i));
    rvmax(i) = std::max(rvmax(i), resv(i));
    rpmax(i) = std::max(rpmax(i), resp(i));
    // Froude numbers with the sign of the velocity component (a wet cell has a positive depth).
    const real c = std::sqrt(grav * h(i));
    frx(i) = std::max(frx(i), u(i) / c);
    fry(i) = std::max(fry(i), v(i) / c);
    // The x stencil on the first field and the y stencil on the second, for u's and v's gradients.
    real a, b;
    der_grad_cell(der2, i, dux, duy, a, b);
    uxx(i) = std::max(uxx(i), a);
    uyy(i) = std::max(uyy(i), b);
    der_grad_cell(der2, i, dvx, dvy, a, b);
    vxx(i) = std::max(vxx(i), a);
    vyy(i) = std::max(vyy(i), b);
  }
}

void stat_flow_courant(View1<const real> u, View1<const real> v, View1<const real> h, View1<const real> dx,
                       View1<const real> dy, StatFields& f, int n, real grav, real dt) {
  const View1<real> cx = f.courant_x, cy = f.courant_y, gcx = f.gq_courant_x, gcy = f.gq_courant_y,
                    gfx = f.gq_froude_x, gfy = f.gq_froude_y;
  for (int i = 1; i <= n; ++i) {
    // A cell without depth or size has no long-wave celerity or crossing time: it is left out
    // rather than putting an infinity into the maxima.
    if (!(h(i) > 0.0f && dx(i) > 0.0f && dy(i) > 0.0f)) continue;
    const real c = std::sqrt(grav * h(i));  // long-wave celerity [m/s]
    const real au = std::fabs(u(i)), av = std::fabs(v(i));
    const real sx = dx(i) / dt, sy = dy(i) / dt;  // grid speeds [m/s]
    cx(i) = std::max(cx(i), (au + c) * dt / dx(i));
    cy(i) = std::max(cy(i), (av + c) * dt / dy(i));
    gcx(i) = std::max(gcx(i), sx / (au + c));
    gcy(i) = std::max(gcy(i), sy / (av + c));
    gfx(i) = std::max(gfx(i), au * sx / c);
    gfy(i) = std::max(gfy(i), av * sy / c);
  }
}

namespace {

void sed_sample(const StatSedFields& in, View1<const int> iwet, StatFields& f, int n) {
  const View1<const real> qtx = in.qtx, qty = in.qty, cres = in.cres;
  const View1<real> mx = f.sed_max_x, my = f.sed_max_y, nx = f.sed_net_x, ny = f.sed_net_y, gross = f.sed_gross,
                    res = f.conc_res;
  for (int i = 1; i <= n; ++i) {
    if (iwet(i) == 0) continue;
    const real qx = qtx(i), qy = qty(i);
    // The signed component of largest magnitude, each direction on its own.
    if (std::fabs(qx) > std::fabs(mx(i))) mx(i) = qx;
    if (std::fabs(qy) > std::fabs(my(i))) my(i) = qy;
    nx(i) += qx;
    ny(i) += qy;
    gross(i) += std::sqrt(qx * qx + qy * qy);
    res(i) += cres(i);
  }
}

void sal_sample(const StatSalFields& in, StatFields& f, int n) {
  const View1<const real> s = in.sal, r = in.res;
  const View1<real> smax = f.sal_max, smin = f.sal_min, savg = f.sal_avg, sres = f.sal_res;
  for (int i = 1; i <= n; ++i) {
    smax(i) = std::max(smax(i), s(i));
    smin(i) = std::min(smin(i), s(i));
    savg(i) += s(i);
    sres(i) += r(i);
  }
}

void wave_sample(const StatWaveFields& in, View1<const real> h, View1<const int> iwet, StatFields& f, int n) {
  const View1<const real> whgt = in.whgt, wlen = in.wlen, wper = in.wper, ux = in.wunitx, uy = in.wunity,
                          wdiss = in.wdiss;
  const View1<real> hmax = f.whgt_max, bmax = f.wbrk_max, urs = f.ursell_max, hx = f.whgt_vec_x, hy = f.whgt_vec_y,
                    per = f.wper_mean;
  for (int i = 1; i <= n; ++i) {
    if (iwet(i) == 0) continue;
    const real hw = whgt(i), d = h(i);
    hmax(i) = std::max(hmax(i), hw);
    bmax(i) = std::max(bmax(i), wdiss(i));
    // Ursell number H L^2 / h^3: the weight of nonlinearity in shallow-water waves.
    urs(i) = std::max(urs(i), hw * wlen(i) * wlen(i) / (d * d * d));
    hx(i) += hw * ux(i);
    hy(i) += hw * uy(i);
    per(i) += wper(i);
  }
}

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

// One sample of group g in every cell.
void sample(int g, const StatInputs& in) {
  const FlowVars& fl = flow;
  StatFields& f = stats.state.f;
  const int n = grid.ncells;
  switch (g) {
    case kStatFlow: {
      // A scheme that solves no momentum or pressure equation leaves no residual: it counts as 0.
      auto res = [](const Array1<real>& r) { return r.allocated() ? View1<const real>(r) : View1<const real>(stats.work.zero); };
      const StatFlowIn fin{fl.state.eta, fl.work.uv, fl.state.u, fl.state.v, fl.state.h, fl.work.dpx, fl.work.dpy,
                           fl.work.dux, fl.work.duy, fl.work.dvx, fl.work.dvy, res(fl.work.resu), res(fl.work.resv),
                           res(fl.work.resp), fl.state.iwet, &der.opts2, fl.settings.gravinv, fl.settings.grav,
                           run.timehrs};
      stat_flow_sample(fin, f, n);
      if (grid.ncellpoly == 0)
        stat_flow_courant(fl.state.u, fl.state.v, fl.state.h, grid.dx, grid.dy, f, n, fl.settings.grav, run.dtime);
      break;
    }
    case kStatSed: sed_sample(in.sed, fl.state.iwet, f, n); break;
    case kStatSal: sal_sample(in.sal, f, n); break;
    default: wave_sample(in.wave, fl.state.h, fl.state.iwet, f, n); break;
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
    sample(g, in);
    // The period ends where the time since the start is a whole number of periods.
    const real r = static_cast<real>(std::fmod(now - p.start, static_cast<double>(p.end) - p.start));
    if (r > 0.0001f) continue;
    stat_write_group(g);
  }
}

}  // namespace tav
