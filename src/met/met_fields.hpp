// Gridded wind and pressure fields: the set-up of the field grid with the wind-to-flow
// interpolation coefficients (computed once, cached in "Intpcoef_wndfl.bin"), and the per-step
// update that reads records as the model time passes them, interpolates them to the cells, in
// time, and derives the cell wind stress and the atmospheric pressure gradient.
#pragma once
#include <string>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Checks the settings, builds the field grid (size, nodes, conversion to the flow grid's system,
// the optional grid file), obtains the coefficients, sizes the field arrays, opens the field
// files and computes the first fields.
void met_field_setup();

// Fields at the model time: records read only when the time has passed the later one held.
void met_field_update();

// out = s x the linear time interpolate of (old, new) between t1 and t2 for n values: old at or
// before t1, new after t2. The second triple is optional (empty views).
void met_time_interp_vec(real t, real t1, real t2, real s, int n, View1<real> out1, View1<const real> old1,
                         View1<const real> new1, View1<real> out2 = {}, View1<const real> old2 = {},
                         View1<const real> new2 = {});
void met_time_interp_scal(real t, real t1, real t2, real s, int n, View1<real> out, View1<const real> old1,
                          View1<const real> new1);

// Coefficient file: records of a 4-byte little-endian length, the data and the length again:
// the integer 4; ncells, ncellsD, nrow, ncol; per cell its (row, column) and its four weights.
void met_coef_write(const std::string& file, int ncells, int ncellsD, int nrow, int ncol, const Array2<int>& ij,
                    const Array2<real>& wt);
// Reads the file into ij (2, ncellsD) and wt (4, ncellsD) when its counts are these: false when it
// is missing, short or for other counts.
bool met_coef_read(const std::string& file, int ncells, int ncellsD, int nrow, int ncol, Array2<int>& ij,
                   Array2<real>& wt);
// Whether cached coefficients still fit the field grid (xn, yn) and the points (px, py): every
// corner within the grid, and every point with a quadrilateral lying in it with these weights.
bool met_coef_fit(View2<const real> xn, View2<const real> yn, int np, View1<const real> px, View1<const real> py,
                  const Array2<int>& ij, const Array2<real>& wt);

}  // namespace tav
