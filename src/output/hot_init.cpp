// Continuation from the initial state read: the model clock, depths and wet flags from the
// pressure and the bed, the ghost cells behind the walls and of the boundary strings, the
// previous time levels and the start-of-ramp values of the water-level boundaries.
#include <cmath>
#include <vector>

#include "base/fixfmt.hpp"
#include "boundary/bnd_vars.hpp"
#include "common/diag.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_bnd.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "output/hotstart.hpp"
#include "output/stat.hpp"
#include "salinity/sal_init.hpp"
#include "salinity/sal_vars.hpp"
#include "sediment/sed_equil.hpp"
#include "sediment/sed_vars.hpp"

namespace tav {

namespace {

// Start time: the time of the initial state, else the last output time of the earlier run,
// else zero.
void start_clock() {
  HotVars::Work& w = hot.work;
  real t = 0.0f;
  if (w.hot_ic_time > -1e-20f) t = w.hot_ic_time;
  else if (w.hot_time > -1e-20f) t = w.hot_time;
  run.timehrs = t;
  run.timesec = 3600.0f * t;
  run.timesec8 = 3600.0 * static_cast<double>(t);
  flow.settings.time_start_sec = run.timesec;
  w.hot_start_hrs = t;
  diag_print_message(" ", "   Hot Start Time:   " + fmt_f(run.timehrs, 10, 3) + " hours",
                     "   Last Output Time: " + fmt_f(w.hot_time, 10, 3) + " hours");
}

// Depth, wet flag and water level of every cell from its pressure and bed. A cell is wet when
// its depth exceeds hmin by 1e-5 m; a dry one lies at hmin, still, with the null level, and,
// when the file held no pressure, a pressure just below hmin over the bed.
void cells_from_pressure() {
  FlowVars& f = flow;
  const real g = f.settings.grav, gravinv = f.settings.gravinv, hmin = f.settings.hmin;
  const bool pres_read = hot.work.hot_pres_read;
  FlowVars::State& s = f.state;
  const Array1<real>& zb = grid.state.zb;
  for (int i = 1; i <= grid.ncellsD; ++i) {
    const real d = s.p(i) * gravinv - zb(i);
    if (d >= hmin + 1e-5f) {
      s.iwet(i) = 1;
      s.h(i) = d;
      s.eta(i) = s.p(i) * gravinv;
    } else {
      s.iwet(i) = 0;
      s.h(i) = hmin;
      s.u(i) = 0.0f;
      s.v(i) = 0.0f;
      s.eta(i) = -999.0f;
      if (!pres_read) s.p(i) = (hmin - 1e-4f + zb(i)) * g;
    }
    f.work.uv(i) = std::sqrt(s.u(i) * s.u(i) + s.v(i) * s.v(i));
  }
}

// Each ghost cell behind a boundary string takes the state of its string cell; both take the
// string cell's depth. The level the water-level boundaries imposed on the ghosts at the end of
// the last step, which the first step's pressure correction starts from, comes from the file
// when it holds it.
void ghost_cells() {
  FlowVars::State& s = flow.state;
  const HotVars::Work& w = hot.work;
  Array1<real>& zb = grid.state.zb;
  const real gravinv = flow.settings.gravinv, hmin = flow.settings.hmin;
  for (int n = 1; n <= bnd.nstr; ++n) {
    const BndCellStringRec& str = bnd.cellstring(n);
    for (int j = 1; j <= str.ncells; ++j) {
      const int c = str.cells(j);
      const int k = grid.cell2cell(str.faces(j), c);
      s.u(k) = s.u(c);
      s.v(k) = s.v(c);
      s.p(k) = s.p(c);
      s.eta(k) = s.eta(c);
      zb(k) = zb(c);
      const real d = std::max(hmin, s.p(c) * gravinv - zb(c));
      s.h(c) = d;
      s.h(k) = d;
    }
  }
  if (w.ghost_p.empty()) return;
  const std::vector<int> ghosts = hot_string_ghosts();
  for (std::size_t j = 0; j < ghosts.size(); ++j) s.p(ghosts[j]) = w.ghost_p[j];
}

template <class A>
void copy_if_kept(A& level, const A& current) {
  if (level.allocated()) level = current;
}

// The starting state as every previous time level: the first step then starts as if the state
// had held for one step already.
void save_levels() {
  FlowVars::State& s = flow.state;
  for (auto [cur, l1, l2] : {std::tie(s.h, s.h1, s.h2), std::tie(s.p, s.p1, s.p2), std::tie(s.u, s.u1, s.u2),
                             std::tie(s.v, s.v1, s.v2)}) {
    copy_if_kept(l1, cur);
    copy_if_kept(l2, cur);
  }
  copy_if_kept(s.flux1, s.flux);
  copy_if_kept(s.iwet1, s.iwet);
  if (sed.settings.on) {
    SedVars::Work& w = sed.work;
    copy_if_kept(w.ctk1, sed.state.ctk);
    copy_if_kept(w.ctk2, sed.state.ctk);
    copy_if_kept(w.zb1, grid.state.zb);
  }
  run.dtime_old = run.dtime;
}

// Start-of-ramp values of a boundary record: the level (and velocity) of its string cells.
template <class Rec>
void level_start(Rec& r) {
  r.wse_init.resize(r.cs_ncells);
  for (int j = 1; j <= r.cs_ncells; ++j) r.wse_init(j) = flow.state.eta(r.cs_cells(j));
}
template <class Rec>
void velocity_start(Rec& r) {
  level_start(r);
  r.vel_u_init.resize(r.cs_ncells);
  r.vel_v_init.resize(r.cs_ncells);
  for (int j = 1; j <= r.cs_ncells; ++j) {
    r.vel_u_init(j) = flow.state.u(r.cs_cells(j));
    r.vel_v_init(j) = flow.state.v(r.cs_cells(j));
  }
}
template <class Recs, class F>
void each(Recs& recs, F f) {
  for (auto& r : recs) f(r);
}

void boundary_start_values() {
  each(bnd.tidal, [](auto& r) { level_start(r); });
  each(bnd.wse, [](auto& r) { level_start(r); });
  each(bnd.mwse, [](auto& r) { level_start(r); });
  each(bnd.nest_wse, [](auto& r) { level_start(r); });
  each(bnd.tdb_wse, [](auto& r) { level_start(r); });
  each(bnd.mwsevel, [](auto& r) { velocity_start(r); });
  each(bnd.nest_wsevel, [](auto& r) { velocity_start(r); });
  each(bnd.tdb_wsevel, [](auto& r) { velocity_start(r); });
}

}  // namespace

std::vector<int> hot_string_ghosts() {
  std::vector<int> ghosts;
  for (int n = 1; n <= bnd.nstr; ++n) {
    const BndCellStringRec& str = bnd.cellstring(n);
    for (int j = 1; j <= str.ncells; ++j) ghosts.push_back(grid.cell2cell(str.faces(j), str.cells(j)));
  }
  return ghosts;
}

void hot_init() {
  start_clock();
  // The statistics of the earlier run go on when the continued run starts inside their period.
  const StatPeriod& sp = stats.settings.global;
  if (sp.on && sp.start <= run.timesec && run.timesec <= sp.end) stat_restore();
  cells_from_pressure();
  flow_wall_ghost_levels();
  ghost_cells();
  save_levels();
  // Concentrations the file did not hold start at equilibrium with the restored bed and flow.
  if (sed.settings.on && hot.work.hot_conc_equil) sed_equilibrium_start();
  boundary_start_values();
  // Salinity: the older levels and the start-of-ramp salinity of the boundaries from the cells.
  if (sal.settings.on) sal_hot_continue();
  diag_print_message("*** Hot Start Initialization Complete ***");
}

}  // namespace tav
