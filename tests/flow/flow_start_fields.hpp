// The fields the set-up derives from its starting state, derived again after a test has set
// another starting state (flowtest::BasinRun::set_state), as a start from an initial-condition
// file has them: the implicit scheme's gradients and face values, the face fluxes, the bed
// friction and the eddy viscosity. A run that starts in motion needs them.
#pragma once
#include "flow/flow_eddy_viscosity.hpp"
#include "flow/flow_implicit.hpp"
#include "flow/flow_step_diag.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"

namespace flowtest {

inline void derive_start_fields() {
  using namespace tav;
  if (flow.settings.solution_scheme == kSchemeImplicit) flow_init_fields();
  flow_flux_init();
  fric_coef();
  flow_eddy_viscosity();
}

}  // namespace flowtest
