// Wind and pressure fields on a curvilinear wind grid of ni x nj nodes (global coordinates) to
// the flow cells: the search that ties every cell centre to the wind cell holding it with four
// bilinear corner weights (once per run), and the per-step bilinear interpolation with those
// weights, which skips corners whose value is undefined or out of range.
//
// Records per point p: ij (2, np) the wind cell (i, j), or the nearest node for a point outside
// the wind grid, (0, 0) none; w (4, np) the weights of the nodes (i,j), (i+1,j), (i,j+1),
// (i+1,j+1). Wind cell (i, j) is the quadrilateral (i,j), (i+1,j), (i+1,j+1), (i,j+1).
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"
#include "input/interp_bins.hpp"

namespace tav {

// Points (px, py)(1..np) to the wind grid of nodes (xn, yn) (ni, nj). The first wind cell in
// scan order (i outer, j inner) whose four edge triangles with the point add up to less than
// 1.001 times its area holds the point: weights (1-eta)(1-xi), (1-eta) xi, (1-xi) eta, eta xi
// with eta = A_S/(A_S + A_N) and xi = A_W/(A_W + A_E). A point in no cell is reported
// ("  Expanding search:" lines, then the warning) and tied to its nearest node among
// i <= ni-1, j <= nj-1 with weight 1. ij and w are in/out: the caller hands them in zeroed and
// sized (2, >= np), (4, >= np).
void interp_wind_search(int ni, int nj, View2<const real> xn, View2<const real> yn, int np, View1<const real> px,
                        View1<const real> py, Array2<int>& ij, Array2<real>& w, int bin_load = kInterpBinLoad);

// Whether (x, y) lies in wind cell (i, j) by the test of the search (edge triangles within 0.1 %
// of its area); if so its four weights w[0..3] as the search gives them.
bool interp_wind_cell_weights(View2<const real> xn, View2<const real> yn, int i, int j, real x, real y, real* w);

// The same for model cells list(1..n) with centres (xc, yc) in the model grid's frame of origin
// (x0, y0) and angle [deg]: a cell holds a point when the edge triangles match its area within
// 0.1 %; a point in no cell gets the line "  No wind grid cell found for TAV cell i,x,y = " and
// keeps its record.
void interp_wind_search_cells(int ni, int nj, View2<const real> xn, View2<const real> yn, real x0, real y0,
                              real angle, View1<const real> xc, View1<const real> yc, int n, View1<const int> list,
                              Array2<int>& ij, Array2<real>& w);

// Per step: field f (ni, nj) at the points 1..np. A corner counts when |v - undef| > 0.001,
// lo < v < hi; the weights of the counting corners are renormalised. A point without a wind
// cell (i j = 0) or without a counting corner weighing over 1e-6 gets dflt.
void interp_bilin_scal(int np, View2<const int> ij, View2<const real> w, real undef, real lo, real hi, real dflt,
                       View2<const real> f, View1<real> out);
// Vector form: a corner counts only when both components do.
void interp_bilin_vec(int np, View2<const int> ij, View2<const real> w, real undef, real lo, real hi, real dflt,
                      View2<const real> fx, View2<const real> fy, View1<real> outx, View1<real> outy);
// The scalar form on f1, or the vector form when a second field and result are given.
void interp_bilin_field(int np, View2<const int> ij, View2<const real> w, real undef, real lo, real hi, real dflt,
                        View2<const real> f1, View1<real> out1, const View2<const real>* f2 = nullptr,
                        const View1<real>* out2 = nullptr);

}  // namespace tav
