// Backward reflection pass: the turn of the reflected spectrum by the face angle, the energy cap
// by the depth, the cell types of the mirrored grid, and a wave run against a wall, whose
// reflected height is the coefficient times the incident one (energy ratio rc^2).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/testutil.hpp"
#include "wave/wave_bwd.hpp"
#include "wave/wave_run.hpp"
#include "wave/wave_vars.hpp"

namespace {
using namespace tav;
using wavetest::contains;

using WaveBwdUnit = wavetest::WaveUnit;

TEST_F(WaveBwdUnit, TheFaceAngleMovesTheReflectedEnergyDownAndDropsWhatLeavesTheRange) {
  WaveSpecVars::State& sp = wave_spc.state;
  WaveGridVars::Work& grw = wave_grid.work;
  WaveSysVars::Work& sy = wave_sys.work;
  const real dtheta = 5.0f * 0.017453292f;
  sp.wave_nfreq = 1;
  sp.wave_bin1 = 1;
  sp.wave_ndir = 6;
  sp.wave_dtheta = dtheta;
  struct Case {
    real angle;  // face angle [deg]
    int shift;   // bins
    std::vector<real> row;  // bins 1..6 of row 1 after the reflection (0.5 rc^2 per bin, 9 before)
  };
  const std::vector<Case> cases{
      {0, 0, {0.5f, 1, 1.5f, 2, 2.5f, 3}},
      {5, 2, {1.5f, 2, 2.5f, 3, 9, 9}},  // 2 x 5 deg = two bins; bins 5, 6 receive nothing
      {-5, -2, {9, 9, 0.5f, 1, 1.5f, 2}},
      {30, 12, {9, 9, 9, 9, 9, 9}},       // beyond the range: everything dropped
  };
  grw.wave_bref_rc(1) = 0.5f;
  for (int k = 1; k <= 6; ++k) sy.wave_bref_spec(1, 1, k) = 2.0f * static_cast<real>(k);
  for (const Case& c : cases) {
    grw.wave_bref_ang(1) = c.angle;
    EXPECT_EQ(wave_bwd_shift(c.angle, dtheta), c.shift) << c.angle;
    for (int k = 1; k <= 6; ++k) sy.wave_spec(1, 1, k) = 9.0f;
    wave_bwd_reflect_row(1, 1);
    for (int k = 1; k <= 6; ++k) EXPECT_FLOAT_EQ(sy.wave_spec(1, 1, k), c.row[k - 1]) << c.angle << " bin " << k;
  }
  // A remainder of half a radian or more takes one bin more: 20 deg on bins of 0.3 rad.
  EXPECT_EQ(wave_bwd_shift(20.0f, 0.3f), 2);
}

TEST(WaveBwd, TheReflectedEnergyIsCappedByTheDepth) {
  EXPECT_EQ(wave_bwd_energy_cap(2.0f, 2.0f), 0.0f);  // forward height equals the depth
  EXPECT_EQ(wave_bwd_energy_cap(2.0f, 3.0f), 0.0f);
  // Hb = 4 sqrt(Emax) = sqrt(D^2 - Hf^2) = 4.
  EXPECT_FLOAT_EQ(4.0f * std::sqrt(wave_bwd_energy_cap(5.0f, 3.0f)), 4.0f);
}

TEST(WaveBwd, SeawardAndLandwardTypesExchangeInTheMirroredGrid) {
  struct Case {
    int t, ahead;
    bool refl;
    int expect;
  };
  const std::vector<Case> cases{
      {1, 0, false, 8}, {1, 3, false, 1}, {1, 0, true, 1}, {2, 0, false, 3}, {3, 6, false, 9},
      {3, 5, false, 3}, {4, 0, false, 6}, {4, 0, true, 4}, {5, 0, false, 7}, {5, 1, false, 5},
      {6, 0, false, 4}, {7, 0, false, 5}, {8, 0, false, 1}, {9, 0, false, 3}, {0, 1, false, 0},
      {-1, 0, false, -1}, {12, 0, false, 12},
  };
  for (const Case& c : cases) EXPECT_EQ(wave_bwd_type(c.t, c.ahead, c.refl), c.expect) << c.t << " " << c.ahead;
}

// ---- A wall at the end of a channel ------------------------------------------------------------

class WaveBwdRun : public wavetest::WaveRun {
 protected:
  // 29 wet columns of 10 m, 10 m deep, then a land column; 5 rows; 0.5 m at 10 s.
  std::string run(int iarkr) {
    std::ostringstream dep;
    dep << "30 5 10\n";
    for (int j = 1; j <= 5; ++j) {
      for (int i = 1; i <= 30; ++i) dep << " " << (i <= 29 ? 10.0 : -2.0);
      dep << "\n";
    }
    return run_deck(wavetest::options_line({{"iarkr", iarkr}, {"arkr", 0.3}}), dep.str(), wavetest::narrow_spectrum(0.5));
  }
  // Heights of the first block of "wavfld" (after the size line and the stamp), 30 x 5 cells.
  std::vector<double> heights() const {
    const std::string t = tavtest::read_file(dir.file("wavfld"));
    EXPECT_EQ(t.find('*'), std::string::npos);
    const std::vector<double> v = tavtest::numbers_of(t);
    EXPECT_GE(v.size(), 4u + 150u);
    return v.size() >= 154 ? std::vector<double>(v.begin() + 4, v.begin() + 154) : std::vector<double>{};
  }
};

// The wall reflects rc = 0.3 of the height that reaches it, 9 % of its energy, back over the whole
// channel; the output step adds that height to the forward one. (The forward march shoals the
// last wet column, in front of the wall, to 0.575 m; the rest of the channel keeps 0.5 m.)
TEST_F(WaveBwdRun, AWallReflectsTheCoefficientTimesTheIncidentHeight) {
  const std::string calm = run(0);
  EXPECT_FALSE(contains(calm, "Backward Reflection"));
  const std::vector<double> h0 = heights();
  ASSERT_EQ(h0.size(), 150u);
  SetUp();
  const std::string out = run(1);
  EXPECT_TRUE(contains(out, "\n *** Backward Reflection Calculation ***\n")) << out;
  EXPECT_TRUE(contains(out, "\nCalc. Backward Reflection at 1\n"));
  EXPECT_TRUE(contains(out, "\nCalc. Backward Reflection at 26\n"));
  EXPECT_FALSE(contains(out, "\nCalc. Backward Reflection at 2\n"));
  const std::vector<double> h = heights();
  ASSERT_EQ(h.size(), 150u);
  for (int j = 0; j < 5; ++j) {
    const double wall = h0[30 * j + 28];  // height that reaches the wall
    for (int i = 0; i < 29; ++i) {
      if (i < 28) {
        EXPECT_NEAR(h0[30 * j + i], 0.5, 0.01) << "cell " << i + 1 << "," << j + 1;
      }
      EXPECT_NEAR(h[30 * j + i] - h0[30 * j + i], 0.3 * wall, 0.03 * 0.3 * wall) << "cell " << i + 1 << "," << j + 1;
    }
    EXPECT_EQ(h[30 * j + 29], h0[30 * j + 29]);  // land keeps no waves
  }
  EXPECT_FALSE(wave.state.wave_bwd_flag);
  EXPECT_EQ(wave.state.wave_bref_on, 1);
}

}  // namespace
