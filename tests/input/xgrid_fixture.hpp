// Shared set-up of the cross-grid interpolation tests: flow grids read through the grid readers
// (a rotated Cartesian grid, a telescoping grid of refined blocks, a 2dm mesh) and a regular
// wave grid with an azimuth, described as the steering code would pass it.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "grid/grid_cart_file.hpp"
#include "grid/grid_read_tel.hpp"
#include "input/interp_fixture.hpp"
#include "input/interp_grids.hpp"
#include "numerics/tel_block_grid.hpp"

namespace xgridtest {

using tav::Array1;
using tav::real;

// A wave grid of ni x nj uniform cells of size d, origin (x0, y0), azimuth az [deg].
struct WaveGrid {
  Array1<real> xc, yc, dx, dy;
  tav::WaveGridDesc desc;
  WaveGrid(int ni, int nj, real d, real x0, real y0, real az) : xc(ni), yc(nj), dx(ni), dy(nj) {
    for (int i = 1; i <= ni; ++i) {
      xc(i) = (i - 0.5f) * d;
      dx(i) = d;
    }
    for (int j = 1; j <= nj; ++j) {
      yc(j) = (j - 0.5f) * d;
      dy(j) = d;
    }
    desc.ni = ni;
    desc.nj = nj;
    desc.x0 = x0;
    desc.y0 = y0;
    desc.azimuth = az;
    desc.xc = xc;
    desc.yc = yc;
    desc.dx = dx;
    desc.dy = dy;
  }
  // Plane position of point (i, j), in double precision.
  void point(int i, int j, double& x, double& y) const {
    const double a = desc.azimuth * 0.017453292;
    x = desc.x0 + xc(i) * std::cos(a) - yc(j) * std::sin(a);
    y = desc.y0 + xc(i) * std::sin(a) + yc(j) * std::cos(a);
  }
};

enum class FlowKind { Cartesian30, Telescoping, Mesh };

class XGridTest : public interptest::InterpTest {
 protected:
  // ni x nj cells of 10 m, GRID_ANGLE given in degrees (the card value).
  void cart(int ni, int nj, double angle) {
    tav::grid.settings.file = dir.write(
        "x_grid.cart", gridtest::cart_text(ni, nj, 10, 10, std::vector<double>(ni * nj, 2.0), {}, angle));
    tav::grid.settings.type = 0;
    tav::grid_read_ascii();
    finish_grid();
  }
  // Blocks of 20 m, refined into four 10 m cells where refine says.
  void tel(int nbx, int nby, const std::function<bool(int, int)>& refine) {
    tav::grid.settings.tel_file = dir.write("x.tel", convtest::tel_block_text(nbx, nby, 10.0, refine));
    tav::grid.settings.type = 1;
    tav::grid_read_telescoping();
    finish_grid();
  }
  // n x n squares of 10 m, each split into two triangles, interior nodes shifted.
  static gridtest::Mesh tri_mesh(int n) {
    gridtest::Mesh m;
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        const bool inner = i > 0 && j > 0 && i < n && j < n;
        // The lower-left node off the plane origin, so that the mesh's own origin is not zero.
        m.nodes.push_back({-4.0 + 10.0 * i + (inner ? 1.5 * ((i * 7 + j * 3) % 5 - 2) / 2 : 0.0),
                           -6.0 + 10.0 * j + (inner ? 1.5 * ((i * 3 + j * 5) % 5 - 2) / 2 : 0.0), 2.0});
      }
    auto id = [&](int i, int j) { return j * (n + 1) + i + 1; };
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        m.elements.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1)});
        m.elements.push_back({id(i, j), id(i + 1, j + 1), id(i, j + 1)});
      }
    return m;
  }
  void make_flow(FlowKind k) {
    switch (k) {
      case FlowKind::Cartesian30: cart(6, 5, 30.0); break;
      case FlowKind::Telescoping: tel(4, 3, [](int bx, int by) { return bx >= 1 && bx <= 2 && by == 1; }); break;
      case FlowKind::Mesh: read_mesh(tri_mesh(5)); break;
    }
  }
  // Plane position of flow cell c.
  static void cell_xy(int c, double& x, double& y) {
    if (tav::grid.ncellpoly > 0) {  // mesh centres are held relative to the mesh origin
      x = tav::grid.xorigin + tav::grid.x(c);
      y = tav::grid.yorigin + tav::grid.y(c);
      return;
    }
    const double b = tav::grid.settings.angle * 0.017453292;
    x = tav::grid.settings.x0 + tav::grid.x(c) * std::cos(b) - tav::grid.y(c) * std::sin(b);
    y = tav::grid.settings.y0 + tav::grid.x(c) * std::sin(b) + tav::grid.y(c) * std::cos(b);
  }
};

}  // namespace xgridtest
