#include "flow/flow_vars.hpp"

#include "flow/flow_cards.hpp"

#include "numerics/solver_settings.hpp"
#include "common/run_vars.hpp"

namespace tav {

FlowVars flow;

const char* const flow_advection_names[kNumAdvectionSchemes] = {
    "NONE",   "UPWIND", "HYBRID", "POWERLAW", "EXPONENTIAL", "HLPA",  "GAMMA", "CUBISTA",    "ALVSMART", "HOAB",
    "MINMOD", "MUSCL",  "CHARM",  "HCUS",     "HQUICK",      "OSPRE", "KOREN", "VAN_ALBADA", "SMART"};

const char* const flow_turb_names[6] = {"CONSTANT", "FALCONER", "PARABOLIC", "SUBGRID-WU", "MIXING-LENGTH", "SUBGRID"};

const char* const flow_riemann_names[4] = {"", "ROE", "HLL", "HLLC"};

void flow_default() {
  // A fresh record carries every default of the settings; the arrays are created by flow_alloc.
  flow = FlowVars();
  flow_card_defaults();

  // Solver settings that belong with the hydrodynamic defaults: relaxation of each equation
  // (the pressure correction unrelaxed), no iteration limits until the initialisation fills them.
  solv.relax = Array1<real>(kSolvNumEq);
  solv.relax(1) = 1.0f;
  for (int k = 2; k <= kSolvNumEq; ++k) solv.relax(k) = 0.8f;
  solv.maxit = Array1<int>(kSolvNumEq);
  solv.maxit0 = Array1<int>(kSolvNumEq);
  solv.sor_relax = 1.8f;
  solv.tol_min = 0.01f;

  // Time-stepping settings kept with the run's model time.
  run.rampdur = 0.0f;
  run.ramp = 0.0f;
  run.flow_prt_int = 20;
  run.flow_tlev = 1;
}

}  // namespace tav
