#include "structures/struct_vars.hpp"

#include <cmath>
#include <initializer_list>

#include "grid/grid_vars.hpp"

namespace tav {

StructVars structs;

void struct_default() {
  structs.gate.n = 0;
  structs.weir.n = 0;
  structs.culv.n = 0;
  structs.rub.n = 0;
  structs.settings = StructVars::Settings();
}

void struct_dealloc() { structs = StructVars(); }

int struct_opposite(int code) {
  switch (code) {
    case 1: return 3;
    case 2: return 4;
    case 3: return 1;
    case 4: return 2;
    default: return 0;
  }
}

namespace {

// Regular schedule (start s, period f, duration D [h]): open in the first D hours of every period,
// repeating in both directions of time.
bool regular_open(real t, real s, real f, real d) {
  const real x = (t - s) / f;
  return (x - std::floor(x)) * f <= d;
}

// Designated schedule: pairs (start, duration) [h] from ctrl(i0+1) to ctrl(i1); bounds included.
bool designated_open(const Array1<real>& ctrl, int i0, int i1, real t) {
  for (int k = 1; k <= (i1 - i0) / 2; ++k) {
    const real s = ctrl(i0 + 2 * k - 1), d = ctrl(i0 + 2 * k);
    if (s <= t && t <= s + d) return true;
  }
  return false;
}

// Ebb gate: open while the mean level on the back side stands above the mean on the front side.
bool ebb_open(const StructLineRec& r, int g, View1<const real> p, real grav) {
  const View1<const int> ncface = grid.ncface;
  const View2<const int> cell2cell = grid.cell2cell;
  const FaceIntView idir = grid.geom_idir;
  real sb = 0.0f, sf = 0.0f;
  int nb = 0, nf = 0;
  for (int e = r.cell_start(g - 1) + 1; e <= r.cell_start(g); ++e) {
    const int c = r.cells(e);
    for (int k = 1; k <= ncface(c); ++k) {
      const int code = idir(k, c), j = cell2cell(k, c);
      if (code == r.orient_back(g)) {
        ++nb;
        sb += p(j) / grav;
      } else if (code == r.orient(g)) {
        ++nf;
        sf += p(j) / grav;
      }
    }
  }
  if (nb == 0 || nf == 0) return false;
  return sb / static_cast<real>(nb) > sf / static_cast<real>(nf);
}

// The cells of the structures of r: dry, except that a method-2 cell that is open is flooded from
// a wet neighbour standing above its bed by more than hmin (flags taken as they stand, so a cell
// wetted here can wet the next one).
void block_cells(const StructLineRec& r, View1<int> iwet, View1<const real> p, View1<const real> zb, real grav,
                 real hmin) {
  const View1<const int> ncface = grid.ncface;
  const View2<const int> cell2cell = grid.cell2cell;
  for (int s = 1; s <= r.n; ++s)
    for (int e = r.cell_start(s - 1) + 1; e <= r.cell_start(s); ++e) {
      const int c = r.cells(e);
      iwet(c) = 0;
      if (r.open(e) == 0 || r.meth(s) != StructMethod::kCellFriction) continue;
      for (int k = 1; k <= ncface(c); ++k) {
        const int j = cell2cell(k, c);
        if (j > 0 && iwet(j) == 1 && zb(c) + hmin < p(j) / grav) iwet(c) = 1;
      }
    }
}

}  // namespace

void struct_gate_state(View1<int> iwet, View1<const real> p, View1<const real> zb, real grav, real hmin,
                       real timehrs, real timesec) {
  StructLineRec& g = structs.gate;
  if (g.n >= 1) {
    g.open.fill(0);
    for (int s = 1; s <= g.n; ++s) {
      const int i0 = g.ctrl_start(s - 1), i1 = g.ctrl_start(s);
      bool open = false;
      switch (g.op_type(s)) {
        case GateOperation::kRegular:
          open = regular_open(timehrs, g.ctrl(i0 + 1), g.ctrl(i0 + 2), g.ctrl(i0 + 3));
          break;
        case GateOperation::kDesignated:
          open = designated_open(g.ctrl, i0, i1, timesec / 3600.0f);
          break;
        case GateOperation::kEbb:
          open = ebb_open(g, s, p, grav);
          break;
        case GateOperation::kAlwaysOpen:
          open = true;
          break;
        default: open = false;  // an unknown code of the single schedule card keeps the gate shut
      }
      if (open)
        for (int e = g.cell_start(s - 1) + 1; e <= g.cell_start(s); ++e) g.open(e) = 1;
    }
    block_cells(g, iwet, p, zb, grav, hmin);
  }
  if (structs.weir.n >= 1) block_cells(structs.weir, iwet, p, zb, grav, hmin);
}

void struct_wet_copy(View1<const int> from, View1<int> to) {
  const View1<const int> ncface = grid.ncface;
  const View2<const int> cell2cell = grid.cell2cell;
  for (const StructLineRec* r : {&structs.gate, &structs.weir})
    for (int e = 1; r->n > 0 && e <= r->cell_start(r->n); ++e) {
      const int c = r->cells(e);
      to(c) = from(c);
      for (int k = 1; k <= ncface(c); ++k) {
        const int nb = cell2cell(k, c);
        if (nb > 0) to(nb) = from(nb);
      }
    }
  const StructCulvertRec& cv = structs.culv;
  for (int j = 1; j <= cv.n; ++j)
    for (int end = 1; end <= 2; ++end) to(cv.cells(j, end)) = from(cv.cells(j, end));
}

}  // namespace tav
