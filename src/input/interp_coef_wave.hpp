// Stencils between the flow grid and the regular wave grid of a coupled run, built once per run
// or coefficient file: for every wave point the flow cells and weights that give it a flow value
// (flow to wave), and for every flow cell the wave points and weights that give it a wave value
// (wave to flow). The appliers of interp_apply.hpp evaluate fields with them at every transfer.
//
// Flow-to-wave records, per wave point (i, j), with stencil size s (4 on Cartesian and
// telescoping grids, nmaxcellsnode on unstructured grids):
//   idx (s+1, ni, nj): idx(1,i,j) = n the code, idx(2..n+1,i,j) the flow cells;
//   wgt (s, ni, nj):   wgt(k,i,j) the weight of cell idx(k+1,i,j).
//   n = 1 matching cell (weight 1; on unstructured grids also the nearest cell of a point
//   outside, with the taper weight), 3 triangle of cell centres, 4 bilinear block (Cartesian),
//   np polygon of the cells around a mesh node (unstructured), 0 outside with the nearest cell
//   on a boundary cell string, -1 outside with the nearest ghost cell (or cell 0, weight 0).
// Wave-to-flow records, per flow cell c = 1..ncellsD:
//   ij (2, ncellsD): (i, j) >= 1 the first of the corners (i,j), (i+1,j), (i+1,j+1), (i,j+1) of the
//   wave cell around the flow cell, or the wave point taken with weight 1; (-i, -j) the nearest
//   edge point of the wave grid for a cell outside it;
//   wgt (4, ncellsD): the corner weights in that order; (1,0,0,0) for a matching or edge-band
//   point, (taper, 0, 0, 0) outside.
// Taper weight of an outside point at distance d: 0.5 + 0.5 cos(pi min(d, D)/D), 1 at the source
// and 0 from the extrapolation distance D on.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"
#include "input/interp_bins.hpp"
#include "input/interp_grids.hpp"

namespace tav {

// Flow-to-wave stencils on a Cartesian or telescoping flow grid: matching cell, bilinear block,
// triangle of cell centres, else the nearest active cell (code 0 when it lies on a boundary
// cell string, on_string(c) != 0) or the nearest ghost cell (code -1). dext is the flow-to-wave
// extrapolation distance [m]; it must be positive. idx and wgt are sized (5, ni, nj) and
// (4, ni, nj) and zeroed here. Writes "  Percent complete: " lines to the console.
void interp_coef_f2w(const CartGridDesc& g, const WaveGridDesc& w, real dext, View1<const int> on_string,
                     Array3<int>& idx, Array3<real>& wgt, int bin_load = kInterpBinLoad);

// Flow-to-wave stencils on an unstructured flow grid: matching cell, triangle of cell centres,
// polygon of the cells around a node, else the nearest active cell (code 1, taper weight).
// idx and wgt are sized (nmaxcellsnode+1, ni, nj) and (nmaxcellsnode, ni, nj). Writes the
// table of matching, triangle, polygon and extrapolated counts to the console and the point
// classes to "Poly2cart.xyz" in the working folder.
void interp_coef_f2w_poly(const PolyGridDesc& g, const WaveGridDesc& w, real dext, Array3<int>& idx,
                          Array3<real>& wgt, int bin_load = kInterpBinLoad);

// Wave-to-flow coefficients of the cells 1..ncellsD of a Cartesian or telescoping flow grid,
// whose centres are in the grid frame. dext is the wave-to-flow extrapolation distance [m]
// (positive); the wave grid needs at least two columns and two rows, with ascending centres.
// ij and wgt are sized (2, ncellsD) and (4, ncellsD) and zeroed here.
void interp_coef_w2f(const WaveGridDesc& w, const CartGridDesc& g, real dext, Array2<int>& ij, Array2<real>& wgt);

// The same for n cells whose centres (x, y) are plane coordinates (unstructured flow grids: the
// centres with the mesh origin added, xglob and yglob).
void interp_coef_w2f_poly(const WaveGridDesc& w, int n, View1<const real> x, View1<const real> y, real dext,
                          Array2<int>& ij, Array2<real>& wgt);

// Refuses a non-positive (or non-finite) extrapolation or taper distance, naming the setting.
void interp_check_distance(real d, const char* setting);

}  // namespace tav
