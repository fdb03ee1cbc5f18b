// Source terms formed for a whole row of bins at once: whitecapping of empty bins is exactly
// zero (never a NaN from the root of a negative action), the rate follows its steepness law,
// and a still-water strip with wind, wind-sea floor and nonlinear transfer gives every row of the
// same depth and action the same equations.
#include <gtest/gtest.h>

#include <cmath>

#include "support/module_reset.hpp"
#include "wave/wave_disp.hpp"
#include "wave/wave_source.hpp"
#include "wave/wave_strip.hpp"
#include "wave/wave_opts.hpp"
#include "wave/wave_vars.hpp"

namespace {
using namespace tav;

TEST(WaveSourceRows, WhitecappingOfEmptyBinsIsPlusZero) {
  for (const real e0 : {0.0f, -0.0f, -1e-6f, -0.5f}) {
    const real w = wave_src_whitecap(0.01f, 0.6283185f, e0, 12.0f, 8.0f, 10.0f, 0.5f, 0.8f);
    EXPECT_EQ(w, 0.0f) << "action " << e0;
    EXPECT_FALSE(std::signbit(w)) << "action " << e0;
  }
}

TEST(WaveSourceRows, WhitecappingFollowsItsSteepnessLaw) {
  struct Case {
    double e0, c, cg, wind, cwd, th;
  };
  const double cwc = 0.01, omega = 0.6283185;
  for (const Case& k : {Case{0.01, 12.0, 8.0, 10.0, 0.5, 0.8}, Case{0.3, 6.0, 5.5, 0.0, 1.0, 0.4},
                        Case{2.0, 15.0, 7.5, 25.0, -1.0, 0.99}}) {
    // Steepness s = 2 sqrt(omega E) / c; rate cwc cg fw s^1.5 / tanh(kh) with the wind factor fw.
    const double s = 2.0 * std::sqrt(omega * k.e0) / k.c;
    const double fw = std::min(2.0, (1.0 + 0.3 * k.wind) /
                                        std::sqrt(k.cg * k.cg + 0.1 + k.wind * k.wind + 2.0 * k.wind * k.cg * k.cwd));
    const double want = cwc * k.cg * fw * std::pow(s, 1.5) / k.th;
    const real got = wave_src_whitecap(static_cast<real>(cwc), static_cast<real>(omega), static_cast<real>(k.e0),
                                       static_cast<real>(k.c), static_cast<real>(k.cg), static_cast<real>(k.wind),
                                       static_cast<real>(k.cwd), static_cast<real>(k.th));
    EXPECT_NEAR(got, want, 1e-5 * want) << "action " << k.e0;
  }
}

constexpr int kCol = 2, kRows = 6, kBins = 9;

// A still, flat column with wind along the march, the wind-sea floor and the nonlinear transfer;
// rows 2 and 4 carry the same action spread over the bins (some bins below the floor), row 3 a
// different one.
TEST(WaveSourceRows, RowsOfTheSameStateGetTheSameEquations) {
  tavtest::reset_modules();
  wavetest::strip_constants(kBins, 0.3f, 3, kRows);
  WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  WaveGridVars::State& gr = wave_grid.state;
  WaveResVars::State& rs = wave_res.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveSysVars::Work& sy = wave_sys.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  o.akap = 1.0f;
  o.nonln = 1;
  wave_name_options();
  for (int d = 1; d <= kBins; ++d) sp.wave_wspread(d) = std::pow(std::cos(0.5f * sp.wave_theta(d)), 2.0f);
  sp.wave_nfreq = 3;
  for (int f = 1; f <= 3; ++f) {
    sp.wave_freq(f) = 0.09f + 0.01f * static_cast<real>(f - 1);
    sp.wave_dfreq(f) = 0.01f;
  }
  sp.wave_tp = 10.0f;
  gr.wave_hmax = 10.0f;
  sp.wave_hs_in = 1.0f;
  sp.wave_wind_speed = 15.0f;
  sp.wave_wfp = 0.3f;
  s.wave_dx_step = 10.0f;
  for (int i = 1; i <= 4; ++i) wg.wave_dxw(i) = 10.0f;
  for (int j = 1; j <= kRows + 1; ++j) {
    for (int i = 1; i <= 3; ++i) wg.wave_node_h(i, j) = 4.0f;
    if (j > kRows) continue;
    wg.wave_dyw(j) = 10.0f;
    sy.wave_row_hmod(j) = 0.5f;
    for (int i = 1; i <= 3; ++i) {
      wg.wave_depw(i, j) = 4.0f;
      wg.wave_fric(i, j) = 0.05f;
      wg.wave_celltype(i, j) = 1;
      rs.wave_per(i, j) = 8.0f;
      rs.wave_hs_fwd(i, j) = 1.0f;
    }
    for (int f = 1; f <= 3; ++f)
      for (int d = 1; d <= kBins; ++d)
        sy.wave_spec(j, f, d) = 0.01f * static_cast<real>(f * f) + 0.002f * static_cast<real>(d);
  }
  wave_kin_sigma(kCol, 1, kRows, 2);
  wave_kin_rows(kCol, 1, kRows, sp.wave_freq(2));
  for (int r = 1; r <= kRows; ++r)
    for (int d = 1; d <= kBins; ++d) {
      const real bump = std::exp(-0.3f * static_cast<real>((d - 5) * (d - 5)));
      sy.wave_act(r, d) = r == 3 ? 1e-6f + 0.02f * bump : 1e-7f + 0.05f * bump * static_cast<real>(d % 3);
    }
  const int n = wave_assemble_strip(wave_strip_bind(), kCol, 1, kRows, sp.wave_freq(2), sp.wave_dfreq(2), 2, 1,
                                    {sp.wave_wind_speed, sp.wave_wind_dir});
  ASSERT_EQ(n, kRows * kBins);
  int differ = 0;
  for (int d = 1; d <= kBins; ++d) {
    const int m2 = kBins + d, m3 = 2 * kBins + d, m4 = 3 * kBins + d;
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(sy.wave_amat(k, m2), sy.wave_amat(k, m4)) << "slot " << k << " bin " << d;
    EXPECT_EQ(sy.wave_rhs(m2), sy.wave_rhs(m4)) << "bin " << d;
    EXPECT_EQ(sy.wave_act(2, d), sy.wave_act(4, d)) << "bin " << d;
    EXPECT_TRUE(std::isfinite(sy.wave_amat(1, m3)) && sy.wave_amat(1, m3) > 0.0f) << "bin " << d;
    if (sy.wave_amat(1, m3) != sy.wave_amat(1, m2)) ++differ;
  }
  EXPECT_GT(differ, 0);  // row 3's own action sets its whitecapping and nonlinear terms
  tavtest::reset_modules();
}

}  // namespace
