// Cell volume residual of the last step.
#include "flow/flow_residual.hpp"

#include "common/run_vars.hpp"
#include "flow/flow_implicit.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"

namespace tav {

void flow_volume_residual_kernel(int n, int tlev, real tfac1, real tfac2, real tfac3, real dt, real r,
                                 View1<const real> areap, View1<const int> ncface, View2<const real> flux,
                                 View1<const real> h, View1<const real> h1, View1<const real> h2, View1<real> res) {
  for (int i = 1; i <= n; ++i) {
    const real a = areap(i);
    real q = 0.0f;
    for (int k = 1; k <= ncface(i); ++k) q += flux(k, i);
    const real dh = tlev == 1 ? h(i) - h1(i) : tfac1 * h(i) - tfac2 * h1(i) + tfac3 * h2(i);
    res(i) = dh * a + q * dt - a * r;
  }
}

void flow_volume_residual(View1<real> res) {
  const FlowVars& f = flow;
  const FlowImplicitVars::Settings& m = flow_imp.settings;
  const real dt = run.dtime;
  // Net rain over the step as a depth [m]; rates in m/h.
  const real r = m.rain_evap_on ? (m.precip_rate - m.evap_rate) * run.ramp * dt / 3600.0f : 0.0f;
  const int tlev = run.flow_tlev;
  // The second previous level exists only under the three-level scheme.
  View1<const real> h2 = tlev == 1 ? View1<const real>(f.state.h1) : View1<const real>(f.state.h2);
  flow_volume_residual_kernel(grid.ncells, tlev, f.settings.tfac1, f.settings.tfac2, f.settings.tfac3, dt, r,
                              grid.areap, grid.ncface, f.state.flux, f.state.h, f.state.h1, h2, res);
}

}  // namespace tav
