/*
 * Checks the interpolation weights for triangles, quadrilaterals and polygons, the one-dimensional
 * fits, and what happens when a fit cannot be formed. The numeric tests call the kernels directly
 * and compare with hand-worked values. The failure tests capture the console and run in a fixture
 * that resets module state and gives each test its own log path.
 */
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "common/diag.hpp"
#include "input/interp_kernels.hpp"
#include "run/run_main.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

using namespace tav;

namespace {

struct TriCase {
  real x, y;
  std::array<real, 3> w;  // expected weights
};

TEST(InterpKernels, TriangleWeightsAtVerticesEdgesAndOutside) {
  // A large-offset triangle: weights do not depend on the coordinate origin.
  const std::array<real, 3> xt{1000.0f, 1040.0f, 1010.0f}, yt{5000.0f, 5000.0f, 5030.0f};
  // The last case by hand, relative to the first vertex: the point is (60, -10) and the others are
  // (40, 0) and (10, 30). Then w[2] = -10/30, w[1] = (60 + 10/3)/40 = 1.58333, and w[0] = -0.25
  // closes the sum to 1. Outside points are thus extrapolated, not clamped.
  const std::array<TriCase, 5> cases{{
      {1000.0f, 5000.0f, {1, 0, 0}},
      {1010.0f, 5030.0f, {0, 0, 1}},
      {1020.0f, 5000.0f, {0.5f, 0.5f, 0}},       // mid-edge: 0 at the opposite vertex
      {1025.0f, 5015.0f, {0, 0.5f, 0.5f}},
      {1060.0f, 4990.0f, {-0.25f, 1.5833333f, -0.3333333f}},  // outside: two negative weights
  }};
  for (const TriCase& c : cases) {
    std::array<real, 3> w;
    interp_tri_weights(c.x, c.y, xt, yt, w);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(w[k], c.w[k], 2e-5f) << c.x << "," << c.y << " k=" << k;
    EXPECT_NEAR(w[0] + w[1] + w[2], 1.0f, 1e-6f);
    // A linear field is reproduced.
    auto f = [](real x, real y) { return 3.0f + 0.25f * (x - 1000) - 0.5f * (y - 5000); };
    EXPECT_NEAR(w[0] * f(xt[0], yt[0]) + w[1] * f(xt[1], yt[1]) + w[2] * f(xt[2], yt[2]), f(c.x, c.y), 1e-3f);
  }
}

TEST(InterpKernels, InverseDistanceWeightsOfQuadrilateralsAndPolygons) {
  const std::array<real, 4> xq{0, 10, 10, 0}, yq{0, 0, 20, 20};
  std::array<real, 4> w;
  interp_quad_weights(5, 10, xq, yq, w);  // centre: equal distances
  for (real v : w) EXPECT_NEAR(v, 0.25f, 1e-6f);
  // The distance to this corner is zero, yet the weight must stay finite and strictly below 1,
  // leaving the other corners a positive share.
  interp_quad_weights(10, 0, xq, yq, w);  // on a corner: nearly 1 there, small elsewhere
  EXPECT_GT(w[1], 0.99999f);
  EXPECT_LT(w[1], 1.0f);
  EXPECT_GT(w[0], 0.0f);
  // wp is longer than the three vertices and starts at -1, so the zeros expected in slots 3 to 5
  // show that the call clears the unused tail.
  std::vector<real> xp{0, 4, 4}, yp{0, 0, 3}, wp(6, -1.0f);
  interp_poly_weights(0, 0, 3, xp, yp, wp);
  EXPECT_GT(wp[0], 0.99999f);
  for (int k = 3; k < 6; ++k) EXPECT_EQ(wp[k], 0.0f);
  interp_poly_weights(2, 1, 3, xp, yp, wp);
  EXPECT_NEAR(wp[0] + wp[1] + wp[2], 1.0f, 1e-6f);
}

TEST(InterpKernels, OneDimensionalHelpers) {
  const std::array<real, 2> x2{1, 3}, y2{10, 20};
  EXPECT_EQ(interp_linear_2pt(x2, y2, 0), 10.0f);
  EXPECT_EQ(interp_linear_2pt(x2, y2, 2), 15.0f);
  EXPECT_EQ(interp_linear_2pt(x2, y2, 9), 20.0f);
  const std::array<real, 3> x3{0, 1, 3};
  auto q = [](real x) { return 2.0f - x + 0.5f * x * x; };
  const std::array<real, 3> y3{q(0), q(1), q(3)};
  for (real x : {0.0f, 0.4f, 2.2f, 3.0f}) EXPECT_NEAR(interp_quadratic_3pt(x3, y3, x), q(x), 1e-5f) << x;
  // Outside the abscissas the end value is held: the parabola itself would give 3.5 at -1, but
  // q(0) = 2 is expected.
  EXPECT_EQ(interp_quadratic_3pt(x3, y3, -1), q(0));
  EXPECT_EQ(interp_quadratic_3pt(x3, y3, 7), q(3));

  const std::vector<real> x{0, 1, 2, 4, 8};
  // start is the interval to search from and i the one expected, both counted from 1; w1 and w2
  // belong to x(i) and x(i+1). For xi = 3 the interval is 2 to 4, so i = 3 with equal weights.
  // Beyond either end, the nearest end point takes all the weight.
  struct Case {
    real xi;
    int start, i;
    real w1, w2;
  };
  const std::array<Case, 7> cases{{
      {-1, 3, 1, 1, 0},
      {9, 1, 4, 0, 1},
      {8, 1, 4, 0, 1},        // the last abscissa: the last interval
      {3, 1, 3, 0.5f, 0.5f},  // forward scan
      {0.25f, 4, 1, 0.75f, 0.25f},  // backward scan
      {6, 0, 4, 0.5f, 0.5f},  // start below 1
      {0.5f, 17, 1, 0.5f, 0.5f},  // start beyond n - 1
  }};
  for (const Case& c : cases) {
    // plin_fit reads i as its starting guess and overwrites it with the interval found.
    int i = c.start;
    real w1, w2;
    plin_fit(5, x, c.xi, i, w1, w2);
    EXPECT_EQ(i, c.i) << c.xi;
    EXPECT_FLOAT_EQ(w1, c.w1) << c.xi;
    EXPECT_FLOAT_EQ(w2, c.w2) << c.xi;
  }
}

class KernelStop : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    // Set after the reset, so that nothing the reset does to diag can replace this path.
    diag.file = dir.file("TAV_DIAG.txt");
  }
  tavtest::TempDir dir;
};

TEST_F(KernelStop, DegenerateTriangleDumpsToConsoleAndStops) {
  // Collinear vertices with extent in x and y, and a triangle flat in y.
  const std::array<std::array<real, 3>, 2> ys{{{0, 1, 2}, {5, 5, 5}}};
  // The console capture is created anew for each triangle, so the line count below covers one
  // failure only.
  for (const auto& yt : ys) {
    tavtest::Console con;  // no console input: the pause must not wait
    const std::array<real, 3> xt{0, 1, 2};
    std::array<real, 3> w;
    // The lambda would return 0 if the call came back, so a result of 1 shows that the stop was
    // taken.
    const int rc = run_protected([&] {
      interp_tri_weights(0.5f, 0.5f, xt, yt, w);
      return 0;
    });
    EXPECT_EQ(rc, 1);
    const auto lines = con.lines();
    ASSERT_EQ(lines.size(), 9u) << con.text();
    EXPECT_EQ(lines[0], " ERROR: Problem calculating interpolation coefficients");
    const char* labels[] = {" w = ", " sum = w(1:3) = ", " xt(1:3) = ", " yt(1:3) = ", " xi = ", " yi = ", " d = "};
    // Searching backwards from position 0 can match only at the start of the line, so this tests
    // the label and leaves the printed value free.
    for (int k = 0; k < 7; ++k) EXPECT_EQ(lines[k + 1].rfind(labels[k], 0), 0u) << lines[k + 1];
    EXPECT_EQ(lines[3], " xt(1:3) =  0 1 2");
    EXPECT_EQ(lines[8], "   Press any key to continue.");
    // Nothing reaches the log.
    EXPECT_TRUE(tavtest::read_file(diag.file).empty());
  }
}

TEST_F(KernelStop, UnbracketedAbscissaStopsPlinFit) {
  tavtest::Console con;
  // An undefined abscissa: neither scan brackets the value.
  const std::vector<real> x{0, std::numeric_limits<real>::quiet_NaN(), 2, 3};
  // The start is a valid interval, so the failure comes from the data: comparisons with NaN are
  // false, which rules out intervals 1 and 2, and interval 3 begins at 2, above the abscissa 1.
  int i = 1;
  real w1, w2;
  EXPECT_THROW(plin_fit(4, x, 1.0f, i, w1, w2), FatalError);
  const auto lines = con.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], " ERROR: Problem calculating starting location in plagr_fit");
  EXPECT_EQ(lines[1], "   Using Bisection search");
}

}  // namespace
