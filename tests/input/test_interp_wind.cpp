#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "common/diag.hpp"
#include "input/interp_wind.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

using namespace tav;

namespace {

class WindSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    diag.file = dir.file("TAV_DIAG.txt");
  }
  // A rectangular wind grid of ni x nj nodes, 10 m apart in x and 20 m in y, from (100, 200).
  void rect(int ni, int nj) {
    xn.resize(ni, nj);
    yn.resize(ni, nj);
    for (int i = 1; i <= ni; ++i)
      for (int j = 1; j <= nj; ++j) {
        xn(i, j) = 100.0f + 10.0f * (i - 1);
        yn(i, j) = 200.0f + 20.0f * (j - 1);
      }
  }
  void search(const std::vector<std::array<real, 2>>& pts, int load = kInterpBinLoad) {
    const int n = static_cast<int>(pts.size());
    px.resize(n);
    py.resize(n);
    for (int k = 1; k <= n; ++k) {
      px(k) = pts[k - 1][0];
      py(k) = pts[k - 1][1];
    }
    ij.resize(2, n);
    w.resize(4, n);
    interp_wind_search(xn.size(1), xn.size(2), xn, yn, n, px, py, ij, w, load);
  }
  tavtest::TempDir dir;
  tavtest::Console con;
  Array2<real> xn, yn, w;
  Array1<real> px, py;
  Array2<int> ij;
};

TEST_F(WindSearch, CellsWeightsAndTies) {
  rect(4, 3);
  search({{115, 210},     // centre of cell (2,1)
          {120, 230},     // on the edge between cells (2,2) and (3,2): the smaller i
          {110, 220},     // on node (2,2): first cell holding it is (1,1)
          {102.5f, 235}}); // a quarter into cell (1,2) along x, three quarters along y
  const std::array<std::array<int, 2>, 4> cell{{{2, 1}, {2, 2}, {1, 1}, {1, 2}}};
  const std::array<std::array<real, 4>, 4> wt{{{0.25f, 0.25f, 0.25f, 0.25f},
                                               {0, 0.5f, 0, 0.5f},
                                               {0, 0, 0, 1},
                                               {0.1875f, 0.0625f, 0.5625f, 0.1875f}}};
  for (int p = 1; p <= 4; ++p) {
    EXPECT_EQ(ij(1, p), cell[p - 1][0]) << p;
    EXPECT_EQ(ij(2, p), cell[p - 1][1]) << p;
    for (int k = 1; k <= 4; ++k) EXPECT_NEAR(w(k, p), wt[p - 1][k - 1], 1e-6f) << p << " k " << k;
  }
  // Nothing outside the grid: no messages.
  EXPECT_EQ(con.text(), "");
  // A linear field is reproduced by the bilinear weights on rectangular cells.
  Array2<real> f(4, 3);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 3; ++j) f(i, j) = 3.0f + 0.2f * xn(i, j) - 0.1f * yn(i, j);
  Array1<real> out(4);
  interp_bilin_scal(4, ij, w, -999.0f, -1e6f, 1e6f, 0.0f, f, out);
  for (int p = 1; p <= 4; ++p) EXPECT_NEAR(out(p), 3.0f + 0.2f * px(p) - 0.1f * py(p), 1e-4f) << p;
}

TEST_F(WindSearch, OutsidePointWarnsAndTakesNearestInnerNode) {
  rect(6, 5);
  // Inside cell (1,1), then beyond the last row and column: the window around (1,1) widens
  // three times before it spans i 1..5, j 1..4.
  search({{105, 210}, {175, 300}, {160, 50}});
  const auto lines = con.lines();
  const std::vector<std::string> expected{
      "   Expanding search: 1 3 1 3",
      "   Expanding search: 1 4 1 4",
      "   Expanding search: 1 5 1 4",
      "",
      "WARNING: No wind grid cell found for:",
      "   Cell= 2 , x= 175 m, y= 300 m",
      "  Using nearest neighbor",
      "",
      // The second outside point: the window spans the grid already.
      "",
      "WARNING: No wind grid cell found for:",
      "   Cell= 3 , x= 160 m, y= 50 m",
      "  Using nearest neighbor",
      ""};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(tavtest::read_file(diag.file), con.text());
  // The nearest node is never on the last row or column: (5,4) for (175, 300), (5,1) for
  // (160, 50) (a tie between (5,1) and (6,1) is not possible: (6,1) is no candidate).
  EXPECT_EQ(ij(1, 2), 5);
  EXPECT_EQ(ij(2, 2), 4);
  EXPECT_EQ(w(1, 2), 1.0f);
  EXPECT_EQ(w(2, 2), 0.0f);
  EXPECT_EQ(ij(1, 3), 5);
  EXPECT_EQ(ij(2, 3), 1);
}

TEST_F(WindSearch, ZeroAreaCellHoldsNothingAndBinsMatchTheScan) {
  // A curvilinear grid; column 3 collapsed onto column 2 so that cells (2, j) have no area.
  const int ni = 7, nj = 6;
  xn.resize(ni, nj);
  yn.resize(ni, nj);
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      const int ii = i == 3 ? 2 : i;
      xn(i, j) = 10.0f * ii + 1.5f * std::sin(0.7f * j);
      yn(i, j) = 8.0f * j + 1.2f * std::cos(0.9f * ii);
    }
  std::vector<std::array<real, 2>> pts;
  for (int k = 0; k < 300; ++k) pts.push_back({std::fmod(k * 0.6180339f, 1.0f) * 80.0f, std::fmod(k * 0.4142135f, 1.0f) * 60.0f});
  pts.push_back({0.5f * (xn(2, 3) + xn(2, 4)), 0.5f * (yn(2, 3) + yn(2, 4))});  // on the collapsed column
  search(pts);
  const Array2<int> ij1 = ij;
  const Array2<real> w1 = w;
  const std::string text1 = con.text();
  search(pts, 0);
  for (int p = 1; p <= static_cast<int>(pts.size()); ++p) {
    ASSERT_EQ(ij1(1, p), ij(1, p)) << p;
    ASSERT_EQ(ij1(2, p), ij(2, p)) << p;
    for (int k = 1; k <= 4; ++k) {
      ASSERT_EQ(w1(k, p), w(k, p)) << p;
      ASSERT_TRUE(std::isfinite(w(k, p))) << p;
    }
    // Cells (2, j) hold nothing: a record there is a nearest node of an outside point.
    if (ij(1, p) == 2) EXPECT_TRUE(w(1, p) == 1.0f && w(2, p) == 0.0f && w(3, p) == 0.0f && w(4, p) == 0.0f) << p;
  }
  // The point on the collapsed column lies on the east edge of cell (1, 3).
  const int last = static_cast<int>(pts.size());
  EXPECT_EQ(ij(1, last), 1);
  EXPECT_EQ(ij(2, last), 3);
  EXPECT_EQ(con.text(), text1 + text1);
}

TEST(WindBilinear, SkippedCornersAndDefaults) {
  // One cell (1,1) of a 2 x 2 field; point 1 with the cell's weights, point 2 outside.
  Array2<int> ij(2, 2);
  Array2<real> w(4, 2);
  ij(1, 1) = 1;
  ij(2, 1) = 1;
  const real wt[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  for (int k = 1; k <= 4; ++k) w(k, 1) = wt[k - 1];
  const real undef = -999.0f, lo = -50.0f, hi = 50.0f, dflt = 7.0f;
  struct Case {
    real bad;       // value of corner (2,1), weight 0.2
    bool counts;
  };
  for (const Case& c : {Case{4.0f, true}, Case{-999.0005f, false}, Case{-50.0f, false}, Case{50.0f, false},
                        Case{49.99f, true}}) {
    Array2<real> f(2, 2);
    f(1, 1) = 1;
    f(2, 1) = c.bad;
    f(1, 2) = 3;
    f(2, 2) = 4;
    Array1<real> out(2);
    interp_bilin_scal(2, ij, w, undef, lo, hi, dflt, f, out);
    const real expect = c.counts ? 0.1f * 1 + 0.2f * c.bad + 0.3f * 3 + 0.4f * 4 : (0.1f * 1 + 0.3f * 3 + 0.4f * 4) / 0.8f;
    EXPECT_FLOAT_EQ(out(1), expect) << c.bad;
    EXPECT_EQ(out(2), dflt);
    // The vector form drops a corner whose other component fails.
    Array2<real> g(2, 2);
    g.fill(1.0f);
    Array1<real> ox(2), oy(2);
    interp_bilin_vec(2, ij, w, undef, lo, hi, dflt, g, f, ox, oy);
    EXPECT_FLOAT_EQ(oy(1), expect);
    EXPECT_FLOAT_EQ(ox(1), 1.0f);
    EXPECT_EQ(ox(2), dflt);
    Array1<real> o2x(2), o2y(2);
    const View2<const real> fv = f;
    const View1<real> o2yv = o2y;
    interp_bilin_field(2, ij, w, undef, lo, hi, dflt, g, o2x, &fv, &o2yv);
    EXPECT_FLOAT_EQ(o2y(1), expect);
  }
  // Every corner unusable: the default.
  Array2<real> f(2, 2);
  f.fill(undef);
  Array1<real> out(2);
  interp_bilin_scal(1, ij, w, undef, lo, hi, dflt, f, out);
  EXPECT_EQ(out(1), dflt);
}

}  // namespace
