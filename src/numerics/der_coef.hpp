// Builders of the gradient stencils: cell-based Green-Gauss, its cell-reconstruction correction
// at skewed faces, cell-based finite differences on regular Cartesian grids and weighted least
// squares. Each recomputes the stencils of the listed cells in one stencil set and leaves every
// other cell as it was; der_init and der_update_wetdry call them.
//
// iwet holds the wet flags of every cell, ghost cells included (1 wet). A dry cell of a
// wet/dry-aware set (wetdry = 1) gets empty stencils; a neighbour is usable when it is wet or the
// set ignores wetness. Ghost neighbours are used like any other neighbour.
#pragma once
#include "base/array.hpp"
#include "numerics/der_vars.hpp"

namespace tav {

// Cell-based Green-Gauss: the derivative is the area average of the face values times the face
// normals, the face value interpolated linearly between the two centres (a dry neighbour's face
// takes the cell's own value). Stops the run when a cell's face normals do not close.
void der_coef_cbgg(DerCoefRec& rec, int nlist, const Array1<int>& list, View1<const int> iwet);

// Correction tables of CBGGCR: the weights with which the neighbours' gradients of the previous
// evaluation refine the Green-Gauss face values where the line between two centres misses the
// face centre. On telescoping grids only the tangential offsets at faces between cells whose
// sizes differ by 10 % or more are used; on unstructured grids every active usable neighbour.
// Call after der_coef_cbgg on the same set and list.
void der_coef_cr(DerCoefRec& rec, int nlist, const Array1<int>& list, View1<const int> iwet);

// Cell-based finite differences from the four face neighbours of a regular Cartesian grid:
// central differences on uneven spacing where both sides are usable, one-sided otherwise.
// Stops the run on a telescoping or unstructured grid.
void der_coef_cbfd(DerCoefRec& rec, int nlist, const Array1<int>& list, View1<const int> iwet);

// Weighted least squares over the usable face neighbours (and, on unstructured grids, the
// extended stencil), with weights 1/d^idpow. A cell whose normal equations are ill-conditioned
// is reported with a warning and gets the Green-Gauss stencils.
void der_coef_wls(DerCoefRec& rec, int nlist, const Array1<int>& list, View1<const int> iwet);

}  // namespace tav
