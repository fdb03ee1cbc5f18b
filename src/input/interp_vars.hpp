// The interpolation module's data: the linear interpolation weight of every cell face and, on
// unstructured grids, the weights of the cells around every mesh node. Both are computed once
// from the grid geometry at set-up (grid_nbr_weights_init) and read for the whole run by the
// gradient, convection, face-flux, transport and output code.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

struct InterpVars {
  // (k,i): weight of the neighbour nb = cell2cell(k,i) in the linear interpolation of a cell
  // field to face k of cell i: face value = (1 - wf) * phi(i) + wf * phi(nb) [-].
  // (nmaxfaces, ncellsD); entries of faces beyond ncface(i) and of ghost columns not reached by
  // an owned face stay 0.
  Array2<real> wf;
  // (m,n): weight of cell node2cell(m,n) in the value at mesh node n [-]; the active cells
  // around a node weigh by their reciprocal area and sum to 1, ghost cells weigh 0.
  // (nmaxcellsnode, nnodes); unstructured grids only.
  Array2<real> wnode;
};
extern InterpVars interp;

}  // namespace tav
