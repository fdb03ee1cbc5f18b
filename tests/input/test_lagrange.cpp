// Lagrange interpolation in time: stretch search, weights and evaluation.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <vector>

#include "input/lagrange.hpp"
#include "support/testutil.hpp"

using namespace tav;

namespace {

struct Fit {
  std::array<real, 4> w{};
  int nord = -9;
  int s = 0;
};

Fit fit(const std::vector<real>& x, real xi, int order, int s0, int m = 4) {
  Fit f;
  f.s = s0;
  plagr_fit(static_cast<int>(x.size()), View1<const real>(x.data(), 1, static_cast<int>(x.size())), xi,
            View1<real>(f.w.data(), 1, m), order, f.nord, f.s);
  return f;
}

real eval(const std::vector<real>& y, const Fit& f) {
  return plagr_eval(View1<const real>(y.data(), 1, static_cast<int>(y.size())),
                    View1<const real>(f.w.data(), 1, 4), f.nord, f.s);
}

}  // namespace

TEST(Lagrange, CubicThroughFourPointsIsExactForACubic) {
  tavtest::Console con;
  const std::vector<real> x{0, 1, 2, 3}, y{0, 1, 8, 27};
  Fit f = fit(x, 1.5f, 3, 0);
  EXPECT_EQ(f.nord, 3);
  EXPECT_EQ(f.s, 1);
  EXPECT_NEAR(eval(y, f), 3.375f, 1e-5);
  // The cubic weights at the midpoint of four equally spaced points: -1/16, 9/16, 9/16, -1/16.
  const std::array<real, 4> want{-0.0625f, 0.5625f, 0.5625f, -0.0625f};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(f.w[k], want[k], 1e-6) << k;
  EXPECT_EQ(con.text(), "");  // a first call with s = 0 bisects without a message
}

// The stretch and the order used, and the value of y = 10 x + 1 (any order reproduces it).
TEST(Lagrange, StretchOrderAndHeldEnds) {
  struct Case {
    std::vector<real> x;
    real xi;
    int order, s0, m;
    int nord, s;
    real value;
  };
  const Case cases[] = {
      {{0, 1, 2, 3}, -0.5f, 3, 0, 4, 3, 1, 1.0f},     // before x(1): the first value is held
      {{0, 1, 2, 3, 4}, 9.0f, 2, 1, 3, 2, 3, 41.0f},  // after x(n): weight 1 at nord + 1
      {{0, 1, 2, 3}, 0.0f, 1, 0, 4, 1, 1, 1.0f},      // x(1) and x(n) are interpolated
      {{0, 1, 2, 3}, 3.0f, 1, 2, 4, 1, 3, 31.0f},
      {{0, 2}, 0.5f, 3, 0, 4, 1, 1, 6.0f},            // two points: linear whatever the order
      {{0, 1, 2, 3, 4, 5}, 3.25f, 1, 1, 4, 1, 4, 33.5f},  // forward from an earlier stretch
      {{0, 1, 2, 3, 4, 5}, 0.5f, 2, 3, 4, 2, 1, 6.0f},    // backward: the time moved back
      {{0, 1, 2, 3}, 0.5f, 1, 10, 4, 1, 1, 6.0f},         // a start beyond n - nord is clamped
      {{0, 1, 2}, 1.0f, 0, 0, 4, 0, 2, 11.0f},            // order 0 on a point
  };
  for (const Case& c : cases) {
    tavtest::Console con;
    std::vector<real> y;
    for (real v : c.x) y.push_back(10 * v + 1);
    Fit f = fit(c.x, c.xi, c.order, c.s0, c.m);
    EXPECT_EQ(f.nord, c.nord) << c.xi;
    EXPECT_EQ(f.s, c.s) << c.xi;
    EXPECT_NEAR(eval(y, f), c.value, 1e-5) << c.xi;
    real sum = 0;
    for (int k = 0; k < c.m; ++k) sum += f.w[k];
    EXPECT_NEAR(sum, 1.0f, 1e-6) << c.xi;
    for (int k = c.nord + 1; k < c.m; ++k) EXPECT_EQ(f.w[k], 0.0f) << c.xi;
    EXPECT_EQ(con.text(), "") << c.xi;
  }
}

TEST(Lagrange, UnplaceableStartWarnsOnTheConsoleOnly) {
  tavtest::TempDir dir;
  const std::string log = diag.file;
  diag.file = dir.file("log.txt");
  tavtest::Console con;
  // Order 0 with xi between two points: no single point brackets it, so both searches fail, and
  // the bisection's point does not bracket it either.
  Fit f = fit({0, 1, 2}, 0.5f, 0, 1);
  auto lines = con.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("WARNING: Problem calculating starting location in plagr_fit"), std::string::npos);
  EXPECT_NE(lines[0].find("0.5"), std::string::npos);
  EXPECT_EQ(lines[1], "   Using Bisection search");
  EXPECT_NE(lines[2].find("WARNING: Problem calculating starting location in plagr_fit"), std::string::npos);
  EXPECT_EQ(f.s, 1);
  EXPECT_EQ(eval({5, 6, 7}, f), 5.0f);
  EXPECT_FALSE(std::filesystem::exists(diag.file));
  diag.file = log;
}

TEST(Lagrange, EqualTimesHoldTheValueAtOrBeforeXi) {
  const std::vector<real> x{0, 1, 1, 2}, y{10, 20, 30, 40};
  for (real xi : {1.0f, 1.5f}) {
    tavtest::Console con;
    Fit f = fit(x, xi, 3, 0);
    EXPECT_EQ(eval(y, f), 30.0f) << xi;  // the later of the two points at time 1
    EXPECT_NE(con.text().find("WARNING: Problem calculating starting location in plagr_fit"), std::string::npos);
  }
}
