// Ghost-cell values of the open boundaries.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Every ghost cell behind a boundary cell string takes the value of the boundary cell that faces
// it: values(cell2cell(k, c)) = values(c) for each cell c of each string with its boundary face k.
void bnd_ghost_copy(View1<real> values);

}  // namespace tav
