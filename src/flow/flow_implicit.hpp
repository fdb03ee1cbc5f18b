// The implicit (pressure-correction, SIMPLEC) time step of the hydrodynamic model and its parts:
// the per-step time-derivative and surface-forcing terms, the momentum assembly, the face fluxes
// and pressure-correction equation, the correction and convergence test, the step completion
// with the optional volume correction, the water-volume balance and the initial derived fields.
// The module owns the bookkeeping of the outer iterations (flow_imp); the fields live in `flow`.
#pragma once
#include <array>
#include <string>

#include "base/array.hpp"
#include "base/types.hpp"
#include "flow/flow_hooks.hpp"
#include "numerics/conv_weights.hpp"
#include "numerics/solv.hpp"

namespace tav {

struct FlowImplicitVars {
  // Rain and evaporation set by the meteorological forcing.
  struct Settings {
    bool rain_evap_on = false;  // rain and evaporation act on the water level
    real precip_rate = 0.0f;    // precipitation rate [m/h]
    real evap_rate = 0.0f;      // evaporation rate [m/h]
    // The two shortcuts of the outer iterations, on in every run; off, a test gets the plain
    // iterations to hold them against: convergence of a residual at the precision of its field
    // (flow_conv_check), and no momentum solve for start velocities that already meet v_res_min
    // in every cell (solv.res_skip).
    bool stop_at_precision = true;
    bool skip_settled_solves = true;
    // The momentum storage terms formed by the momentum cell pass where no forcing adds to them
    // (flow_time_terms); off, every step keeps them in flow.work.aux1..3, the plain form for tests.
    bool form_time_terms = true;
  } settings;
  struct Work {
    int iter = 0;                                       // current outer iteration
    Array1<real> res_prev = Array1<real>(5);            // residuals of the stagnation test [-]
    real res_pn = 0.0f;                                 // pressure residual over its reference [-]
    real res_vn = 0.0f;                                 // larger velocity residual over its reference [-]
    real res_pdrop = 0.0f, res_vdrop = 0.0f;            // residual decreases since res_prev [-]
    // Residual norms of the previous iteration (1 pressure, 2 u, 3 v), for the test of a residual
    // that has come to rest at the precision of its field [-].
    std::array<real, 4> res_last{};
    real bal_smax = 0.0f;                               // largest |cumulative storage change| [m^3]
    Array1<int> on_string;                              // 1 for a cell of any boundary cell string
    bool grad_runs_found = false;                       // flow.work.grad_runs hold the current stencils' runs
    bool time_terms_kept = false;                       // this step's storage terms are in flow.work.aux1..3
  } work;
  // The common solve entry, called through a pointer so that a test may stand in for it.
  struct Links {
    decltype(&solv_solve) solve = solv_solve;
  } links;
};
extern FlowImplicitVars flow_imp;

// Resets the outer-iteration bookkeeping (the balance maximum included).
void flow_implicit_reset();

// One implicit time step (see flow_implicit.cpp): header, per-step terms, outer iterations,
// rain and evaporation, completion, extremes line and the optional water balance. The hooks
// bring the forcing, the wave properties and the diagnostic datasets of a failing step.
void flow_step_implicit(const StepHooks& hooks);

// Repeats a failed step with half the time step: raises the halvings in force, rewinds the model
// time to the start of the failed step (never before the start of the run), restores the
// previous time level and recomputes the derived fields the step starts from. The eighth halving
// in force stops the run ("Model is divergent") after the diagnostic datasets (hooks.diag_write).
// The transported levels go back through hooks.restore_levels.
void flow_step_reduce(const StepHooks& hooks);
// The current level (h, p, u, v, iwet, flux) as the previous one: where a step starts (after the
// level rotation the current storage holds the oldest values) and what a reduction restores.
void flow_start_from_previous_level();

// Per-step storage and forcing terms: flow.work.aux1 (momentum diagonal), aux3, aux2 (x and y
// momentum sources), made on first use, when the step has surface stresses (waves, Eulerian wind)
// or structures; otherwise flow_mom_coef forms the storage terms from the old levels itself and
// the arrays are not touched (flow_imp.work.time_terms_kept tells which). The level equation's
// storage terms are formed by flow_pcorr_coef itself.
void flow_time_terms();
// Momentum coefficients of every active cell with the convection function a.
void flow_mom_coef(AcoefFn a);
// Open-boundary, wall, dry-cell and structure terms of the momentum equations.
void flow_bnd_terms_implicit();
// Face fluxes by momentum interpolation and the pressure-correction equation.
void flow_pcorr_coef();
// Face fluxes from the pseudo-velocities (no skewness correction).
void flow_face_flux();
// The pseudo-velocities of flow_pcorr_coef, the velocities without the pressure-gradient term
// [m/s], x and y. Only that call and its face fluxes read them, after both momentum solves have
// finished with the momentum equations' implicit sources: they are kept in the storage of spu and
// spv, which the next momentum assembly forms anew.
Array1<real>& flow_pseudo_u();
Array1<real>& flow_pseudo_v();
// Face fluxes with the skewness correction of joint and polygonal cells (telescoping and
// unstructured grids).
void flow_face_flux_skew();
// Deferred skewness source of the pressure-correction equation on joint and polygonal cells,
// from the previous correction's gradient (flow.work.skew_t holds the face terms).
void flow_pcorr_skew_source();
// Skewness correction of the face fluxes after the pressure-correction solve.
void flow_correct_skew();
// Corrects u, v, flux, p and h with the solved pressure correction pp.
void flow_correct();
// Convergence test of the outer iterations: sets solv.status (0 divergent, 1 go on, 2 converged,
// 3 last iteration missed the targets and the step is accepted). A residual above its target
// counts as met once it has come to rest at the precision of its field (flow_res_floor).
void flow_conv_check();
// Precision floors of the residual norms of the outer iterations (1 pressure correction, 2 u,
// 3 v) in the current state: one unit in the last place of the rms over the wet cells of |p|,
// and of |u| and |v| with the pressure-gradient force of one unit in the last place of the
// level. Below it a residual holds only the rounding of the fields it is formed from. Without
// velocity, only the pressure floor is formed (the velocity floors are 0).
std::array<real, 4> flow_res_floor(bool velocity = true);
// Closes a step: dry-cell state, velocity bounds, eta and uv, the face diffusivity copy, the
// volume correction and the flux-boundary check.
void flow_step_finish();
// Water-volume balance of the step and of the run (seven message lines).
void flow_water_balance();
// Velocity and pressure gradients, face pressures and face depths of the starting state.
void flow_init_fields();
// The face pressures p at face k of cell i [m^2/s^2] that the face values of an outer iteration
// form and the face depths read: held in the coefficient storage flow.work.acoef, which lies idle
// from the correction of one iteration to the momentum assembly of the next (a step, a repeated
// step and the transport steps after the flow all assemble their coefficients afresh), so that
// they take no storage of their own.
Array2<real>& flow_face_pressures();
// Face depths hk and the Green-Gauss pressure gradient dpx, dpy from the face pressures
// (flow_face_pressures).
void flow_face_depths();
// End of an outer iteration: velocity gradients, limited pressure gradient, face pressures pk,
// then flow_face_depths.
void flow_iteration_face_values();
// Sizes the module's own storage from the grid (the per-cell boundary-string flag of the volume
// correction); call after the boundaries and the flow arrays are set up.
void flow_implicit_init();

// An iteration line: the number in 8 columns and the three residual norms.
std::string flow_iter_line(int iter);

}  // namespace tav
