/*
 * Sets the ghost cells behind open-boundary faces from the cells in front of them, located by
 * cell2cell(face, cell). The plain copy walks the registered string list, so that list must exist
 * first; the level and correction routines take one string or walk the flux and cross-shore
 * records. Ghost depth must be current before velocities are filled, since they are scaled by it.
 */
#include "boundary/bnd_ghost.hpp"

#include <algorithm>

#include "boundary/bnd_vars.hpp"
#include "grid/grid_vars.hpp"

namespace tav {

void bnd_ghost_copy(View1<real> values) {
  const View2<const int> c2c = grid.cell2cell;
  for (int s = 1; s <= bnd.nstr; ++s) {
    const BndCellStringRec& str = bnd.cellstring(s);
    for (int j = 1; j <= str.ncells; ++j) {
      const int c = str.cells(j);
      values(c2c(str.faces(j), c)) = values(c);
    }
  }
}

namespace {

void ghost_level(int i, int k, const BndFlowFields& f) {
  const int g = f.mesh.cell2cell(k, i);
  f.p(g) = f.p(i);
  // With level 0.5 m, a ghost bed at -2 m gives 2.5 m; a bed at 1 m would give -0.5 m and is
  // floored at hmin.
  f.h(g) = std::max(f.hmin, f.p(g) * f.gravinv - f.mesh.zb(g));
}

void ghost_pp(int n, View1<const int> cells, View1<const int> faces, View2<const int> c2c, View1<real> pp) {
  for (int j = 1; j <= n; ++j) pp(c2c(faces(j), cells(j))) = pp(cells(j));
}

}  // namespace

void bnd_string_ghost_level(int n, View1<const int> cells, View1<const int> faces, const BndFlowFields& f) {
  for (int j = 1; j <= n; ++j) ghost_level(cells(j), faces(j), f);
}

void bnd_string_ghost_vel(int n, View1<const int> cells, View1<const int> faces, const BndFlowFields& f) {
  for (int j = 1; j <= n; ++j) {
    const int i = cells(j), g = f.mesh.cell2cell(faces(j), i);
    const real r = f.h(i) / f.h(g);
    // A depth of 2 m facing 4 m halves the velocity; iwet = 0 makes it zero.
    f.u(g) = f.u(i) * r * static_cast<real>(f.iwet(i));
    f.v(g) = static_cast<real>(f.iwet(i)) * f.v(i) * r;
  }
}

void bnd_ghost_pp_strings(View1<real> pp, View2<const real> flux) {
  const View2<const int> c2c = grid.cell2cell;
  for (const BndFluxRec& r : bnd.flux) ghost_pp(r.cs_ncells, r.cs_cells, r.cs_faces, c2c, pp);
  for (const BndXshoreRec& r : bnd.xshore)
    for (int j = 1; j <= r.cs_ncells; ++j) {
      const int c = r.cs_cells(j), k = r.cs_faces(j);
      // This test must match the one in bnd_ghost_level_strings, or a ghost's correction and level
      // would follow different rules.
      if (!(flux(k, c) > 0.0f)) pp(c2c(k, c)) = pp(c);
    }
}

void bnd_ghost_level_strings(const BndFlowFields& f) {
  for (const BndFluxRec& r : bnd.flux) bnd_string_ghost_level(r.cs_ncells, r.cs_cells, r.cs_faces, f);
  for (const BndXshoreRec& r : bnd.xshore)
    for (int j = 1; j <= r.cs_ncells; ++j)
      if (!(f.flux(r.cs_faces(j), r.cs_cells(j)) > 0.0f)) ghost_level(r.cs_cells(j), r.cs_faces(j), f);
}

}  // namespace tav
