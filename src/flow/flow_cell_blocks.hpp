// Cells taken a block at a time by the per-cell passes of the explicit step: each block's sums
// over its cells' faces go to small buffers that stay in the first-level cache, and the rest of
// the pass runs the block's cells side by side, one per vector lane, without branches.
#pragma once
#include <cstddef>

#include "base/array.hpp"
#include "base/bit_select.hpp"
#include "base/types.hpp"

namespace tav {

// Cells per block [-].
constexpr int kCellBlock = 256;

// True when each of the cells i0 .. i0+m-1 has nf faces: their faces then fill the face arrays'
// columns, and the block's face sums can run four cells at a time.
inline bool cell_block_has_faces(View1<const int> ncface, int i0, int m, int nf) {
  int all = 1;
  for (int j = 0; j < m; ++j) all &= ncface(i0 + j) == nf ? 1 : 0;
  return all != 0;
}

// Sums over the four faces of each of m consecutive cells of two face arrays whose columns the
// cells fill (x and y at face 1 of the first cell), face 1 first as in the cell-by-cell walk, by
// consecutive loads: sx[j] and sy[j] for cell j of the block.
inline void face_sums4(const real* x, const real* y, int m, real* sx, real* sy) {
  for (int j = 0; j < m; ++j) {
    real a = 0.0f, b = 0.0f;
    for (int k = 0; k < 4; ++k) {
      a += x[4 * j + k];
      b += y[4 * j + k];
    }
    sx[j] = a;
    sy[j] = b;
  }
}

// Offset of face 1 of cell i in a face array of first extent nf and lower bounds lo1, lo2
// (face k of the cell follows at k - 1); indices checked in the test build.
inline std::ptrdiff_t face_column(int i, int lo1, int nf, int lo2, int ub2) {
  detail::check_index(1, 1, lo1, lo1 + nf - 1);
  detail::check_index(2, i, lo2, ub2);
  return static_cast<std::ptrdiff_t>(1 - lo1) + static_cast<std::ptrdiff_t>(nf) * (i - lo2);
}

}  // namespace tav
