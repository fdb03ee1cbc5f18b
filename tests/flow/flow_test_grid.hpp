// Small Cartesian test grids for the flow tests, drawn as text: one string per row, north row
// first; '.' is an active cell, '#' land. Fills the grid module the way the grid readers do:
// active cells in full-grid order (columns fastest, rows from the south), one ghost cell behind
// every face without an active neighbour, faces 1 north, 2 east, 3 south, 4 west.
#pragma once
#include <string>
#include <vector>

#include "boundary/bnd_vars.hpp"
#include "grid/grid_vars.hpp"
#include "structures/struct_vars.hpp"

namespace flowtest {

// Builds the grid; returns the active id of each drawn cell, indexed [row from top][column].
inline std::vector<std::vector<int>> make_grid(const std::vector<std::string>& rows, float dx = 10.0f,
                                               float zb = -1.0f) {
  using tav::grid;
  grid = tav::GridVars();
  tav::bnd = tav::BndVars();
  tav::structs = tav::StructVars();
  const int nj = static_cast<int>(rows.size());
  const int ni = static_cast<int>(rows[0].size());
  std::vector<std::vector<int>> id(static_cast<std::size_t>(nj), std::vector<int>(static_cast<std::size_t>(ni), 0));
  auto active = [&](int i, int j) {  // i column 1..ni, j row 1..nj from the south
    return i >= 1 && i <= ni && j >= 1 && j <= nj &&
           rows[static_cast<std::size_t>(nj - j)][static_cast<std::size_t>(i - 1)] == '.';
  };
  auto at = [&](int i, int j) -> int& { return id[static_cast<std::size_t>(nj - j)][static_cast<std::size_t>(i - 1)]; };
  int n = 0;
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i)
      if (active(i, j)) at(i, j) = ++n;
  // Count ghosts.
  const int di[5] = {0, 0, 1, 0, -1}, dj[5] = {0, 1, 0, -1, 0};
  int ng = 0;
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i)
      if (active(i, j))
        for (int k = 1; k <= 4; ++k) ng += active(i + di[k], j + dj[k]) ? 0 : 1;

  grid.ni = ni;
  grid.nj = nj;
  grid.ncellsfull = ni * nj;
  grid.ncells = n;
  grid.ncellsD = n + ng;
  grid.nmaxfaces = 4;
  grid.ncellsimple = n;
  const int nd = grid.ncellsD;
  grid.ncface.resize(nd);
  grid.cell2cell.resize(4, nd);
  grid.geom_idir.resize(4, nd);
  grid.geom_kback.resize(4, nd);
  grid.geom_nfuniq.resize(nd);
  grid.geom_kfuniq.resize(4, nd);
  for (tav::Array1<float>* a : {&grid.x, &grid.y, &grid.dx, &grid.dy, &grid.areap, &grid.xglob, &grid.yglob, &grid.state.zb})
    a->resize(nd);
  grid.idact.resize_bounds(0, grid.ncellsfull);
  grid.idfull.resize(nd);
  int g = n;
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      if (!active(i, j)) continue;
      const int c = at(i, j);
      const int kfull = i + (j - 1) * ni;
      grid.idact(kfull) = c;
      grid.idfull(c) = kfull;
      grid.ncface(c) = 4;
      grid.x(c) = (i - 0.5f) * dx;
      grid.y(c) = (j - 0.5f) * dx;
      for (int k = 1; k <= 4; ++k) {
        grid.geom_idir(k, c) = k;
        const int kopp = (k + 1) % 4 + 1;
        int nb;
        if (active(i + di[k], j + dj[k])) {
          nb = at(i + di[k], j + dj[k]);
        } else {
          nb = ++g;
          grid.ncface(nb) = 1;
          grid.cell2cell(1, nb) = c;
          grid.geom_idir(1, nb) = kopp;
          grid.geom_kback(1, nb) = k;
          grid.x(nb) = grid.x(c) + di[k] * dx;
          grid.y(nb) = grid.y(c) + dj[k] * dx;
        }
        grid.cell2cell(k, c) = nb;
        grid.geom_kback(k, c) = nb > n ? 1 : kopp;
        if (nb > c) grid.geom_kfuniq(++grid.geom_nfuniq(c), c) = k;
      }
    }
  for (int c = 1; c <= nd; ++c) {
    grid.dx(c) = grid.dy(c) = dx;
    grid.areap(c) = dx * dx;
    grid.xglob(c) = 1000.0f + grid.x(c);
    grid.yglob(c) = 5000.0f + grid.y(c);
    grid.state.zb(c) = zb;
  }
  grid.geom_area_mean = dx * dx;
  return id;
}

// Wall faces: every (cell, face) pair that leads to a ghost cell of no cell string. Call after
// the cell strings are added.
inline void close_all_boundaries() {
  using tav::grid;
  auto in_string = [](int c, int k) {
    for (int s = 1; s <= tav::bnd.nstr; ++s) {
      const tav::BndCellStringRec& r = tav::bnd.cellstring(s);
      for (int j = 1; j <= r.ncells; ++j)
        if (r.cells(j) == c && r.faces(j) == k) return true;
    }
    return false;
  };
  tav::bnd.ncell = 0;
  tav::bnd.icell.resize(grid.ncellsD - grid.ncells);
  tav::bnd.kface.resize(grid.ncellsD - grid.ncells);
  for (int c = 1; c <= grid.ncells; ++c)
    for (int k = 1; k <= grid.ncface(c); ++k)
      if (grid.cell2cell(k, c) > grid.ncells && !in_string(c, k)) {
        ++tav::bnd.ncell;
        tav::bnd.icell(tav::bnd.ncell) = c;
        tav::bnd.kface(tav::bnd.ncell) = k;
      }
}

// An open boundary along the given active cells: a cell string through the face `face` of each.
inline void add_cell_string(const std::vector<int>& cells, int face) {
  tav::BndVars& b = tav::bnd;
  tav::Array1<tav::BndCellStringRec> old = b.cellstring;
  b.cellstring.resize(b.nstr + 1);
  for (int s = 1; s <= b.nstr; ++s) b.cellstring(s) = old(s);
  tav::BndCellStringRec& r = b.cellstring(++b.nstr);
  r.ncells = static_cast<int>(cells.size());
  r.cells.resize(r.ncells);
  r.faces.resize(r.ncells);
  for (int j = 1; j <= r.ncells; ++j) {
    r.cells(j) = cells[static_cast<std::size_t>(j - 1)];
    r.faces(j) = face;
  }
}

}  // namespace flowtest
