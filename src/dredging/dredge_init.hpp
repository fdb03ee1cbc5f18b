// Set-up of the dredge operations after the grid is read: the source and placement cells from
// their area datasets, the dredge depths and placement limits, the CELL sweeps ordered by
// distance from their start cells, the rates and the interval in seconds, and one detail file
// per operation ("DredgeDetailsOpNum_<n>.csv" in the working folder) with its header.
#pragma once
#include <string>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Runs once, when dredging is on, after the grid is read. An area dataset holds one value per
// full-grid cell (on an unstructured mesh, one per cell): a cell belongs to the area when its
// value is above 1e-20 and it is an active cell; the source area's values are the dredge
// depths [m, positive down]. A dataset that cannot be opened or read, an operation or area
// without its dataset, a start cell that is not active, PERCENT shares that are not given or do
// not add up to 100, or a detail file that cannot be created stop the run with a message naming
// the operation, file, path, card or value.
void dredge_init();

// Header line of the detail file of an operation with npa placement areas.
std::string dredge_detail_header(int npa);

// Shell sort (gaps 1, 4, 13, 40, ..., largest below n first): keys(1..n) ascending, each
// companion moving with its key. Comparisons are strict, so a pass keeps equal keys in order.
// The double-precision form rounds the key being inserted to single precision.
void dredge_shell_sort(View1<real> keys, View1<int> companions, int n);
void dredge_shell_sort_dp(View1<double> keys, View1<int> companions, int n);

}  // namespace tav
