// The wave model inside a coupled run, driven by a harness that fills the transfer planes and
// counts the calls: water level and depth from the flow planes, flow currents turned into the
// working frame, calls past the last spectrum record, breakwater depths that follow the change
// of still-water level between calls.
#include <gtest/gtest.h>

#include <string>

#include "common/diag.hpp"
#include "common/run_vars.hpp"
#include "coupling/steer.hpp"
#include "wave/wave_deck.hpp"
#include "wave/wave_main.hpp"
#include "wave/wave_vars.hpp"

namespace {
using namespace tav;
using tavtest::contains;
using tavtest::TempDir;

// A spectrum file of 3 frequencies and 5 directions: one record per stamp line given.
std::string spectrum(const std::vector<std::string>& stamp_lines, double energy) {
  std::string t = "3 5\n 0.05 0.1 0.15\n";
  for (const std::string& s : stamp_lines) {
    t += s + "\n";
    for (int k = 0; k < 3; ++k) t += " " + std::to_string(energy) + " " + std::to_string(energy) + " " +
                                     std::to_string(energy) + " " + std::to_string(energy) + " " +
                                     std::to_string(energy) + "\n";
  }
  return t;
}

class WaveSteer : public wavetest::WaveHarness {
 protected:
  // Flow planes over the 6 x 5 input grid: depth, level, u, v.
  void planes(real depth, real level, real u, real v) {
    wave_size(6, 5);
    for (int j = 1; j <= 5; ++j)
      for (int i = 1; i <= 6; ++i) {
        wave_res.state.wave_flow_in(i, j, 1) = depth;
        wave_res.state.wave_flow_in(i, j, 2) = level;
        wave_res.state.wave_flow_in(i, j, 3) = u;
        wave_res.state.wave_flow_in(i, j, 4) = v;
      }
  }
};

TEST_F(WaveSteer, LevelAndDepthComeFromTheFlowPlanes) {
  wavetest::write_wave_deck(dir, {{"irs", 0}, {"iarkr", 1}}, 6, 5, 5, 3);
  std::string out = call(1);
  EXPECT_EQ(wavetest::summary_values(out).at(wavetest::kIrs), 1);  // stresses are always on under steering
  planes(4.0f, 0.3f, 0.0f, 0.0f);
  wave_res.state.wave_flow_in(2, 2, 2) = -999.0f;  // a dry flow cell has no level
  out = call(2);
  EXPECT_FLOAT_EQ(wave_grid.state.wave_dep_in(2, 2), 4.0f);
  EXPECT_FLOAT_EQ(wave_grid.state.wave_dep_in(1, 1), 4.3f);
  EXPECT_TRUE(contains(out, "Total backward reflection cells =")) << out;
  EXPECT_FALSE(contains(tavtest::read_file(dir.file("TAV_DIAG.txt")), "Total backward reflection cells"));
}

TEST_F(WaveSteer, CurrentsTurnWithTheGridAndCallsOutliveTheSpectra) {
  // Wind from the side over a calm boundary turns the grid to the lower-right origin (imod 1).
  wavetest::write_wave_deck(dir, {{"iprp", 0}}, 6, 5, 5);
  dir.write("spec.in", spectrum({"1 8.0 90.0 0.1 0.0", "2 8.0 90.0 0.1 0.0"}, 0.0));
  planes(5.0f, 0.0f, 1.0f, 0.0f);
  for (int k = 1; k <= 3; ++k) {
    const std::string out = call(k);
    EXPECT_FALSE(contains(out, "end of file encountered")) << out;
    EXPECT_EQ(wave_grid.state.ni, 6);  // back in the input orientation after every call
    EXPECT_EQ(wave_grid.state.nj, 5);
    if (k <= 2) {
      EXPECT_TRUE(contains(out, "*** Set Local Lower-Right Corner as Origin")) << out;
      ASSERT_EQ(wave.state.imod, 1);
      // (u, v) = (1, 0) along the input axes is (0, -1) along the working axes.
      EXPECT_FLOAT_EQ(wave_wgrid.work.wave_cur_u(3, 3), 0.0f);
      EXPECT_FLOAT_EQ(wave_wgrid.work.wave_cur_v(3, 3), -1.0f);
    } else {
      // Past the last record the cycle runs on the wind sea alone.
      EXPECT_TRUE(contains(out, "inside time loop, itms = 3")) << out;
    }
  }
}

TEST_F(WaveSteer, BreakwaterDepthsFollowTheChangeOfStillWaterLevel) {
  wavetest::write_wave_deck(dir, {}, 6, 5, 5);
  dir.write("spec.in", spectrum({"1 0 0 0.1 0.5", "2 0 0 0.1 0.5", "3 0 0 0.1 0.8"}, 0.5));
  dir.write("struct.dat", "1\n3 3 6 4.0\n");
  planes(5.0f, 0.0f, 0.0f, 0.0f);
  const real expect[] = {5.5f, 5.5f, 5.8f};
  for (int k = 1; k <= 3; ++k) {
    call(k);
    EXPECT_FLOAT_EQ(wave_grid.work.wave_brk_list(5, 1), expect[k - 1]) << "call " << k;
  }
}

}  // namespace
