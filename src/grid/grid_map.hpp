// Translation between the full-grid numbering of model data files (1..ncellsfull, inactive
// cells included) and the active cells 1..ncells of the computation, through grid.idact and
// grid.idfull. Cartesian and telescoping grids only: callers test grid.ncellpoly == 0 first.
#pragma once
#include <span>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Replaces each full-grid cell number in ids by its active number. A number outside the grid
// or naming an inactive cell stops the run (entries before it are already replaced).
void cell_full_to_active(std::span<int> ids);
void cell_full_to_active(int n, Array1<int>& ids);  // the first n entries

// Spreads active-cell values onto the full grid: dst (resized to ncellsfull) is -999.0 except at
// active cells. With mode 1 every active cell is copied; with any other mode only the wet ones
// (iwet(i) == 1).
void map_active_to_full(const Array1<real>& src, Array1<real>& dst, int mode, const Array1<int>& iwet);
// The same for a vector: dst is (2, ncellsfull) interleaved (x, y) pairs, (-999, -999) if empty.
void map_active_to_full_vec(const Array1<real>& srcx, const Array1<real>& srcy, Array2<real>& dst, int mode,
                            const Array1<int>& iwet);

// Gathers full-grid values onto the active cells; ghost entries of dst are left as they were.
void map_full_to_active(const Array1<real>& src, Array1<real>& dst);
void map_full_to_active_vec(const Array2<real>& src, Array1<real>& dstx, Array1<real>& dsty);

}  // namespace tav
