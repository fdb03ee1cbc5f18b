#include "flow/flow_wetdry.hpp"

#include <algorithm>
#include <cmath>

#include "boundary/bnd_vars.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "structures/struct_vars.hpp"

namespace tav {

namespace {

// Face direction codes of Cartesian and telescoping cells.
constexpr int kNorth = 1, kEast = 2, kSouth = 3, kWest = 4;

// True when some cell across a face of cell i with direction code `dir` is wet.
bool wet_across(int i, int dir) {
  const int nf = grid.ncface(i);
  for (int k = 1; k <= nf; ++k)
    if (grid.geom_idir(k, i) == dir && flow.state.iwet(grid.cell2cell(k, i)) == 1) return true;
  return false;
}

// Two-cell test: true when no cell is wet across the `dir` faces of cell i, nor across the
// `back` faces of each of its neighbours in direction `back` (a strip two cells wide whose
// outer sides are both dry).
bool two_cell_dry(int i, int dir, int back) {
  if (wet_across(i, dir)) return false;
  const int nf = grid.ncface(i);
  for (int k = 1; k <= nf; ++k) {
    if (grid.geom_idir(k, i) != back) continue;
    const int nb = grid.cell2cell(k, i);
    if (wet_across(nb, back)) return false;
  }
  return true;
}

// Whether the wet active cell i is to be dried by the narrow-channel rules at the present flags.
bool narrow_dries(int i) {
  const int nf = grid.ncface(i);
  if (nf == 0) return true;
  int nwet = 0;
  for (int k = 1; k <= nf; ++k) nwet += flow.state.iwet(grid.cell2cell(k, i)) == 1 ? 1 : 0;
  if (flow.settings.narrow) return nwet == 0;

  // (a) a dead end or an isolated cell
  if (nwet <= 1) return true;
  // (b) one cell wide across x or across y and shallower than the one-cell drying depth
  const real hi = flow.state.h(i);
  if (hi < flow.settings.hdry_one_cell) {
    const bool wet_y = wet_across(i, kNorth) || wet_across(i, kSouth);
    const bool wet_x = wet_across(i, kEast) || wet_across(i, kWest);
    if (!wet_y || !wet_x) return true;
  }
  // (c) two cells wide and shallower than the two-cell drying depth; the strip along x is tested
  // from its northern cell only, its southern cell then falls to rule (b)
  if (hi < flow.settings.hdry_two_cell) {
    if (two_cell_dry(i, kNorth, kSouth)) return true;
    if (two_cell_dry(i, kEast, kWest)) return true;
    if (two_cell_dry(i, kWest, kEast)) return true;
  }
  return false;
}

// Narrow-channel rules to a fixed point. Drying is monotone (a cell's rules only get easier to
// meet as cells around it dry), so the cells left wet do not depend on the order in which cells
// are examined: every active cell is examined once, and after that only the cells within two
// faces of a cell that has just dried, as those are the only ones whose rules can have changed.
void wetdry_narrow() {
  const int n = grid.ncells;
  if (n <= 0) return;
  Array1<int>& queued = flow.work.wd_flag;
  Array1<int>& q = flow.work.wd_queue;  // ring buffer of at most n cells, each at most once
  int head = 0, count = 0;
  auto push = [&](int c) {
    if (c < 1 || c > n || queued(c) || flow.state.iwet(c) != 1) return;
    queued(c) = 1;
    q((head + count) % n + 1) = c;
    ++count;
  };
  std::fill(queued.begin(), queued.end(), 0);
  for (int i = 1; i <= n; ++i) push(i);
  while (count > 0) {
    const int i = q(head + 1);
    head = (head + 1) % n;
    --count;
    queued(i) = 0;
    if (flow.state.iwet(i) != 1 || !narrow_dries(i)) continue;
    flow.state.iwet(i) = 0;
    const int nf = grid.ncface(i);
    for (int k = 1; k <= nf; ++k) {
      const int nb = grid.cell2cell(k, i);
      push(nb);
      if (nb < 1) continue;
      const int nf2 = grid.ncface(nb);
      for (int k2 = 1; k2 <= nf2; ++k2) push(grid.cell2cell(k2, nb));
    }
  }
}

// Flag of every wet active cell with two or more dry neighbours (Cartesian and telescoping grids).
void wetdry_edge_flags() {
  for (int i = 1; i <= grid.ncells; ++i) {
    int ndry = 0;
    if (flow.state.iwet(i) == 1) {
      const int nf = grid.ncface(i);
      for (int k = 1; k <= nf; ++k) ndry += flow.state.iwet(grid.cell2cell(k, i)) == 0 ? 1 : 0;
    }
    flow.work.iedge(i) = ndry >= 2 ? 1 : 0;
  }
}

// Newly wetted cells start from the mean velocity of their wet neighbours, damped by 1/1.25, and
// the mean eddy viscosity. The sums run over all neighbours (dry ones hold what they last had);
// five Gauss-Seidel passes let the values spread along newly wetted strips.
void wetdry_new_cells() {
  Array1<int>& list = flow.work.wd_list;
  int nnew = 0;
  for (int i = 1; i <= grid.ncells; ++i)
    if (flow.state.iwet(i) == 1 && flow.state.iwet1(i) == 0) list(++nnew) = i;
  for (int pass = 1; pass <= 5 && nnew > 0; ++pass) {
    for (int m = 1; m <= nnew; ++m) {
      const int i = list(m);
      const int nf = grid.ncface(i);
      int nwet = 0;
      real su = 0.0f, sv = 0.0f, svis = 0.0f;
      for (int k = 1; k <= nf; ++k) {
        const int nb = grid.cell2cell(k, i);
        nwet += flow.state.iwet(nb);
        su += flow.state.u(nb);
        sv += flow.state.v(nb);
        svis += flow.work.vis(nb);
      }
      // A wet cell keeps at least one wet neighbour through the narrow-channel rules; without
      // one there is nothing to start from and the cell keeps its values.
      if (nwet == 0) continue;
      const real rn = static_cast<real>(nwet) + 1e-15f;
      flow.state.u(i) = su / rn / 1.25f;
      flow.state.v(i) = sv / rn / 1.25f;
      flow.work.vis(i) = svis / rn;
    }
  }
}

// No flux and no viscous exchange through a face between a wet and a dry cell.
void wetdry_close_faces() {
  for (int i = 1; i <= grid.ncells; ++i) {
    const int nu = grid.geom_nfuniq(i);
    for (int m = 1; m <= nu; ++m) {
      const int k = grid.geom_kfuniq(m, i);
      const int nb = grid.cell2cell(k, i);
      if (flow.state.iwet(i) * flow.state.iwet(nb) != 0) continue;
      flow.state.flux(k, i) = 0.0f;
      flow.work.visk(k, i) = 0.0f;
      const int kb = grid.geom_kback(k, i);
      if (kb > 0) {
        flow.state.flux(kb, nb) = 0.0f;
        flow.work.visk(kb, nb) = 0.0f;
      }
    }
  }
}

}  // namespace

void flow_wetdry() {
  const int nd = grid.ncellsD;
  FlowVars& f = flow;

  // Depth and wet flag of every cell, ghost cells included; a dry cell keeps at least hmin.
  for (int i = 1; i <= nd; ++i) {
    const real d = f.state.p(i) * f.settings.gravinv - grid.state.zb(i);
    if (d < f.settings.hdry) {
      f.state.iwet(i) = 0;
      f.state.h(i) = std::max(d, f.settings.hmin);
    } else {
      f.state.iwet(i) = 1;
      f.state.h(i) = d;
    }
  }

  // Ghost cells behind closed boundaries are dry.
  for (int j = 1; j <= bnd.ncell; ++j) f.state.iwet(grid.cell2cell(bnd.kface(j), bnd.icell(j))) = 0;

  // Tide gates and weirs closed at this time.
  struct_gate_state();

  wetdry_narrow();

  if (!f.settings.ponding) flow_wetdry_connect();

  if (grid.ncellpoly == 0) wetdry_edge_flags();

  wetdry_new_cells();

  if (f.settings.turb_model == kTurbMixingLength) flow_wall_distance(f.work.walldist);

  wetdry_close_faces();
}

void flow_wetdry_start() {
  flow_wetdry();
  for (int i = 1; i <= grid.ncells; ++i)
    if (flow.state.iwet(i) == 1) return;
  flow.settings.ponding = true;
  flow_wetdry();
}

void flow_wetdry_connect() {
  const int n = grid.ncells;
  const int nd = grid.ncellsD;
  FlowVars& f = flow;
  Array1<int>& w = f.work.wd_flag;  // 1: joined to a boundary or structure through wet cells
  std::fill(w.begin(), w.end(), 0);

  // Seeds: the cells of every boundary cell string and their ghost cells, and the structures.
  for (int s = 1; s <= bnd.nstr; ++s) {
    const BndCellStringRec& str = bnd.cellstring(s);
    for (int j = 1; j <= str.ncells; ++j) {
      const int c = str.cells(j);
      w(c) = f.state.iwet(c);
      const int g = grid.cell2cell(str.faces(j), c);
      w(g) = f.state.iwet(g);
    }
  }
  struct_wet_copy(f.state.iwet, w);

  // Flood fill through the wet active cells; each active cell enters the queue at most once.
  Array1<int>& q = f.work.wd_queue;
  int nq = 0;
  for (int i = 1; i <= n; ++i)
    if (w(i) == 1) q(++nq) = i;
  for (int m = 1; m <= nq; ++m) {
    const int i = q(m);
    const int nf = grid.ncface(i);
    for (int k = 1; k <= nf; ++k) {
      const int nb = grid.cell2cell(k, i);
      if (w(nb) == 1 || f.state.iwet(nb) != 1) continue;
      w(nb) = 1;
      if (nb <= n) q(++nq) = nb;
    }
  }

  for (int i = 1; i <= nd; ++i)
    if (f.state.iwet(i) == 1 && w(i) == 0) f.state.iwet(i) = 0;
}

void flow_wall_distance(Array1<real>& dist) {
  // Every dry cell is a wall; its edge is taken half the side of a square of its area from its
  // centre.
  Array1<int>& dry = flow.work.wd_list;
  int ndry = 0;
  for (int j = 1; j <= grid.ncellsD; ++j)
    if (flow.state.iwet(j) == 0) dry(++ndry) = j;
  for (int i = 1; i <= grid.ncells; ++i) {
    real d = 1.0e6f;
    const real xi = grid.x(i), yi = grid.y(i);
    for (int m = 1; m <= ndry; ++m) {
      const int j = dry(m);
      if (j == i) continue;
      const real dx = xi - grid.x(j), dy = yi - grid.y(j);
      d = std::min(d, std::sqrt(dx * dx + dy * dy) - 0.5f * std::sqrt(grid.areap(j)));
    }
    dist(i) = d;
  }
}

}  // namespace tav
