#include "run/run_flow.hpp"

#include "run/run_report.hpp"

namespace tav {

// Until the set-up and the time loop are in place a flow run is framed by its start and end
// blocks only, so that it ends cleanly.
void run_flow() {
  run_print_start();
  run_print_end();
}

}  // namespace tav
