// Report of a failed solve at one cell: which equation failed, at which outer iteration of the
// flow solve, and where the cell lies. Written to the console and then the log; the run goes on,
// and the caller decides what follows.
#pragma once

namespace tav {

// Equation ieq: 1 pressure, 2 U-momentum, 3 V-momentum, 4 sediment transport, 5 salinity
// transport (no equation line for any other value); i is the active cell.
void diag_solver_fail(int i, int ieq);

}  // namespace tav
