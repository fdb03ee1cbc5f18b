// Cell-to-face interpolation: the face weights of every cell class (simple and joint Cartesian
// cells from their extents, polygonal cells from the normal distances of the two centres to the
// face), the carrying of a cell field to the faces with the wet/dry rules of each scheme and the
// optional skewness correction, and the reciprocal-value weights of the cells listed around an
// entity (the node weights of unstructured grids).
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// First entry of a face array of the grid's shape (nf = nmaxfaces, nd = ncellsD, lower bounds 1),
// for face loops that read several such arrays through one offset (i - 1) nf + k - 1 per entry;
// the shape is checked here, in the checked build, once per loop.
template <class T>
T* face_array_base(View2<T> a, int nf, int nd) {
  detail::check_index(1, a.size(1), nf, nf);
  detail::check_index(1, a.lbound(1), 1, 1);
  detail::check_index(2, a.lbound(2), 1, 1);
  detail::check_index(2, nd, 1, a.ubound(2));
  return a.data();
}

// Allocates interp.wf (nmaxfaces, ncellsD), zeroes it and fills it: simple cells, then joint
// cells, then polygonal cells. Needs the grid connectivity, the cell classes, dx, dy and, on
// unstructured grids, the owned-face lists and rnx, rny.
void interp_weights_alloc();

// Face-value rules of interp_cell2face (wet meaning a wet flag of 1).
enum InterpScheme : int {
  kInterpExtrapolated = -1,  // each side's value extrapolated to the face with the gradients, bounded
  kInterpLinear = 0,         // linear everywhere
  kInterpWetSide = 1,        // the wet side's value across a wet/dry face, the mean between dry cells
  kInterpDryGhost = 2,       // linear, but the cell's own value in front of a dry ghost cell
  kInterpWetOnly = 3,        // linear between wet cells, 0 on every face that touches a dry cell
};

// Writes the face values of cell field phi on every owned face of the active cells into both
// sides, phik(k,i) and phik(geom_kback(k,i), cell2cell(k,i)); faces not visited keep their
// values. iwet holds the wet flags of every cell (ghost cells included); the linear scheme does
// not read them. dphix, dphiy are the cell gradients of phi: needed by scheme -1, and when given
// (and skew_corr, the skewness correction, is on) the values of joint and polygonal cells are
// corrected for skewness. A scheme outside -1..3, or scheme -1 without gradients, stops the run.
void interp_cell2face(const Array1<real>& phi, int scheme, View1<const int> iwet, bool skew_corr, Array2<real>& phik,
                      const Array1<real>* dphix = nullptr, const Array1<real>* dphiy = nullptr);

// The face values of the wet-side rule (kInterpWetSide, without skewness correction) on the owned
// faces of the active cells first..last only, for a caller that walks the other cells its own way.
void interp_cell2face_wet_side_cells(const Array1<real>& phi, View1<const int> iwet, Array2<real>& phik, int first,
                                     int last);

// Normalised reciprocal-value weights: for entity e = 1..n, the cells list(1..cnt(e), e) that
// are at most nlimit get 1/val(c), the others 0, and column e of w (maxnb entries) is divided by
// the sum; a column without such cells stays zero. w must be (maxnb, n).
void interp_idw_weights(int n, const Array1<int>& cnt, int maxnb, const Array2<int>& list, int nlimit,
                        const Array1<real>& val, Array2<real>& w);

}  // namespace tav
