// Small routines on one-dimensional series (1-based, length n): centred moving-average
// smoothing of a scalar series and of a vector series given as magnitude and direction,
// normalised convolution with a box or a given kernel, the weighted circular mean of
// directions, the rotation of vector components by an angle, and the principal axes of a
// vector series. Directions are in radians unless a routine says degrees. No routine reports
// errors: a width or pass count below 1, or n <= 0, leaves the series as it is.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// npass passes of the centred moving average of width m over x(1..n); the window shrinks
// symmetrically near the ends, so x(1) and x(n) keep their values. An even m is made odd
// (m + 1), and the caller's m is changed.
void smooth_series(int npass, int& m, int n, View1<real> x);
// Smooths the vectors a (cos t, sin t) as smooth_series smooths their two components and
// returns their magnitudes in a and their directions (-pi..pi) in t.
void smooth_angle(int npass, int& m, int n, View1<real> a, View1<real> t);
// x replaced npass times by its convolution with a box of width m, normalised by the part of
// the box that meets the series, so the edges keep their level; the centred part is kept.
void conv_box(int npass, int m, int n, View1<real> x);
// x replaced by its normalised convolution with the kernel w(1..m), as conv_box.
void conv_kernel(int m, View1<const real> w, int n, View1<real> x);
// Weighted mean resultant length r = |(1/n) sum w (cos t, sin t)| and mean direction tm in
// 0..2 pi; both 0 when n <= 0.
void mean_angle(int n, View1<const real> w, View1<const real> t, real& r, real& tm);
// Expresses the vectors (x, y) in axes turned counter-clockwise by alpha [deg]:
// x' = x cos a + y sin a, y' = y cos a - x sin a. Angles below 1e-4 deg change nothing.
// nd is the declared length of the arrays and is not used.
void rotate_vectors(int nd, int n, real alpha, View1<real> x, View1<real> y);
// Principal axes of the points (x, y): major direction t1 (and t2 = t1 + pi) [rad], the
// principal variances l1 >= l2 of the sample covariance, and the correlation r. Fewer than two
// points give zeros; a component without variance gives r = 0. nd is not used.
void principal_axes(int nd, int n, View1<const real> x, View1<const real> y, real& t1, real& t2, real& l1,
                    real& l2, real& r);

}  // namespace tav
