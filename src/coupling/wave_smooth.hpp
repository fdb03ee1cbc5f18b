// Smoothing of wave fields before they reach the flow: a five-point filter on the regular wave
// grid (every point, wet or dry; an edge point stands in for its missing neighbour) and a
// wet-neighbour mean on the flow cells (wet active cells only; dry and ghost cells neither change
// nor count), each for one field or for the two components of a vector, and a scan of a
// wave-grid field for values that are not numbers.
#pragma once
#include <string>

#include "base/array.hpp"
#include "base/types.hpp"
#include "numerics/smooth_cells.hpp"

namespace tav {

// Five-point filter A' = (2 A(i,j) + A(i-1,j) + A(i+1,j) + A(i,j-1) + A(i,j+1)) / 6 from the values
// before the pass, over the whole (ni, nj) field.
void smooth_wave_pass(Array2<real>& a);
void smooth_wave_scal(Array2<real>& a, int passes);
// The same with a scratch field of the same shape, which the passes swap with a (no allocation).
void smooth_wave_scal(Array2<real>& a, int passes, Array2<real>& tmp);
void smooth_wave_vec(Array2<real>& ax, Array2<real>& ay, int passes);

// Passes of the mean on the grid's cells with the flow's wet flags (nothing below 1 pass).
void smooth_wet_scal(Array1<real>& a, int passes);
void smooth_wet_vec(Array1<real>& ax, Array1<real>& ay, int passes);

// Zeroes every value of the field that is not a number, with a line naming the field, the point
// and the value (console, then log); flag 0, or -1 when one was found.
void steer_nan_scan(Array2<real>& a, const std::string& name, int& flag);

}  // namespace tav
