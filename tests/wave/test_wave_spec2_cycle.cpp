// The cycle of the second spectrum file in file-based steering: "wave1.dat" holds the next cycle;
// a run on a steering-cycle path skips the records of the earlier cycles, starts the file again
// at its top when no record is left, and writes the next cycle back.
#include <gtest/gtest.h>

#include <string>

#include "base/fatal.hpp"

#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "support/testutil.hpp"
#include "wave/wave_deck.hpp"
#include "wave/wave_main.hpp"

namespace {
using namespace wavetest;

// A second spectrum file of three records, stamps 101, 102, 103.
std::string second_file() {
  std::string t = "3 5 1\n 0.05 0.1 0.15\n";
  for (int k = 1; k <= 3; ++k) {
    t += std::to_string(100 + k) + " 0 0 0.1 0\n";
    for (int f = 1; f <= 3; ++f) t += " 0.1 0.1 0.1 0.1 0.1\n";
  }
  return t;
}

struct CycleCase {
  const char* what;
  const char* sim;     // simulation file: a steering-cycle path (cycle in the seven characters)
  const char* before;  // "wave1.dat" before the run; empty for none
  int used;            // stamp of the second-file record the second view reads
  int after;           // cycle written to "wave1.dat"
};

class WaveSpec2Cycle : public WaveHarness, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(WaveSpec2Cycle, CycleFileSteersTheSecondFile) {
  const CycleCase& c = GetParam();
  write_wave_deck(dir, {{"iview", 2}});
  dir.write(c.sim, "TAV-WAVE  0.0 0.0 0.0\n");
  dir.write("wave.spc", second_file());
  if (*c.before) dir.write("wave1.dat", c.before);
  tav::run.run_mode = tav::kRunWaveOnly;
  tav::diag.file = dir.file("TAV_DIAG.txt");
  tavtest::Console con;
  tav::wave_main(tav::WaveCall{dir.folder(), c.sim, 0, 0});
  const std::string out = con.text();
  EXPECT_NE(out.find("Wave Spc Input Index = " + std::to_string(c.used)), std::string::npos) << out;
  EXPECT_NE(out.find("You are in Cycle " + std::to_string(c.after)), std::string::npos) << out;
  EXPECT_EQ(std::stoi(tavtest::read_file(dir.file("wave1.dat"))), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaveSpec2Cycle,
    ::testing::Values(CycleCase{"no_file", "0000003swsteer.sim", "", 101, 1},
                      CycleCase{"third_cycle", "0000003swsteer.sim", " 2\n", 103, 3},
                      CycleCase{"past_the_end", "0000003swsteer.sim", " 3\n", 101, 1},
                      CycleCase{"second_cycle_path", "0000002swsteer.sim", " 0\n", 102, 2}),
    [](const ::testing::TestParamInfo<CycleCase>& i) { return std::string(i.param.what); });

// A cycle file that holds no integer stops the run naming it.
class WaveSpec2CycleFile : public WaveHarness {};

TEST_F(WaveSpec2CycleFile, WithoutNumberStops) {
  write_wave_deck(dir, {{"iview", 2}});
  dir.write("0000003swsteer.sim", "TAV-WAVE  0.0 0.0 0.0\n");
  dir.write("wave.spc", second_file());
  dir.write("wave1.dat", "three\n");
  tav::run.run_mode = tav::kRunWaveOnly;
  tav::diag.file = dir.file("TAV_DIAG.txt");
  tavtest::Console con;
  EXPECT_THROW(tav::wave_main(tav::WaveCall{dir.folder(), "0000003swsteer.sim", 0, 0}), tav::FatalError);
  EXPECT_NE(con.text().find("wave1.dat"), std::string::npos) << con.text();
}

}  // namespace
