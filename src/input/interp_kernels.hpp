// Interpolation weight kernels: the weights of the vertices of one triangle, quadrilateral or
// polygon of source points at a target point, and three one-dimensional helpers. Pure
// single-precision functions without state; the cross-grid coefficient builders call them once
// per target point, never inside a time step.
//
// The two-dimensional kernels work in coordinates normalised by the extent of the vertices,
// x' = (x - xmin)/(xmax - xmin) and y' alike, so their weights do not depend on the size of the
// element or on the offset of the coordinates. A weight set that fails its sum check (a
// degenerate element) writes a dump of the kernel's inputs and results to the console only
// and stops the run (FatalError, which main turns into the key prompt and exit status 1).
#pragma once
#include <span>

#include "base/types.hpp"

namespace tav {

// Barycentric weights of the triangle (xt, yt) at (xi, yi), divided by their raw sum. A point
// outside the triangle gets extrapolating weights (some negative) that still sum to 1. A raw
// sum off 1 by more than 1e-5, or not finite, or a triangle without extent in x or y stops the
// run with the triangle dump.
void interp_tri_weights(real xi, real yi, std::span<const real, 3> xt, std::span<const real, 3> yt,
                        std::span<real, 3> w);

// Inverse-distance weights (power 1, distances floored at 1e-6 in the normalised plane) of the
// four corners of a quadrilateral; stops with the quadrilateral dump when they do not sum to 1.
void interp_quad_weights(real xi, real yi, std::span<const real, 4> xq, std::span<const real, 4> yq,
                         std::span<real, 4> w);

// Inverse-distance weights of the first np vertices in w[0..np), zero in w[np..nmax) with nmax
// = w.size() >= np; stops with the polygon dump when they do not sum to 1.
void interp_poly_weights(real xi, real yi, int np, std::span<const real> xp, std::span<const real> yp,
                         std::span<real> w);

// Linear interpolation between (x[0], y[0]) and (x[1], y[1]), held at the end values outside.
real interp_linear_2pt(std::span<const real, 2> x, std::span<const real, 2> y, real xi);

// The quadratic through three points (x ascending, Newton form), held at the end values outside
// [x[0], x[2]].
real interp_quadratic_3pt(std::span<const real, 3> x, std::span<const real, 3> y, real xi);

// Two-point linear weights in the ascending abscissa x(1..n) = x[0..n): on return x(i) <= xi <=
// x(i+1) with w1, w2 the weights of x(i) and x(i+1), held at the ends outside [x(1), x(n)]. i is
// the start index of the search on entry (kept by the caller between calls); a start index
// outside 1..n-1 is clamped into that range. An abscissa in which no interval brackets xi stops the run.
void plin_fit(int n, std::span<const real> x, real xi, int& i, real& w1, real& w2);

}  // namespace tav
