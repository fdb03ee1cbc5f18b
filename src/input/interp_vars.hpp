// The interpolation module's data: the linear interpolation weight of every cell face, computed
// once from the grid geometry when the grid is initialised and read by the gradient, convection,
// face-flux, sediment and salinity code for the whole run.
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
};
extern InterpVars interp;

}  // namespace tav
