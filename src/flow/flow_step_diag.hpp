// Initial face fluxes from the cell velocities, and the extremes of the current step over the
// wet cells (water level, velocities, Courant number) with their one-line report.
#pragma once
#include "base/types.hpp"

namespace tav {

struct FlowDiagVars {
  real max_p = 0.0f, max_u = 0.0f, max_v = 0.0f, max_cr = 0.0f;  // signed extremes [m^2/s^2, m/s, m/s, -]
  int max_p_cell = 1, max_u_cell = 1, max_v_cell = 1, max_cr_cell = 1;  // their cells (full grid)
};
extern FlowDiagVars flow_diag;

// flux(k,i) = ds hk iwet(i) iwet(n) ((1-w) u_i.n + w u_n.n) on every owned face, the neighbour's
// copy negated; faces with a dry side get 0.
void flow_flux_init();

// Finds the extremes over the wet cells; print != 0 also writes the "  WSE(" line (with the
// Courant field for the explicit and semi-implicit schemes).
void flow_step_diag(int print);

}  // namespace tav
