// The spectral wave model's main routine: runs a whole wave simulation from the simulation file
// `wave_sim_name` in `wave_path` (coupling/steer.hpp), writing its messages to the console and
// the log.
#pragma once

namespace tav {

void wave_main();

}  // namespace tav
