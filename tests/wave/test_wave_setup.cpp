// Wave set-up and run-up of the column stage on hand-given stresses, depths and heights: the
// set-down of shoaling waves against Longuet-Higgins and Stewart (1962), the surf-zone set-up
// against Bowen, Inman and Simmons (1968), the run-up factors and the wetting of a flat beach.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/module_reset.hpp"
#include "wave/wave_fixture.hpp"
#include "wave/wave_linear.hpp"
#include "wave/wave_setup.hpp"
#include "wave/wave_vars.hpp"

namespace {
using namespace tav;
using wavetest::kGrav;

class WaveSetup : public ::testing::Test {
 protected:
  // A working grid of n x m cells of 10 m, depths d(i) alike in every row, no waves.
  void grid(int n, int m, const std::vector<double>& d) {
    tavtest::reset_modules();
    wave_size(n, m);
    wavetest::list_room(50);
    WaveVars::State& s = wave.state;
    WaveGridVars::State& gr = wave_grid.state;
    WaveResVars::State& rs = wave_res.state;
    wave.settings.wave_grav = 9.806f;
    gr.ni = s.wave_ngx = n;
    gr.nj = s.wave_ngy = m;
    s.imod = 0;
    gr.wave_depmax = 10.0f;
    for (int i = 1; i <= n; ++i) wave_wgrid.work.wave_dxw(i) = 10.0f;
    for (int j = 1; j <= m; ++j) wave_wgrid.work.wave_dyw(j) = 10.0f;
    for (int j = 1; j <= m; ++j)
      for (int i = 1; i <= n; ++i) {
        wave_wgrid.work.wave_depw(i, j) = static_cast<real>(d[i - 1]);
        wave_wgrid.work.wave_celltype(i, j) = 1;
        gr.wave_eta(i, j) = rs.wave_sxx(i, j) = rs.wave_sxy(i, j) = rs.wave_hs_fwd(i, j) = 0.0f;
        rs.wave_ibrk(i, j) = 0;
      }
    wave_runup_spectrum_start();
    wave_runup_sweep_start();
  }
  void march() {
    for (int c = 1; c <= wave.state.wave_ngx; ++c) wave_setup_column(c);
  }
  void TearDown() override { tavtest::reset_modules(); }
};

TEST_F(WaveSetup, SetDownOfShoalingWavesIsHalfTheClassicValue) {
  // 0.5 m, 10 s waves on a 1:50 plane from 10 m to 3 m, stresses of linear theory for the
  // variance H^2/16. The classic set-down is -Hrms^2 k / (8 sinh 2kh) (Longuet-Higgins and
  // Stewart 1962), Hrms^2 = H^2/2 for that variance; the column stage moves
  // halfway to the set-up of the stress balance in every column, so it ends near half of the
  // classic drop, never below it and never above zero.
  const int n = 36, m = 5;
  std::vector<double> d(n), classic(n);
  for (int i = 0; i < n; ++i) d[i] = 10.0 - 0.2 * i;
  grid(n, m, d);
  for (int i = 1; i <= n; ++i) {
    const double h = wavetest::lin_shoal(0.5, 10.0, d[i - 1], 10.0);
    const double k = wavetest::lin_wavenumber(10.0, d[i - 1]), kh = k * d[i - 1];
    classic[i - 1] = -0.5 * h * h * k / (8.0 * std::sinh(2.0 * kh));
    for (int j = 1; j <= m; ++j) {
      wave_res.state.wave_sxx(i, j) = static_cast<real>(kGrav * h * h / 16.0 * (2.0 * wavetest::lin_n(kh) - 0.5));
      wave_res.state.wave_hs_fwd(i, j) = static_cast<real>(h);
    }
  }
  march();
  for (int i = 2; i <= n - 1; ++i) {
    const double drop = classic[i - 1] - classic[0];
    for (int j = 1; j <= m; ++j) {
      EXPECT_LE(wave_grid.state.wave_eta(i, j), 0.0f) << i;
      EXPECT_GE(wave_grid.state.wave_eta(i, j), drop - 1e-5) << i;
    }
  }
  const double drop = classic[n - 2] - classic[0];
  EXPECT_NEAR(wave_grid.state.wave_eta(n - 1, 3), 0.5 * drop, 0.1 * std::fabs(drop));
  EXPECT_EQ(wave_grid.state.wave_eta(n, 3), wave_grid.state.wave_eta(n - 1, 3));  // last column deeper than 1 m
}

TEST_F(WaveSetup, SurfZoneSetupBelowTheClassicShorelineValue) {
  // 1 m waves breaking at 1.28 m (gamma 0.78) on a 1:50 beach from 2 m to the shore, the height
  // held at 0.78 times the depth in the surf zone. Classic shoreline set-up: K hb with
  // K = 3 gamma^2 / (8 + 3 gamma^2) = 0.186 (Bowen, Inman and Simmons 1968), 0.24 m here; the
  // column stage, halving each step, stays positive in the surf zone and below it.
  const int n = 12, m = 4;
  std::vector<double> d(n);
  for (int i = 0; i < n; ++i) d[i] = 2.0 - 0.2 * i;  // 2.0 .. -0.2: dry in the last column
  grid(n, m, d);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= m; ++j) {
      wave_res.state.wave_hs_fwd(i, j) = static_cast<real>(std::max(0.0, std::min(1.0, 0.78 * d[i - 1])));
      wave_res.state.wave_ibrk(i, j) = d[i - 1] < 1.28 ? 1 : 0;
    }
  march();
  const double k = 3 * 0.78 * 0.78 / (8 + 3 * 0.78 * 0.78);
  EXPECT_NEAR(k, 0.186, 1e-3);
  real top = 0;
  for (int i = 2; i <= n - 1; ++i) {
    if (d[i - 1] <= 0.001) continue;
    if (d[i - 1] < 1.28) {
      EXPECT_GT(wave_grid.state.wave_eta(i, 2), 0.0f) << i;  // surf zone
    }
    top = std::max(top, wave_grid.state.wave_eta(i, 2));
  }
  EXPECT_GT(top, 0.01f);
  EXPECT_LT(top, k * 1.28);
}

TEST_F(WaveSetup, FewerThanThreeRowsGiveNoSetup) {
  grid(5, 2, {2, 1.5, 1, 0.5, 0});
  for (int i = 1; i <= 5; ++i) wave_res.state.wave_ibrk(i, 1) = wave_res.state.wave_ibrk(i, 2) = 1;
  march();
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(wave_grid.state.wave_eta(i, 1), 0.0f);
}

TEST(WaveRunup, Factors) {
  struct Case {
    real slope, factor;
  };
  for (const Case& c : std::vector<Case>{{0.1f, 0.353f}, {0.25f, 0.99999f}, {0.4f, 0.99999f}, {-0.1f, 0.99999f},
                                         {0.0f, 0.99999f}})
    EXPECT_NEAR(wave_runup_slope_factor(c.slope), c.factor, 5e-4) << c.slope;
  EXPECT_NEAR(wave_runup_period_factor(8.0f), 2.5f, 1e-3);
  EXPECT_EQ(wave_runup_period_factor(3.0f), 1.0f);
}

TEST_F(WaveSetup, RunupTrackers) {
  // Trackers from 1 m: a height of 1.02 m (within 5 %) moves the steady height halfway, 1.2 m
  // does not; the running mean weighs the new height 2/3. A one-bin row of variance m0 has
  // Q = f m0^2 / df, so Goda's Qp = 2 f / df = 10 here and H / sqrt(Qp) = H sqrt(0.1). Breaking
  // rows and rows without waves leave the trackers alone.
  struct Case {
    real h;
    int brk;
    real ha, hr, hq;
  };
  const real r = std::sqrt(0.1f);
  const std::vector<Case> cases{
      {1.02f, 0, 1.01f, 0.6666f * 1.02f + 0.3333f, 0.5f * (1.0f + 1.02f * r)},
      {1.2f, 0, 1.0f, 0.6666f * 1.2f + 0.3333f, 0.5f * (1.0f + 1.2f * r)},
      {1.2f, 1, 1.0f, 1.0f, 1.0f},
      {0.0005f, 0, 1.0f, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    grid(3, 3, {2, 2, 2});
    wave_spc.state.wave_hs_in = 1.0f;
    wave_runup_sweep_start();
    wave_res.state.wave_hs_fwd(2, 2) = c.h;
    wave_res.state.wave_ibrk(2, 2) = c.brk;
    wave_spc.state.wave_nfreq = 1;
    wave_spc.state.wave_freq(1) = 0.1f;
    wave_spc.state.wave_dfreq(1) = 0.02f;
    wave_sys.work.wave_row_efreq(2, 1) = c.h * c.h / 16.0f;
    wave_runup_track(2, 2, wave_runup_peakedness(2));
    EXPECT_NEAR(wave_sys.work.wave_row_ha(2), c.ha, 1e-6) << c.h;
    EXPECT_NEAR(wave_sys.work.wave_row_hr(2), c.hr, 1e-6) << c.h;
    EXPECT_NEAR(wave_sys.work.wave_row_hq(2), c.hq, 1e-5) << c.h;
  }
}

TEST_F(WaveSetup, FlatDryBeachWettedOverAtMostThirtyCells) {
  // Column 3 (0.3 m) before a dry flat beach (0 m) of 40 cells; a run-up entry at the first
  // beach cell of row 2, beach height 0, still water 0. The water stands 0.1 m above the beach
  // and floods the equal-depth cells beyond, 30 at most.
  const int n = 45, m = 3;
  std::vector<double> d(n, 0.0);
  d[0] = 0.7;
  d[1] = 0.5;
  d[2] = 0.3;
  grid(n, m, d);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= m; ++j) wave_res.state.wave_hs_fwd(i, j) = 0.5f;
  wave_sys.work.wave_row_ha.fill(1.0f);
  wave_spc.state.wave_tp = 8.0f;
  wave_grid.work.wave_runup_n = 1;
  wave_grid.work.wave_runup_list(1, 1) = 4.0f;
  wave_grid.work.wave_runup_list(2, 1) = 2.0f;
  wave_grid.work.wave_runup_list(3, 1) = 0.0f;
  wave_setup_column(2);
  wave_setup_column(3);
  const WaveSysVars::Work& sy = wave_sys.work;
  const WaveWorkGridVars::Work& wg = wave_wgrid.work;
  EXPECT_NEAR(sy.wave_runup_slopefac(2), wave_runup_slope_factor(0.02f), 1e-6);
  EXPECT_NEAR(wg.wave_depw(4, 2), 0.1f, 1e-6);
  for (int c = 5; c <= 34; ++c) {
    EXPECT_NEAR(wg.wave_depw(c, 2), 0.1f, 1e-6) << c;
    EXPECT_EQ(wg.wave_celltype(c, 2), 1) << c;
  }
  EXPECT_EQ(wg.wave_depw(35, 2), 0.0f);
  EXPECT_EQ(wg.wave_depw(4, 1), 0.0f);  // other rows stay dry
}

}  // namespace
