/*
 * Elementwise loops and reductions over raw pointers. Each kernel first returns on n <= 0, then
 * turns its views into pointers through first(), which needs n of at least 1. Dot products and
 * sums of squares run through vec_blocked_sum, whose index starts at 1, so their terms subtract 1;
 * the plain loops count from 0. The fused kernels update y inside the term being summed, and
 * vec_combine is built from vec_scale_copy and vec_axpy.
 */
#include "numerics/vec_kernels.hpp"

#include <cmath>

namespace tav {

namespace {

// Pointer to element 1 of a vector of n elements; checks in the checked build that the view
// holds all n.
template <class T>
T* first(View1<T> x, int n) {
  (void)x(x.lbound() + n - 1);
  return x.data();
}

}  // namespace

bool isnan_r4(real x) { return std::isnan(x); }
bool isnan_r8(double x) { return std::isnan(x); }

real vec_dot(int n, View1<const real> x, View1<const real> y) {
  if (n <= 0) return 0.0f;
  const real* a = first(x, n);
  const real* b = first(y, n);
  return vec_blocked_sum<5>(n, [=](int i) { return a[i - 1] * b[i - 1]; });
}

real vec_sumsq(int n, View1<const real> x) {
  if (n <= 0) return 0.0f;
  const real* a = first(x, n);
  return vec_blocked_sum<7>(n, [=](int i) { return a[i - 1] * a[i - 1]; });
}

real vec_asum(int n, View1<const real> x) {
  if (n <= 0) return 0.0f;
  const real* a = first(x, n);
  real s = 0.0f;
  // With n = 16, r is 2: elements 0 and 1 are added singly, then the blocks 2..8 and 9..15.
  const int r = n % 7;
  for (int i = 0; i < r; ++i) s = s + std::abs(a[i]);
  for (int i = r; i < n; i += 7) {
    const real blk = std::abs(a[i]) + std::abs(a[i + 1]) + std::abs(a[i + 2]) + std::abs(a[i + 3]) +
                     std::abs(a[i + 4]) + std::abs(a[i + 5]) + std::abs(a[i + 6]);
    s = s + blk;
  }
  return s;
}

void vec_axpy(int n, real a, View1<const real> x, View1<real> y) {
  if (n <= 0 || a == 0.0f) return;
  const real* xp = first(x, n);
  real* yp = first(y, n);
  for (int i = 0; i < n; ++i) yp[i] = yp[i] + a * xp[i];
}

real vec_axpy_dot(int n, real a, View1<const real> x, View1<real> y, View1<const real> z) {
  if (n <= 0) return 0.0f;
  // Adding a*x with a = 0 would let an infinity or non-number in x spoil y, so x is not read here.
  if (a == 0.0f) return vec_dot(n, z, y);
  const real* xp = first(x, n);
  real* yp = first(y, n);
  const real* zp = first(z, n);
  // The store must precede the product, so that the sum sees the updated y, also when z is y
  // itself.
  return vec_blocked_sum<5>(n, [=](int i) {
    yp[i - 1] = yp[i - 1] + a * xp[i - 1];
    return zp[i - 1] * yp[i - 1];
  });
}

real vec_axpy_sumsq(int n, real a, View1<const real> x, View1<real> y) {
  if (n <= 0) return 0.0f;
  if (a == 0.0f) return vec_sumsq(n, y);
  const real* xp = first(x, n);
  real* yp = first(y, n);
  return vec_blocked_sum<7>(n, [=](int i) {
    yp[i - 1] = yp[i - 1] + a * xp[i - 1];
    return yp[i - 1] * yp[i - 1];
  });
}

void vec_scale(int n, real a, View1<real> x) {
  if (n <= 0) return;
  real* xp = first(x, n);
  // Multiplying would turn infinities into non-numbers and negative values into -0.
  if (a == 0.0f) {
    for (int i = 0; i < n; ++i) xp[i] = 0.0f;
    return;
  }
  for (int i = 0; i < n; ++i) xp[i] = a * xp[i];
}

void vec_scale_copy(int n, real a, View1<const real> x, View1<real> y) {
  if (n <= 0) return;
  real* yp = first(y, n);
  if (a == 0.0f) {
    for (int i = 0; i < n; ++i) yp[i] = 0.0f;
    return;
  }
  const real* xp = first(x, n);
  for (int i = 0; i < n; ++i) yp[i] = a * xp[i];
}

void vec_add_inplace(int n, View1<real> x, View1<const real> y) {
  if (n <= 0) return;
  real* xp = first(x, n);
  const real* yp = first(y, n);
  for (int i = 0; i < n; ++i) xp[i] = xp[i] + yp[i];
}

void vec_mul(int n, View1<const real> x, View1<const real> y, View1<real> z) {
  if (n <= 0) return;
  const real* xp = first(x, n);
  const real* yp = first(y, n);
  real* zp = first(z, n);
  for (int i = 0; i < n; ++i) zp[i] = xp[i] * yp[i];
}

void vec_mul_inplace(int n, View1<real> x, View1<const real> y) {
  if (n <= 0) return;
  real* xp = first(x, n);
  const real* yp = first(y, n);
  for (int i = 0; i < n; ++i) xp[i] = xp[i] * yp[i];
}

void vec_combine(int n, int m, View2<const real> v, View1<const real> s, View1<real> y) {
  if (n <= 0 || m < 1) return;
  const int lo1 = v.lbound(1), lo2 = v.lbound(2);
  // A column is viewed from the address of its first element, so its n entries must lie
  // contiguously in memory.
  auto column = [&](int j) { return View1<const real>(&v(lo1, lo2 + j - 1), 1, n); };
  auto coef = [&](int j) { return s(s.lbound() + j - 1); };
  // This overwrites y, so its old content does not matter, but y must not overlap s or the later
  // columns, which are read afterwards.
  vec_scale_copy(n, coef(1), column(1), y);
  for (int j = 2; j <= m; ++j) vec_axpy(n, coef(j), column(j), y);
}

}  // namespace tav
