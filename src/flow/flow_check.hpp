// Debug-mode checks of a discretised equation before its solve. They only report (a warning or console line and the cell dump of each
// finding, the diagnostic datasets once); they never stop the run or change a coefficient.
#pragma once
namespace tav {

// diag_write (null: none) writes the diagnostic datasets of a finding.

// Momentum equations of the implicit step (su, sv, spu, spv, acoef, and the fluxes and
// coefficients of faces that touch a dry cell). solv.status is 1 when clean, 0 after a finding;
// the diagnostic datasets are written once after the scan when anything was found.
void flow_check_coef(void (*diag_write)());

// One transport-type equation (acoef, su, sp) of equation code eq (1 pressure correction,
// 4 sediment, 5 salinity): a NaN is reported on the console with the cell dump, and the
// diagnostic datasets are written once, right after the first bad cell. solv.status as above.
void flow_check_nan(int eq, void (*diag_write)());

}  // namespace tav
