// Text of a telescoping grid file built from square blocks: nbx x nby blocks of side 2 s, each
// either one cell or, where refine(bx, by) says so, four cells of side s. Neighbour slots are
// listed clockwise from the north-west corner, two per side (N west-east, E north-south,
// S east-west, W south-north), the second 0 where one cell covers the side. Depth 2 m, or
// depth(x, y) at the cell centre [m, positive down].
// Used by the convection tests and benchmarks; it needs neither the grid code nor a test
// framework.
#pragma once
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace convtest {

inline std::string tel_block_text(int nbx, int nby, double s, const std::function<bool(int, int)>& refine,
                                  const std::function<double(double, double)>& depth = nullptr) {
  struct Cell {
    int fx0, fy0, w;  // lower-left fine-lattice position and width in lattice units (1 or 2)
  };
  const int nfx = 2 * nbx, nfy = 2 * nby;
  std::vector<int> lat(static_cast<std::size_t>(nfx) * static_cast<std::size_t>(nfy), 0);
  auto at = [&](int fx, int fy) -> int& { return lat[static_cast<std::size_t>(fy) * nfx + fx]; };
  std::vector<Cell> cells;
  for (int by = 0; by < nby; ++by)
    for (int bx = 0; bx < nbx; ++bx) {
      if (refine(bx, by)) {
        for (int q = 0; q < 4; ++q) cells.push_back({2 * bx + q % 2, 2 * by + q / 2, 1});
      } else {
        cells.push_back({2 * bx, 2 * by, 2});
      }
    }
  for (std::size_t n = 0; n < cells.size(); ++n)
    for (int a = 0; a < cells[n].w; ++a)
      for (int b = 0; b < cells[n].w; ++b) at(cells[n].fx0 + a, cells[n].fy0 + b) = static_cast<int>(n) + 1;
  std::ostringstream o;
  o << "Telescoping grid\n0.0 0.0 0.0 " << cells.size() << "\n";
  for (std::size_t n = 0; n < cells.size(); ++n) {
    const Cell& c = cells[n];
    const int x1 = c.fx0 + c.w - 1, y1 = c.fy0 + c.w - 1;
    // Distinct neighbours along one side, in the slot order, padded to two.
    auto side = [&](int fx, int fy, int dfx, int dfy) {
      int v[2] = {0, 0}, m = 0;
      for (int t = 0; t < c.w; ++t, fx += dfx, fy += dfy) {
        if (fx < 0 || fy < 0 || fx >= nfx || fy >= nfy) continue;
        const int id = at(fx, fy);
        if (m == 0 || v[m - 1] != id) v[m++] = id;
      }
      o << " " << v[0] << " " << v[1];
    };
    const double xc = (c.fx0 + 0.5 * c.w) * s, yc = (c.fy0 + 0.5 * c.w) * s;
    o << n + 1 << " " << xc << " " << yc << " " << c.w * s << " " << c.w * s;
    side(c.fx0, y1 + 1, 1, 0);   // north, west to east
    side(x1 + 1, y1, 0, -1);     // east, north to south
    side(x1, c.fy0 - 1, -1, 0);  // south, east to west
    side(c.fx0 - 1, c.fy0, 0, 1);  // west, south to north
    o << " " << (depth ? depth(xc, yc) : 2.0) << "\n";
  }
  return o.str();
}

}  // namespace convtest
