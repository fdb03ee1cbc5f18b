// Breaking formulas of the flow side: the breaking fraction of a flow cell, the dissipation of a
// flow cell, and the wavenumber with a current, against linear wave theory.
#include <gtest/gtest.h>

#include <cmath>

#include "base/fatal.hpp"
#include "flow/flow_vars.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"
#include "wave/wave_break.hpp"

namespace {
using namespace tav;

TEST(WaveBreakFlow, NineArgumentWavenumber) {
  real c, cg, sr, k;
  // T 8 s over 10 m of still water: L = 70.88 m (linear dispersion, g 9.806).
  wavenumber(0.0f, 10.0f, 0.0f, 0.0f, 6.2831855f / 8.0f, c, cg, sr, k);
  EXPECT_NEAR(6.2831855f / k, 70.88f, 0.01f);
  EXPECT_NEAR(c, 70.88f / 8.0f, 0.01f);
  const real kh = k * 10.0f;
  EXPECT_NEAR(cg / c, 0.5f * (1.0f + 2.0f * kh / std::sinh(2.0f * kh)), 1e-4f);
  EXPECT_FLOAT_EQ(sr, 6.2831855f / 8.0f);
  // A following current of 1 m/s: the Doppler relation sigma = sigma_r + k U holds.
  wavenumber(0.0f, 10.0f, 1.0f, 0.0f, 6.2831855f / 8.0f, c, cg, sr, k);
  EXPECT_NEAR(sr + k * 1.0f, 6.2831855f / 8.0f, 1e-5f);
  EXPECT_NEAR(sr * sr, 9.806f * k * std::tanh(k * 10.0f), 1e-4f);
}

TEST(WaveBreakFlow, BlockingWarnsAndTakesAShortWave) {
  tavtest::TempDir dir;
  tavtest::reset_modules();
  diag.file = dir.file("log.txt");
  tavtest::Console con;
  real c, cg, sr, k;
  wavenumber(0.0f, 5.0f, -6.0f, 0.0f, 6.2831855f / 4.0f, c, cg, sr, k);
  diag_log_close();
  EXPECT_EQ(tavtest::count_of(con.text(), "Wave blocking detected in wavenumber"), 1u) << con.text();
  EXPECT_TRUE(std::isfinite(k));
}

TEST(WaveBreakFlow, BreakingProbability) {
  real qb = -1.0f;
  wave_break_prob(2.0f, 0.0f, 30.0f, 0.78f, qb);
  EXPECT_EQ(qb, 0.0f);
  // Qb = exp(-(Hb/H)^2) with Hb = (0.88/k) tanh(gamma k h / 0.88).
  const real k = 6.2831855f / 30.0f, hb = 0.88f / k * std::tanh(0.78f * k * 2.0f / 0.88f);
  wave_break_prob(2.0f, 1.2f, 30.0f, 0.78f, qb);
  EXPECT_NEAR(qb, std::exp(-(hb / 1.2f) * (hb / 1.2f)), 1e-6f);
}

TEST(WaveBreakFlow, FlowCellDissipation) {
  tavtest::reset_modules();
  flow.settings.grav = 9.81f;
  EXPECT_EQ(wave_diss_flowcell(3.0f, 0.1f, 8.0f, 40.0f), 0.0f);
  // A height near the breaker height: Qb above one half, D = Qb rho g Hb^2 / (4 T).
  const real t = std::tanh(6.2831855f * 3.0f / 40.0f * 0.78f / 0.88f), hb = 0.14f * 40.0f * t;
  const real d = wave_diss_flowcell(3.0f, 1.4142135f * hb, 8.0f, 40.0f);
  EXPECT_GT(d, 0.25f * 0.5f * 1025.0f * 9.81f / 8.0f * hb * hb);
  EXPECT_LE(d, 0.25f * 1.0f * 1025.0f * 9.81f / 8.0f * hb * hb * 1.0001f);
}

}  // namespace
