// Ties of boundary points to another model's grid, computed once at set-up: to the cell centres
// of a parent grid of this model (Cartesian or telescoping, possibly rotated) or to the nodes
// of a triangular mesh (a parent ADCIRC run or a tidal database). The nested and tidal
// boundaries form their forcing as the weighted sums of the source values.
//
// Grid records, per point p: idx (5, m) = method, then up to four parent cells; wgt (4, m).
//   1 coincident cell (1,0,0,0); 4 bilinear block: south-west cell, its east neighbour, that
//   one's north neighbour, its own north neighbour, weights (1-v)(1-u), v(1-u), v u, (1-v) u;
//   3 triangle of centres: the containing cell and its neighbours across two consecutive
//   faces; 0 nearest cell with the taper weight.
// Mesh records: idx (4, m) = method 3 (containing triangle, its nodes as stored) or 0 (nearest
//   node, taper weight); wgt (3, m).
// Taper weight: 0.5 + 0.5 cos(pi min(d, R)/R) for the distance d to the nearest source point.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"
#include "input/interp_bins.hpp"
#include "input/interp_grids.hpp"

namespace tav {

// Points (x, y) in global coordinates to the parent grid p, whose source cells are 1..p.ncells.
// R is the taper distance [m], positive. idx and wgt are sized (5, m) and (4, m) and zeroed.
void interp_coef_grid(const CartGridDesc& p, int m, View1<const real> x, View1<const real> y, real r,
                      Array2<int>& idx, Array2<real>& wgt, int bin_load = kInterpBinLoad);

// The same for model cells list(1..n), whose centres (xc, yc) are in the model grid's frame of
// origin (x0, y0) and angle [deg]; records in list order.
void interp_coef_grid_cells(const CartGridDesc& p, real x0, real y0, real angle, View1<const real> xc,
                            View1<const real> yc, int n, View1<const int> list, real r, Array2<int>& idx,
                            Array2<real>& wgt);

// Points (x, y) to the triangles tri (3, ntri) of nodes (xn, yn), all in the same coordinates.
// idx and wgt are sized (4, m) and (3, m) and zeroed.
void interp_coef_mesh(int ntri, View1<const real> xn, View1<const real> yn, View2<const int> tri, int m,
                      View1<const real> x, View1<const real> y, real r, Array2<int>& idx, Array2<real>& wgt,
                      int bin_load = kInterpBinLoad);

// The same for model cells list(1..n) given in the model grid's frame, as interp_coef_grid_cells.
void interp_coef_mesh_cells(int ntri, View1<const real> xn, View1<const real> yn, View2<const int> tri, real x0,
                            real y0, real angle, View1<const real> xc, View1<const real> yc, int n,
                            View1<const int> list, real r, Array2<int>& idx, Array2<real>& wgt);

}  // namespace tav
