/*
 * Sets the starting face fluxes and condenses the flow state into a few extremes and messages.
 * Set-up checks, the divergence message and the step line share the Courant number of
 * flow_courant, the wording of cell_place and the ids of flow_cell_id, while flow_diag carries the
 * latest maxima to their readers. Loops run over active cells in the solver's own numbering, and
 * cells are turned into full-grid ids only for reporting. Water levels are read from p, so p must
 * be current before a call; flow_step_report refreshes it from eta first.
 */
#include "flow/flow_step_diag.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_vars.hpp"

namespace tav {

// Replaced as a whole at each call of flow_step_diag, so no maximum carries over from an earlier
// step.
FlowDiagVars flow_diag;

// Computes each shared face once, from the cell that lists it in geom_kfuniq, and writes both
// copies, so what leaves one cell enters the other exactly. With ds 10 m, depth 2 m, w 0.5 and
// normal velocities 0.3 and 0.5 m/s, the face gets 10 * 2 * 0.4 = 8 m^3/s and the neighbour's copy
// -8.
void flow_flux_init() {
  const GridVars& g = grid;
  FlowVars& f = flow;
  View2<real> flux = f.state.flux;
  View2<const real> hk = f.work.hk, wf = interp.wf;
  const FaceView ds = g.ds, fnx = g.fnx, fny = g.fny;
  View1<const real> u = f.state.u, v = f.state.v;
  View1<const int> iwet = f.state.iwet;
  for (int i = 1; i <= g.ncells; ++i)
    for (int m = 1; m <= g.geom_nfuniq(i); ++m) {
      const int k = g.geom_kfuniq(m, i);
      const int n = g.cell2cell(k, i);
      // Weight of the neighbour's velocity; the cell's own takes 1 - w.
      const real w = wf(k, i);
      // Face depths the run does not keep are taken as before its first step: none.
      const real d = hk.data() != nullptr ? hk(k, i) : 0.0f;
      // The product of the two flags is 1 only when both cells are wet.
      const real q = ds(k, i) * d * static_cast<real>(iwet(i) * iwet(n)) *
                     ((1.0f - w) * (u(i) * fnx(k, i) + v(i) * fny(k, i)) + w * (u(n) * fnx(k, i) + v(n) * fny(k, i)));
      flux(k, i) = q;
      // geom_kback is the position of this same face in the neighbour's own list.
      flux(g.geom_kback(k, i), n) = -q;
    }
  // Flux-boundary and structure faces: none are applied yet.
}

// A depth below 0 counts as 0, since its square root would be NaN. With h = 10 m, g = 9.81 m/s^2,
// u = 1 m/s, v = 0, dt = 1 s and dx = dy = 20 m, c is about 9.9 m/s and the result 10.9 / 20 =
// 0.545.
real flow_courant(int i, real h, real u, real v) {
  const real c = std::sqrt(flow.settings.grav * std::max(h, 0.0f));
  const real dt = run.dtime;
  if (grid.ncellsimple > 0)
    return dt * std::max((std::fabs(u) + c) / grid.dx(i), (std::fabs(v) + c) / grid.dy(i));
  // The length is the side of a square of the same area, 20 m for 400 m^2.
  return dt * std::max(std::fabs(u) + c, std::fabs(v) + c) / std::sqrt(grid.areap(i));
}

FlowCourantMax flow_courant_max(View1<const real> h, View1<const real> u, View1<const real> v,
                                View1<const int> iwet) {
  FlowCourantMax m;
  for (int i = 1; i <= grid.ncells; ++i) {
    if (iwet(i) != 1) continue;
    const real cr = flow_courant(i, h(i), u(i), v(i));
    // The strict test keeps the lower cell on a tie and passes over a NaN, which fails any
    // comparison.
    if (cr > m.cr) {
      m.cr = cr;
      m.cell = i;
    }
  }
  return m;
}

// An i below 1, such as the 0 of flow_courant_max when it finds no cell, comes back unchanged; the
// tests before the last keep idfull from being read outside its range.
int flow_cell_id(int i) { return i >= 1 && grid.idfull.size() >= i && grid.idfull(i) > 0 ? grid.idfull(i) : i; }

namespace {

// "cell 17 (i=3, j=5) at x=120.0, y=40.0 m": the id as messages show it, the column and row where
// the grid has them, and the cell centre in the grid frame.
std::string cell_place(int i) {
  std::string s = "cell " + std::to_string(flow_cell_id(i));
  if (grid.icol(i) > 0)
    s += " (i=" + std::to_string(grid.icol(i)) + ", j=" + std::to_string(grid.jrow(i)) + ")";
  if (grid.x.size() >= i && grid.y.size() >= i)
    s += " at x=" + trim(fmt_f(grid.x(i), 14, 1)) + ", y=" + trim(fmt_f(grid.y(i), 14, 1)) + " m";
  return s;
}

// NaN and the infinities are spelled out before the number format is reached.
std::string value_text(real v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "+Infinity" : "-Infinity";
  return trim(fmt_es(v, 12, 4));
}

}  // namespace

std::vector<std::string> flow_divergence_lines() {
  const FlowVars& f = flow;
  const std::string when = "  Model time: " + trim(fmt_f(run.timesec8, 16, 2)) + " sec (" +
                           trim(fmt_f(run.timesec8 / 3600.0, 14, 4)) + " hrs)";
  struct Field {
    const char* name;
    const Array1<real>* a;
    real scale;
  };
  // The order decides which field is named when several fail in one cell. Cells form the outer
  // loop, so a bad current in cell 3 is reported before a bad level in cell 7.
  const Field fields[] = {{"Water level [m]", &f.state.p, f.settings.gravinv},
                          {"Total depth [m]", &f.state.h, 1.0f},
                          {"Current u [m/s]", &f.state.u, 1.0f},
                          {"Current v [m/s]", &f.state.v, 1.0f}};
  for (int i = 1; i <= grid.ncells; ++i)
    for (const Field& q : fields) {
      if (q.a->size() < i || std::isfinite((*q.a)(i))) continue;
      return {"  First non-finite value: " + std::string(q.name) + " = " + value_text((*q.a)(i)) + " in " +
                  cell_place(i),
              when};
    }
  // Everything finite: the runaway is the fastest wet current.
  int cell = 0;
  // Starts below 0 so that a wet cell at rest, with speed 0, is still taken; cell stays 0 only
  // when no wet cell was found.
  real speed = -1.0f;
  for (int i = 1; i <= grid.ncells && i <= f.state.u.size(); ++i) {
    if (f.state.iwet(i) != 1) continue;
    const real s = std::hypot(f.state.u(i), f.state.v(i));
    if (s > speed) {
      speed = s;
      cell = i;
    }
  }
  if (cell == 0) return {"  No wet cell holds a finite current", when};
  return {"  Largest current: " + value_text(speed) + " m/s in " + cell_place(cell) + ", water level " +
              value_text(f.state.p(cell) * f.settings.gravinv) + " m, depth " + value_text(f.state.h(cell)) + " m",
          when};
}

void flow_stop_divergent() {
  // Owns the text that the string views in lines point to, so it must live until the message is
  // written.
  const std::vector<std::string> where = flow_divergence_lines();
  std::vector<std::string_view> lines = {"Model is divergent", "  Please check model setup and restart run"};
  for (const std::string& l : where) lines.push_back(l);
  diag_print_error_lines(lines);
}

void flow_check_level_limit() {
  const FlowVars& f = flow;
  if (!diag.debug_mode || f.settings.solution_scheme != kSchemeImplicit) return;
  for (int i = 1; i <= grid.ncells; ++i) {
    // Both sides are in the units of p; gravinv gives metres for the message only. A level equal
    // to the limit passes, and one far below 0 fails like one far above, as the magnitude is
    // compared.
    if (f.state.iwet(i) != 1 || std::fabs(f.state.p(i)) <= f.settings.wse_max) continue;
    diag_print_error("WSE_MAX lies below the starting water level",
                     "  WSE_MAX:      " + trim(fmt_f(f.settings.wse_max * f.settings.gravinv, 14, 3)) + " m",
                     "  Water level:  " + trim(fmt_f(f.state.p(i) * f.settings.gravinv, 14, 3)) + " m in " +
                         cell_place(i),
                     "  The limit is the largest water level (above or below 0) the run may reach");
  }
}

void flow_check_timestep() {
  const FlowVars& f = flow;
  const int scheme = f.settings.solution_scheme;
  if (scheme != kSchemeExplicit && scheme != kSchemeSemiImplicit) return;
  const FlowCourantMax m = flow_courant_max(f.state.h, f.state.u, f.state.v, f.state.iwet);
  if (m.cr <= 1.0f) return;
  // The Courant number is proportional to dt, so a 10 s step at 2.5 gives 4 s. The return above
  // keeps the divisor over 1.
  const double stable = run.dtime / m.cr;  // the step at a Courant number of 1 [s]
  diag_print_warning(
      std::string("HYDRO_TIMESTEP exceeds the stable step of the ") +
          (scheme == kSchemeExplicit ? "explicit" : "semi-implicit") + " scheme at the initial state",
      "  HYDRO_TIMESTEP:         " + trim(fmt_f(run.dtime, 14, 3)) + " sec",
      "  Largest stable step:    " + trim(fmt_f(stable, 14, 3)) + " sec (Courant number 1)",
      "  Courant number:         " + trim(fmt_f(m.cr, 14, 3)) + " in cell " + std::to_string(flow_cell_id(m.cell)),
      "  Courant number: (|u| + sqrt(g h)) dt / dx");
}

// Compares magnitudes but stores the signed value, so a level of -3 replaces one of 2. With no wet
// cell the maxima stay 0 and their cells stay 1.
void flow_step_diag(int print) {
  const FlowVars& f = flow;
  FlowDiagVars d;
  for (int i = 1; i <= grid.ncells; ++i) {
    if (f.state.iwet(i) != 1) continue;
    if (std::fabs(f.state.p(i)) > std::fabs(d.max_p)) {
      d.max_p = f.state.p(i);
      d.max_p_cell = i;
    }
    if (std::fabs(f.state.u(i)) > std::fabs(d.max_u)) {
      d.max_u = f.state.u(i);
      d.max_u_cell = i;
    }
    if (std::fabs(f.state.v(i)) > std::fabs(d.max_v)) {
      d.max_v = f.state.v(i);
      d.max_v_cell = i;
    }
    const real cr = flow_courant(i, f.state.h(i), f.state.u(i), f.state.v(i));
    if (cr > d.max_cr) {
      d.max_cr = cr;
      d.max_cr_cell = i;
    }
  }
  // Reported cells in the full-grid numbering where it exists.
  if (grid.idfull.size() >= grid.ncells && grid.ncells > 0) {
    // The cells are valid indices here, as they start at 1 and the grid has at least one cell.
    for (int* c : {&d.max_p_cell, &d.max_u_cell, &d.max_v_cell, &d.max_cr_cell})
      if (grid.idfull(*c) > 0) *c = grid.idfull(*c);
  }
  // Stored before the print test, so the maxima are kept on silent calls too.
  flow_diag = d;
  if (print == 0) return;
  std::string line = "  WSE(" + fmt_i(d.max_p_cell, 6) + ")=" + fmt_f(d.max_p * f.settings.gravinv, 9, 4) + ", U(" +
                     fmt_i(d.max_u_cell, 6) + ")=" + fmt_f(d.max_u, 7, 3) + ", V(" + fmt_i(d.max_v_cell, 6) +
                     ")=" + fmt_f(d.max_v, 7, 3);
  // The implicit scheme's line leaves the Courant number out, though it is still found and kept in
  // flow_diag.
  if (f.settings.solution_scheme != kSchemeImplicit)
    line += ", CR(" + fmt_i(d.max_cr_cell, 6) + ")=" + fmt_f(d.max_cr, 6, 3);
  diag_print_message(line);
}

}  // namespace tav
