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
    wavetest::strip_constants(kBins, 0.3f, 3, kRows);
    WaveVars::Settings& o = wave.settings;
    WaveVars::State& s = wave.state;
    WaveGridVars::State& gr = wave_grid.state;
    WaveResVars::State& rs = wave_res.state;
    WaveSpecVars::State& sp = wave_spc.state;
    WaveWorkGridVars::Work& wg = wave_wgrid.work;
    o.akap = 1.0f;
    o.iwvbk = 2;
    sp.wave_nfreq = 1;
    sp.wave_freq(1) = 0.1f;
    sp.wave_dfreq(1) = 0.02f;
    sp.wave_tp = 10.0f;
    gr.wave_hmax = 10.0f;
    sp.wave_hs_in = 0.5f;
    s.wave_dx_step = 10.0f;
    for (int i = 1; i <= 4; ++i) wg.wave_dxw(i) = 10.0f;
    // Corners run to row kRows + 1, cells to row kRows; currents, wind, friction and mud stay zero.
    for (int j = 1; j <= kRows + 1; ++j) {
      for (int i = 1; i <= 3; ++i) wg.wave_node_h(i, j) = 10.0f;
      if (j > kRows) continue;
      wg.wave_dyw(j) = 10.0f;
      for (int i = 1; i <= 3; ++i) {
        wg.wave_depw(i, j) = 10.0f;
        wg.wave_celltype(i, j) = 1;
        rs.wave_per(i, j) = 10.0f;
        rs.wave_hs_fwd(i, j) = 0.5f;
      }
    }
    wg.wave_celltype(kCol, 1) = 2;
    wg.wave_celltype(kCol, kRows) = 2;
    wg.wave_diffr_col(kCol) = 1;
  }

  // Assembles the strip with a uniform upwave action and returns the number of unknowns.
  int assemble() {
    wave_kin_sigma(kCol, 1, kRows, 1);
    wave_kin_rows(kCol, 1, kRows, 0.1f);
    for (int r = 1; r <= kRows; ++r)
      for (int d = 1; d <= kBins; ++d) wave_sys.work.wave_act(r, d) = 1.0f;
    int n = 0;
    wave_sources(kCol, 1, kRows, n, 0.1f, 0.02f, 1, 1);
    return n;
  }

  // Residual of equation m for the uniform solution x = 1.
  static double residual(int m, int n) {
    const WaveSysVars::Work& sy = wave_sys.work;
    double sum = 0.0;
    for (int k = 1; k <= 5; ++k) {
      const int q = sy.wave_aidx(k, m);
      if (q >= 1 && q <= n) sum += sy.wave_amat(k, m);
    }
    return sum - sy.wave_rhs(m);
  }
};

TEST_F(WaveSource, UniformActionIsSteadyOnAFlatStillBed) {
  const int n = assemble();
  ASSERT_EQ(n, kRows * kBins);
  for (int m = 1; m <= n; ++m) {
    const int d = (m - 1) % kBins + 1;
    if (d == 1 || d == kBins) continue;  // direction diffusion has no outer neighbour there
    EXPECT_NEAR(residual(m, n), 0.0, 1e-5 * std::fabs(wave_sys.work.wave_rhs(m))) << "unknown " << m;
  }
  // Normal incidence (bin 3) on an interior row: all four neighbours are unknowns of the strip.
  const WaveSysVars::Work& sy = wave_sys.work;
  const int m = 2 * kBins + 3;
  EXPECT_EQ(sy.wave_aidx(2, m), m - kBins);
  EXPECT_EQ(sy.wave_aidx(3, m), m + kBins);
  EXPECT_EQ(sy.wave_aidx(4, m), m - 1);
  EXPECT_EQ(sy.wave_aidx(5, m), m + 1);
  // Group speed of the march from linear theory at 10 m and 10 s (8.09 m/s) over 10 m.
  EXPECT_NEAR(sy.wave_rhs(m) / 1.0, 0.809, 0.01);
}

TEST_F(WaveSource, BreakingAddsItsRateToTheDiagonal) {
  assemble();
  const int m = 2 * kBins + 3;  // row 3, bin 3
  const real calm = wave_sys.work.wave_amat(1, m);
  // Row 3 high enough to break: Hrms at the breaker height of the row.
  const int l = 3;
  const real k = wave.settings.wave_twopi / wave_sys.work.wave_row_len(l);
  real hb;
  wave_break_height(wave_sys.work.wave_row_depth(l), 0.0f, k, hb);
  wave_sys.work.wave_row_hs(3) = hb * 1.41421354f;
  assemble();
  const real fp = wave_sys.work.wave_row_sigma(l) / wave.settings.wave_twopi;
  EXPECT_NEAR(wave_sys.work.wave_amat(1, m) - calm, 2.0f * fp, 1e-4f);  // D/E = 2 fp at H = Hb
  EXPECT_EQ(wave_res.state.wave_ibrk(kCol, 3), 1);
  EXPECT_LT(wave_res.state.wave_diss(kCol, 3), 0.0f);
}

}  // namespace
