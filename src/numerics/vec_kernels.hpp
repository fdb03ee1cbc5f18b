// Single-precision vector kernels of the sparse solvers, in the manner of the standard
// linear-algebra vector routines, and the non-number tests used throughout the model.
//
// A vector is elements 1..n of a view (its first n entries, whatever the view's lower bound);
// n <= 0 is an empty vector: nothing is written and a reduction gives 0. Reductions accumulate in
// single precision in a fixed order, which fixes their rounding: the first n mod r elements are
// summed first, then consecutive blocks of r, each block summed on its own and then added to the
// running total (r = 5 for vec_dot, 7 for vec_sumsq and vec_asum).
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// True for a quiet or signalling non-number; false for every other value, infinities included.
bool isnan_r4(real x);
bool isnan_r8(double x);

// Sum of x(i)*y(i).
real vec_dot(int n, View1<const real> x, View1<const real> y);
// Sum of x(i)^2.
real vec_sumsq(int n, View1<const real> x);
// Sum of |x(i)|.
real vec_asum(int n, View1<const real> x);

// y = y + a*x; with a = 0 nothing at all is done (a non-number in y stays).
void vec_axpy(int n, real a, View1<const real> x, View1<real> y);
// vec_axpy(n, a, x, y) and then vec_dot(n, z, y) in one pass over the vectors, with the results
// of the two calls.
real vec_axpy_dot(int n, real a, View1<const real> x, View1<real> y, View1<const real> z);
// vec_axpy(n, a, x, y) and then vec_sumsq(n, y) in one pass, with the results of the two calls.
real vec_axpy_sumsq(int n, real a, View1<const real> x, View1<real> y);

// Sum of term(1..n) in the order of the reductions above with blocks of R: term(i) for the first
// n mod R indices one by one, then each block of R summed on its own and added. A loop that
// produces a vector can store its element i in term(i) and so fuse with a reduction over it.
template <int R, class Term>
real vec_blocked_sum(int n, Term term) {
  real s = 0.0f;
  if (n <= 0) return s;
  const int r = n % R;
  for (int i = 1; i <= r; ++i) s = s + term(i);
  for (int i = r + 1; i <= n; i += R) {
    real blk = term(i);
    for (int q = 1; q < R; ++q) blk = blk + term(i + q);
    s = s + blk;
  }
  return s;
}
// x = a*x; with a = 0 every x(i) becomes an exact zero (infinities and non-numbers included).
void vec_scale(int n, real a, View1<real> x);
// y = a*x; with a = 0 every y(i) becomes an exact zero.
void vec_scale_copy(int n, real a, View1<const real> x, View1<real> y);
// x = x + y.
void vec_add_inplace(int n, View1<real> x, View1<const real> y);
// z = x*y element by element.
void vec_mul(int n, View1<const real> x, View1<const real> y, View1<real> z);
// x = x*y element by element.
void vec_mul_inplace(int n, View1<real> x, View1<const real> y);
// y = sum over j = 1..m of s(j)*V(:,j), V an n x m array by columns: y starts as s(1)*V(:,1)
// (zeros when s(1) = 0) and columns with s(j) = 0 are skipped.
void vec_combine(int n, int m, View2<const real> v, View1<const real> s, View1<real> y);

}  // namespace tav
