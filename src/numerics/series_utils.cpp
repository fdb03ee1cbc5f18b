/*
 * Smooths, averages and rotates 1-based series in place, holding no state between calls. Two local
 * helpers do the filtering: moving_average shortens its window near the ends, while convolve keeps
 * the kernel and renormalises by the weights that overlap the series. The public routines check
 * sizes first, then allocate the scratch arrays the helpers fill. Direction averages go through
 * cosine and sine components, so the jump at pi does no harm.
 */
#include "numerics/series_utils.hpp"

#include <algorithm>
#include <cmath>

namespace tav {

namespace {

constexpr real kPi = 3.1415927f;
constexpr real kTwoPi = 6.2831855f;
constexpr real kDegToRad = 0.017453292f;

// npass passes of the centred moving average of half-width k0 over x(1..n), through t.
void moving_average(int npass, int k0, int n, View1<real> x, Array1<real>& t) {
  for (int p = 0; p < npass; ++p) {
    for (int i = 1; i <= n; ++i) {
      // The half-width is cut equally on both sides to stay inside 1..n: with n = 5 and k0 = 2,
      // cell 2 gets k = 1 and averages x(1..3).
      const int k = std::min({i - 1, n - i, k0});
      real s = 0.0f;
      for (int j = i - k; j <= i + k; ++j) s += x(j);
      t(i) = s / static_cast<real>(2 * k + 1);
    }
    // Copying back waits until the pass is complete, so every window reads values from before it.
    for (int i = 1; i <= n; ++i) x(i) = t(i);
  }
}

// One pass of the normalised convolution of x(1..n) with w(1..m), centred part kept.
void convolve(int m, View1<const real> w, int n, View1<real> x, Array1<real>& y) {
  for (int k = 1; k <= n + m - 1; ++k) {
    real s = 0.0f, sw = 0.0f;
    // The bounds keep k - j + 1 within 1..n. For a box of m = 3 and k = 2, j runs over 1..2, so
    // the result is the mean of x(1) and x(2).
    for (int j = std::max(1, k - n + 1); j <= std::min(k, m); ++j) {
      s += w(j) * x(k - j + 1);
      sw += w(j);
    }
    y(k) = s / sw;
  }
  // An even m has no middle weight: m = 4 gives d = 2, so x(l) draws on x(l-1..l+2), one more
  // point ahead than behind.
  const int d = m % 2 == 1 ? (m - 1) / 2 : m / 2;
  for (int l = 1; l <= n; ++l) x(l) = y(d + l);
}

}  // namespace

void smooth_series(int npass, int& m, int n, View1<real> x) {
  // A width below 1 would give an empty window (and a division by zero or a zeroed series).
  if (m < 1 || n <= 0) return;
  // Widening precedes the npass test, so the caller's m becomes odd even when no pass runs.
  if (m % 2 == 0) ++m;
  if (npass < 1) return;
  Array1<real> t(n);
  moving_average(npass, (m - 1) / 2, n, x, t);
}

void smooth_angle(int npass, int& m, int n, View1<real> a, View1<real> t) {
  if (m < 1 || n <= 0) return;
  if (m % 2 == 0) ++m;
  if (npass < 1) return;
  Array1<real> c(n), s(n), work(n);
  for (int i = 1; i <= n; ++i) {
    c(i) = a(i) * std::cos(t(i));
    s(i) = a(i) * std::sin(t(i));
  }
  // Averaging components lets opposed vectors cancel, so the smoothed magnitude can shrink.
  moving_average(npass, (m - 1) / 2, n, c, work);
  moving_average(npass, (m - 1) / 2, n, s, work);
  for (int i = 1; i <= n; ++i) {
    a(i) = std::sqrt(c(i) * c(i) + s(i) * s(i));
    t(i) = std::atan2(s(i), c(i));
  }
}

void conv_box(int npass, int m, int n, View1<real> x) {
  if (m < 1 || npass < 1 || n <= 0) return;
  Array1<real> w(m), y(n + m - 1);
  w.fill(1.0f / static_cast<real>(m));
  for (int p = 0; p < npass; ++p) convolve(m, w, n, x, y);
}

void conv_kernel(int m, View1<const real> w, int n, View1<real> x) {
  if (m < 1 || n <= 0) return;
  Array1<real> y(n + m - 1);
  convolve(m, w, n, x, y);
}

void mean_angle(int n, View1<const real> w, View1<const real> t, real& r, real& tm) {
  r = 0.0f;
  tm = 0.0f;
  if (n <= 0) return;
  real c = 0.0f, s = 0.0f;
  for (int i = 1; i <= n; ++i) {
    c += w(i) * std::cos(t(i));
    s += w(i) * std::sin(t(i));
  }
  c /= static_cast<real>(n);
  s /= static_cast<real>(n);
  r = std::sqrt(c * c + s * s);
  tm = std::atan2(s, c);
  if (tm < 0.0f) tm += kTwoPi;
}

void rotate_vectors(int, int n, real alpha, View1<real> x, View1<real> y) {
  if (std::fabs(alpha) < 1e-4f) return;
  const real a = alpha * kDegToRad;
  const real c = std::cos(a), s = std::sin(a);
  for (int i = 1; i <= n; ++i) {
    // Both old components are saved first because y(i) needs x(i) from before its overwrite.
    const real xi = x(i), yi = y(i);
    x(i) = c * xi + s * yi;
    y(i) = c * yi - s * xi;
  }
}

void principal_axes(int, int n, View1<const real> x, View1<const real> y, real& t1, real& t2, real& l1, real& l2,
                    real& r) {
  t1 = t2 = l1 = l2 = r = 0.0f;
  // The sample covariance needs two points.
  if (n < 2) return;
  real xm = 0.0f, ym = 0.0f;
  for (int i = 1; i <= n; ++i) {
    xm += x(i);
    ym += y(i);
  }
  xm /= static_cast<real>(n);
  ym /= static_cast<real>(n);
  real cxx = 0.0f, cyy = 0.0f, cxy = 0.0f;
  for (int i = 1; i <= n; ++i) {
    const real dx = x(i) - xm, dy = y(i) - ym;
    cxx += dx * dx;
    cyy += dy * dy;
    cxy += dx * dy;
  }
  const real nm1 = static_cast<real>(n - 1);
  cxx /= nm1;
  cyy /= nm1;
  cxy /= nm1;
  // The half angle keeps t1 within -pi/2..pi/2. Points (0,0) and (1,1) give cxx = cyy = cxy = 0.5,
  // hence t1 = pi/4, l1 = 1 and l2 = 0.
  t1 = 0.5f * std::atan2(2.0f * cxy, cxx - cyy);
  t2 = t1 + kPi;
  const real root = std::sqrt((cxx - cyy) * (cxx - cyy) + 4.0f * cxy * cxy);
  l1 = 0.5f * (cxx + cyy + root);
  l2 = 0.5f * (cxx + cyy - root);
  // The correlation is undefined when a component does not vary.
  const real sd = std::sqrt(cxx) * std::sqrt(cyy);
  r = sd > 0.0f ? cxy / sd : 0.0f;
}

}  // namespace tav
