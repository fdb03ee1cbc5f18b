#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_fixture.hpp"
#include "input/interp_node.hpp"
#include "input/interp_vars.hpp"

using namespace tav;
using interptest::InterpTest;

namespace {

TEST_F(InterpTest, NodeToCellIsExactAtTriangleCentroids) {
  read_mesh(gridtest::skewed_square());
  // A linear node field: the mean of a triangle's corners is its value at the centroid.
  auto f = [](real x, real y) { return 3.0f - 0.2f * x + 0.15f * y; };
  Array1<real> nodes(grid.nnodes);
  Array2<real> vnodes(2, grid.nnodes);
  for (int n = 1; n <= grid.nnodes; ++n) {
    nodes(n) = f(grid.xnode(n), grid.ynode(n));
    vnodes(1, n) = nodes(n);
    vnodes(2, n) = -2 * nodes(n);
  }
  Array1<real> cells(grid.ncellsD), vx(grid.ncellsD), vy(grid.ncellsD);
  cells.fill(-5);
  interp_node2cell_scal(nodes, cells);
  interp_node2cell_vec(vnodes, vx, vy);
  for (int i : {4, 5}) {
    EXPECT_NEAR(cells(i), f(grid.x(i), grid.y(i)), 1e-5f) << i;
    EXPECT_NEAR(vx(i), cells(i), 1e-6f);
    EXPECT_NEAR(vy(i), -2 * cells(i), 1e-5f);
  }
  // A quadrilateral gets the mean of its four corners.
  EXPECT_FLOAT_EQ(cells(1), (nodes(1) + nodes(2) + nodes(5) + nodes(4)) / 4);
  // Ghost cells are not touched.
  for (int g = grid.ncells + 1; g <= grid.ncellsD; ++g) EXPECT_EQ(cells(g), -5.0f);
}

TEST_F(InterpTest, CellToNodeKeepsAConstantField) {
  read_mesh(gridtest::skewed_square());
  Array1<real> src(grid.ncellsD), dst;
  src.fill(1.75f);
  Array2<real> vdst;
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    interp_cell2node_scal(src, flow.state.iwet, dst, mode);
    interp_cell2node_vec(src, src, flow.state.iwet, vdst, mode);
    ASSERT_EQ(dst.size(), grid.nnodes);
    for (int n = 1; n <= grid.nnodes; ++n) {
      EXPECT_NEAR(dst(n), 1.75f, 1e-6f) << n;
      EXPECT_NEAR(vdst(1, n), 1.75f, 1e-6f);
      EXPECT_NEAR(vdst(2, n), 1.75f, 1e-6f);
    }
  }
}

TEST_F(InterpTest, CellToNodeOverWetCells) {
  read_mesh(gridtest::skewed_square());
  Array1<real> src(grid.ncellsD), dst;
  for (int i = 1; i <= grid.ncellsD; ++i) src(i) = static_cast<real>(i);
  // Node 1 (the south-west corner) lies in cell 1 only; node 9 (north-east) in cells 4 and 5.
  flow.state.iwet.fill(1);
  flow.state.iwet(1) = 0;
  interp_cell2node_scal(src, flow.state.iwet, dst, 0);
  EXPECT_EQ(dst(1), -999.0f);  // no wet cell around it
  // Node 9: cells 4 and 5 of areas 35 and 40, weighted by their reciprocal areas.
  const real w4 = (1 / 35.0f) / (1 / 35.0f + 1 / 40.0f);
  EXPECT_NEAR(dst(9), w4 * 4 + (1 - w4) * 5, 1e-5f);
  // With one of them dry the node takes the other cell's value exactly.
  flow.state.iwet(5) = 0;
  interp_cell2node_scal(src, flow.state.iwet, dst, 0);
  EXPECT_FLOAT_EQ(dst(9), 4.0f);
  // Mode 1 takes every listed cell, wet or dry.
  interp_cell2node_scal(src, flow.state.iwet, dst, 1);
  EXPECT_FLOAT_EQ(dst(1), 1.0f);
  EXPECT_NEAR(dst(9), w4 * 4 + (1 - w4) * 5, 1e-5f);
}

TEST(InterpBilinear, InverseOfTheMapReturnsTheLogicalPoint) {
  // A general quadrilateral in both vertex orders (the second listed clockwise), and a square.
  struct Quad {
    std::array<real, 4> x, y;
  };
  const std::array<Quad, 3> quads{{{{0, 4, 5, 1}, {0, 0, 3, 2}}, {{0, 1, 5, 4}, {0, 2, 3, 0}}, {{0, 1, 1, 0}, {0, 0, 1, 1}}}};
  for (const Quad& q : quads) {
    std::array<real, 4> a{}, b{}, w{};
    interp_bilin_coef(q.x, q.y, a, b);
    for (real l : {0.0f, 0.25f, 0.6f, 1.0f})
      for (real m : {0.0f, 0.4f, 0.9f}) {
        const real x = a[0] + a[1] * l + a[2] * m + a[3] * l * m;
        const real y = b[0] + b[1] * l + b[2] * m + b[3] * l * m;
        interp_bilin_inverse(a, b, x, y, w);
        const std::array<real, 4> expect{(1 - m) * (1 - l), (1 - m) * l, l * m, m * (1 - l)};
        for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(w[k], expect[k], 2e-5f) << l << " " << m;
        // The weights reproduce the point.
        EXPECT_NEAR(w[0] * q.x[0] + w[1] * q.x[1] + w[2] * q.x[2] + w[3] * q.x[3], x, 1e-4f);
      }
    interp_bilin_inverse(a, b, -3, -3, w);
    EXPECT_EQ(w, (std::array<real, 4>{0, 0, 0, 0}));
  }
}

TEST(InterpTaper, FallsFromOneToZero) {
  EXPECT_FLOAT_EQ(interp_cos_taper(0, 10), 1.0f);
  EXPECT_NEAR(interp_cos_taper(5, 10), 0.5f, 1e-6f);
  EXPECT_NEAR(interp_cos_taper(10, 10), 0.0f, 1e-6f);
  EXPECT_NEAR(interp_cos_taper(25, 10), 0.0f, 1e-6f);
}

TEST(InterpPointWeights, InverseDistanceAndMoments) {
  // One entity at the origin with cells at distances 1 and 2 (and a ghost past the limit).
  Array1<int> cnt(1);
  cnt(1) = 3;
  Array2<int> list(4, 1);
  list(1, 1) = 1;
  list(2, 1) = 2;
  list(3, 1) = 3;
  Array1<real> xe(1), ye(1), xc(3), yc(3);
  xc(1) = 1;
  xc(2) = -2;
  Array2<real> w(4, 1);
  interp_idw_power_weights(1, cnt, 4, list, xe, ye, 2, xc, yc, 1.0f, w);
  EXPECT_NEAR(w(1, 1), 2.0f / 3.0f, 1e-6f);  // 1/1 against 1/2
  EXPECT_NEAR(w(2, 1), 1.0f / 3.0f, 1e-6f);
  EXPECT_EQ(w(3, 1), 0.0f);
  // A cell centre on the point takes all the weight.
  xc(2) = 0;
  interp_idw_power_weights(1, cnt, 4, list, xe, ye, 2, xc, yc, 2.0f, w);
  EXPECT_FLOAT_EQ(w(1, 1), 0.0f);
  EXPECT_FLOAT_EQ(w(2, 1), 1.0f);
  // Moment weights of four cells around the entity are finite and sum to one.
  Array2<int> l4(4, 1);
  for (int j = 1; j <= 4; ++j) l4(j, 1) = j;
  cnt(1) = 4;
  Array1<real> x4(4), y4(4);
  x4(1) = 1; y4(1) = 0.5f;
  x4(2) = -1; y4(2) = 0.2f;
  x4(3) = 0.3f; y4(3) = 1;
  x4(4) = -0.2f; y4(4) = -1.5f;
  Array2<real> w4(4, 1);
  interp_moment_weights(1, cnt, 4, l4, xe, ye, 4, x4, y4, w4);
  real s = 0;
  for (int j = 1; j <= 4; ++j) s += w4(j, 1);
  EXPECT_NEAR(s, 1.0f, 1e-6f);
  EXPECT_TRUE(std::isfinite(w4(1, 1)));
}

}  // namespace
