// Breaking and orbital-velocity formulas against values worked by hand from their published forms
// (Miche-type breaker height, the Battjes-Janssen dissipation, the Rayleigh error-function
// fraction, linear-theory orbital velocity), and the per-row breaking rate with its output planes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "support/module_reset.hpp"
#include "wave/wave_break.hpp"
#include "wave/wave_opts.hpp"
#include "wave/wave_vars.hpp"

namespace {
using namespace tav;

class WaveBreak : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    wave_size(10, 10);
    wave.settings.wave_twopi = 6.2831855f;
  }
};

struct HeightCase {
  real h, k, hb;
};

// gamma = max(0.64, 0.76 kh + 0.29); Hb = 0.88/k tanh(gamma kh / 0.88).
TEST_F(WaveBreak, BreakerHeight) {
  const std::array<HeightCase, 6> cases{{
      {2.0f, 0.18f, 1.2515f},     // kh 0.36: gamma 0.64, 4.8889 tanh(0.26182)
      {1000.0f, 0.1f, 8.8f},      // deep water: 0.88/k
      {5.0f, 0.0f, 0.0f},         // k = 0: tanh(0) over the floored divisor
      {10.0f, 0.1f, 7.3178f},     // kh 1: gamma 1.05, 8.8 tanh(1.19318)
      {10.0f, 0.06754f, 7.1493f}, // 10 m, 10 s: sqrt(2) Hb = 10.11 m
      {10.0f, 0.05663f, 6.7286f}, // the same on a 1 m/s following current: sqrt(2) Hb = 9.52 m
  }};
  for (const auto& c : cases) {
    real hb = -1.0f;
    wave_break_height(c.h, 0.3f, c.k, hb);
    EXPECT_NEAR(hb, c.hb, 2e-4f) << "h " << c.h << " k " << c.k;
  }
}

TEST_F(WaveBreak, ExplicitFraction) {
  const real hb = 1.5f, fp = 0.1f;
  real qb, d, de;
  int flag;
  wave_break_frac(hb, hb, fp, qb, d, flag, de);  // H = Hb: all break; D/E = (8/g)(g/4) fp = 2 fp
  EXPECT_FLOAT_EQ(qb, 1.0f);
  EXPECT_EQ(flag, 1);
  EXPECT_NEAR(de, 2.000f * fp, 1e-5f);
  EXPECT_NEAR(d, -2.4525f * fp * hb * hb, 1e-5f);
  wave_break_frac(hb, 0.8f * hb, fp, qb, d, flag, de);  // 15.7053 exp(-2.754 / 0.8^1.342)
  EXPECT_NEAR(qb, 0.3823f, 1e-4f);
  wave_break_frac(hb, 0.3f * hb, fp, qb, d, flag, de);  // Qb below 0.02: nothing breaks
  EXPECT_EQ(qb, 0.0f);
  EXPECT_EQ(d, 0.0f);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(de, 0.0f);
  qb = 0.7f;
  wave_break_frac(hb, 5e-5f, fp, qb, d, flag, de);  // no waves: outputs zero, Qb left alone
  EXPECT_EQ(qb, 0.7f);
  EXPECT_EQ(de, 0.0f);
}

TEST_F(WaveBreak, ErrorFunctionFraction) {
  real qb, d, de;
  int flag;
  const real h = 0.8f, depth = 2.0f, fp = 0.125f;
  // R = 1: 1 + 4/(3 sqrt(pi)) 2.5 e^-1 - erf(1) = 0.8491.
  wave_break_qb(depth, h, h, fp, qb, d, flag, de);
  EXPECT_NEAR(qb, 0.8491f, 2e-4f);
  EXPECT_EQ(flag, 1);
  EXPECT_NEAR(d, -2.60126901f * fp * qb * h * h * h / depth, 1e-6f);
  EXPECT_NEAR(de, -0.815494418f * d / (h * h), 1e-6f);
  wave_break_qb(depth, 0.0f, h, fp, qb, d, flag, de);  // Hb = 0: every wave breaks
  EXPECT_FLOAT_EQ(qb, 1.0f);
  wave_break_qb(depth, 3.5f * h, h, fp, qb, d, flag, de);  // R 3.5: none
  EXPECT_EQ(qb, 0.0f);
  EXPECT_EQ(flag, 0);
}

TEST_F(WaveBreak, OrbitalVelocities) {
  // Linear theory pi H / (T sinh(2 pi h / L)): h 10 m, L 92.37 m, T 10 s, H 1 m.
  EXPECT_NEAR(wave_orb_vel(10.0f, 1.0f, 10.0f, 92.37f), 0.42807f, 2e-4f);
  // Height capped at 0.78 h and period floored at 2 s.
  EXPECT_FLOAT_EQ(wave_orb_vel(1.0f, 5.0f, 1.0f, 20.0f), wave_orb_vel(1.0f, 0.78f, 2.0f, 20.0f));
  // Deep water: the sinh argument stops at 10.
  EXPECT_NEAR(wave_orb_vel(200.0f, 1.0f, 10.0f, 50.0f), 3.1415927f / (10.0f * std::sinh(10.0f)), 1e-9f);
  // Representative velocity: Tn = sqrt(4/9.81) = 0.63855, 0.19 (1 + tanh(0.72061)) / Tn.
  EXPECT_NEAR(wave_orb_rep(9.81f, 4.0f, 1.0f, 8.0f), 0.48121f, 2e-4f);
  // A dry flow cell: no orbital motion, not a NaN.
  EXPECT_EQ(wave_orb_vel(0.0f, 0.5f, 8.0f, 40.0f), 0.0f);
  EXPECT_EQ(wave_orb_rep(9.81f, 0.0f, 0.5f, 8.0f), 0.0f);
}

// The row rate records flag and dissipation in the forward march, leaves them in the backward
// pass, and the error-function choice gives nothing in the backward pass or behind a dry cell.
TEST_F(WaveBreak, RowRateAndOutputPlanes) {
  WaveSysVars::Work& sy = wave_sys.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  WaveVars::State& s = wave.state;
  WaveResVars::State& rs = wave_res.state;
  const int i = 3, r = 7, l = 2;
  sy.wave_row_len(l) = 6.2831855f / 0.18f;  // k 0.18 at 2 m: Hb 1.2515
  sy.wave_row_depth(l) = 2.0f;
  sy.wave_row_sigma(l) = 6.2831855f * 0.1f;
  sy.wave_row_hs(r) = 1.2515f * 1.41421354f;  // Hrms = Hb
  wg.wave_celltype(i, r) = 1;

  wave.settings.iwvbk = 2;
  wave_name_options();
  EXPECT_NEAR(wave_break_rate(i, r, l), 0.2f, 1e-5f);
  EXPECT_EQ(rs.wave_ibrk(i, r), 1);
  EXPECT_NEAR(rs.wave_diss(i, r), -2.4525f * 0.1f * 1.2515f * 1.2515f, 1e-4f);

  wave.settings.iwvbk = 4;
  wave_name_options();
  const real erf_rate = wave_break_rate(i, r, l);  // R = 1: Qb 0.8491
  EXPECT_NEAR(erf_rate, 0.815494418f * 2.60126901f * 0.1f * 0.8491f * 1.2515f / 2.0f, 1e-4f);
  wg.wave_celltype(i, r) = 6;
  EXPECT_EQ(wave_break_rate(i, r, l), 0.0f);
  EXPECT_EQ(rs.wave_ibrk(i, r), 0);

  wg.wave_celltype(i, r) = 1;
  s.wave_bwd_flag = true;
  s.wave_bwd_pass = true;
  rs.wave_diss(i, r) = -9.0f;
  EXPECT_EQ(wave_break_rate(i, r, l), 0.0f);
  wave.settings.iwvbk = 2;
  wave_name_options();
  EXPECT_GT(wave_break_rate(i, r, l), 0.0f);
  EXPECT_EQ(rs.wave_diss(i, r), -9.0f);

  sy.wave_row_len(l) = 1e8f;  // k below 1e-6: no breaking
  s.wave_bwd_flag = false;
  EXPECT_EQ(wave_break_rate(i, r, l), 0.0f);
}

}  // namespace
