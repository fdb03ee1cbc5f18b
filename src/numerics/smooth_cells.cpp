/*
 * Averages a field over wet cells, collecting results in tmp before copying them back, so no cell
 * reads an already smoothed neighbour.
 */
#include "numerics/smooth_cells.hpp"

namespace tav {

void smooth_wet_kernel(int ncells, View1<const int> ncface, View2<const int> cell2cell, View1<const int> iwet,
                       View1<real> a, View1<real> tmp) {
  for (int i = 1; i <= ncells; ++i) {
    if (iwet(i) == 0) {
      tmp(i) = a(i);
      continue;
    }
    real sum = a(i);
    int m = 0;
    for (int k = 1; k <= ncface(i); ++k) {
      const int j = cell2cell(k, i);
      // The range test comes first, so a ghost index never reaches iwet.
      if (j < 1 || j > ncells || iwet(j) != 1) continue;
      sum += a(j);
      ++m;
    }
    // Counting the cell itself keeps the divisor at least 1.
    tmp(i) = sum / static_cast<real>(1 + m);
  }
  for (int i = 1; i <= ncells; ++i) a(i) = tmp(i);
}

}  // namespace tav
