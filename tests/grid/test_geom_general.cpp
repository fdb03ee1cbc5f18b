#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "grid/geom_general.hpp"
#include "grid/geom_tests.hpp"
#include "grid/grid_init.hpp"
#include "grid/grid_vars.hpp"
#include "grid/mesh_fixture.hpp"
#include "common/out_vars.hpp"
#include "support/testutil.hpp"

using namespace tav;
using gridtest::Mesh;
using gridtest::MeshTest;

namespace {

using Pts = std::vector<real>;

TEST(GeomCellPoly, UnitSquareInEitherDirection) {
  const std::vector<std::pair<Pts, Pts>> orders{{{0, 1, 1, 0}, {0, 0, 1, 1}},   // counter-clockwise
                                                {{0, 0, 1, 1}, {0, 1, 1, 0}}};  // clockwise
  for (const auto& [x, y] : orders) {
    real area = 0, xc = 0, yc = 0;
    PolyFaces f{};
    geom_cell_poly(4, x, y, area, xc, yc, f);
    EXPECT_FLOAT_EQ(area, 1.0f);
    EXPECT_FLOAT_EQ(xc, 0.5f);
    EXPECT_FLOAT_EQ(yc, 0.5f);
    for (int k = 0; k < 4; ++k) {
      const auto u = static_cast<std::size_t>(k);
      EXPECT_FLOAT_EQ(f.ds[u], 1.0f);
      // Outward: the normal points from the centre to the face midpoint, at half a cell.
      EXPECT_FLOAT_EQ(f.fnx[u] * f.rx[u] + f.fny[u] * f.ry[u], 0.5f);
      EXPECT_FLOAT_EQ(f.rnx[u], f.rx[u]);
      EXPECT_FLOAT_EQ(f.rny[u], f.ry[u]);
      EXPECT_FLOAT_EQ(f.rpx[u], 0.0f);
      EXPECT_FLOAT_EQ(f.rpy[u], 0.0f);
      EXPECT_FLOAT_EQ(f.dsx[u], f.fnx[u]);
    }
  }
  // Counter-clockwise, face 1 runs along y = 0: normal (0, -1).
  real area = 0, xc = 0, yc = 0;
  PolyFaces f{};
  const Pts x{0, 1, 1, 0}, y{0, 0, 1, 1};
  geom_cell_poly(4, x, y, area, xc, yc, f);
  EXPECT_FLOAT_EQ(f.fnx[0], 0.0f);
  EXPECT_FLOAT_EQ(f.fny[0], -1.0f);
  EXPECT_FLOAT_EQ(f.ry[0], -0.5f);
}

TEST(GeomCellPoly, TriangleFarFromTheOrigin) {
  // Legs 4 and 3 at (5e5, 4e6): area 6 and centroid one third along each leg.
  const real ox = 5e5f, oy = 4e6f;
  const Pts x{ox, ox + 4, ox}, y{oy, oy, oy + 3};
  real area = 0, xc = 0, yc = 0;
  PolyFaces f{};
  geom_cell_poly(3, x, y, area, xc, yc, f);
  EXPECT_FLOAT_EQ(area, 6.0f);
  EXPECT_NEAR(xc - ox, 4.0f / 3.0f, 0.07f);  // the absolute centre rounds to the spacing of floats there
  EXPECT_NEAR(yc - oy, 1.0f, 0.3f);
  // Face vectors stay exact: they never leave the relative frame.
  EXPECT_FLOAT_EQ(f.ds[1], 5.0f);
  EXPECT_FLOAT_EQ(f.rx[0], 2.0f - 4.0f / 3.0f);
  EXPECT_FLOAT_EQ(f.ry[0], -1.0f);
  // The hypotenuse's normal distance is the triangle's height over it divided by 3: 2 * 6 / 5 / 3.
  EXPECT_FLOAT_EQ(std::hypot(f.rnx[1], f.rny[1]), 0.8f);
}

TEST(GeomCellPoly, SkewedTriangleCutsTheTangentialPartAtTheCellEdge) {
  // A sliver (0,0), (10,0), (30,1) turned by 30 degrees so that no edge is axis-parallel. The
  // foot point of the first face lies outside the cell.
  const real c = std::cos(0.5235988f), s = std::sin(0.5235988f);
  const std::array<real, 3> px{0, 10, 30}, py{0, 0, 1};
  Pts x(3), y(3);
  for (int j = 0; j < 3; ++j) {
    x[static_cast<std::size_t>(j)] = c * px[static_cast<std::size_t>(j)] - s * py[static_cast<std::size_t>(j)];
    y[static_cast<std::size_t>(j)] = s * px[static_cast<std::size_t>(j)] + c * py[static_cast<std::size_t>(j)];
  }
  real area = 0, xc = 0, yc = 0;
  PolyFaces f{};
  geom_cell_poly(3, x, y, area, xc, yc, f);
  EXPECT_NEAR(area, 5.0f, 1e-4f);
  // The split still adds up to the centre-to-midpoint vector.
  EXPECT_NEAR(f.rnx[0] + f.rpx[0], f.rx[0], 1e-5f);
  EXPECT_NEAR(f.rny[0] + f.rpy[0], f.ry[0], 1e-5f);
  // The tangential part ends on the long edge from (30,1) back to (0,0): at x = 5 of the
  // unturned triangle that edge is 1/6 above the face, so the normal part shrinks from the
  // centroid's height 1/3 to 1/6 and stays along the normal.
  const real qx = xc + f.rpx[0], qy = yc + f.rpy[0];
  const real ex = x[2] - x[0], ey = y[2] - y[0];
  EXPECT_NEAR((qx - x[0]) * ey - (qy - y[0]) * ex, 0.0f, 1e-3f);
  EXPECT_NEAR(std::hypot(f.rnx[0], f.rny[0]), 1.0f / 6.0f, 1e-4f);
  EXPECT_NEAR(f.rnx[0] * f.fny[0] - f.rny[0] * f.fnx[0], 0.0f, 1e-5f);
  // From the centroid (40/3, 1/3) to the crossing (5, 1/6).
  EXPECT_NEAR(std::hypot(f.rpx[0], f.rpy[0]), std::hypot(25.0f / 3.0f, 1.0f / 6.0f), 1e-3f);
}

TEST_F(MeshTest, AreasAddUpToTheOutline) {
  for (real shift : {0.0f, 1e5f}) {
    SCOPED_TRACE(shift);
    reset_grid();
    Mesh m = gridtest::skewed_square();
    for (auto& n : m.nodes) {
      n.x += shift;
      n.y += 4 * shift;
    }
    read(m);
    grid_init();
    double sum = 0;
    for (int i = 1; i <= grid.ncells; ++i) sum += grid.areap(i);
    EXPECT_NEAR(sum, 400.0, 1e-3);
    EXPECT_EQ(grid.ncellpoly, grid.ncells);
    // Shoelace areas: cell 1 (0,0),(10,0),(13,12),(0,10) is 125; the triangles 35 and 40.
    EXPECT_NEAR(grid.geom_area_max, 125.0f, 1e-3f);
    EXPECT_NEAR(grid.geom_area_min, 35.0f, 1e-3f);
    EXPECT_NEAR(grid.areap(5), 40.0f, 1e-3f);
    // The centroids of the two triangles are the means of their corners (in world coordinates:
    // the mesh origin plus the centre relative to it).
    EXPECT_NEAR(grid.xorigin + grid.x(4) - shift, (13 + 20 + 20) / 3.0, 1e-5);
    EXPECT_NEAR(grid.yorigin + grid.y(5) - 4 * shift, (12 + 20 + 20) / 3.0, 1e-5);
    // The bed is the mean of the corner elevations (node depths 1, 2, 3 by column).
    EXPECT_FLOAT_EQ(grid.state.zb(1), -1.5f);
    EXPECT_FLOAT_EQ(grid.state.zb(4), -8.0f / 3.0f);
  }
}

TEST_F(MeshTest, NormalsPointOutAndTwinsPointBack) {
  read(gridtest::skewed_square());
  grid_init();
  for (int i = 1; i <= grid.ncellsD; ++i)
    for (int k = 1; k <= grid.ncface(i); ++k) {
      SCOPED_TRACE(std::to_string(i) + " " + std::to_string(k));
      const int nb = grid.cell2cell(k, i), kb = grid.geom_kback(k, i);
      EXPECT_NEAR(std::hypot(grid.fnx(k, i), grid.fny(k, i)), 1.0f, 1e-6f);
      // Out of the cell: towards the face midpoint, and towards the neighbour's centre.
      EXPECT_GT(grid.fnx(k, i) * grid.rx(k, i) + grid.fny(k, i) * grid.ry(k, i), 0.0f);
      EXPECT_GT(grid.fnx(k, i) * (grid.x(nb) - grid.x(i)) + grid.fny(k, i) * (grid.y(nb) - grid.y(i)), 0.0f);
      EXPECT_FLOAT_EQ(grid.fnx(kb, nb), -grid.fnx(k, i));
      EXPECT_FLOAT_EQ(grid.fny(kb, nb), -grid.fny(k, i));
      EXPECT_FLOAT_EQ(grid.ds(kb, nb), grid.ds(k, i));
      // A face has one centre distance and one conductance from both sides.
      EXPECT_FLOAT_EQ(grid.dn(kb, nb), grid.dn(k, i));
      EXPECT_FLOAT_EQ(grid.dsxy(kb, nb), grid.dsxy(k, i));
      if (i <= grid.ncells) {
        EXPECT_NEAR(grid.rnx(k, i) + grid.rpx(k, i), grid.rx(k, i), 1e-5f);
      }
    }
  // Green-Gauss: the scaled normals of a closed cell add up to zero.
  for (int i = 1; i <= grid.ncells; ++i) {
    real sx = 0, sy = 0;
    for (int k = 1; k <= grid.ncface(i); ++k) {
      sx += grid.dsx(k, i);
      sy += grid.dsy(k, i);
    }
    EXPECT_NEAR(sx, 0.0f, 1e-5f) << i;
    EXPECT_NEAR(sy, 0.0f, 1e-5f) << i;
  }
}

TEST_F(MeshTest, GhostIsTheMirrorImageOfItsCell) {
  read(gridtest::skewed_square());
  grid_init();
  for (int g = grid.ncells + 1; g <= grid.ncellsD; ++g) {
    SCOPED_TRACE(g);
    const int a = grid.cell2cell(1, g), b = grid.geom_kback(1, g);
    // Distances of both centres from the face line, measured along the face normal.
    const int n1 = grid.cell2node(1, g);
    const real nx = grid.fnx(b, a), ny = grid.fny(b, a);
    const real da = (grid.xnode(n1) - grid.x(a)) * nx + (grid.ynode(n1) - grid.y(a)) * ny;
    const real dg = (grid.x(g) - grid.xnode(n1)) * nx + (grid.y(g) - grid.ynode(n1)) * ny;
    EXPECT_GT(da, 0.0f);
    EXPECT_NEAR(dg, da, 1e-4f);
    EXPECT_FLOAT_EQ(grid.dn(1, g), grid.dn(b, a));
    EXPECT_NEAR(grid.geom_dcc(1, g), 2 * da, 1e-4f);
    EXPECT_FLOAT_EQ(grid.areap(g), grid.areap(a));
    EXPECT_FLOAT_EQ(grid.state.zb(g), grid.state.zb(a));
    // From the ghost centre, rx reaches the same face midpoint.
    EXPECT_NEAR(grid.x(g) + grid.rx(1, g), grid.x(a) + grid.rx(b, a), 1e-4f);
    EXPECT_NEAR(grid.y(g) + grid.ry(1, g), grid.y(a) + grid.ry(b, a), 1e-4f);
  }
}

TEST_F(MeshTest, EveryFaceIsOwnedOnce) {
  read(gridtest::skewed_square());
  grid_init();
  Array2<int> seen(grid.nmaxfaces, grid.ncellsD);
  for (int i = 1; i <= grid.ncells; ++i)
    for (int m = 1; m <= grid.geom_nfuniq(i); ++m) {
      const int k = grid.geom_kfuniq(m, i), nb = grid.cell2cell(k, i);
      EXPECT_TRUE(nb > grid.ncells || nb > i) << "owned by the lower-numbered cell";
      ++seen(k, i);
      ++seen(grid.geom_kback(k, i), nb);
    }
  for (int i = 1; i <= grid.ncells; ++i)
    for (int k = 1; k <= grid.ncface(i); ++k) EXPECT_EQ(seen(k, i), 1) << i << " " << k;
  for (int g = grid.ncells + 1; g <= grid.ncellsD; ++g) EXPECT_EQ(grid.geom_nfuniq(g), 0);
}

TEST_F(MeshTest, ExtendedStencilHoldsTheCornerNeighbours) {
  // A 3 x 3 block of squares: the middle cell 5 touches cells 1, 3, 7 and 9 at a corner only.
  Mesh m;
  for (int j = 0; j <= 3; ++j)
    for (int i = 0; i <= 3; ++i) m.nodes.push_back({10.0 * i, 10.0 * j, 1});
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      const int n = 4 * j + i + 1;
      m.elements.push_back({n, n + 1, n + 5, n + 4});
    }
  read(m);
  grid_init();
  EXPECT_EQ(grid.nmaxcell2, 12);
  std::vector<int> s;
  for (int q = 1; q <= grid.geom_nsten(5); ++q) s.push_back(grid.geom_isten(q, 5));
  std::sort(s.begin(), s.end());
  EXPECT_EQ(s, (std::vector<int>{1, 3, 7, 9}));
  // A corner cell sees its diagonal cell and the ghosts around its corners that are not its own.
  for (int q = 1; q <= grid.geom_nsten(1); ++q) EXPECT_NE(grid.geom_isten(q, 1), 2);
}

TEST_F(MeshTest, GeometryTableHasALinePerCellAndFace) {
  out.settings.geocells = true;
  read(gridtest::skewed_square());
  grid_init();
  const auto lines = tavtest::split_lines(tavtest::read_file(dir.file("case_geo.txt")));
  int faces = 0;
  for (int i = 1; i <= grid.ncellsD; ++i) faces += grid.ncface(i);
  EXPECT_EQ(static_cast<int>(lines.size()), 1 + 3 * grid.ncellsD + faces);
  EXPECT_EQ(lines[0], " 13 4");
  EXPECT_EQ(lines[1], "     i,       x,          y,        areap,   ncface");
  // Cell 1 with its area 125 in exponent form.
  EXPECT_EQ(lines[2].substr(0, 6), "     1");
  EXPECT_NE(lines[2].find(" 1.2500E+02   4"), std::string::npos) << lines[2];
  EXPECT_EQ(lines[4].substr(0, 18), "         1       6");
}

}  // namespace
