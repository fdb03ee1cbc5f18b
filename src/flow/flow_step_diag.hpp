// Initial face fluxes from the cell velocities, and the step diagnostics of the hydrodynamic model: over the wet cells, the largest water level, current
// components and Courant number of the current step with their cells, kept for the schemes that
// test them and, when asked, written as one line to the console and the log.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

#include <string>
#include <vector>

namespace tav {

struct FlowDiagVars {
  real max_p = 0.0f;   // p of the largest magnitude, signed [m^2/s^2]
  real max_u = 0.0f;   // u of the largest magnitude, signed [m/s]
  real max_v = 0.0f;   // v of the largest magnitude, signed [m/s]
  real max_cr = 0.0f;  // largest Courant number [-]
  int max_p_cell = 1, max_u_cell = 1, max_v_cell = 1, max_cr_cell = 1;  // their cells (full-grid ids when known)
};
extern FlowDiagVars flow_diag;

// flux(k,i) = ds hk iwet(i) iwet(n) ((1-w) u_i.n + w u_n.n) on every owned face, the neighbour's
// copy negated; faces with a dry side get 0.
void flow_flux_init();

// Courant number of one cell: dt (|u| + c)/dx and dt (|v| + c)/dy on regular grids (the larger),
// dt max(|u| + c, |v| + c)/sqrt(area) otherwise, with the celerity c = sqrt(g h).
real flow_courant(int i, real h, real u, real v);

// The largest Courant number (flow_courant) over the wet active cells of the level (h, u, v,
// iwet), and its cell (0 when no cell is wet).
struct FlowCourantMax {
  real cr = 0.0f;  // Courant number [-]
  int cell = 0;    // its cell
};
FlowCourantMax flow_courant_max(View1<const real> h, View1<const real> u, View1<const real> v,
                                View1<const int> iwet);

// Cell id as the messages show it: the full-grid number where the grid has one.
int flow_cell_id(int i);

// At set-up, for the explicit and semi-implicit schemes, whose stable step is a gravity-wave
// Courant number of about 1 (the explicit fluxes and the semi-implicit predictor both upwind by
// u -+ c): a warning when HYDRO_TIMESTEP exceeds the stable step of the grid at the initial
// state, dt over the largest Courant number. Call it once the initial state is known.
void flow_check_timestep();

// Where a diverging run went wrong, for its stop message: the first cell (in the active
// numbering) whose level, depth or current is not finite, or failing that the wet cell of the
// largest current, named by its id (with column and row on Cartesian grids), its centre and
// the model time, with the value. Two lines.
std::vector<std::string> flow_divergence_lines();

// Stops the run "Model is divergent", with the lines of flow_divergence_lines beneath.
[[noreturn]] void flow_stop_divergent();

// At set-up: the level limit of the divergence test (WSE_MAX, read by the implicit scheme in
// debug mode) must lie above every starting water level of a wet cell, or the first step would
// stop as divergent; the run stops at once naming the card, the limit and the cell.
void flow_check_level_limit();

// Finds the maxima over the wet active cells (ties keep the lower cell); print != 0 also writes
//   "  WSE(", I6, ")=", F9.4, ", U(", I6, ")=", F7.3, ", V(", I6, ")=", F7.3
// followed, for the explicit and semi-implicit schemes, by ", CR(", I6, ")=", F6.3.
void flow_step_diag(int print);

}  // namespace tav
