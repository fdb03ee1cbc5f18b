// Series utilities: moving averages, vector smoothing, normalised convolutions, circular means,
// rotations and principal axes against results known in closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numerics/series_utils.hpp"

using namespace tav;

namespace {

Array1<real> series(const std::vector<double>& v) {
  Array1<real> a(static_cast<int>(v.size()));
  for (int i = 1; i <= a.size(); ++i) a(i) = static_cast<real>(v[static_cast<std::size_t>(i - 1)]);
  return a;
}
Array1<real> linear(int n) {
  Array1<real> a(n);
  for (int i = 1; i <= n; ++i) a(i) = 2.0f - 0.5f * static_cast<real>(i);
  return a;
}
void expect_series(const Array1<real>& a, const Array1<real>& b, double tol) {
  ASSERT_EQ(a.size(), b.size());
  for (int i = 1; i <= a.size(); ++i) EXPECT_NEAR(a(i), b(i), tol) << i;
}

}  // namespace

TEST(SeriesUtils, SmoothSeries) {
  // A linear series is its own centred average; an even width is made odd in the caller's
  // variable.
  for (int m : {3, 4, 7}) {
    Array1<real> x = linear(12);
    int w = m;
    smooth_series(3, w, 12, x);
    EXPECT_EQ(w, m % 2 ? m : m + 1);
    expect_series(x, linear(12), 1e-5);
  }
  // A spike spreads over the window and the ends stay fixed: (0 0 9 0 0) with width 3 gives
  // (0 3 3 3 0).
  Array1<real> x = series({0, 0, 9, 0, 0});
  int m = 3;
  smooth_series(1, m, 5, x);
  expect_series(x, series({0, 3, 3, 3, 0}), 1e-6);
  // Width 1, no passes, and bad widths or lengths leave the series unchanged.
  for (int w : {1, 0, -1, -4}) {
    Array1<real> y = series({1, 5, 2, 8});
    int mm = w;
    smooth_series(2, mm, 4, y);
    expect_series(y, series({1, 5, 2, 8}), 0);
    EXPECT_EQ(mm, w);
  }
  Array1<real> y = series({1, 5, 2, 8});
  int mm = 3;
  smooth_series(0, mm, 4, y);
  smooth_series(2, mm, 0, y);
  smooth_series(2, mm, -3, y);
  expect_series(y, series({1, 5, 2, 8}), 0);
}

TEST(SeriesUtils, SmoothAngle) {
  // Directions of 350 and 10 degrees with equal weight in the window average to 0 (across the
  // wrap), not to 180; the magnitude shrinks by cos 10 degrees.
  const double d = 3.14159265358979 / 180.0;
  Array1<real> a = series({1, 2, 1}), t = series({350 * d, 10 * d, 350 * d});
  int m = 3;
  smooth_angle(1, m, 3, a, t);
  EXPECT_NEAR(t(2), 0.0, 1e-6);
  EXPECT_NEAR(a(2), 4.0 / 3.0 * std::cos(10 * d), 1e-6);
  t = series({350 * d, 10 * d});
  a = series({1, 1});
  Array1<real> w = series({1, 1});
  real r = 0, tm = 0;
  mean_angle(2, w, t, r, tm);
  EXPECT_NEAR(std::fmod(tm, 2 * 3.14159265), 0.0, 1e-5);
  EXPECT_NEAR(r, std::cos(10 * d), 1e-6);
  // Vectors all pointing one way keep their direction; only the magnitudes are smoothed.
  a = series({1, 4, 1, 4, 1});
  t = series({0.7, 0.7, 0.7, 0.7, 0.7});
  m = 2;
  smooth_angle(1, m, 5, a, t);
  EXPECT_EQ(m, 3);
  expect_series(t, series({0.7, 0.7, 0.7, 0.7, 0.7}), 1e-6);
  expect_series(a, series({1, 2, 3, 2, 1}), 1e-5);
}

TEST(SeriesUtils, Convolution) {
  // A constant series stays constant for any box width: the edges are renormalised.
  for (int m : {1, 2, 3, 6}) {
    Array1<real> x = series({2.5, 2.5, 2.5, 2.5, 2.5});
    conv_box(2, m, 5, x);
    expect_series(x, series({2.5, 2.5, 2.5, 2.5, 2.5}), 1e-6);
  }
  // A box of 3 over a spike: its centred part is the moving average.
  Array1<real> x = series({0, 0, 9, 0, 0});
  conv_box(1, 3, 5, x);
  expect_series(x, series({0, 3, 3, 3, 0}), 1e-6);
  // A kernel (1 2 1) over a step: the centre gets 1/4 of the step on each side.
  x = series({0, 0, 4, 4, 4});
  const Array1<real> k = series({1, 2, 1});
  conv_kernel(3, k, 5, x);
  expect_series(x, series({0, 1, 3, 4, 4}), 1e-6);
  // Widths below 1 and empty series leave the data alone.
  for (int m : {0, -2}) {
    Array1<real> y = series({1, 5, 2});
    conv_box(1, m, 3, y);
    conv_kernel(m, k, 3, y);
    expect_series(y, series({1, 5, 2}), 0);
  }
  Array1<real> y = series({1, 5, 2});
  conv_box(0, 3, 3, y);
  conv_box(1, 3, 0, y);
  expect_series(y, series({1, 5, 2}), 0);
}

TEST(SeriesUtils, MeanAngle) {
  const double pi = 3.14159265358979;
  // Directions spread evenly around the circle cancel.
  Array1<real> t(8), w(8);
  for (int i = 1; i <= 8; ++i) {
    t(i) = static_cast<real>(2 * pi * (i - 1) / 8);
    w(i) = 1;
  }
  real r = -1, tm = -1;
  mean_angle(8, w, t, r, tm);
  EXPECT_NEAR(r, 0.0, 1e-6);
  // A mean direction below 0 is returned in 0..2 pi; weights scale the resultant length.
  t = series({-0.5, -0.3});
  w = series({2, 2});
  mean_angle(2, w, t, r, tm);
  EXPECT_NEAR(tm, 2 * pi - 0.4, 1e-5);
  EXPECT_NEAR(r, 2 * std::cos(0.1), 1e-5);
  // No directions: zeros, not a division by zero.
  mean_angle(0, w, t, r, tm);
  EXPECT_EQ(r, 0.0f);
  EXPECT_EQ(tm, 0.0f);
}

TEST(SeriesUtils, RotateVectors) {
  // Axes turned counter-clockwise by 90 degrees: east becomes the new -y, north the new x.
  Array1<real> x = series({1, 0, 3}), y = series({0, 1, 4});
  rotate_vectors(3, 3, 90.0f, x, y);
  expect_series(x, series({0, 1, 4}), 1e-6);
  expect_series(y, series({-1, 0, -3}), 1e-6);
  // Turning keeps lengths; a turn below 1e-4 degrees changes nothing at all.
  x = series({3});
  y = series({4});
  rotate_vectors(1, 1, 33.0f, x, y);
  EXPECT_NEAR(std::hypot(x(1), y(1)), 5.0, 1e-5);
  x = series({1, 2});
  y = series({3, 4});
  rotate_vectors(2, 2, 0.00005f, x, y);
  expect_series(x, series({1, 2}), 0);
  expect_series(y, series({3, 4}), 0);
}

TEST(SeriesUtils, PrincipalAxes) {
  const double pi = 3.14159265358979;
  real t1, t2, l1, l2, r;
  // Points on y = x: the major axis at 45 degrees holds all the variance.
  Array1<real> x = series({1, 2, 3, 4}), y = series({1, 2, 3, 4});
  principal_axes(4, 4, x, y, t1, t2, l1, l2, r);
  EXPECT_NEAR(t1, pi / 4, 1e-6);
  EXPECT_NEAR(t2, pi / 4 + pi, 1e-6);
  EXPECT_NEAR(l1, 2 * 5.0 / 3.0, 1e-5);  // var(x) + var(y), sample variance 5/3 each
  EXPECT_NEAR(l2, 0.0, 1e-5);
  EXPECT_NEAR(r, 1.0, 1e-6);
  // Points on y = -2x: perfect negative correlation.
  y = series({-2, -4, -6, -8});
  principal_axes(4, 4, x, y, t1, t2, l1, l2, r);
  EXPECT_NEAR(r, -1.0, 1e-6);
  EXPECT_NEAR(std::tan(t1), -2.0, 1e-4);
  // A component without variance has no correlation; one point has no covariance at all.
  y = series({5, 5, 5, 5});
  principal_axes(4, 4, x, y, t1, t2, l1, l2, r);
  EXPECT_EQ(r, 0.0f);
  EXPECT_NEAR(t1, 0.0, 1e-7);
  EXPECT_NEAR(l1, 5.0 / 3.0, 1e-5);
  principal_axes(1, 1, x, y, t1, t2, l1, l2, r);
  for (real v : {t1, t2, l1, l2, r}) EXPECT_EQ(v, 0.0f);
}
