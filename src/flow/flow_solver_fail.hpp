// Report of a failed flow solve at one cell: the header of diag_solver_fail (equation, outer
// iteration, cell and its position) followed by the flow variables at the cell, its faces and
// its neighbours. Console, then log; the run goes on and the caller decides what follows.
#pragma once

namespace tav {

// i is the active cell, ieq the equation (1 pressure, 2 U-momentum, 3 V-momentum, 4 sediment
// transport, 5 salinity transport; no equation line for any other value). The blocks follow in
// the order header, flow, sediment (ieq 4 only, written by sed_block when one is given), waves (while waves act on the flow). The flow block needs the
// flow arrays; before they exist it is left out.
void flow_solver_fail(int i, int ieq, void (*sed_block)(int) = nullptr);

}  // namespace tav
