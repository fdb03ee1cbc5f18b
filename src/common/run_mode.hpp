// The run modes of the program (`run.run_mode`): which models a run drives, and whether waves
// reach the flow.
#pragma once

namespace tav {

enum RunMode : int {
  kRunWaveOnly = 1,          // the wave model alone
  kRunFlowOnly = 2,          // the flow model alone
  kRunCoupled = 3,           // flow and waves, the wave model called by steering
  kRunCoupledDatasets = 4,   // flow and waves, the waves read from model data sets
  kRunFlowConstantWaves = 5  // flow with constant waves
};

// Every mode above flow-only carries wave fields to the flow.
constexpr bool run_with_waves(int mode) { return mode > kRunFlowOnly; }

}  // namespace tav
