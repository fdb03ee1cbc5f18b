#include "grid/grid_build.hpp"

#include "base/fixfmt.hpp"
#include "grid/grid_connect.hpp"
#include "grid/grid_init.hpp"
#include "grid/grid_vars.hpp"
#include "common/diag.hpp"

namespace tav {

namespace {

// The inputs must describe a whole rectangular grid before any cell is numbered: a count or a
// list that does not match would otherwise index outside the arrays.
void check_inputs() {
  const std::string& f = grid.settings.file;
  if (grid.ni < 1 || grid.nj < 1)
    diag_print_error("Invalid number of grid cells in grid file: ", f, "  Columns: " + free_int(grid.ni),
                     "  Rows: " + free_int(grid.nj));
  if (static_cast<long long>(grid.ni) * grid.nj != grid.ncellsfull)
    diag_print_error("Grid structure is not understood by this code", "  Grid file: " + f,
                     "  Columns x rows: " + free_int(static_cast<long long>(grid.ni) * grid.nj),
                     "  Number of cells: " + free_int(grid.ncellsfull));
  if (grid.coordsi.size() != grid.ni)
    diag_print_error("Problem reading grid resolution in x-direction", "  Grid file: " + f,
                     "  Column edges given: " + free_int(grid.coordsi.size()),
                     "  Columns: " + free_int(grid.ni));
  if (grid.coordsj.size() != grid.nj)
    diag_print_error("Problem reading grid resolution in y-direction", "  Grid file: " + f,
                     "  Row edges given: " + free_int(grid.coordsj.size()), "  Rows: " + free_int(grid.nj));
  if (grid.depthfull.size() != grid.ncellsfull)
    diag_print_error("Problem reading water depths", "  Grid file: " + f,
                     "  Depths given: " + free_int(grid.depthfull.size()),
                     "  Cells: " + free_int(grid.ncellsfull));
  if (grid.celltypes.size() != grid.ncellsfull)
    diag_print_error("Problem reading cell activity", "  Grid file: " + f,
                     "  Cell types given: " + free_int(grid.celltypes.size()),
                     "  Cells: " + free_int(grid.ncellsfull));
  // Edges must increase: a zero or negative width would give cells of no or negative area.
  for (int i = 1; i <= grid.ni; ++i) {
    real w = grid.coordsi(i) - (i > 1 ? grid.coordsi(i - 1) : 0.0f);
    if (!(w > 0.0f))
      diag_print_error("Invalid column width in grid file: ", f, "  Column: " + free_int(i), "  Width: " + free_real(w));
  }
  for (int j = 1; j <= grid.nj; ++j) {
    real h = grid.coordsj(j) - (j > 1 ? grid.coordsj(j - 1) : 0.0f);
    if (!(h > 0.0f))
      diag_print_error("Invalid row height in grid file: ", f, "  Row: " + free_int(j), "  Height: " + free_real(h));
  }
}

}  // namespace

void grid_build_active() {
  check_inputs();
  grid.nmaxfaces = 4;
  grid.nmaxsub = 2;
  const int ni = grid.ni, nj = grid.nj;
  auto k_of = [ni](int i, int j) { return i + (j - 1) * ni; };
  auto active = [&](int i, int j) { return grid.celltypes(k_of(i, j)) > 0; };

  // Active cells, and one ghost behind every face without an active neighbour.
  int nact = 0, nghost = 0;
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      if (!active(i, j)) continue;
      ++nact;
      if (j == nj || !active(i, j + 1)) ++nghost;
      if (i == ni || !active(i + 1, j)) ++nghost;
      if (j == 1 || !active(i, j - 1)) ++nghost;
      if (i == 1 || !active(i - 1, j)) ++nghost;
    }
  grid.ncells = nact;
  grid.ncellsD = nact + nghost;
  grid_alloc_cells();
  grid.cart_cells = true;
  grid.idact.resize_bounds(0, grid.ncellsfull);

  // Number the active cells in full-grid order; centres and sizes from the edge distances.
  int n = 0;
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      int k = k_of(i, j);
      if (grid.celltypes(k) <= 0) {
        grid.idact(k) = 0;
        continue;
      }
      ++n;
      grid.idact(k) = n;
      grid.idfull(n) = k;
      grid.state.zb(n) = -grid.depthfull(k);
      grid.dx(n) = i == 1 ? grid.coordsi(1) : grid.coordsi(i) - grid.coordsi(i - 1);
      grid.dy(n) = j == 1 ? grid.coordsj(1) : grid.coordsj(j) - grid.coordsj(j - 1);
      grid.x(n) = grid.coordsi(i) - grid.dx(n) / 2;
      grid.y(n) = grid.coordsj(j) - grid.dy(n) / 2;
    }

  // Neighbours across the four faces (1 north, 2 east, 3 south, 4 west).
  for (int a = 1; a <= grid.ncells; ++a) {
    int i = grid.icol(a), j = grid.jrow(a);
    if (j < nj) grid.cell2cell(1, a) = grid.idact(k_of(i, j + 1));
    if (i < ni) grid.cell2cell(2, a) = grid.idact(k_of(i + 1, j));
    if (j > 1) grid.cell2cell(3, a) = grid.idact(k_of(i, j - 1));
    if (i > 1) grid.cell2cell(4, a) = grid.idact(k_of(i - 1, j));
  }
  grid.celltypes.clear();
  grid.depthfull.clear();

  // Ghost cells, one cell size beyond each open face, pointing back across the opposite face.
  int g = grid.ncells;
  for (int a = 1; a <= grid.ncells; ++a)
    for (int f = 1; f <= 4; ++f) {
      if (grid.cell2cell(f, a) != 0) continue;
      ++g;
      grid.cell2cell(f, a) = g;
      grid.cell2cell(grid_opposite_side(f), g) = a;
      grid.dx(g) = grid.dx(a);
      grid.dy(g) = grid.dy(a);
      grid.state.zb(g) = grid.state.zb(a);
      grid.x(g) = grid.x(a);
      grid.y(g) = grid.y(a);
      switch (f) {
        case 1: grid.y(g) = grid.y(a) + grid.dy(a); break;
        case 2: grid.x(g) = grid.x(a) + grid.dx(a); break;
        case 3: grid.y(g) = grid.y(a) - grid.dy(a); break;
        default: grid.x(g) = grid.x(a) - grid.dx(a); break;
      }
    }
  grid.ncellsD = g;

  grid.ncface.fill(4);
  for (int a = 1; a <= grid.ncells; ++a)
    for (int f = 1; f <= 4; ++f) grid.geom_idir(f, a) = f;

  // A wet cell closed in on all four sides by ghosts cannot exchange water with the grid.
  for (int a = 1; a <= grid.ncells; ++a) {
    bool isolated = true;
    for (int f = 1; f <= 4; ++f) isolated = isolated && grid.cell2cell(f, a) > grid.ncells;
    if (isolated)
      diag_print_error("Invalid ocean cell at:", "i=" + fmt_i(grid.icol(a), 6) + " j=" + fmt_i(grid.jrow(a), 6),
                       "  The cell has no active neighbour on any side, so no water can reach or leave it",
                       grid.ncells == 1 ? "  The grid has a single active cell: a flow grid needs at least two"
                                        : "  Make a neighbouring cell active, or this cell inactive",
                       "  Grid file: " + grid_file_name());
  }
}

}  // namespace tav
