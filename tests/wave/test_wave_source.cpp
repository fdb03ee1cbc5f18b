// Column assembly on a flat, still bed: with no sources a uniform action field is a steady
// solution of every equation of the strip (advection and diffraction only move energy, and a
// lateral edge folds its outward flux back), and depth-induced breaking adds the rate D/E of the
// breaking formula to the diagonal.
#include <gtest/gtest.h>

#include <cmath>

#include "support/module_reset.hpp"
#include "wave/wave_break.hpp"
#include "wave/wave_disp.hpp"
#include "wave/wave_source.hpp"
#include "wave/wave_strip.hpp"
#include "wave/wave_vars.hpp"

namespace {
using namespace tav;

constexpr int kCol = 2, kRows = 5, kBins = 5;

class WaveSource : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    wavetest::strip_constants(kBins, 0.3f);
    WaveVars::Settings& o = wave.settings;
    WaveVars::State& s = wave.state;
    WaveVars::Work& w = wave.work;
    o.akap = 1.0f;
    o.iwvbk = 2;
    s.wave_nfreq = 1;
    s.wave_freq(1) = 0.1f;
    s.wave_dfreq(1) = 0.02f;
    s.wave_tp = 10.0f;
    s.wave_hmax = 10.0f;
    s.wave_hs_in = 0.5f;
    s.wave_dx_step = 10.0f;
    for (int i = 1; i <= 4; ++i) w.wave_dxw(i) = 10.0f;
    for (int j = 1; j <= kRows + 1; ++j) {
      w.wave_dyw(j) = 10.0f;
      for (int i = 1; i <= 3; ++i) {
        w.wave_node_h(i, j) = 10.0f;
        w.wave_depw(i, j) = 10.0f;
        w.wave_celltype(i, j) = 1;
        s.wave_per(i, j) = 10.0f;
        s.wave_hs_fwd(i, j) = 0.5f;
        // The planes keep their contents across resets: clear what this strip reads.
        for (Array2<real>* a : {&w.wave_node_u, &w.wave_node_v, &w.wave_cur_u, &w.wave_cur_v, &w.wave_fric,
                                &w.wave_mud, &w.wave_wind_x, &w.wave_wind_y})
          (*a)(i, j) = 0.0f;
      }
      w.wave_row_hs(j) = 0.0f;
      w.wave_row_hmod(j) = 0.0f;
      w.wave_row_pdir(j) = 0.0f;
    }
    w.wave_celltype(kCol, 1) = 2;
    w.wave_celltype(kCol, kRows) = 2;
    w.wave_diffr_col(kCol) = 1;
  }

  // Assembles the strip with a uniform upwave action and returns the number of unknowns.
  int assemble() {
    wave_kin_sigma(kCol, 1, kRows, 1);
    wave_kin_rows(kCol, 1, kRows, 0.1f);
    for (int r = 1; r <= kRows; ++r)
      for (int d = 1; d <= kBins; ++d) wave.work.wave_act(r, d) = 1.0f;
    int n = 0;
    wave_sources(kCol, 1, kRows, n, 0.1f, 0.02f, 1, 1);
    return n;
  }

  // Residual of equation m for the uniform solution x = 1.
  static double residual(int m, int n) {
    const WaveVars::Work& w = wave.work;
    double sum = 0.0;
    for (int k = 1; k <= 5; ++k) {
      const int q = w.wave_aidx(k, m);
      if (q >= 1 && q <= n) sum += w.wave_amat(k, m);
    }
    return sum - w.wave_rhs(m);
  }
};

TEST_F(WaveSource, UniformActionIsSteadyOnAFlatStillBed) {
  const int n = assemble();
  ASSERT_EQ(n, kRows * kBins);
  for (int m = 1; m <= n; ++m) {
    const int d = (m - 1) % kBins + 1;
    if (d == 1 || d == kBins) continue;  // direction diffusion has no outer neighbour there
    EXPECT_NEAR(residual(m, n), 0.0, 1e-5 * std::fabs(wave.work.wave_rhs(m))) << "unknown " << m;
  }
  // Normal incidence (bin 3) on an interior row: all four neighbours are unknowns of the strip.
  const WaveVars::Work& w = wave.work;
  const int m = 2 * kBins + 3;
  EXPECT_EQ(w.wave_aidx(2, m), m - kBins);
  EXPECT_EQ(w.wave_aidx(3, m), m + kBins);
  EXPECT_EQ(w.wave_aidx(4, m), m - 1);
  EXPECT_EQ(w.wave_aidx(5, m), m + 1);
  // Group speed of the march from linear theory at 10 m and 10 s (8.09 m/s) over 10 m.
  EXPECT_NEAR(w.wave_rhs(m) / 1.0, 0.809, 0.01);
}

TEST_F(WaveSource, BreakingAddsItsRateToTheDiagonal) {
  assemble();
  const int m = 2 * kBins + 3;  // row 3, bin 3
  const real calm = wave.work.wave_amat(1, m);
  // Row 3 high enough to break: Hrms at the breaker height of the row.
  const int l = 3;
  const real k = wave.settings.wave_twopi / wave.work.wave_row_len(l);
  real hb;
  wave_break_height(wave.work.wave_row_depth(l), 0.0f, k, hb);
  wave.work.wave_row_hs(3) = hb * 1.41421354f;
  assemble();
  const real fp = wave.work.wave_row_sigma(l) / wave.settings.wave_twopi;
  EXPECT_NEAR(wave.work.wave_amat(1, m) - calm, 2.0f * fp, 1e-4f);  // D/E = 2 fp at H = Hb
  EXPECT_EQ(wave.state.wave_ibrk(kCol, 3), 1);
  EXPECT_LT(wave.state.wave_diss(kCol, 3), 0.0f);
}

}  // namespace
