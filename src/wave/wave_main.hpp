// The spectral wave model's main routine. A wave-only run (run_mode 1) does the whole set-up and
// then one spectrum cycle per record of the spectrum file until the file ends; in a coupled run
// (run_mode 3) the first call (steer_count 1) does the set-up without the banner and one cycle,
// every later call one cycle on the storage the previous call left (wave/wave_vars.hpp).
#pragma once

namespace tav {

void wave_main();

}  // namespace tav
