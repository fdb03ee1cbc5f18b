// Output set-up of a flow run: the reference time of every dataset, the result file names, the
// dataset switches and groups brought in line with the modules that run, each group's own
// output times, and the removal of old result files on a cold start.
#pragma once

namespace tav {

// What the output set-up needs of the wave coupling, which sits above the output module.
struct OutCouplingState {
  bool steer_on = false;   // coupled flow-wave run
  bool roller_on = false;  // surface roller runs
};

// Once, after the grid and the modules it depends on are initialised.
void out_init(const OutCouplingState& coupling);

}  // namespace tav
