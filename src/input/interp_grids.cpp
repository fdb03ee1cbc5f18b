#include "input/interp_grids.hpp"

#include <algorithm>
#include <cmath>

#include "grid/grid_vars.hpp"

namespace tav {

CartGridDesc interp_cart_desc(const GridVars& g) {
  CartGridDesc d;
  d.ncells = g.ncells;
  d.ncellsD = g.ncellsD;
  d.x0 = g.settings.x0;
  d.y0 = g.settings.y0;
  d.angle = g.settings.angle;
  d.x = g.x;
  d.y = g.y;
  d.dx = g.dx;
  d.dy = g.dy;
  d.cell2cell = g.cell2cell;
  d.idir = g.geom_idir;
  d.ncface = g.ncface;
  return d;
}

PolyGridDesc interp_poly_desc(const GridVars& g) {
  PolyGridDesc d;
  d.ncells = g.ncells;
  d.ncellsD = g.ncellsD;
  d.x = g.x;
  d.y = g.y;
  d.x0 = g.xorigin;
  d.y0 = g.yorigin;
  d.cell2cell = g.cell2cell;
  d.ncface = g.ncface;
  d.nnodes = g.nnodes;
  d.nmaxcellsnode = g.nmaxcellsnode;
  d.nncell = g.nncell;
  d.node2cell = g.node2cell;
  d.min_area = g.geom_area_min;
  return d;
}

void interp_mark_corners(const CartGridDesc& g, int n, std::vector<char>& corner) {
  corner.assign(static_cast<std::size_t>(n) + 1, 0);
  auto count_side = [&](int c, int side) {
    int k = 0;
    for (int f = 1; f <= g.ncface(c); ++f) k += g.idir(f, c) == side;
    return k;
  };
  for (int m = 1; m <= n; ++m) {
    if (g.ncface(m) < 2 || count_side(m, 1) != 1 || count_side(m, 2) != 1) continue;
    const int e = g.cell2cell(2, m);
    if (e < 1 || count_side(e, 1) != 1 || g.ncface(e) < 1) continue;
    const int ne = g.cell2cell(1, e), nn = g.cell2cell(1, m);
    if (ne <= 0 || nn <= 0) continue;
    // The four centres must span a rectangle along the grid axes: beside a refinement the
    // neighbours of a cell can meet the face rules yet have centres off the block's lines,
    // where the bilinear weights from three corners would not reproduce even a linear field.
    const real tol = 1e-3f * std::min(g.dx(m), g.dy(m));
    corner[static_cast<std::size_t>(m)] = std::fabs(g.x(nn) - g.x(m)) <= tol && std::fabs(g.y(e) - g.y(m)) <= tol &&
                                          std::fabs(g.x(ne) - g.x(e)) <= tol && std::fabs(g.y(ne) - g.y(nn)) <= tol;
  }
}

}  // namespace tav
