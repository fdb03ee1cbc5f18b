// Smoothing of a cell field over the wet cells: one pass of the mean of each wet cell with its
// wet active neighbours (dry and ghost cells neither change nor count). Wave forcing and
// atmospheric pressure gradients are smoothed this way before they act on the flow.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// One pass of the wet-neighbour mean over cells 1..ncells: a wet cell (iwet not 0) takes the mean
// of its own value and those of its wet active neighbours, all from before the pass (tmp holds
// them, ncells entries at least).
void smooth_wet_kernel(int ncells, View1<const int> ncface, View2<const int> cell2cell, View1<const int> iwet,
                       View1<real> a, View1<real> tmp);

}  // namespace tav
