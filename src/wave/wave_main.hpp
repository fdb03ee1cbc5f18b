// The spectral wave model's main routine. A wave-only run (run_mode 1) does the whole set-up and
// then one spectrum cycle per record of the spectrum file until the file ends; in a coupled run
// (run_mode 3) the first call (steer_count 1) does the set-up without the banner and one cycle,
// every later call one cycle on the storage the previous call left (wave/wave_vars.hpp).
#pragma once
#include <string>

#include "base/types.hpp"

namespace tav {

// What the caller tells the wave model about the call: the simulation file and, in a coupled
// run, the number of this call and the steering interval.
struct WaveCall {
  std::string wave_path;      // folder of the simulation file, with its trailing separator
  std::string wave_sim_name;  // name of the simulation file; empty for none
  int steer_count = 0;        // number of this call in a coupled run (1 for the first)
  real steer_interval = 0;    // time between two coupled calls [s]
  int steer_zb_mode = 1;      // bed coupling of a coupled run (0: the wave grid's own bed)
};

void wave_main(const WaveCall& call);

}  // namespace tav
