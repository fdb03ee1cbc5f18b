// Whole wave runs from small decks written by the test: a narrow incident spectrum, a fixture
// that resets the wave model with its storage allocated, and one that runs a wave-only deck
// after clearing the currents an earlier run left in the working planes.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "common/diag.hpp"
#include "common/run_vars.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"
#include "wave/wave_deck.hpp"
#include "wave/wave_main.hpp"
#include "wave/wave_vars.hpp"

namespace wavetest {

// A spectrum of 35 bins of 5 degrees and three frequencies 0.01 Hz apart around fp whose energy
// sits in the middle frequency and direction bin `bin` (18: along the march), of height hs.
inline std::string narrow_spectrum(double hs, int bin = 18, double fp = 0.1) {
  const double dens = (hs / 4) * (hs / 4) / (5.0 * M_PI / 180.0 * 0.01);
  std::ostringstream t;
  t << "3 35\n " << fp - 0.01 << " " << fp << " " << fp + 0.01 << "\n1 0.0 0.0 " << fp << " 0.0\n";
  for (int f = 1; f <= 3; ++f) {
    for (int d = 1; d <= 35; ++d) t << " " << (f == 2 && d == bin ? dens : 0.0);
    t << "\n";
  }
  return t.str();
}

// Every module reset, the wave storage allocated: for tests of the march steps on hand-set state.
class WaveUnit : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    tav::wave_alloc();
  }
  void TearDown() override { tavtest::reset_modules(); }
};

class WaveRunHarness : public WaveHarness {
 protected:
  void SetUp() override {
    WaveHarness::SetUp();
    // The wave storage keeps its planes between runs of one process; a run without a current
    // file never writes the corner currents, so an earlier test's currents are cleared here.
    tav::wave_alloc();
    for (tav::Array2<tav::real>* a : {&tav::wave.work.wave_node_u, &tav::wave.work.wave_node_v,
                                      &tav::wave.work.wave_cur_u, &tav::wave.work.wave_cur_v})
      a->fill(0.0f);
  }
  // A wave-only run of the options, depth and spectrum texts given; returns the console.
  std::string run_deck(const std::string& options, const std::string& dep, const std::string& spec) {
    dir.write("options.std", options);
    dir.write("dep.in", dep);
    dir.write("spec.in", spec);
    dir.write("x.sim", "TAV-WAVE  0.0 0.0 0.0\n");
    tav::run.run_mode = 1;
    tav::diag.file = dir.file("TAV_DIAG.txt");
    tavtest::Console con;
    tav::wave_main(tav::WaveCall{dir.folder(), "x.sim", 0, 0});
    return con.text();
  }
};

}  // namespace wavetest
