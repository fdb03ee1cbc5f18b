#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "base/fatal.hpp"
#include "input/interp_apply.hpp"
#include "input/interp_coef_wave.hpp"
#include "input/xgrid_fixture.hpp"
#include "support/testutil.hpp"

using namespace tav;
using xgridtest::FlowKind;
using xgridtest::WaveGrid;
using xgridtest::XGridTest;

namespace {

// A linear field a + b x + c y in plane coordinates.
double lin(double x, double y) { return 100.0 + 0.5 * x - 0.3 * y; }

class WaveStencils : public XGridTest, public ::testing::WithParamInterface<FlowKind> {
 protected:
  // Builds flow-to-wave stencils for the grid in the module, in the working folder of the test.
  void f2w(const WaveGrid& w, Array3<int>& idx, Array3<real>& wgt, int load = kInterpBinLoad) {
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    if (grid.ncellpoly > 0) {
      interp_coef_f2w_poly(interp_poly_desc(grid), w.desc, 30.0f, idx, wgt, load);
    } else {
      Array1<int> on(grid.ncells);
      for (int c = 1; c <= grid.ncells; c += 2) on(c) = 1;
      interp_coef_f2w(interp_cart_desc(grid), w.desc, 30.0f, on, idx, wgt, load);
    }
    std::filesystem::current_path(cwd);
  }
  void w2f(const WaveGrid& w, Array2<int>& ij, Array2<real>& wgt) {
    if (grid.ncellpoly > 0) interp_coef_w2f_poly(w.desc, grid.ncellsD, grid.xglob, grid.yglob, 25.0f, ij, wgt);
    else interp_coef_w2f(w.desc, interp_cart_desc(grid), 25.0f, ij, wgt);
  }
};

// Wave grid of 5 m cells with azimuth 20 deg around and over the flow grids (about 60 x 50 m).
WaveGrid covering() { return WaveGrid(16, 14, 5.0f, -12.0f, -20.0f, 20.0f); }

TEST_P(WaveStencils, LinearFieldReproducedBothWays) {
  make_flow(GetParam());
  WaveGrid w = covering();
  Array3<int> idx;
  Array3<real> wgt;
  f2w(w, idx, wgt);

  // Flow to wave: every point whose stencil is a block or a triangle.
  Array1<real> v(grid.ncellsD);
  for (int c = 1; c <= grid.ncellsD; ++c) {
    double x, y;
    cell_xy(c, x, y);
    v(c) = static_cast<real>(lin(x, y));
  }
  Array2<real> t(w.desc.ni, w.desc.nj);
  interp_scal_apply(v, flow.state.iwet, interp_point_view(idx), interp_point_view(wgt), t, -999.0f, 1);
  int checked = 0;
  for (int i = 1; i <= w.desc.ni; ++i)
    for (int j = 1; j <= w.desc.nj; ++j) {
      const int n = idx(1, i, j);
      if (n != 3 && n != 4) continue;
      double x, y;
      w.point(i, j, x, y);
      EXPECT_NEAR(t(i, j), lin(x, y), 1e-4 * std::fabs(lin(x, y))) << i << "," << j << " code " << n;
      real s = 0;
      for (int k = 1; k <= n; ++k) s += wgt(k, i, j);
      EXPECT_NEAR(s, 1.0f, 1e-5f);
      ++checked;
    }
  EXPECT_GT(checked, 20);

  // Wave to flow: every cell inside the rectangle of wave cell centres.
  Array2<int> ij;
  Array2<real> ww;
  w2f(w, ij, ww);
  Array2<real> wv(w.desc.ni, w.desc.nj);
  Array2<int> mask(w.desc.ni, w.desc.nj);
  mask.fill(1);
  for (int i = 1; i <= w.desc.ni; ++i)
    for (int j = 1; j <= w.desc.nj; ++j) {
      double x, y;
      w.point(i, j, x, y);
      wv(i, j) = static_cast<real>(lin(x, y));
    }
  Array1<real> tc(grid.ncellsD);
  interp_scal_ext(wv, mask, ij, ww, grid.ncellsD, tc, -999.0f, 1);
  checked = 0;
  const double a = w.desc.azimuth * 0.017453292;
  for (int c = 1; c <= grid.ncellsD; ++c) {
    ASSERT_NE(ij(1, c), 0) << c;
    double x, y;
    cell_xy(c, x, y);
    // Bilinear where the cell lies within the rectangle of the wave cell centres.
    const double xl = (x - w.desc.x0) * std::cos(a) + (y - w.desc.y0) * std::sin(a);
    const double yl = (y - w.desc.y0) * std::cos(a) - (x - w.desc.x0) * std::sin(a);
    const bool inner = xl > w.xc(1) && xl < w.xc(w.desc.ni) && yl > w.yc(1) && yl < w.yc(w.desc.nj);
    EXPECT_EQ(inner, ij(1, c) >= 1 && ww(1, c) != 1.0f) << c;
    if (!inner) continue;
    EXPECT_NEAR(tc(c), lin(x, y), 1e-4 * std::fabs(lin(x, y))) << "cell " << c;
    ++checked;
  }
  EXPECT_GT(checked, grid.ncells / 2);
}

// The binned searches choose exactly what the scan of every cell, triangle and node chooses,
// points outside the flow grid included.
TEST_P(WaveStencils, BinnedSearchEqualsExhaustiveScan) {
  make_flow(GetParam());
  WaveGrid w(23, 19, 3.7f, -25.0f, -30.0f, -35.0f);
  Array3<int> i1, i0;
  Array3<real> w1, w0;
  f2w(w, i1, w1, 1);
  f2w(w, i0, w0, 0);
  for (int k = 0; k < i1.size(); ++k) ASSERT_EQ(i1.data()[k], i0.data()[k]) << k;
  for (int k = 0; k < w1.size(); ++k) ASSERT_EQ(w1.data()[k], w0.data()[k]) << k;
  // Outside points: code 0 or -1, or on meshes the nearest cell with a taper weight below 1.
  int outside = 0;
  for (int i = 1; i <= w.desc.ni; ++i)
    for (int j = 1; j <= w.desc.nj; ++j) outside += i1(1, i, j) <= 0 || (i1(1, i, j) == 1 && w1(1, i, j) < 1.0f);
  EXPECT_GT(outside, 10);
}

INSTANTIATE_TEST_SUITE_P(Grids, WaveStencils,
                         ::testing::Values(FlowKind::Cartesian30, FlowKind::Telescoping, FlowKind::Mesh));

TEST_F(XGridTest, MeshBuildPrintsCountsAndWritesPointClasses) {
  read_mesh(tri_mesh(5));
  WaveGrid w(80, 70, 1.0f, -10.0f, -10.0f, 15.0f);  // 5600 points: one row at 5000
  Array3<int> idx;
  Array3<real> wgt;
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const std::size_t before = con.text().size();
  interp_coef_f2w_poly(interp_poly_desc(grid), w.desc, 30.0f, idx, wgt);
  std::filesystem::current_path(cwd);
  const auto lines = tavtest::split_lines(con.text().substr(before));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], " Percent   Matching  Interp.    Interp.");
  EXPECT_EQ(lines[1], " Complete   Points   Triangles  Polygons  Extrap.");
  EXPECT_EQ(lines[3].substr(0, 7), " 100.00");
  long sum = 0;
  for (int k = 0; k < 4; ++k) sum += std::stol(lines[3].substr(7 + 10 * k, 10));
  EXPECT_EQ(sum, 80 * 70);
  // Every class occurs on this grid, and the file has one line per point.
  const auto xyz = tavtest::split_lines(tavtest::read_file(dir.file("Poly2cart.xyz")));
  ASSERT_EQ(xyz.size(), 80u * 70u);
  int seen[5] = {};
  for (const auto& l : xyz) seen[l.back() - '0']++;
  for (int c = 1; c <= 4; ++c) EXPECT_GT(seen[c], 0) << "class " << c;
  // Outside points: the nearest cell (code 1) with the taper weight.
  EXPECT_EQ(idx(1, 1, 1), 1);
  EXPECT_LT(wgt(1, 1, 1), 1.0f);
}

TEST_F(XGridTest, CartesianMatchingOutsideAndTaper) {
  cart(10, 1, 0.0);  // centres (5..95, 5)
  // Wave centres at x = 5, 15 (matching cells 1 and 2) and y = 5, 15.
  WaveGrid w(2, 2, 10.0f, 0.0f, 0.0f, 0.0f);
  Array3<int> idx;
  Array3<real> wgt;
  Array1<int> none(grid.ncells);
  interp_coef_f2w(interp_cart_desc(grid), w.desc, 20.0f, none, idx, wgt);
  EXPECT_EQ(idx(1, 1, 1), 1);
  EXPECT_EQ(idx(2, 1, 1), 1);
  EXPECT_EQ(idx(2, 2, 1), 2);
  // (5, 15) is outside; the nearest active cell 1 is on no string: nearest ghost, code -1.
  EXPECT_EQ(idx(1, 1, 2), -1);
  EXPECT_GT(idx(2, 1, 2), grid.ncells);
  // Without ghost cells: cell 0, weight 0.
  CartGridDesc g = interp_cart_desc(grid);
  g.ncellsD = g.ncells;
  interp_coef_f2w(g, w.desc, 20.0f, none, idx, wgt);
  EXPECT_EQ(idx(1, 1, 2), -1);
  EXPECT_EQ(idx(2, 1, 2), 0);
  EXPECT_EQ(wgt(1, 1, 2), 0.0f);
  // On a boundary string: code 0, the active cell, taper of 10 m with D = 20 m: 0.5.
  Array1<int> all(grid.ncells);
  all.fill(1);
  interp_coef_f2w(g, w.desc, 20.0f, all, idx, wgt);
  EXPECT_EQ(idx(1, 1, 2), 0);
  EXPECT_EQ(idx(2, 1, 2), 1);
  EXPECT_FLOAT_EQ(wgt(1, 1, 2), 0.5f);

  // Wave to flow: cells at x = 35 and 55 lie 20 and 40 m from the edge point (2,1) at (15, 5).
  Array2<int> ij;
  Array2<real> ww;
  interp_coef_w2f(w.desc, interp_cart_desc(grid), 40.0f, ij, ww);
  EXPECT_EQ(ij(1, 1), 1);
  EXPECT_EQ(ij(2, 1), 1);
  EXPECT_EQ(ww(1, 1), 1.0f);
  EXPECT_EQ(ij(1, 4), -2);
  EXPECT_EQ(ij(2, 4), -1);
  EXPECT_NEAR(ww(1, 4), 0.5f, 1e-6f);
  EXPECT_EQ(ij(1, 6), -2);
  EXPECT_NEAR(ww(1, 6), 0.0f, 1e-6f);
}

// An exhaustive wave-to-flow search written out step by step: matching point, bilinear cell,
// edge band, nearest edge point.
void w2f_reference(const WaveGrid& w, real xl, real yl, real dext, int& ri, int& rj, real& w1) {
  const auto& d = w.desc;
  auto dist = [&](int i, int j) {
    const real dx = xl - d.xc(i), dy = yl - d.yc(j);
    return std::sqrt(dx * dx + 1e-15f + dy * dy);
  };
  w1 = 1;
  for (int i = 1; i <= d.ni; ++i)
    for (int j = 1; j <= d.nj; ++j)
      if (dist(i, j) < 0.001f) {
        ri = i;
        rj = j;
        return;
      }
  for (int i = 1; i < d.ni; ++i)
    if (d.xc(i) <= xl && xl <= d.xc(i + 1))
      for (int j = 1; j < d.nj; ++j)
        if (d.yc(j) <= yl && yl <= d.yc(j + 1)) {
          ri = i;
          rj = j;
          w1 = -1;  // bilinear: weights not compared here
          return;
        }
  for (int i = 1; i <= d.ni; ++i)
    for (int j = 1; j <= d.nj; ++j)
      if (d.dx(i) >= 2 * std::fabs(xl - d.xc(i)) && d.dy(j) >= 2 * std::fabs(yl - d.yc(j))) {
        ri = i;
        rj = j;
        return;
      }
  double best = 1e25;
  auto take = [&](int i, int j) {
    if (dist(i, j) < best) {
      best = dist(i, j);
      ri = -i;
      rj = -j;
    }
  };
  for (int i : {1, d.ni})
    for (int j = 1; j <= d.nj; ++j) take(i, j);
  for (int i = 1; i <= d.ni; ++i)
    for (int j : {1, d.nj}) take(i, j);
  w1 = 0.5f + 0.5f * std::cos(3.14159274f * std::min(real(best), dext) / dext);
}

TEST(WaveToFlow, SearchEqualsExhaustiveReference) {
  // Uneven cells, scattered points inside, on the centre lines and outside in every direction.
  Array1<real> xc(7), yc(5), dx(7), dy(5);
  real s = 0;
  for (int i = 1; i <= 7; ++i) {
    dx(i) = 2.0f + (i % 3);
    xc(i) = s + dx(i) / 2;
    s += dx(i);
  }
  s = 0;
  for (int j = 1; j <= 5; ++j) {
    dy(j) = 3.0f + (j % 2);
    yc(j) = s + dy(j) / 2;
    s += dy(j);
  }
  WaveGrid w(1, 1, 1, 0, 0, 0);
  w.desc = {7, 5, 3.0f, -2.0f, 0.0f, xc, yc, dx, dy};
  const int n = 600;
  Array1<real> x(n), y(n);
  for (int k = 1; k <= n; ++k) {
    x(k) = 3.0f + std::fmod(k * 0.731f, 1.0f) * 30.0f - 8.0f;
    y(k) = -2.0f + std::fmod(k * 0.377f, 1.0f) * 30.0f - 8.0f;
    if (k % 7 == 0) x(k) = 3.0f + xc(1 + k % 7);  // on a column line
    if (k % 11 == 0) y(k) = -2.0f + yc(1 + k % 5);  // on a row line
  }
  Array2<int> ij;
  Array2<real> ww;
  interp_coef_w2f_poly(w.desc, n, x, y, 6.0f, ij, ww);
  for (int k = 1; k <= n; ++k) {
    int ri = 0, rj = 0;
    real w1 = 0;
    w2f_reference(w, x(k) - 3.0f, y(k) + 2.0f, 6.0f, ri, rj, w1);
    ASSERT_EQ(ij(1, k), ri) << k;
    ASSERT_EQ(ij(2, k), rj) << k;
    if (w1 >= 0) {
      ASSERT_EQ(ww(1, k), w1) << k;
    }
  }
}

// A distance the builders divide by must be positive.
TEST_F(XGridTest, NonPositiveExtrapolationDistanceRefused) {
  cart(3, 3, 0.0);
  WaveGrid w(3, 3, 10.0f, 0.0f, 0.0f, 0.0f);
  Array3<int> idx;
  Array3<real> wgt;
  Array2<int> ij;
  Array2<real> ww;
  Array1<int> on(grid.ncells);
  for (real d : {0.0f, -5.0f, std::numeric_limits<real>::quiet_NaN()}) {
    std::string t = fatal_text([&] { interp_coef_f2w(interp_cart_desc(grid), w.desc, d, on, idx, wgt); });
    EXPECT_NE(t.find("steer_f2w_extrap"), std::string::npos) << t;
    t = fatal_text([&] { interp_coef_w2f(w.desc, interp_cart_desc(grid), d, ij, ww); });
    EXPECT_NE(t.find("steer_w2f_extrap"), std::string::npos) << t;
    EXPECT_NE(t.find(d == -5.0f ? "-5" : d == 0.0f ? "= 0" : "nan"), std::string::npos) << t;
  }
}

}  // namespace
