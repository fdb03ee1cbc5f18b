// The flow run driver: set-up, the start report, the time loop over the model time and the end
// report with the release of the flow arrays.
#pragma once

namespace tav {

void run_flow();

}  // namespace tav
