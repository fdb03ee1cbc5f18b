// Small wave decks written by the tests, the reset of the modules a wave test touches, and a
// guard that runs a test inside its deck folder (the wave model looks for "std.dat" and
// "nest.dat" in the working folder).
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/diag.hpp"
#include "common/run_vars.hpp"
#include "coupling/steer.hpp"
#include "output/hotstart.hpp"
#include "support/testutil.hpp"
#include "wave/wave_out_vars.hpp"
#include "wave/wave_vars.hpp"

namespace wavetest {

using tavtest::contains;

// Fresh wave, run, steering and hot-start data, as at process start of a wave-only run (the
// wave storage stays allocated).
inline void reset_wave() {
  tav::wave_reset();
  // The set-up the march leaves in the level plane would be read as the water level of the next
  // run's first cycle; a new process starts it at zero.
  tav::wave.state.wave_eta.fill(0.0f);
  tav::wave_out_reset();
  tav::run = tav::RunVars{};
  tav::steer_default();
  tav::hot_default();
  tav::run.run_mode = 1;
}

// Runs the test in a folder and returns to the previous one at the end.
class InFolder {
 public:
  explicit InFolder(const std::filesystem::path& p) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(p);
  }
  ~InFolder() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

// A depth file of ni x nj cells of `depth` metres, square cells of `size` metres.
inline std::string depth_file(int ni, int nj, double size, double depth, const std::string& fourth = "") {
  std::string t = std::to_string(ni) + " " + std::to_string(nj) + " " + std::to_string(size) + " " + fourth + "\n";
  for (int j = 0; j < nj; ++j) {
    for (int i = 0; i < ni; ++i) t += " " + std::to_string(depth);
    t += "\n";
  }
  return t;
}

// A spectrum file of `nf` frequencies (0.05 Hz apart from 0.05 Hz) and `nd` directions with one
// record per stamp; every energy `energy`, no wind, peak frequency 0.1 Hz, still-water level 0.
inline std::string spectrum_file(int nf, int nd, const std::vector<std::string>& stamps, double energy = 0) {
  std::string t = std::to_string(nf) + " " + std::to_string(nd) + "\n";
  for (int k = 1; k <= nf; ++k) t += " " + std::to_string(0.05 * k);
  t += "\n";
  for (const std::string& s : stamps) {
    t += s + " 0.0 0.0 0.1 0.0\n";
    for (int k = 1; k <= nf; ++k) {
      for (int d = 1; d <= nd; ++d) t += " " + std::to_string(energy);
      t += "\n";
    }
  }
  return t;
}

}  // namespace wavetest
