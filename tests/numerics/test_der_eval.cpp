// Gradient evaluation: exactness on linear and quadratic fields, the lagged cell-reconstruction
// correction at a refinement junction, the one-cell sums and the face-normal derivative.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "numerics/der_eval.hpp"
#include "numerics/der_test_grids.hpp"

using namespace tav;
using dertest::DerTest;

namespace {

class DerEval : public DerTest {
 protected:
  // Builds the grid of the named kind: "uniform" 5 x 4 cells of 10 x 20 m, "uneven" Cartesian
  // columns and rows of different widths, "telescoping" the junction, "unstructured" the pinwheel.
  void make(const std::string& kind) {
    reset_grid();
    reset_modules();
    if (kind == "uniform")
      cart(5, 4, 10, 20);
    else if (kind == "uneven")
      cart_widths({3, 1, 1, 2, 5}, {4, 2, 2, 1});
    else if (kind == "telescoping")
      tel(dertest::junction_cells());
    else
      pinwheel();
  }
  // Checks the gradient at every active cell against (gx, gy)(x, y), relative to the size of
  // the field's derivatives.
  static void expect_gradient(const Array1<real>& dx, const Array1<real>& dy, double (*gx)(double, double),
                              double (*gy)(double, double), double scale) {
    for (int i = 1; i <= grid.ncells; ++i) {
      EXPECT_NEAR(dx(i), gx(grid.x(i), grid.y(i)), 2e-6 * scale) << "cell " << i;
      EXPECT_NEAR(dy(i), gy(grid.x(i), grid.y(i)), 2e-6 * scale) << "cell " << i;
    }
  }
};

double lin(double x, double y) { return 2 * x + 3 * y; }
double two(double, double) { return 2; }
double three(double, double) { return 3; }
double sq(double x, double) { return x * x; }
double twice_x(double x, double) { return 2 * x; }
double zero(double, double) { return 0; }

}  // namespace

TEST_F(DerEval, LinearFieldIsExact) {
  struct Case {
    const char* grid;
    int scheme;
  };
  const Case cases[] = {{"uniform", kDerCbgg},      {"uniform", kDerCbfd},         {"uniform", kDerCbwlsfs},
                        {"uneven", kDerCbgg},       {"uneven", kDerCbfd},          {"uneven", kDerCbwlsfs},
                        {"telescoping", kDerCbwlsfs}, {"unstructured", kDerCbwlsfs}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.grid) + " " + std::string(der_scheme_name(c.scheme)));
    make(c.grid);
    init(c.scheme);
    const Array1<real> phi = field(lin);
    for (const DerCoefRec* r : {&der.opts, &der.opts2}) {
      Array1<real> dx = zeros(), dy = zeros();
      der_grad_eval(*r, 0, phi, dx, dy);
      expect_gradient(dx, dy, two, three, 3);
    }
  }
}

TEST_F(DerEval, QuadraticFieldIsExactWithCentralDifferences) {
  // Green-Gauss and least squares reduce to the central difference on a uniform grid, the finite
  // difference is the three-point central difference on any spacing: all exact for x^2.
  struct Case {
    const char* grid;
    int scheme;
  };
  const Case cases[] = {{"uniform", kDerCbgg}, {"uniform", kDerCbfd}, {"uniform", kDerCbwlsfs}, {"uneven", kDerCbfd}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.grid) + " " + std::string(der_scheme_name(c.scheme)));
    make(c.grid);
    init(c.scheme);
    const Array1<real> phi = field(sq);
    Array1<real> dx = zeros(), dy = zeros();
    der_grad_eval(der.opts, 0, phi, dx, dy);
    expect_gradient(dx, dy, twice_x, zero, 100);
  }
}

TEST_F(DerEval, LimiterCodeOutsideTheTableLeavesTheGradient) {
  // On the uneven grid the quadratic field has real slope changes, which limiters 1..8 act on.
  make("uneven");
  init(kDerCbfd, kLimMinmod);
  const Array1<real> phi = field([](double x, double y) { return x * x * x + y * y; });
  Array1<real> ref_x = zeros(), ref_y = zeros();
  der_grad_eval(der.opts, 0, phi, ref_x, ref_y);
  Array1<real> lim_x = zeros(), lim_y = zeros();
  der_grad_eval(der.opts, kLimMinmod, phi, lim_x, lim_y);
  int changed = 0;
  for (int i = 1; i <= grid.ncells; ++i) changed += lim_x(i) != ref_x(i) ? 1 : 0;
  EXPECT_GT(changed, 0);
  for (int code : {-1, 9, 100}) {
    Array1<real> dx = zeros(), dy = zeros(), ux = zeros(), uy = zeros(), vx = zeros(), vy = zeros();
    der_grad_eval(der.opts, code, phi, dx, dy);
    der_gradvec_eval(der.opts, code, phi, phi, ux, uy, vx, vy);
    for (int i = 1; i <= grid.ncells; ++i) {
      EXPECT_EQ(dx(i), ref_x(i));
      EXPECT_EQ(ux(i), ref_x(i));
      EXPECT_EQ(vy(i), ref_y(i));
    }
  }
}

TEST_F(DerEval, DryCellAndGhostEntries) {
  make("uniform");
  flow.state.iwet(8) = flow.state.iwet1(8) = 0;
  init(kDerCbgg);
  const Array1<real> phi = field(lin);
  Array1<real> dx = zeros(), dy = zeros();
  for (int i = grid.ncells + 1; i <= grid.ncellsD; ++i) dx(i) = dy(i) = 7.0f;
  dx(8) = dy(8) = 5.0f;
  der_grad_eval(der.opts2, kLimVanLeer, phi, dx, dy);
  EXPECT_EQ(dx(8), 0.0f);
  EXPECT_EQ(dy(8), 0.0f);
  for (int i = grid.ncells + 1; i <= grid.ncellsD; ++i) {
    EXPECT_EQ(dx(i), 7.0f);
    EXPECT_EQ(dy(i), 7.0f);
  }
}

TEST_F(DerEval, CellReconstructionLagsOneEvaluationAtAJunction) {
  make("telescoping");
  init(kDerCbggcr);
  ASSERT_EQ(der.scheme, kDerCbggcr);
  // phi = y^2 (ghosts included). Worked by hand from the face values (1 - w) phi_i + w phi_n:
  //   cell 1 (20 x 20 at the origin): east faces to cells 2 and 3, w = 2/3, values 50/3 each,
  //     gx = 2 (50/3)(10) / 400 = 5/6, gy = 0 (ghost values 400 north and south);
  //   cell 2 (10 x 10 at (15,5)): east ghost 25, west face (2/3) 25 + (1/3) 0 = 50/3:
  //     gx = (250 - 500/3) / 100 = 5/6; gy = ((25 + 225)/2 - (25 + 25)/2)(10) / 100 = 10;
  //   cell 3 mirrors cell 2: gx = 5/6, gy = -10.
  // The x correction of cell 1 is -1/12 gy(2) + 1/12 gy(3) of the previous evaluation.
  const Array1<real> phi = field([](double, double y) { return y * y; });
  Array1<real> dx = zeros(), dy = zeros();
  for (int i = grid.ncells + 1; i <= grid.ncellsD; ++i) dx(i) = dy(i) = -3.0f;
  struct Want {
    double gx1, gy1, gx2, gy2, gx3, gy3;
  };
  const Want first{5.0 / 6.0, 0.0, 5.0 / 6.0, 10.0, 5.0 / 6.0, -10.0};
  const Want second{5.0 / 6.0 - 10.0 / 12.0 - 10.0 / 12.0, 0.0, 5.0 / 6.0, 10.0, 5.0 / 6.0, -10.0};
  for (const Want& w : {first, second, second}) {
    der_grad_eval(der.opts2, 0, phi, dx, dy);
    EXPECT_NEAR(dx(1), w.gx1, 1e-5);
    EXPECT_NEAR(dy(1), w.gy1, 1e-5);
    EXPECT_NEAR(dx(2), w.gx2, 1e-5);
    EXPECT_NEAR(dy(2), w.gy2, 1e-5);
    EXPECT_NEAR(dx(3), w.gx3, 1e-5);
    EXPECT_NEAR(dy(3), w.gy3, 1e-5);
    EXPECT_NEAR(dx(4), 0.0, 1e-6);  // the simple cell: plain sum every time
  }
  for (int i = grid.ncells + 1; i <= grid.ncellsD; ++i) EXPECT_EQ(dx(i), -3.0f);

  // The one-cell sums never correct: cell 1 keeps the plain Green-Gauss value.
  real gx = 0, gy = 0, sx = 0, sy = 0, ax = 0, by = 0;
  der_grad_cell_scalar(der.opts2, 1, phi, gx, gy);
  der_sumx(der.opts2, 1, phi, sx);
  der_sumy(der.opts2, 1, phi, sy);
  der_grad_cell(der.opts2, 1, phi, phi, ax, by);
  EXPECT_NEAR(gx, 5.0 / 6.0, 1e-5);
  EXPECT_EQ(sx, gx);
  EXPECT_EQ(ax, gx);
  EXPECT_NEAR(gy, 0.0, 1e-5);
  EXPECT_EQ(sy, gy);
  EXPECT_EQ(by, gy);
}

TEST_F(DerEval, VectorComponentsCorrectWithTheirOwnPreviousGradients) {
  make("telescoping");
  init(kDerCbggcr);
  // u = y^2 and v = 2 y^2: the second evaluation corrects cell 1 by -5/3 and -10/3 in x.
  const Array1<real> u = field([](double, double y) { return y * y; });
  const Array1<real> v = field([](double, double y) { return 2 * y * y; });
  Array1<real> ux = zeros(), uy = zeros(), vx = zeros(), vy = zeros();
  der_gradvec_eval(der.opts2, 0, u, v, ux, uy, vx, vy);
  EXPECT_NEAR(ux(1), 5.0 / 6.0, 1e-5);
  EXPECT_NEAR(vx(1), 5.0 / 3.0, 1e-5);
  der_gradvec_eval(der.opts2, 0, u, v, ux, uy, vx, vy);
  EXPECT_NEAR(ux(1), 5.0 / 6.0 - 5.0 / 3.0, 1e-5);
  EXPECT_NEAR(vx(1), 5.0 / 3.0 - 10.0 / 3.0, 1e-5);
  EXPECT_NEAR(vy(2), 20.0, 1e-4);
  // The scalar evaluation of each component gives the same.
  Array1<real> sx = zeros(), sy = zeros();
  der_grad_eval(der.opts2, 0, v, sx, sy);
  der_grad_eval(der.opts2, 0, v, sx, sy);
  for (int i = 1; i <= grid.ncells; ++i) {
    EXPECT_EQ(sx(i), vx(i));
    EXPECT_EQ(sy(i), vy(i));
  }
}

TEST_F(DerEval, CellReconstructionOnPolygonsConvergesToTheLinearGradient) {
  // Every face middle of the pinwheel lies where the two centres' reconstructions meet, so the
  // corrected Green-Gauss gradient of a linear field has the exact gradient as its fixed point.
  make("unstructured");
  init(kDerCbggcr);
  const Array1<real> phi = field(lin);
  Array1<real> dx = zeros(), dy = zeros();
  der_grad_eval(der.opts, 0, phi, dx, dy);
  const double first = std::fabs(dx(1) - 2.0) + std::fabs(dy(1) - 3.0);
  EXPECT_GT(first, 0.1);  // plain Green-Gauss misses on triangles
  for (int n = 0; n < 60; ++n) der_grad_eval(der.opts, 0, phi, dx, dy);
  expect_gradient(dx, dy, two, three, 3);
}

TEST_F(DerEval, NonSimpleEvaluation) {
  // Telescoping: only the joint cells 1..3 are written, without limiter.
  make("telescoping");
  init(kDerCbgg, kLimMinmod);
  const Array1<real> phi = field([](double x, double y) { return x * x + y; });
  Array1<real> dx = zeros(), dy = zeros(), ref_x = zeros(), ref_y = zeros();
  dx.fill(9.0f);
  dy.fill(9.0f);
  der_grad_eval_nonsimple(der.opts, kLimMinmod, phi, dx, dy);
  der_grad_all(der.opts, phi, phi, ref_x, ref_y);
  for (int i : {1, 2, 3}) {
    EXPECT_EQ(dx(i), ref_x(i)) << i;
    EXPECT_EQ(dy(i), ref_y(i)) << i;
  }
  EXPECT_EQ(dx(4), 9.0f);
  EXPECT_EQ(dy(4), 9.0f);

  // Unstructured: the full evaluation, limiter included.
  make("unstructured");
  init(kDerCbwlsfs, kLimBj);
  const Array1<real> q = field([](double x, double y) { return x * x * y; });
  Array1<real> ax = zeros(), ay = zeros(), bx = zeros(), by = zeros();
  der_grad_eval_nonsimple(der.opts, kLimBj, q, ax, ay);
  der_grad_eval(der.opts, kLimBj, q, bx, by);
  for (int i = 1; i <= grid.ncells; ++i) {
    EXPECT_EQ(ax(i), bx(i));
    EXPECT_EQ(ay(i), by(i));
  }
}

TEST_F(DerEval, GradAllWithAnEmptyXStencil) {
  make("uniform");
  init(kDerCbfd);
  // Cell 7 (second row, second column) with both x neighbours dry: no x stencil.
  flow.state.iwet(6) = flow.state.iwet(8) = 0;
  der_update_wetdry(flow.state.iwet, flow.state.iwet1);
  ASSERT_EQ(der.opts2.x_count(7), 0);
  const Array1<real> a = field(lin);
  const Array1<real> b = field([](double, double y) { return y * y; });
  Array1<real> ax = zeros(), by = zeros();
  der_grad_all(der.opts2, a, b, ax, by);
  EXPECT_EQ(ax(7), 0.0f);
  EXPECT_NEAR(by(7), 2.0 * grid.y(7), 1e-4);
  EXPECT_NEAR(ax(1), 2.0, 1e-5);
}

TEST_F(DerEval, FaceNormalDerivative) {
  make("telescoping");
  const Array1<real> phi = field([](double, double y) { return y * y; });
  Array1<real> gx = zeros(), gy = zeros();
  gy(1) = 1.0f;
  gy(2) = 2.0f;
  // Face 2 of cell 1 leads to cell 2, 15 m apart along the normal; the tangential offsets are
  // +5 (cell 1) and -5 (cell 2): (25 - 0 - 5 (1) + (-5)(2)) / 15.
  EXPECT_NEAR(der_face_normal_deriv(1, 2, phi, gx, gy), 10.0 / 15.0, 1e-6);
  // Face 1 of cell 1 leads to the ghost 20 m north: the plain difference quotient.
  const int g = grid.cell2cell(1, 1);
  ASSERT_GT(g, grid.ncells);
  EXPECT_NEAR(der_face_normal_deriv(1, 1, phi, gx, gy), 400.0 / 20.0, 1e-5);
}
