// Work storage of the column solve: the upwave copy of a column's action and its row totals, and
// the grids of the line-relaxation (ADI) solver. Nothing of it survives a column: it is made once
// for the longest column of the grid (either orientation, 50 bins) and reused by every column,
// frequency and segment, so that the march allocates nothing while it runs.
#pragma once

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

struct WaveColVars {
  struct Settings {
  } settings;  // none: the column reads the wave model's options
  struct State {
  } state;  // none: the column keeps nothing between calls
  struct Work {
    Array2<real> up_copy;   // upwave action (row, bin) before the solve [m^2 s per bin]
    Array1<real> up_total;  // its row totals plus 1e-6 [m^2 s]

    // Line relaxation of one segment, indexed (bin, segment row) with bin fastest: the diagonal,
    // the negated couplings to the row below (cs) and above (cn), the bin below (cw) and above
    // (ce), the right-hand side; the iterate and its copy at the start of an iteration, with a
    // frame of zeros (bin 0 and nb + 1, row 0 and nr + 1) that stands for the outside.
    Array2<real> adi_d, adi_cs, adi_cn, adi_cw, adi_ce, adi_q;
    Array2<real> adi_x, adi_xold;
    Array1<int> adi_link_lo, adi_link_hi;  // unknown coupled to the first / last row per bin (0: none)
    Array1<real> adi_e, adi_g;             // coefficients of the tridiagonal recurrence
  } work;
};
extern WaveColVars wave_col;

// Sizes the work storage for the grid of the run; later calls find it sized and do nothing.
void wave_col_alloc();

}  // namespace tav
