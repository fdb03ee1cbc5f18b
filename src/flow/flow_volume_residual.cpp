/*
 * Evaluates the discrete continuity equation cell by cell from the shared flow, run and grid
 * state, writing only to res.
 */
#include "flow/flow_volume_residual.hpp"

#include "common/run_vars.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"

namespace tav {

void flow_volume_residual(Array1<real>& res, real net_rain) {
  const FlowVars::Settings& s = flow.settings;
  const FlowVars::State& st = flow.state;
  const real dt = run.dtime;
  const bool three_level = run.flow_tlev != 1;
  // Depth of rain over the step [m].
  const real rain = net_rain * run.ramp * dt / 3600.0f;
  for (int i = 1; i <= grid.ncells; ++i) {
    const real a = grid.areap(i);
    real out_flux = 0.0f;
    // Fluxes are positive out of the cell, so inflow lowers the sum.
    for (int k = 1; k <= grid.ncface(i); ++k) out_flux += st.flux(k, i);
    const real dh = three_level ? s.tfac1 * st.h(i) - s.tfac2 * st.h1(i) + s.tfac3 * st.h2(i) : st.h(i) - st.h1(i);
    // With a = 100, dh = 0.01, out_flux = -0.1, dt = 10 and no rain: 1 - 1 = 0, water conserved.
    res(i) = dh * a + out_flux * dt - a * rain;
  }
}

}  // namespace tav
