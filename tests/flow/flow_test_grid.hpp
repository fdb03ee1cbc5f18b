// Small Cartesian test grids for the flow tests, drawn as text: one string per row, north row
// first; '.' is an active cell, '#' land; read through the grid reader. Also closed boundaries
// and open cell strings.
#pragma once
#include <string>
#include <vector>

#include "boundary/bnd_vars.hpp"
#include "grid/grid_vars.hpp"
#include "structures/struct_vars.hpp"
#include "support/module_reset.hpp"
#include "support/test_grid.hpp"

namespace flowtest {

// Builds the grid through the grid reader (tests/support/test_grid.hpp), the origin at
// (1000, 5000); fresh boundary and structure records. Returns the active id of each drawn cell,
// indexed [row from top][column].
inline std::vector<std::vector<int>> make_grid(const std::vector<std::string>& rows, float dx = 10.0f,
                                               float zb = -1.0f) {
  tavtest::reset_module("bnd");
  tavtest::reset_module("structs");
  return tavtest::cart_rows(rows, dx, zb, 1000.0, 5000.0);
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
