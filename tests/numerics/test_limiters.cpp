// Slope limiters: the limiter functions against their published forms, the kernels on small
// hand-worked cases, and the dispatch by limiter code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "numerics/der_eval.hpp"
#include "numerics/der_limiters.hpp"
#include "numerics/der_test_grids.hpp"

using namespace tav;
using dertest::DerTest;

namespace {

// Published limiter functions psi(r) (Sweby's form: the limited slope is psi(r) times the
// upwind slope), for r > 0.
double psi_minmod(double r) { return std::min(r, 1.0); }
double psi_vanleer(double r) { return 2 * r / (1 + r); }
double psi_vanalbada(double r) { return (r * r + r) / (r * r + 1); }
double psi_mc(double r) { return std::min({2 * r, (1 + r) / 2, 2.0}); }
// Venkatakrishnan (1993) with the small constant 0.001 in numerator and denominator.
double venkat(double r) { return (r * r + 2 * r + 0.001) / (r * r + r + 2 + 0.001); }

}  // namespace

TEST(LimiterFunctions, MatchThePublishedForms) {
  struct Fn {
    const char* name;
    DerLimFn fn;
    double (*psi)(double);
  };
  // A central gradient is (1 + r) / 2 times the upwind slope, so the factor on it is
  // psi(r) * 2 / (1 + r).
  const Fn ratio_fns[] = {{"minmod", der_limfn_minmod, psi_minmod},
                          {"van Leer", der_limfn_vanleer, psi_vanleer},
                          {"van Albada", der_limfn_vanalbada, psi_vanalbada},
                          {"MUSCL", der_limfn_muscl, psi_mc}};
  for (const Fn& f : ratio_fns)
    for (double r : {0.1, 0.5, 1.0, 1.5, 2.0, 3.0, 10.0}) {
      EXPECT_NEAR(f.fn(static_cast<real>(r)), f.psi(r) * 2 / (1 + r), 1e-6) << f.name << " r=" << r;
      EXPECT_LE(f.fn(static_cast<real>(r)), 1.0f) << f.name << " r=" << r;
    }
  for (const Fn& f : ratio_fns)
    for (real r : {-2.0f, -0.5f, 0.0f}) EXPECT_EQ(f.fn(r), 0.0f) << f.name << " r=" << r;
  for (double r : {-1.0, 0.0, 0.25, 1.0, 1.5, 4.0}) {
    EXPECT_NEAR(der_limfn_bj(static_cast<real>(r)), std::clamp(r, 0.0, 1.0), 1e-7) << r;
    EXPECT_NEAR(der_limfn_venkat(static_cast<real>(r)), std::max(0.0, venkat(r)), 1e-6) << r;
  }
  // Venkatakrishnan's function passes 1 at r = 2 and exceeds it beyond.
  EXPECT_NEAR(der_limfn_venkat(2.0f), 1.0f, 1e-6);
  EXPECT_GT(der_limfn_venkat(3.0f), 1.0f);
}

namespace {

class Limiters : public DerTest {
 protected:
  // Three cells of 10 m in a row (cells 1, 2, 3 from west to east) with the gradient of the
  // middle cell from the central difference; the ghosts north and south of the middle cell
  // carry its own value, so its y gradient is zero and stays so.
  void row(double west, double centre, double east) {
    cart(3, 1, 10, 10);
    init(kDerCbgg, kLimMinmod);
    phi = zeros();
    phi(1) = static_cast<real>(west);
    phi(2) = static_cast<real>(centre);
    phi(3) = static_cast<real>(east);
    for (int i = grid.ncells + 1; i <= grid.ncellsD; ++i) {
      // Each ghost takes the value of the active cell it lies beside.
      for (int k = 1; k <= 4; ++k)
        if (grid.cell2cell(k, i) >= 1 && grid.cell2cell(k, i) <= grid.ncells) phi(i) = phi(grid.cell2cell(k, i));
    }
    gx = zeros();
    gy = zeros();
  }
  // Factor the code applies to the x gradient g of the middle cell.
  double factor(int code, double g) {
    gx(2) = static_cast<real>(g);
    gy(2) = 0.0f;
    der_grad_lim(phi, code, gx, gy);
    EXPECT_EQ(gy(2), 0.0f);
    return static_cast<double>(gx(2) / static_cast<real>(g));
  }
  Array1<real> phi, gx, gy;
};

}  // namespace

TEST_F(Limiters, TextbookValuesForZeroOneOneAndAHalf) {
  // West, centre, east 0, 1, 1.5 on a uniform grid: central gradient 0.075 per metre, slope
  // ratio r = 0.5. The ratio limiters give psi(r) * 2 / (1 + r); the bounds limiters look at the
  // face the cell holds (east: extrapolation 0.375 against a rise of 0.5, ratio 4/3).
  row(0, 1, 1.5);
  struct Case {
    int code;
    double want;
  };
  const Case cases[] = {
      {kLimMinmod, 2.0 / 3.0}, {kLimVanLeer, 8.0 / 9.0}, {kLimVanAlbada, 0.8},         {kLimMuscl, 1.0},
      {kLimBj, 1.0},           {kLimBjv, venkat(4.0 / 3.0)}, {kLimLcd, 1.0},           {kLimLcdv, 1.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(factor(c.code, 0.075), c.want, 1e-6) << der_limiter_name(c.code);
  // Codes outside the table do nothing.
  for (int code : {0, -1, 9}) EXPECT_EQ(factor(code, 0.075), 1.0) << code;
}

TEST_F(Limiters, BoundsCasesOfBarthJespersenAndVenkatakrishnan) {
  // Extrapolation reaching exactly the neighbourhood maximum (r = 1): 0, 1, 2 and a gradient of
  // 0.2 per metre put the east face (5 m away) at 2.
  row(0, 1, 2);
  EXPECT_NEAR(factor(kLimBj, 0.2), 1.0, 1e-6);
  EXPECT_NEAR(factor(kLimBjv, 0.2), 3.001 / 4.001, 1e-6);
  // Beyond the maximum: twice as steep, r = 1/2.
  EXPECT_NEAR(factor(kLimBj, 0.4), 0.5, 1e-6);
  // Extrapolations within 1e-6 of the cell value are left alone, even against a flat
  // neighbourhood; the ratio limiters see a local maximum there and flatten.
  row(0, 1, 1);
  EXPECT_EQ(factor(kLimBj, 1e-7), 1.0);
  EXPECT_EQ(factor(kLimBjv, 1e-7), 1.0);
  EXPECT_EQ(factor(kLimMinmod, 1e-7), 0.0);
}

TEST_F(Limiters, RatioLimitersAtExtremaAndFlatUpwindSide) {
  row(0, 1, 0.5);  // local maximum: r < 0
  for (int code : {kLimMinmod, kLimVanLeer, kLimVanAlbada, kLimMuscl}) EXPECT_EQ(factor(code, 0.1), 0.0) << code;
  row(1, 1, 3);  // upwind difference zero: left unchanged
  for (int code : {kLimMinmod, kLimVanLeer, kLimVanAlbada, kLimMuscl}) EXPECT_EQ(factor(code, 0.1), 1.0) << code;
}

TEST_F(Limiters, RatioLimiterScalesBySpacing) {
  // Columns 3, 1, 1: centres 1.5, 3.5, 4.5, so r = ((phi_E - phi) / (phi - phi_W)) * 2.
  cart_widths({3, 1, 1}, {2});
  init(kDerCbgg, kLimMinmod);
  phi = field([](double x, double) { return x * x; });
  gx = zeros();
  gy = zeros();
  // Differences 4.5^2 - 3.5^2 = 8 and 3.5^2 - 1.5^2 = 10: r = 0.8 * 2 = 1.6, minmod factor
  // min(1.6, 1) * 2 / 2.6.
  EXPECT_NEAR(factor(kLimMinmod, 7.0), 2.0 / 2.6, 1e-6);
}

TEST_F(Limiters, LinearFieldOnAUniformGridIsNotLimited) {
  // Every slope ratio is 1 and every face extrapolation half the rise to the neighbour.
  struct Case {
    double dx, dy;
    int scheme;
  };
  for (const Case& c : {Case{10, 10, kDerCbgg}, Case{10, 20, kDerCbgg}, Case{10, 20, kDerCbwlsfs}}) {
    reset_grid();
    reset_modules();
    cart(5, 4, c.dx, c.dy);
    for (int code = kLimMinmod; code <= kLimLcdv; ++code) {
      init(c.scheme, code);
      const Array1<real> f = field([](double x, double y) { return 2 * x + 3 * y; });
      Array1<real> dx = zeros(), dy = zeros();
      der_grad_eval(der.opts, code, f, dx, dy);
      for (int i = 1; i <= grid.ncells; ++i) {
        EXPECT_NEAR(dx(i), 2.0, 1e-5) << der_limiter_name(code) << " cell " << i;
        EXPECT_NEAR(dy(i), 3.0, 1e-5) << der_limiter_name(code) << " cell " << i;
      }
    }
  }
}

TEST_F(Limiters, RatioLimitersLeavePolygonsAlone) {
  pinwheel();
  init(kDerCbwlsfs, kLimMinmod);
  const Array1<real> f = field([](double x, double y) { return std::sin(3 * x) + y * y * y; });
  Array1<real> ref_x = zeros(), ref_y = zeros();
  der_grad_eval(der.opts, 0, f, ref_x, ref_y);
  for (int code : {kLimMinmod, kLimVanLeer, kLimVanAlbada, kLimMuscl}) {
    Array1<real> dx = ref_x, dy = ref_y;
    der_grad_lim(f, code, dx, dy);
    for (int i = 1; i <= grid.ncells; ++i) {
      EXPECT_EQ(dx(i), ref_x(i));
      EXPECT_EQ(dy(i), ref_y(i));
    }
  }
}

TEST_F(Limiters, FaceBoundsAtAPolygonWithAnEqualNeighbour) {
  // Triangle 1 (centroid (1, 1/3)) and its east neighbour triangle 2 hold the value 1, every
  // other cell 0. A gradient (1, 0.5) extrapolates to their common edge middle (1.5, 0.5) by
  // (1/2)(1) + (1/6)(0.5) > 0 against no rise; to the other two edges it falls by less than 1.
  pinwheel();
  init(kDerCbwlsfs);
  Array1<real> f = zeros();
  f(1) = f(2) = 1.0f;
  struct Case {
    int code;
    double factor;
  };
  for (const Case& c : {Case{kLimLcd, 0.0}, Case{kLimLcdv, 0.001 / 2.001}}) {
    Array1<real> dx = zeros(), dy = zeros();
    dx(1) = 1.0f;
    dy(1) = 0.5f;
    der_grad_lim(f, c.code, dx, dy);
    EXPECT_NEAR(dx(1), c.factor, 1e-7) << der_limiter_name(c.code);
    EXPECT_NEAR(dy(1), 0.5 * c.factor, 1e-7) << der_limiter_name(c.code);
  }
}

TEST_F(Limiters, JointCellUsesTheFarthestNeighbourOfEachSide) {
  // The big junction cell 1 with values 1.2 and 1.5 on its two east cells and 0 in its west
  // neighbour: r = ((1.5 - 1) / (1 - 0)) * rgx, rgx = 20 / 15 (west centre 20 m away, the last
  // east centre 15 m away); minmod factor min(r, 1) * 2 / (1 + r) with r = 2/3, i.e. 0.8.
  tel(dertest::junction_cells());
  init(kDerCbgg, kLimMinmod);
  phi = zeros();
  phi.fill(1.0f);
  phi(2) = 1.2f;
  phi(3) = 1.5f;
  phi(4) = 0.0f;
  gx = zeros();
  gy = zeros();
  gx(1) = 1.0f;
  gy(1) = 1.0f;
  der_grad_lim(phi, kLimMinmod, gx, gy);
  EXPECT_NEAR(gx(1), 0.8, 1e-6);
  EXPECT_EQ(gy(1), 1.0f);  // north and south ghosts equal the cell: left unchanged
  // Face bounds at the joint cell: with the gradient (0.01, 0) every face extrapolation stays
  // between 0 and the rise to its neighbour, so nothing changes for LCD and LCDV alike.
  for (int code : {kLimLcd, kLimLcdv}) {
    gx(1) = 0.01f;
    gy(1) = 0.0f;
    der_grad_lim(phi, code, gx, gy);
    EXPECT_EQ(gx(1), 0.01f) << code;
  }
}

TEST_F(Limiters, VectorFieldsAreLimitedComponentByComponent) {
  row(0, 1, 1.5);
  const Array1<real> u = phi;
  Array1<real> v = field([](double x, double) { return 0.1 * x; });  // linear: never limited
  for (int code = kLimMinmod; code <= kLimLcdv; ++code) {
    Array1<real> ux = zeros(), uy = zeros(), vx = zeros(), vy = zeros(), sx = zeros(), sy = zeros();
    der_gradvec_eval(der.opts, code, u, v, ux, uy, vx, vy);
    der_grad_eval(der.opts, code, u, sx, sy);
    EXPECT_EQ(ux(2), sx(2)) << der_limiter_name(code);
    EXPECT_NEAR(vx(2), 0.1, 1e-6) << der_limiter_name(code);
    Array1<real> lx = zeros(), ly = zeros(), mx = zeros(), my = zeros();
    der_gradvec_eval(der.opts, 0, u, v, lx, ly, mx, my);
    der_gradvec_lim(u, v, code, lx, ly, mx, my);
    EXPECT_EQ(lx(2), ux(2)) << der_limiter_name(code);
  }
}
