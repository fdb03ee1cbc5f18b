#include "dredging/dredge_update.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/run_vars.hpp"
#include "dredging/dredge_init.hpp"
#include "dredging/dredge_text.hpp"
#include "dredging/dredge_vars.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_face.hpp"
#include "numerics/der_eval.hpp"
#include "numerics/der_setup.hpp"
#include "numerics/der_vars.hpp"

namespace tav {

namespace {

// Volume [m^3] above the dredge depth (or the room above the fill limit) of one cell: its plan
// area times the height of bed above the depth, none when the bed lies below.
// (prism volume, V = A max(0, zb + depth))
inline real above(real area, real zb, real depth) { return area * std::max(0.0f, zb + depth); }

// Moves the beds of list positions s.. one cell after the other to their target depths t
// [m, positive down] until `vol` [m^3] is moved: sign 1 cuts beds above their targets down
// (removal), -1 raises beds below them up (placement). A cell that can take more than is left
// moves by what is left and the sweep stops there (last = its position); otherwise it goes all
// the way to its target (also when that is exactly what is left) and last is the next position;
// a cell already at its target is passed over. When nothing moved, last stays as it came in.
// Returns the volume moved.
double sweep(View1<const int> cells, View1<const real> t, View1<real> zb, View1<const real> area, int n, int s,
             real vol, real sign, int& last) {
  if (s < 1 || s > n || vol <= 0.0f) return 0.0;
  double rest = vol, moved = 0.0;
  int pos = s;
  for (int k = s; k <= n && rest > 0.0; ++k) {
    const int c = cells(k);
    const real a = area(c);
    const real held = above(a, sign * zb(c), sign * t(k));
    const real before = zb(c);
    if (held > rest) {
      zb(c) -= sign * static_cast<real>(rest / a);
      rest = 0.0;
      pos = k;
    } else {
      if (held > 0.0f) zb(c) = -t(k);
      rest -= held;
      pos = k + 1;
    }
    moved += sign * (static_cast<double>(before) - zb(c)) * a;
  }
  if (moved > 0.0) last = pos;
  return moved;
}

template <class Choice>
void unknown_approach(const char* what, Choice method) {
  console_free(std::string("Approach specified for ") + what + " is not recognized");
  console_free("Approach specified is: " + dredge_free_int(static_cast<int>(method)));
}

bool any_above(const DredgeOpRec& op) {
  const View1<const real> zb = grid.state.zb;
  for (int j = 1; j <= op.nsrc_cells; ++j)
    if (zb(op.src_cells(j)) + op.src_depth(j) > 0.0f) return true;
  return false;
}

// Whether the trigger of an idle operation fires; vall is the volume above the dredge depths.
bool trigger_fires(const DredgeOpRec& op, DredgeOpState& st, real vall) {
  const View1<const real> zb = grid.state.zb;
  const View1<const real> area = grid.areap;
  switch (op.trigger_method) {
    case DredgeTrigger::kDepth:
      for (int j = 1; j <= op.nsrc_cells; ++j)
        if (zb(op.src_cells(j)) > -op.trigger_depth) return true;
      return false;
    case DredgeTrigger::kVolume:
      return vall >= op.trigger_volume;
    case DredgeTrigger::kPercent: {
      real total = 0.0f, shallow = 0.0f;
      for (int j = 1; j <= op.nsrc_cells; ++j) {
        const int c = op.src_cells(j);
        total += area(c);
        if (zb(c) > -op.trigger_depth) shallow += area(c);
      }
      // (share of the source plan area shallower than the trigger depth, 100 A_shallow / A)
      return 100.0f * shallow / (total + 1e-20f) >= op.trigger_percent;
    }
    case DredgeTrigger::kTimePeriods:
      for (int p = 1; p <= op.ntrigger_periods; ++p)
        if (op.trigger_start(p) <= run.timehrs && run.timehrs < op.trigger_end(p)) return true;
      if (op.ntrigger_periods <= 0) st.active = false;
      return false;
    default:
      unknown_approach("triggering dredging", op.trigger_method);
      return false;
  }
}

// A TIME_PERIODS operation stops in a gap between two periods and after the last one.
bool outside_periods(const DredgeOpRec& op, real t) {
  const int n = op.ntrigger_periods;
  if (n <= 0) return true;
  for (int p = 1; p < n; ++p)
    if (op.trigger_end(p) <= t && t < op.trigger_start(p + 1)) return true;
  return t >= op.trigger_end(n);
}

// Records what area a of operation i took of a shared volume.
void count_area(DredgeOpState& st, int a, real placed, real& col_placed) {
  col_placed += placed;
  st.pa_vol(a) = placed;
  st.pa_vol_total(a) += placed;
  st.placed_vol_total += placed;
}

// Shares the removed volume of operation i among its placement areas: columns 2 and 3 of its
// row and the totals.
void share(int i) {
  const DredgeOpRec& op = dredge.settings.op(i);
  DredgeOpState& st = dredge.state.op(i);
  Array2<real>& t = dredge.work.vol_table;
  const real v = st.dredged_vol;
  real placed = 0.0f, excess = 0.0f;
  if (op.npa == 0) {
    t(i, 3) = v;
    st.excess_vol_total += v;
  } else if (op.npa == 1) {
    dredge_place(i, 1, v, placed, excess);
    t(i, 2) = placed;
    t(i, 3) = excess;
    st.placed_vol_total += placed;
    st.excess_vol_total += excess;
  } else if (op.distribution == DredgeDistribution::kSequential) {
    // Each area is offered what the areas before it could not take.
    t(i, 2) = 0.0f;
    real rest = v;
    for (int a = 1; a <= op.npa; ++a) {
      dredge_place(i, a, rest, placed, excess);
      count_area(st, a, placed, t(i, 2));
      rest = excess;
    }
    t(i, 3) = rest;
    st.excess_vol_total += rest;
  } else if (op.distribution == DredgeDistribution::kPercent) {
    // Each area is offered its share of the volume and what it is owed of the excess of the
    // areas before it: an area's excess goes to all later areas by their shares rescaled to add
    // up to 100, so that placed plus excess is the dredged volume.
    Array1<real> q(op.npa), carry(op.npa);
    for (int a = 1; a <= op.npa; ++a) q(a) = op.pa(a).percent;
    t(i, 2) = 0.0f;
    real e = 0.0f;
    for (int a = 1; a <= op.npa; ++a) {
      const real offer = v * op.pa(a).percent / 100.0f + carry(a);
      dredge_place(i, a, offer, placed, e);
      count_area(st, a, placed, t(i, 2));
      if (e > 0.0f && a < op.npa) {
        real s = 0.0f;
        for (int j = a + 1; j <= op.npa; ++j) s += q(j);
        for (int j = a + 1; j <= op.npa; ++j) {
          q(j) = s > 0.0f ? q(j) * 100.0f / s : 100.0f / static_cast<real>(op.npa - a);
          carry(j) += e * q(j) / 100.0f;
        }
      }
    }
    t(i, 3) = e;
    st.excess_vol_total += e;
  }
}

// The detail line of operation i: the model time [h], columns 1 to 8, and with other than one
// area each area's last and total placed volume.
void write_line(int i) {
  const std::size_t k = static_cast<std::size_t>(i - 1);
  if (k >= dredge.work.detail.size() || !dredge.work.detail[k]) return;
  const Array2<real>& t = dredge.work.vol_table;
  const DredgeOpState& st = dredge.state.op(i);
  std::string s = fmt_e(run.timehrs, 15, 7);
  for (int c = 1; c <= 8; ++c) s += "," + fmt_e(t(i, c), 15, 7);
  if (dredge.settings.op(i).npa != 1)
    for (int a = 1; a <= st.pa_vol.size(); ++a)
      s += "," + fmt_e(st.pa_vol(a), 15, 7) + "," + fmt_e(st.pa_vol_total(a), 15, 7);
  s += "\n";
  std::FILE* f = dredge.work.detail[k].get();
  std::fputs(s.c_str(), f);
  diag_flush_output(f, "DredgeDetailsOpNum_" + std::to_string(i) + ".csv");
}

// Update of operation i; true when it changed the bed.
bool update_op(int i) {
  const DredgeOpRec& op = dredge.settings.op(i);
  DredgeOpState& st = dredge.state.op(i);
  Array2<real>& t = dredge.work.vol_table;
  const real vall = dredge_avail_volume(op.src_cells, op.src_depth, grid.state.zb, grid.areap, 1, op.nsrc_cells);
  t(i, 7) = vall;
  t(i, 8) = vall;
  // An active operation goes on while some source cell is above its dredge depth; otherwise
  // its trigger decides.
  if (st.active) st.active = any_above(op);
  if (!st.active && trigger_fires(op, st, vall)) st.active = true;
  bool go = st.active;
  if (go && op.trigger_method == DredgeTrigger::kTimePeriods && outside_periods(op, run.timehrs)) {
    st.active = false;
    go = false;
  }
  bool changed = false;
  if (go) {
    dredge_remove(i);
    share(i);
    changed = st.dredged_vol > 0.0f;
  }
  t(i, 4) = st.dredged_vol_total;
  t(i, 5) = st.placed_vol_total;
  t(i, 6) = st.excess_vol_total;
  write_line(i);
  for (int c = 1; c <= kDredgeColumns; ++c) t(i, c) = 0.0f;
  return changed;
}

// A hard bottom that dredging cut through moves down to the new bed: its elevation is the lower
// of itself and the bed, in the list and in the per-cell field the transport step reads.
void hard_bottom_follow(const DredgeHardBottom& hard) {
  const View1<const real> zb = grid.state.zb;
  for (int j = 1; j <= hard.idhard.size(); ++j) {
    const int c = hard.idhard(j);
    hard.hardaux(j) = std::min(hard.hardaux(j), zb(c));
    if (hard.hardzb.size() >= c) hard.hardzb(c) = hard.hardaux(j);
  }
}

}  // namespace

real dredge_avail_volume(View1<const int> cells, View1<const real> depth, View1<const real> zb, View1<const real> area,
                         int from, int n) {
  real v = 0.0f;
  for (int j = std::max(from, 1); j <= n; ++j) {
    const int c = cells(j);
    v += above(area(c), zb(c), depth(j));
  }
  return v;
}

double dredge_remove_shallow(View1<const int> cells, View1<real> zb, View1<const real> area, int n, real vol,
                             View1<double> d, View1<double> d0, View1<int> c) {
  if (n <= 0) return 0.0;
  for (int j = 1; j <= n; ++j) {
    c(j) = cells(j);
    d(j) = -static_cast<double>(zb(c(j)));
  }
  dredge_shell_sort_dp(d, c, n);
  for (int j = 1; j <= n; ++j) d0(j) = d(j);
  // W_k, the volume that brings cells 1..k down to the depth of cell k+1, grows with k; the
  // cut stops at the first k whose W_k exceeds the volume.
  double ak = 0.0, wprev = 0.0;
  int k = n;
  for (int j = 1; j <= n; ++j) {
    ak += area(c(j));
    const double gap = j < n ? d(j + 1) - d(j) : 0.0;
    const double w = wprev + static_cast<real>(ak * gap);
    if (w > vol) {
      k = j;
      break;
    }
    wprev = w;
  }
  // (volume balance of a common cut level, level = d_k + (V - W_(k-1)) / A_k)
  const double level = d(k) + (vol - wprev) / ak;
  for (int j = 1; j <= k; ++j) {
    const real cut = static_cast<real>(level - d(j));
    d(j) += cut;
    zb(c(j)) -= cut;
  }
  double removed = 0.0;
  for (int j = 1; j <= n; ++j) removed += (d(j) - d0(j)) * area(c(j));
  return removed;
}

double dredge_remove_cell(View1<const int> cells, View1<const real> depth, View1<real> zb, View1<const real> area,
                          int n, int s, real vol, int& last) {
  last = s;
  return sweep(cells, depth, zb, area, n, s, vol, 1.0f, last);
}

double dredge_place_uniform(View1<const int> cells, View1<const real> lim, View1<real> zb, View1<const real> area,
                            int n, real vol, View1<real> d, View1<real> d0, View1<real> key, View1<int> perm) {
  if (n <= 0 || vol <= 0.0f) return 0.0;
  double cap = 0.0, arem = 0.0;
  for (int j = 1; j <= n; ++j) {
    const int c = cells(j);
    d(j) = -zb(c);
    d0(j) = d(j);
    key(j) = d(j) - lim(j);
    perm(j) = j;
    cap += static_cast<double>(std::max(0.0f, key(j))) * area(c);
    arem += area(c);
  }
  if (cap <= 0.0) return 0.0;
  // Cells in order of their room: a cell that cannot take the even rise is filled to its limit
  // and the rest shared among the others; once the rise fits the cell with the least room left,
  // it fits all the others too.
  dredge_shell_sort(key, perm, n);
  double rest = std::min(static_cast<double>(vol), cap);
  for (int jj = 1; jj <= n; ++jj) {
    const int p = perm(jj);
    const real a = area(cells(p));
    // (volume balance of an even rise, dz = V / A over the cells that still have room)
    const real dz = static_cast<real>(std::max(0.0, rest / arem));
    if (key(jj) < dz) {
      if (d(p) > lim(p)) {
        rest -= static_cast<double>(d(p) - lim(p)) * a;
        d(p) = lim(p);
      }
      arem -= a;
    } else {
      for (int m = jj; m <= n; ++m) d(perm(m)) -= dz;
      break;
    }
  }
  double placed = 0.0;
  for (int j = 1; j <= n; ++j) {
    const int c = cells(j);
    zb(c) = -d(j);
    placed += static_cast<double>(d0(j) - d(j)) * area(c);
  }
  return placed;
}

double dredge_place_cell(View1<const int> cells, View1<const real> lim, View1<real> zb, View1<const real> area, int n,
                         real vol, int& next) {
  return sweep(cells, lim, zb, area, n, next, vol, -1.0f, next);
}

void dredge_work_alloc(int n) {
  DredgeVars::Work& w = dredge.work;
  w.dd.resize(n);
  w.dd0.resize(n);
  w.rd.resize(n);
  w.rd0.resize(n);
  w.key.resize(n);
  w.perm.resize(n);
}

void dredge_remove(int i) {
  const DredgeOpRec& op = dredge.settings.op(i);
  DredgeOpState& st = dredge.state.op(i);
  DredgeVars::Work& w = dredge.work;
  Array2<real>& t = w.vol_table;
  View1<real> zb = grid.state.zb;
  View1<const real> area = grid.areap;
  const int n = op.nsrc_cells;
  // (dredged volume of the interval, V = rate x elapsed time)
  const real ask = op.dredge_rate * dredge.state.elapsed;
  double removed = 0.0;
  if (op.start_method == DredgeStart::kShallow) {
    const real va = dredge_avail_volume(op.src_cells, op.src_depth, zb, area, 1, n);
    const real v = std::min(ask, va);
    t(i, 7) = va;
    t(i, 9) = v;
    removed = dredge_remove_shallow(op.src_cells, zb, area, n, v, w.dd, w.dd0, w.perm);
  } else if (op.start_method == DredgeStart::kCell) {
    const int s = st.src_next;
    const real va = dredge_avail_volume(op.src_cells, op.src_depth, zb, area, s, n);
    const real v = std::min(ask, va);
    t(i, 7) = va;
    t(i, 9) = v;
    int last = s;
    removed = dredge_remove_cell(op.src_cells, op.src_depth, zb, area, n, s, v, last);
    // The sweep ends past the last cell, or on the last cell once that is down to its dredge
    // depth: the operation goes idle and the next sweep starts from the start cell. A sweep that
    // removed nothing keeps its position.
    if (removed > 0.0) {
      int pos = last;
      if (pos > n) {
        st.active = false;
        pos = 1;
      }
      if (pos == n && zb(op.src_cells(n)) + op.src_depth(n) <= 0.0f) {
        st.active = false;
        pos = 1;
      }
      st.src_next = pos;
    }
  } else {
    unknown_approach("dredging source area", op.start_method);
  }
  st.dredged_vol = static_cast<real>(removed);
  t(i, 1) = st.dredged_vol;
  st.dredged_vol_total += st.dredged_vol;
}

void dredge_place(int i, int a, real v, real& placed, real& excess) {
  placed = 0.0f;
  excess = 0.0f;
  const DredgeAreaRec& pa = dredge.settings.op(i).pa(a);
  DredgeVars::Work& w = dredge.work;
  View1<real> zb = grid.state.zb;
  View1<const real> area = grid.areap;
  double p = 0.0;
  if (pa.method == DredgePlacement::kUniform) {
    p = dredge_place_uniform(pa.cells, pa.cell_limit, zb, area, pa.ncells, v, w.rd, w.rd0, w.key, w.perm);
  } else if (pa.method == DredgePlacement::kCell) {
    p = dredge_place_cell(pa.cells, pa.cell_limit, zb, area, pa.ncells, v, dredge.state.op(i).pa_next(a));
  } else {
    unknown_approach("dredge material placement", pa.method);
    return;
  }
  placed = static_cast<real>(p);
  excess = v - placed;
}

bool dredge_update(const DredgeHardBottom& hard) {
  DredgeVars& d = dredge;
  d.state.elapsed += run.dtime;
  if (d.state.elapsed < d.settings.update_interval) return false;
  // The update covers all the time accumulated since the last one.
  bool changed = false;
  for (int i = 1; i <= d.settings.nops; ++i) {
    changed = update_op(i) || changed;
    hard_bottom_follow(hard);
  }
  d.state.elapsed = 0.0f;
  return changed;
}

void dredge_bed_follow() {
  GridVars& g = grid;
  der_grad_eval(der_all_wet(), 0, g.state.zb, g.state.dzbx, g.state.dzby);
  interp_cell2face(g.state.zb, kInterpLinear, flow.state.iwet, flow.settings.skew_corr, g.state.zbk, &g.state.dzbx,
                   &g.state.dzby);
}

}  // namespace tav
