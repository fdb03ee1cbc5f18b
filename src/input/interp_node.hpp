// Interpolation between cell centres and mesh nodes of unstructured grids: node values from the
// cells around each node with the node weights (reciprocal cell areas), cell values as the mean
// of the cell's corner values; and a small library of further weights and maps (inverse-distance
// weights with a power, moment-based weights, node-to-face means, the bilinear map of a
// quadrilateral and its inverse, a cosine taper).
#pragma once
#include <array>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Cell values src (ncellsD) to node values dst (nnodes, resized when its size differs).
// mode 1: the weighted sum over every listed cell with the node weights interp.wnode (0 at a node
// with no cell). Any other mode: wet active cells only (iwet == 1), renormalised; a node
// whose wet cells weigh 1e-5 or less gets -999.
void interp_cell2node_scal(const Array1<real>& src, View1<const int> iwet, Array1<real>& dst, int mode);
// The same for a vector: dst is (2, nnodes), x component first.
void interp_cell2node_vec(const Array1<real>& srcx, const Array1<real>& srcy, View1<const int> iwet, Array2<real>& dst,
                          int mode);

// Node values (nnodes) to the active cells 1..ncells of dst: the mean of the values at the
// cell's corners. Other entries of dst are not touched.
void interp_node2cell_scal(const Array1<real>& nodes, Array1<real>& dst);
// The same for node vectors (2, nnodes), each component averaged on its own.
void interp_node2cell_vec(const Array2<real>& nodes, Array1<real>& dstx, Array1<real>& dsty);

// Inverse-distance weights d^-p of the cells list(1..cnt(e), e) at or below nlimit, seen from
// the point (xe(e), ye(e)) of each entity e = 1..n, normalised to sum 1 per entity; other
// entries 0. A cell centre on the point itself takes the whole weight (shared equally when
// several coincide). w must be (maxnb, n).
void interp_idw_power_weights(int n, const Array1<int>& cnt, int maxnb, const Array2<int>& list, const Array1<real>& xe,
                              const Array1<real>& ye, int nlimit, const Array1<real>& xc, const Array1<real>& yc,
                              real p, Array2<real>& w);
// Moment-based weights 1 + la*da + lb*db (da, db the offsets of the entity from each cell
// centre), with la = Ixy (Rb - Ra) / (Ixx Iyy - Ixy^2) and lb = -la, normalised to sum 1. When
// the moment determinant vanishes (collinear or single cells) the weights are equal.
void interp_moment_weights(int n, const Array1<int>& cnt, int maxnb, const Array2<int>& list, const Array1<real>& xe,
                           const Array1<real>& ye, int nlimit, const Array1<real>& xc, const Array1<real>& yc,
                           Array2<real>& w);
// Face values (nmaxfaces, ncellsD) of the active cells: the mean of the two end nodes of each
// face.
void interp_node2face_scal(const Array1<real>& nodes, Array2<real>& dst);
// Coefficients of the bilinear map of a quadrilateral with corners 1..4 at the logical points
// (0,0), (1,0), (1,1), (0,1): x = a1 + a2 l + a3 m + a4 l m, y alike with b.
void interp_bilin_coef(const std::array<real, 4>& xq, const std::array<real, 4>& yq, std::array<real, 4>& a,
                       std::array<real, 4>& b);
// Weights of corners 1..4 at the point (x, y) from the inverse of the bilinear map, for corners
// listed either way round; all zero when the point lies outside the quadrilateral. A map whose
// quadratic term vanishes (a parallelogram) is inverted as the linear map it is.
void interp_bilin_inverse(const std::array<real, 4>& a, const std::array<real, 4>& b, real x, real y,
                          std::array<real, 4>& w);
// 0.5 + 0.5 cos(pi min(t, T) / T): 1 at t = 0, falling to 0 at t >= T.
real interp_cos_taper(real t, real tt);

}  // namespace tav
