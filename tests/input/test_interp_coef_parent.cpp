#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "input/interp_coef_parent.hpp"
#include "input/xgrid_fixture.hpp"

using namespace tav;
using xgridtest::XGridTest;

namespace {

double lin(double x, double y) { return -20.0 + 0.75 * x + 0.4 * y; }

// The taper 0.5 + 0.5 cos(pi min(d, r)/r) evaluated independently.
double taper(double d, double r) { return 0.5 + 0.5 * std::cos(M_PI * std::min(d, r) / r); }

class ParentGrid : public XGridTest {
 protected:
  // The grid in the module as a parent at origin (x0, y0), rotated by angle.
  static CartGridDesc parent(real x0, real y0, real angle) {
    CartGridDesc p = interp_cart_desc(grid);
    p.x0 = x0;
    p.y0 = y0;
    p.angle = angle;
    return p;
  }
  // Global position of a point (a, b) of the parent's frame.
  static void to_global(const CartGridDesc& p, double a, double b, real& x, real& y) {
    const double t = p.angle * 0.017453292;
    x = static_cast<real>(p.x0 + a * std::cos(t) - b * std::sin(t));
    y = static_cast<real>(p.y0 + a * std::sin(t) + b * std::cos(t));
  }
  // Checks every record with method 3 or 4 against the linear field of the parent's frame.
  static int check_linear(const CartGridDesc& p, const Array2<int>& idx, const Array2<real>& w,
                          const Array1<real>& fa, const Array1<real>& fb) {
    int n = 0;
    for (int q = 1; q <= idx.size(2); ++q) {
      const int m = idx(1, q);
      if (m != 3 && m != 4) continue;
      double v = 0, s = 0;
      for (int k = 1; k <= m; ++k) {
        const int c = idx(k + 1, q);
        v += w(k, q) * lin(p.x(c), p.y(c));
        s += w(k, q);
      }
      EXPECT_NEAR(s, 1.0, 1e-5) << q;
      EXPECT_NEAR(v, lin(fa(q), fb(q)), 1e-4 * std::fabs(lin(fa(q), fb(q)))) << "point " << q << " method " << m;
      ++n;
    }
    return n;
  }
};

TEST_F(ParentGrid, RotatedFrameCoincidentBlocksTrianglesAndNearest) {
  // A telescoping parent: uniform blocks (bilinear) beside refined ones (triangles).
  tel(4, 3, [](int bx, int by) { return bx == 2 && by >= 1; });
  const CartGridDesc p = parent(1000.0f, 2000.0f, 90.0f);
  // A point 10 m east of the origin lies at (0, -10) of the rotated frame: nearest cell 1,
  // centre (10, 10), at sqrt(10^2 + 20^2).
  const int m = 60;
  Array1<real> x(m), y(m), fa(m), fb(m);
  x(1) = 1010.0f;
  y(1) = 2000.0f;
  fa(1) = 0;
  fb(1) = -10;
  // A point on a cell centre inside a block; then points scattered over the grid.
  fa(2) = p.x(2);
  fb(2) = p.y(2);
  for (int q = 3; q <= m; ++q) {
    fa(q) = 1.0f + std::fmod(q * 7.31f, 78.0f);
    fb(q) = 1.0f + std::fmod(q * 5.17f, 58.0f);
  }
  for (int q = 2; q <= m; ++q) to_global(p, fa(q), fb(q), x(q), y(q));
  Array2<int> idx;
  Array2<real> w;
  interp_coef_grid(p, m, x, y, 100.0f, idx, w);
  EXPECT_EQ(idx(1, 1), 0);
  EXPECT_EQ(idx(2, 1), 1);
  EXPECT_NEAR(w(1, 1), taper(std::sqrt(500.0), 100.0), 2e-6);
  EXPECT_EQ(idx(1, 2), 1);
  EXPECT_EQ(idx(2, 2), 2);
  EXPECT_EQ(w(1, 2), 1.0f);
  int methods[5] = {};
  for (int q = 1; q <= m; ++q) methods[idx(1, q)]++;
  EXPECT_GT(methods[4], 5);
  EXPECT_GT(methods[3], 3);
  EXPECT_GT(check_linear(p, idx, w, fa, fb), 20);

  // The binned search answers as the scan of every cell does.
  Array2<int> idx0;
  Array2<real> w0;
  interp_coef_grid(p, m, x, y, 100.0f, idx0, w0, 0);
  for (int k = 0; k < idx.size(); ++k) ASSERT_EQ(idx.data()[k], idx0.data()[k]);
  for (int k = 0; k < w.size(); ++k) ASSERT_EQ(w.data()[k], w0.data()[k]);

  // The cell form: model cells of a grid in its own frame give the same records.
  Array1<int> list(2);
  Array1<real> xc(5), yc(5);
  list(1) = 5;
  list(2) = 3;
  xc(5) = fa(7) - 3.0f;
  yc(5) = fb(7) - 4.0f;
  xc(3) = fa(9) - 3.0f;
  yc(3) = fb(9) - 4.0f;
  Array2<int> ic;
  Array2<real> wc;
  real mx = 0, my = 0;  // the model grid's origin: (3, 4) of the parent's frame
  to_global(p, 3.0, 4.0, mx, my);
  interp_coef_grid_cells(p, mx, my, 90.0f, xc, yc, 2, list, 100.0f, ic, wc);
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(ic(k, 1), idx(k, 7));
    EXPECT_EQ(ic(k, 2), idx(k, 9));
  }
}

TEST_F(ParentGrid, TaperDistancesOfNearestCellsAndNodes) {
  cart(3, 3, 0.0);
  const CartGridDesc p = parent(0.0f, 0.0f, 0.0f);
  // 500 km east of the south-east cell centre (25, 5).
  Array1<real> x(1), y(1);
  x(1) = 25.0f + 5.0e5f;
  y(1) = 5.0f;
  Array2<int> idx;
  Array2<real> w;
  interp_coef_grid(p, 1, x, y, 1.0e6f, idx, w);
  EXPECT_EQ(idx(1, 1), 0);
  EXPECT_EQ(idx(2, 1), 3);
  EXPECT_NEAR(w(1, 1), 0.5f, 1e-6f);
  // Mesh: a far point takes its nearest node with weight 1 when R = 1e20.
  Array1<real> xn(4), yn(4);
  const real nx[4] = {0, 10, 10, 0}, ny[4] = {0, 0, 10, 10};
  for (int k = 1; k <= 4; ++k) {
    xn(k) = nx[k - 1];
    yn(k) = ny[k - 1];
  }
  Array2<int> tri(3, 2);
  const int tn[6] = {1, 2, 3, 1, 3, 4};
  for (int k = 0; k < 6; ++k) tri(k % 3 + 1, k / 3 + 1) = tn[k];
  x(1) = 3.0e5f;
  y(1) = 0.0f;
  interp_coef_mesh(2, xn, yn, tri, 1, x, y, 1.0e20f, idx, w);
  EXPECT_EQ(idx(1, 1), 0);
  EXPECT_EQ(idx(2, 1), 2);
  EXPECT_EQ(w(1, 1), 1.0f);
}

TEST_F(ParentGrid, MeshTrianglesReproduceLinearFieldAsTheScanDoes) {
  const gridtest::Mesh mesh = tri_mesh(6);
  Array1<real> xn(static_cast<int>(mesh.nodes.size())), yn(xn.size());
  for (int k = 1; k <= xn.size(); ++k) {
    xn(k) = static_cast<real>(mesh.nodes[k - 1].x) + 5.0e4f;
    yn(k) = static_cast<real>(mesh.nodes[k - 1].y) + 3.0e4f;
  }
  const int nt = static_cast<int>(mesh.elements.size());
  Array2<int> tri(3, nt);
  for (int t = 1; t <= nt; ++t)
    for (int k = 1; k <= 3; ++k) tri(k, t) = mesh.elements[t - 1][k - 1];
  const int m = 80;
  Array1<real> x(m), y(m);
  for (int q = 1; q <= m; ++q) {
    x(q) = 5.0e4f - 5.0f + std::fmod(q * 7.31f, 70.0f);
    y(q) = 3.0e4f - 5.0f + std::fmod(q * 3.77f, 70.0f);
  }
  Array2<int> idx, idx0;
  Array2<real> w, w0;
  interp_coef_mesh(nt, xn, yn, tri, m, x, y, 1.0e6f, idx, w);
  interp_coef_mesh(nt, xn, yn, tri, m, x, y, 1.0e6f, idx0, w0, 0);
  int inside = 0;
  for (int q = 1; q <= m; ++q) {
    for (int k = 1; k <= 4; ++k) ASSERT_EQ(idx(k, q), idx0(k, q));
    for (int k = 1; k <= 3; ++k) ASSERT_EQ(w(k, q), w0(k, q));
    if (idx(1, q) != 3) continue;
    double v = 0;
    for (int k = 1; k <= 3; ++k) v += w(k, q) * lin(xn(idx(k + 1, q)) - 5.0e4, yn(idx(k + 1, q)) - 3.0e4);
    EXPECT_NEAR(v, lin(x(q) - 5.0e4, y(q) - 3.0e4), 1e-4 * std::fabs(lin(x(q) - 5.0e4, y(q) - 3.0e4))) << q;
    ++inside;
  }
  EXPECT_GT(inside, 40);
  EXPECT_LT(inside, m);
}

TEST_F(ParentGrid, NonPositiveTaperDistanceRefused) {
  cart(2, 2, 0.0);
  Array1<real> x(1), y(1);
  Array2<int> idx;
  Array2<real> w;
  const std::string t = fatal_text([&] { interp_coef_grid(parent(0, 0, 0), 1, x, y, 0.0f, idx, w); });
  EXPECT_NE(t.find("taper distance"), std::string::npos) << t;
  EXPECT_NE(t.find("= 0 m"), std::string::npos) << t;
}

}  // namespace
