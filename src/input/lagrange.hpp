// Lagrange polynomial interpolation in time. A series of values at increasing times (boundary
// forcing, parent-model solutions, wind and pressure curves) is evaluated at the model time in two
// steps: plagr_fit picks the stretch of order + 1 consecutive times around the model time and
// their Lagrange weights; plagr_eval applies those weights to one series. Many series that share
// their times share one fit. Each caller keeps its own start index between calls, so that the
// search for the stretch usually costs a few comparisons. Neither routine keeps state or
// allocates; a search that cannot place the time warns on the console only.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Weights for evaluating a series with times x(1..n) at xi.
//   w      the caller's weight array, m = w.size() elements (out: the weights, zeros past nord + 1)
//   order  the requested order; nord (out) = min(n - 1, m - 1, order) is the order used
//   s      start index (in: the one the previous call returned, 0 or less for a fresh search;
//          out: the polynomial runs through x(s)..x(s + nord))
// Before x(1) the first value is held (w = 1, 0, ...; s = 1), after x(n) the last one (weight 1
// at nord + 1, s = n - nord); x(1) and x(n) themselves are interpolated. Two equal times in the
// stretch hold the value of the last of its points at or before xi.
void plagr_fit(int n, View1<const real> x, real xi, View1<real> w, int order, int& nord, int& s);

// w(1) y(s) + ... + w(nord + 1) y(s + nord); 0 when nord < 0.
real plagr_eval(View1<const real> y, View1<const real> w, int nord, int s);

}  // namespace tav
