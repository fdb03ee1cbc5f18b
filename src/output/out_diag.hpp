// Diagnostic dump of the flow state after a failed solve: one time step of every "_Debug"
// dataset (and the residuals) in the diagnostic file "<base>_diag.h5" under "<label>_diag/",
// and on grids of polygonal cells with super files on, a smaller set in the super files. Each
// dump adds one step at the model time; it neither stops the run nor reports.
#pragma once

namespace tav {

void out_diag_write();

}  // namespace tav
