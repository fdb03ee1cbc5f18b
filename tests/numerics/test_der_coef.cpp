// Stencil builders: Green-Gauss, finite differences, weighted least squares and the
// cell-reconstruction correction tables, checked against weights worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "numerics/der_coef.hpp"
#include "numerics/der_test_grids.hpp"

using namespace tav;
using dertest::DerTest;
using dertest::expect_stencil;

using DerCoef = DerTest;

TEST_F(DerCoef, GreenGaussOnAUniformGridIsTheCentralDifference) {
  // 3 x 3 cells of 10 m: the centre cell 5 has N 8, E 6, S 2, W 4.
  cart(3, 3, 10, 10);
  init(kDerCbgg);
  for (const DerCoefRec* r : {&der.opts, &der.opts2}) {
    expect_stencil(stencil_x(*r, 5), {{6, 0.05}, {4, -0.05}});
    expect_stencil(stencil_y(*r, 5), {{8, 0.05}, {2, -0.05}});
  }
}

TEST_F(DerCoef, GreenGaussDryNeighbourAndDryCell) {
  cart(3, 3, 10, 10);
  flow.state.iwet(6) = 0;
  flow.state.iwet1(6) = 0;
  init(kDerCbgg);
  // East neighbour dry: the east face takes the cell's own value in the wet/dry-aware set.
  expect_stencil(stencil_x(der.opts2, 5), {{5, 0.05}, {4, -0.05}});
  expect_stencil(stencil_y(der.opts2, 5), {{8, 0.05}, {2, -0.05}});
  expect_stencil(stencil_x(der.opts, 5), {{6, 0.05}, {4, -0.05}});
  // The dry cell itself: empty in the aware set, full in the other.
  EXPECT_EQ(der.opts2.x_count(6), 0);
  EXPECT_EQ(der.opts2.y_count(6), 0);
  EXPECT_EQ(der.opts.x_count(6), 2);
}

TEST_F(DerCoef, GreenGaussStopsWhenFaceNormalsDoNotClose) {
  cart(3, 3, 10, 10);
  grid.dsx(2, 5) = 12.0f;  // east face longer than the west face
  std::string text = fatal_text([&] { init(kDerCbgg); });
  EXPECT_NE(text.find("ERROR: Problem calculating gradient coefficients"), std::string::npos) << text;
  EXPECT_NE(text.find(" 5 0.02"), std::string::npos) << text;  // cell and the x sum
  EXPECT_NE(text.find("wcxt: "), std::string::npos) << text;
  EXPECT_NE(text.find("wcyt: "), std::string::npos) << text;
}

TEST_F(DerCoef, FiniteDifferenceWeightsOnUnevenSpacing) {
  // Column widths 3, 1, 1: the middle cell has hW = 2 and hE = 1.
  cart_widths({3, 1, 1}, {2});
  init(kDerCbfd);
  // Second-order three-point difference: E hW / (hE (hE + hW)) = 2/3, W -hE / (hW (hE + hW))
  // = -1/6, cell -1/2.
  expect_stencil(stencil_x(der.opts, 2), {{2, -0.5}, {3, 2.0 / 3.0}, {1, -1.0 / 6.0}});
  // One row: north and south are ghosts one row height away: central difference.
  const int gn = grid.cell2cell(1, 2), gs = grid.cell2cell(3, 2);
  expect_stencil(stencil_y(der.opts, 2), {{gn, 0.25}, {gs, -0.25}});
}

TEST_F(DerCoef, FiniteDifferenceOneSidedAndEmpty) {
  cart(3, 3, 10, 10);
  flow.state.iwet(6) = 0;  // east of the centre
  flow.state.iwet1(6) = 0;
  init(kDerCbfd);
  // Backward difference towards the usable west side: (phi(5) - phi(4)) / 10.
  expect_stencil(stencil_x(der.opts2, 5), {{5, 0.1}, {4, -0.1}});
  real gx = 0, gy = 0;
  const Array1<real> plane = field([](double x, double y) { return 2 * x + 3 * y; });
  der_grad_cell_scalar(der.opts2, 5, plane, gx, gy);
  EXPECT_NEAR(gx, 2.0, 1e-5);
  EXPECT_NEAR(gy, 3.0, 1e-5);
  // Both east and west dry: no x stencil, the y stencil unaffected.
  flow.state.iwet(4) = 0;
  der_update_wetdry(flow.state.iwet, flow.state.iwet1);
  EXPECT_EQ(der.opts2.x_count(5), 0);
  expect_stencil(stencil_y(der.opts2, 5), {{8, 0.05}, {2, -0.05}});
}

TEST_F(DerCoef, FiniteDifferenceRefusedOffRegularGrids) {
  for (bool telescoping : {true, false}) {
    reset_grid();
    if (telescoping)
      tel(dertest::junction_cells());
    else
      pinwheel();
    std::string text = fatal_text([&] { init(kDerCbfd); });
    EXPECT_NE(text.find("ERROR: Cannot use CBFD scheme for Telescoping or Unstructured Grids"), std::string::npos)
        << text;
  }
}

TEST_F(DerCoef, LeastSquaresWeightsForEachInverseDistancePower) {
  // Middle cell of the columns 3, 1, 1: west neighbour 2 away, east 1 away. The x weights solve
  // the weighted normal equation Sxx gx = sum w^2 dx (phi_n - phi_i), Sxx = sum w^2 dx^2, w = 1/d^p.
  struct Case {
    int p;
    double e, w, c;
  };
  const Case cases[] = {
      {0, 1.0 / 5.0, -2.0 / 5.0, 1.0 / 5.0},    // Sxx = 1 + 4
      {1, 1.0 / 2.0, -1.0 / 4.0, -1.0 / 4.0},   // Sxx = 1 + 1
      {2, 4.0 / 5.0, -1.0 / 10.0, -7.0 / 10.0}, // Sxx = 1 + 1/4
  };
  cart_widths({3, 1, 1}, {2});
  for (const Case& c : cases) {
    SCOPED_TRACE("p = " + std::to_string(c.p));
    init(kDerCbwlsfs, 0, c.p);
    expect_stencil(stencil_x(der.opts, 2), {{2, c.c}, {3, c.e}, {1, c.w}});
  }
}

TEST_F(DerCoef, LeastSquaresOnAUniformGridIsTheCentralDifferenceAtAnyScale) {
  // The conditioning test does not depend on the cell size through the weights 1/d^p.
  struct Case {
    double dx;
    int p;
  };
  for (const Case& c : {Case{10, 0}, Case{10, 1}, Case{10, 2}, Case{1000, 2}, Case{0.001, 0}}) {
    SCOPED_TRACE("dx " + std::to_string(c.dx) + " p " + std::to_string(c.p));
    reset_grid();
    cart(3, 3, c.dx, c.dx);
    const std::size_t before = con.text().size();
    init(kDerCbwlsfs, 0, c.p);
    EXPECT_EQ(con.text().size(), before) << con.text().substr(before);
    const double h = 1.0 / (2.0 * c.dx);
    expect_stencil(stencil_x(der.opts, 5), {{6, h}, {4, -h}}, 1e-5 * h);
    expect_stencil(stencil_y(der.opts, 5), {{8, h}, {2, -h}}, 1e-5 * h);
  }
}

TEST_F(DerCoef, IllConditionedLeastSquaresFallsBackToGreenGauss) {
  // 3 x 3 grid whose south-west full cell is inactive: active numbers are full numbers minus 1.
  // The centre is full cell 5, active 4; its north 7, east 5, south 1, west 3 (active).
  struct Case {
    std::vector<int> dry;  // active cells
    std::vector<std::pair<int, double>> x, y;
  };
  const double h = 0.05;
  const Case cases[] = {
      // Only the east neighbour usable: one direction, singular normal matrix.
      {{7, 1, 3}, {{4, -h}, {5, h}}, {}},
      // East and west usable, on one line through the centre.
      {{7, 1}, {{5, h}, {3, -h}}, {}},
  };
  for (const Case& c : cases) {
    reset_grid();
    reset_modules();
    cart(3, 3, 10, 10, {0, 1, 1, 1, 1, 1, 1, 1, 1});
    ASSERT_EQ(grid.idfull(4), 5);
    for (int d : c.dry) flow.state.iwet(d) = flow.state.iwet1(d) = 0;
    const std::size_t before = con.text().size();
    init(kDerCbwlsfs);
    const std::string text = con.text().substr(before);
    EXPECT_NE(text.find("WARNING: Problem in Cell-based weighted least-squares method\n  Ill conditioned matrix\n"
                        "  Cell: 5\n  Calculating using CBGG"),
              std::string::npos)
        << text;
    // Only the centre falls back.
    EXPECT_EQ(text.find("Cell: ", text.find("Cell: 5") + 1), std::string::npos) << text;
    expect_stencil(stencil_x(der.opts2, 4), c.x);
    expect_stencil(stencil_y(der.opts2, 4), c.y);
  }
}

TEST_F(DerCoef, CorrectionTablesAtARefinementJunction) {
  tel(dertest::junction_cells());
  init(kDerCbggcr);
  ASSERT_EQ(der.scheme, kDerCbggcr);
  // The junction geometry the weights are worked from: the big cell's east faces are 10 m long
  // with the face centres 5 m north and south of its centre; the small cells see the big one's
  // centre 5 m south and north along their west face; face weight of the big cell 20 / 30.
  ASSERT_EQ(grid.cell2cell(2, 1), 2);
  ASSERT_EQ(grid.cell2cell(3, 1), 3);
  EXPECT_FLOAT_EQ(grid.rpy(2, 1), 5.0f);
  EXPECT_FLOAT_EQ(grid.rpy(grid.geom_kback(2, 1), 2), -5.0f);
  EXPECT_FLOAT_EQ(grid.rpy(grid.geom_kback(3, 1), 3), 5.0f);
  EXPECT_FLOAT_EQ(interp.wf(2, 1), 2.0f / 3.0f);
  // x correction of cell 1: w Sx rpy(back) / A = (2/3)(10)(-/+5)/400 = -/+1/12 for cells 2, 3;
  // its own share (1/3)(10)(5 - 5)/400 vanishes.
  for (const DerCoefRec* r : {&der.opts, &der.opts2}) {
    ASSERT_EQ(r->ncrx(1), 2);
    EXPECT_EQ(r->icrx(1, 1), 2);
    EXPECT_EQ(r->icrx(2, 1), 3);
    EXPECT_NEAR(r->wcrxy(1, 1), -1.0 / 12.0, 1e-7);
    EXPECT_NEAR(r->wcrxy(2, 1), 1.0 / 12.0, 1e-7);
    // North and south of the big cell are ghosts: no y correction.
    EXPECT_EQ(r->ncry(1), 0);
    // The small cells share their junction face with cell 1, which holds it; the face between
    // them joins equal sizes. Cell 4 is simple.
    for (int i : {2, 3, 4}) {
      EXPECT_EQ(r->ncrx(i), 0) << i;
      EXPECT_EQ(r->ncry(i), 0) << i;
    }
  }
}

TEST_F(DerCoef, CorrectionTablesOfPolygonalCells) {
  pinwheel();
  init(kDerCbggcr);
  ASSERT_EQ(der.scheme, kDerCbggcr);
  // Triangle 1 (south): faces 1 boundary, 2 towards triangle 2, 3 towards triangle 4. The cell
  // comes first, then its two active neighbours; ghosts take no part.
  const DerCoefRec& r = der.opts;
  ASSERT_EQ(r.ncrx(1), 3);
  EXPECT_EQ((std::vector<int>{r.icrx(1, 1), r.icrx(2, 1), r.icrx(3, 1)}), (std::vector<int>{1, 2, 4}));
  // Triangle 1 (area 1) has its centroid at (1, 1/3), triangle 2 at (5/3, 1). Their common edge
  // runs from (2,0) to (1,1): Sx = Sy = 1, middle (1.5, 0.5), both centroids 1/(3 sqrt 2) from it
  // (w = 1/2). Centre-to-middle vectors (1/2, 1/6) and (-1/6, -1/2) lose their normal parts
  // (1/3, 1/3) and (-1/3, -1/3): both tangential offsets are (1/6, -1/6).
  // Entry of triangle 2: w S rp2 / A = (1/2)(1)(+-1/6).
  EXPECT_NEAR(r.wcrxx(2, 1), 1.0 / 12.0, 1e-6);
  EXPECT_NEAR(r.wcrxy(2, 1), -1.0 / 12.0, 1e-6);
  EXPECT_NEAR(r.wcryx(2, 1), 1.0 / 12.0, 1e-6);
  EXPECT_NEAR(r.wcryy(2, 1), -1.0 / 12.0, 1e-6);
  // Face 3 towards triangle 4 (edge (1,1) to (0,0), normal (-1,1)/sqrt 2, Sx = -1, Sy = 1);
  // edge middle (0.5, 0.5), r1 = (-0.5, 1/6), normal part (1/3)(-1, 1), rp1 = (-1/6, -1/6);
  // triangle 4 centroid (1/3, 1): r4 = (1/6, -0.5), normal part (1/3)(1,-1), rp4 = (-1/6, -1/6).
  EXPECT_NEAR(r.wcrxx(3, 1), 1.0 / 12.0, 1e-6);   // (1/2)(-1)(-1/6)
  EXPECT_NEAR(r.wcrxy(3, 1), 1.0 / 12.0, 1e-6);
  EXPECT_NEAR(r.wcryx(3, 1), -1.0 / 12.0, 1e-6);
  EXPECT_NEAR(r.wcryy(3, 1), -1.0 / 12.0, 1e-6);
  // Own share: (1 - w) S rp1 over both faces: x-x (1/2)(1)(1/6) + (1/2)(-1)(-1/6) = 1/6,
  // x-y (1/2)(1)(-1/6) + (1/2)(-1)(-1/6) = 0, y-x (1/2)(1/6) + (1/2)(-1/6) = 0,
  // y-y (1/2)(-1/6) + (1/2)(-1/6) = -1/6.
  EXPECT_NEAR(r.wcrxx(1, 1), 1.0 / 6.0, 1e-6);
  EXPECT_NEAR(r.wcrxy(1, 1), 0.0, 1e-6);
  EXPECT_NEAR(r.wcryx(1, 1), 0.0, 1e-6);
  EXPECT_NEAR(r.wcryy(1, 1), -1.0 / 6.0, 1e-6);
}
