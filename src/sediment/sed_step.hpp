// The sediment time step: once per flow step, after the hydrodynamics, the capacity and the
// exchange coefficients of the step, then coupling iterations that solve the transport equation
// of every size class and the bed change with the bed composition until both settle, then the
// layer bookkeeping, the bed update with the new depth, the derived fields and reports, and the
// bed in the boundary ghost cells. Works on the sediment module's state and reads the flow, grid
// and friction modules.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"
#include "flow/flow_hooks.hpp"

namespace tav {

// Sizes the step's work arrays from the class count (once, before the first step).
void sed_step_alloc();

// One sediment step; a failing solve writes the diagnostic datasets through hooks.diag_write, and
// the wave-induced transport reads the breaking fraction hooks.wave_break_prob.
void sed_step(const StepHooks& hooks);

// Depth from the water level and the bed after a bed update, with the suspended mass kept.
void sed_depth_update();

// Inflow capacities at the open boundaries and the sediment inflow records (two report lines
// per record).
void sed_bnd_inflow();

// The convergence test of a coupling iteration: made from iteration maxit/2 on (or once the
// residual is below 1e-13); a single size stops on the residual, on an absolute change of at most
// 1e-8 or a relative change of at most 1 % against the previous tested iteration; several sizes
// stop when the residual and the largest fraction change are both within their tolerances.
// res_prev takes the residual of a test that does not stop.
bool sed_coupling_converged(bool single, int iter, int maxit, real res, real pbk_err, real tol_conc, real tol_bed,
                            real& res_prev);

// Whether bed change is active at model time t [h]: from the start time on, with a
// morphologic factor of at least 1e-6.
bool sed_bed_change_active(real t, real morph_start, real morfac);

// The previous levels of the step from the current state, before the hydrodynamic step: the
// concentration (its previous level to the older one where kept), the correction factor, the bed,
// and with several sizes the mixing-layer fractions and the layer thicknesses.
void sed_save_levels();

// The current level back to the previous one, for a flow step repeated with a smaller step.
void sed_restore_levels();

// The fields a continued run derives from the state it continues from, as its last step derived
// them: capacity and suspended fraction, total-load correction factors, equilibrium
// concentrations, concentration gradients, and the output's total concentration, capacity and
// total-load transport.
void sed_continue_fields();

// The double-precision bed (and its previous level) set to the single-precision bed zb of every
// cell, at set-up and when a run is continued.
void sed_bed_exact_from(View1<const real> zb);

}  // namespace tav
