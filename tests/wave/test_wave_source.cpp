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
#include "wave/wave_opts.hpp"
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
    wave_name_options();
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

// --- The source terms one by one -------------------------------------------------------------

TEST(WaveSourceTerms, WindOfACellFromItsComponents) {
  Array2<real> wx(2, 2), wy(2, 2);
  wx.fill(0.0f);
  wy.fill(0.0f);
  wx(2, 1) = 3.0f;
  wy(2, 1) = 4.0f;
  const WaveWind w = wave_cell_wind(wx, wy, 2, 1);
  EXPECT_FLOAT_EQ(w.speed, 5.0f);
  EXPECT_FLOAT_EQ(w.dir, std::atan2(4.0f, 3.0f));
  // After a strip the held wind is its last cell's with a wind field, unchanged without.
  WaveStrip st;
  st.wind_x = wx;
  st.wind_y = wy;
  const WaveWind held{12.0f, 0.5f};
  EXPECT_FLOAT_EQ(wave_strip_wind(st, held, 2, 1).speed, 12.0f);
  st.wind_field = true;
  EXPECT_FLOAT_EQ(wave_strip_wind(st, held, 2, 1).speed, 5.0f);
}

TEST(WaveSourceTerms, WhitecappingGrowsWithSteepnessToThePower1p5) {
  const real omega = 0.6283185f, cbar = 10.0f, cgbar = 6.0f;
  EXPECT_EQ(wave_src_whitecap(1.0f, omega, 0.0f, cbar, cgbar, 10.0f, 1.0f, 0.9f), 0.0f);  // no waves
  // Steepness ~ sqrt(E): sixteen times the action is four times as steep, eight times the rate.
  const real a = wave_src_whitecap(1.0f, omega, 0.01f, cbar, cgbar, 10.0f, 1.0f, 0.9f);
  const real b = wave_src_whitecap(1.0f, omega, 0.16f, cbar, cgbar, 10.0f, 1.0f, 0.9f);
  EXPECT_GT(a, 0.0f);
  EXPECT_NEAR(b / a, 8.0f, 1e-4f);
}

TEST(WaveSourceTerms, WindInputOnlyWhereTheWindOutrunsTheWaves) {
  WaveWindRow w;
  w.speed = w.ramp = 10.0f;
  w.depth = 20.0f;
  w.cw = 1.0f;
  // Group speed above the wind: no growth (log10 of the speed ratio 1).
  EXPECT_EQ(wave_src_wind(w, 12.0f, 1.0f, 0.0f, 1.0f).input, 0.0f);
  // Wind 10 m/s along the bin over waves of group speed 5 m/s: cw (10 - 5) log10(2) / 2.
  EXPECT_NEAR(wave_src_wind(w, 5.0f, 1.0f, 0.0f, 1.0f).input, 5.0f * std::log10(2.0f) / 2.0f, 1e-6f);
  // Against the wind nothing grows.
  EXPECT_EQ(wave_src_wind(w, 5.0f, -1.0f, 0.0f, 1.0f).input, 0.0f);
}

TEST(WaveSourceTerms, WindSeaFloorHasThePiersonMoskowitzShape) {
  // The floor ~ 1 / shape: its ratio at two frequencies is that of the fully developed spectrum
  // omega^-5 exp(-0.74 (omega_p / omega)^4) (Pierson and Moskowitz 1964).
  const real wfp = 0.3f, dth = 0.1f;  // omega_p = 3 wfp = 0.9 rad/s
  auto pm = [](double w) { return std::pow(w, -5.0) * std::exp(-0.74 * std::pow(0.9 / w, 4.0)); };
  for (const real w : {0.7f, 1.2f, 2.0f}) {
    const double ratio = wave_src_floor_shape(0.9f, wfp, dth) / wave_src_floor_shape(w, wfp, dth);
    EXPECT_NEAR(ratio, pm(w) / pm(0.9), 1e-4 * pm(w) / pm(0.9)) << w;
  }
  WaveWindRow r;
  r.speed = r.ramp = 10.0f;
  r.depth = 20.0f;
  r.floor = true;
  r.shape = wave_src_floor_shape(0.9f, wfp, dth);
  r.group = 1.0f;
  const real floor = wave_src_wind(r, 5.0f, 1.0f, 0.0f, 0.5f).floor;
  EXPECT_NEAR(floor, 5.0f * 0.5f / 2.0f / r.shape, 1e-6f * floor);
  r.dry_behind = true;
  EXPECT_EQ(wave_src_wind(r, 5.0f, 1.0f, 0.0f, 0.5f).floor, 0.0f);
}

TEST(WaveSourceTerms, BottomFrictionOfLinearTheory) {
  const real omega = 0.6283185f, g = 9.806f;
  // Height 1 m over 4 m: near-bed factor 0.5, coefficient 0.05; the rate is the coefficient
  // times omega^2 / (2 sqrt(g)) over sinh^2(kh).
  const real row = wave_src_friction_row(1.0f, false, 4.0f, 0.05f, 10.0f, omega, std::sqrt(g));
  EXPECT_NEAR(row, 0.5f * 0.05f * 0.5f * omega * omega / std::sqrt(g), 1e-7f);
  EXPECT_NEAR(wave_src_friction(row, std::sinh(0.8813736f)), row, 1e-6f * row);  // sinh(kh) = 1
  EXPECT_NEAR(wave_src_friction(row, std::sinh(2.0f)), row / (std::sinh(2.0f) * std::sinh(2.0f)), 1e-6f * row);
  struct Case {
    real fb, tp, used;  // coefficient, peak period, coefficient the rate uses
  };
  for (const Case& c : {Case{0.2f, 10.0f, 0.08f + 0.12f * 0.25f}, Case{0.2f, 6.0f, 0.08f + 0.12f * 0.5f},
                        Case{0.07f, 10.0f, 0.07f}}) {
    // High waves (2 m over 1 m: factor 2) relax a strong coefficient.
    const real r = wave_src_friction_row(2.0f, false, 1.0f, c.fb, c.tp, omega, std::sqrt(g));
    EXPECT_NEAR(r, 2.0f * (0.5f * omega * omega / std::sqrt(g)) * c.used, 1e-6f) << c.fb << " " << c.tp;
  }
  // The first column takes a near-bed factor of 0.01.
  EXPECT_NEAR(wave_src_friction_row(5.0f, true, 1.0f, 0.05f, 10.0f, omega, std::sqrt(g)),
              0.01f * (0.5f * omega * omega / std::sqrt(g)) * 0.05f, 1e-9f);
}

TEST(WaveSourceTerms, MudDampingAndViscousLayer) {
  const real omega = 1.0f;
  // Damping law: the coefficient scaled by the relative height (capped at 1), times 4 omega^2/c^2.
  EXPECT_NEAR(wave_src_mud_row(WaveMudLaw::kDamping, 0.002f, 0.5f, 0.99f, omega), 0.001f, 1e-8f);
  EXPECT_NEAR(wave_src_mud_row(WaveMudLaw::kDamping, 0.002f, 5.0f, 0.99f, omega), 0.002f, 1e-8f);
  EXPECT_NEAR(wave_src_mud(WaveMudLaw::kDamping, 0.001f, omega, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f), 0.001f, 1e-9f);
  // Viscous law: the Stokes layer thickness sqrt(2 nu / omega) of nu = 1e-6 m^2/s at 1 rad/s.
  EXPECT_NEAR(wave_src_mud_row(WaveMudLaw::kViscous, 1e-6f, 5.0f, 0.99f, omega), std::sqrt(2e-6f), 1e-9f);
  // and the laminar layer rate k^2 delta cg / (sinh 2kh + 2kh).
  const real kh = 0.5f, k = 0.25f, cg = 3.0f;
  EXPECT_NEAR(wave_src_mud(WaveMudLaw::kViscous, 1e-3f, omega, 0.0f, k, kh, cg, std::sinh(2.0f * kh)),
              k * k * 1e-3f * cg / (std::sinh(1.0f) + 1.0f), 1e-9f);
}

TEST(WaveSourceTerms, NonlinearTransferVanishesForAUniformSpectrum) {
  const real omega = 0.6283185f, g = 9.806f;
  EXPECT_TRUE(wave_src_nonlinear_row(1.0f, 1.0f, 10.0f, 1.0f, 5.0f, omega, g).active);
  const WaveNonlinRow row{1.0f, 1.0f, true};
  const WaveNonlinTerms flat = wave_src_nonlinear(row, 0.1f, 0.5f, 0.9f, omega, 3.1415927f, std::cosh(1.0f), 0.2f,
                                                  0.2f, 0.2f, 0.3f, 0.3f, 0.3f);
  EXPECT_EQ(flat.three, 0.0f);  // no curvature across the bins
  EXPECT_EQ(flat.four, 0.0f);    // nor across the frequencies
  // A peak bin spreads to its neighbours: its three-wave term is negative, a sink once subtracted
  // from the diagonal.
  const WaveNonlinTerms peak = wave_src_nonlinear(row, 0.1f, 0.5f, 0.9f, omega, 3.1415927f, std::cosh(1.0f), 0.1f,
                                                  0.2f, 0.1f, 0.3f, 0.3f, 0.3f);
  EXPECT_LT(peak.three, 0.0f);
  // Deep water (kh >= pi) has no three-wave term; above the ratio limit no transfer at all.
  EXPECT_EQ(wave_src_nonlinear(row, 0.1f, 4.0f, 0.5f, omega, 3.1415927f, 0.0f, 0.1f, 0.2f, 0.1f, 0.3f, 0.3f, 0.3f).three,
            0.0f);
  EXPECT_FALSE(wave_src_nonlinear_row(1.0f, 1.0f, 1.5f, 2.0f, 5.0f, omega, g).active);
}

}  // namespace
