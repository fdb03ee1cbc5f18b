// Initial face fluxes from the cell velocities, and the step diagnostics of the hydrodynamic model: over the wet cells, the largest water level, current
// components and Courant number of the current step with their cells, kept for the schemes that
// test them and, when asked, written as one line to the console and the log.
#pragma once
#include "base/types.hpp"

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

// Finds the maxima over the wet active cells (ties keep the lower cell); print != 0 also writes
//   "  WSE(", I6, ")=", F9.4, ", U(", I6, ")=", F7.3, ", V(", I6, ")=", F7.3
// followed, for the explicit and semi-implicit schemes, by ", CR(", I6, ")=", F6.3.
void flow_step_diag(int print);

}  // namespace tav
