// Linear dispersion of the wave model against linear wave theory: published values at 10 m and
// in deep water, the deep and shallow limits, the Doppler-shifted root in a current, blocking by
// an opposing current, and the flow side's wavenumber and wavelength.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "flow/flow_vars.hpp"
#include "support/module_reset.hpp"
#include "wave/wave_disp.hpp"
#include "wave/wave_vars.hpp"

namespace {
using namespace tav;

constexpr double kTwoPi = 6.283185307179586;

// Exact root of (omega - k un)^2 = g k tanh(k h) on the following branch, by bisection in double
// precision: the reference of linear theory, independent of the model's iterations.
double exact_k(double omega, double h, double un, double g) {
  // The following branch lies below omega/un, where the Doppler-shifted frequency vanishes.
  double lo = 1e-8, hi = un > 0.0 ? omega / un : 50.0;
  for (int it = 0; it < 200; ++it) {
    const double k = 0.5 * (lo + hi);
    const double s = omega - k * un;
    const double f = s * s - g * k * std::tanh(k * h);
    (f > 0.0 ? lo : hi) = k;
  }
  return 0.5 * (lo + hi);
}

class WaveDisp : public ::testing::Test {
 protected:
  void SetUp() override { tavtest::reset_modules(); }
};

TEST_F(WaveDisp, StillWaterAtTenMetresMatchesTheExplicitFirstGuess) {
  real c, cg, sigma, k;
  dispersion_current(0.0f, 10.0f, 0.0f, 0.0f, kTwoPi / 10.0, c, cg, sigma, k);
  EXPECT_NEAR(k, 0.06754, 5e-5);
  EXPECT_NEAR(sigma, 0.6243, 5e-4);
  EXPECT_NEAR(cg, 8.089, 5e-3);
  EXPECT_FLOAT_EQ(c, sigma / k);
  // The explicit guess lies within 1 % of the exact still-water root (0.06803).
  EXPECT_NEAR(k / exact_k(kTwoPi / 10.0, 10.0, 0.0, 9.806), 1.0, 0.01);
}

// Deep and shallow water: C -> g/omega, Cg -> C/2; C -> Cg -> sqrt(g h).
TEST_F(WaveDisp, DeepAndShallowLimits) {
  const double g = 9.806;
  real c, cg, sigma, k;
  const double om = kTwoPi / 10.0;
  dispersion_current(0.3f, 1000.0f, 0.0f, 0.0f, om, c, cg, sigma, k);
  EXPECT_NEAR(k, om * om / g, 1e-5);
  EXPECT_NEAR(c, g / om, 0.01);
  // sinh(2kh) is capped at sinh(10), so n = 0.5 + kh/sinh(10) = 0.5036 at kh 40.
  EXPECT_NEAR(cg / (0.5 * g / om), 1.0, 0.01);

  const double oms = kTwoPi / 60.0;
  dispersion_current(0.0f, 0.5f, 0.0f, 0.0f, oms, c, cg, sigma, k);
  EXPECT_NEAR(c / std::sqrt(g * 0.5), 1.0, 0.005);
  EXPECT_NEAR(cg / std::sqrt(g * 0.5), 1.0, 0.005);
}

// A following current of 1 m/s: Newton's method on (omega - kU)^2 = g k tanh(k0 h) with tanh held
// at the first guess converges to 0.05663 (by hand: k^2 - 7.0276 k + 0.3948 = 0); the wave is
// Doppler-lengthened against the still-water 0.06754.
TEST_F(WaveDisp, FollowingCurrentLengthensTheWave) {
  real c, cg, sigma, k;
  dispersion_current(0.0f, 10.0f, 1.0f, 0.0f, kTwoPi / 10.0, c, cg, sigma, k);
  EXPECT_NEAR(k, 0.05663, 5e-5);
  EXPECT_LT(sigma, kTwoPi / 10.0);
}

struct StillCase {
  const char* what;
  real theta, u, v;
};

// Currents that the relation leaves alone (weak, or more than 60 degrees across the wave) and an
// opposing current that blocks the wave (Un + Cg <= 0) all give still-water wavenumbers; blocking
// also returns sigma = omega.
TEST_F(WaveDisp, WeakCrossAndBlockingCurrentsKeepStillWaterValues) {
  const double om = kTwoPi / 10.0;
  real c0, cg0, s0, k0;
  dispersion_current(0.0f, 10.0f, 0.0f, 0.0f, om, c0, cg0, s0, k0);
  const std::array<StillCase, 3> cases{{{"weak", 0.0f, 0.005f, 0.0f},
                                        {"across", 0.0f, 0.0f, 2.0f},
                                        {"blocking", 0.0f, -12.0f, 0.0f}}};
  for (const auto& cs : cases) {
    real c, cg, sigma, k;
    dispersion_current(cs.theta, 10.0f, cs.u, cs.v, om, c, cg, sigma, k);
    EXPECT_FLOAT_EQ(k, k0) << cs.what;
  }
  real c, cg, sigma, k;
  dispersion_current(0.0f, 10.0f, -12.0f, 0.0f, om, c, cg, sigma, k);
  EXPECT_FLOAT_EQ(sigma, static_cast<real>(om));
  EXPECT_FLOAT_EQ(c, static_cast<real>(om) / k0);
}

// The values shared by all directions are those of every direction, from the shallow film to deep
// water, with no current and a weak one; a current that shifts some direction, or one that may
// block the slow waves of a 0.01 m film at a high frequency, asks for a call per direction.
TEST_F(WaveDisp, DirectionFreeValuesWhereTheCurrentCannotShiftAnyBin) {
  struct Case {
    real h, u, v, omega;
    bool shared;
  };
  const std::array<Case, 7> cases{{{0.01f, 0.0f, 0.0f, 0.6f, true},
                                   {2.0f, 0.003f, -0.004f, 1.3f, true},
                                   {10.0f, 0.0f, 0.0f, 0.6283185f, true},
                                   {800.0f, 0.0f, 0.005f, 2.0f, true},
                                   {10.0f, 0.5f, 0.0f, 0.6283185f, false},
                                   {10.0f, 0.0f, 0.02f, 0.6283185f, false},
                                   {0.01f, 0.008f, 0.0f, 400.0f, false}}};
  for (const Case& cs : cases) {
    real c, cg, sigma, k;
    ASSERT_EQ(dispersion_still(cs.h, cs.u, cs.v, cs.omega, c, cg, sigma, k), cs.shared) << cs.h << " " << cs.u;
    if (!cs.shared) continue;
    for (int d = 0; d < 72; ++d) {
      real cd, cgd, sd, kd;
      dispersion_current(static_cast<real>(d) * 0.08726646f, cs.h, cs.u, cs.v, cs.omega, cd, cgd, sd, kd);
      EXPECT_EQ(c, cd);
      EXPECT_EQ(cg, cgd);
      EXPECT_EQ(sigma, sd);
      EXPECT_EQ(k, kd);
    }
  }
}

// The flow side's solver with g = 9.81: L 92.37 m at 10 m and gT^2/(2 pi) = 156.13 m in deep water.
TEST_F(WaveDisp, FlowSideWavelength) {
  struct Case {
    real h, len;
  };
  for (const Case cs : {Case{10.0f, 92.37f}, Case{1000.0f, 156.13f}}) {
    EXPECT_NEAR(wavelength(kTwoPi / 10.0, 0.0f, cs.h, 0.0f, 0.0f), cs.len, 0.02) << cs.h;
    EXPECT_NEAR(wavelength(kTwoPi / 10.0, 0.0f, cs.h, 0.0f, 0.0f, 0.001f), cs.len, 0.02) << cs.h;
  }
  // With a current, the root of the Doppler-shifted relation.
  const double om = kTwoPi / 8.0;
  const double want = exact_k(om, 5.0, 0.8 * std::cos(0.4), flow.settings.grav);
  EXPECT_NEAR(wavenumber(om, 0.4f, 5.0f, 0.8f, 0.0f, 1e-6f), want, 1e-4);
}

// A dry or negative depth is taken as a 0.01 m film: finite and the same as at 0.01 m.
TEST_F(WaveDisp, DryDepthTakenAsFilm) {
  const real film = wavenumber(kTwoPi / 10.0, 0.0f, 0.01f, 0.0f, 0.0f);
  for (real h : {0.0f, -3.0f}) {
    const real k = wavenumber(kTwoPi / 10.0, 0.0f, h, 0.0f, 0.0f);
    EXPECT_TRUE(std::isfinite(k));
    EXPECT_FLOAT_EQ(k, film);
  }
}

// Row kinematics on the plane bed h = 12 - 0.1 x - 0.05 y (cells of 10 m): the row slope is the
// depth decrease along the row direction, 0.1 cos(beta) + 0.05 sin(beta); the row depth is the
// mean of the corners; the row wavelength that of linear theory at the previous column's period.
TEST_F(WaveDisp, RowKinematicsOnAPlaneBed) {
  wave_size(10, 10);
  WaveVars::Settings& o = wave.settings;
  WaveGridVars::State& gr = wave_grid.state;
  WaveResVars::State& rs = wave_res.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveSysVars::Work& sy = wave_sys.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  o.wave_twopi = 6.2831855f;
  sp.wave_bin1 = 1;
  sp.wave_ndir = 1;
  sp.wave_theta(1) = 0.0f;
  gr.wave_hmax = 10.0f;
  sp.wave_tp = 12.0f;
  wave.state.wave_ngx = 3;
  wave.state.wave_ngy = 4;
  const real beta = 0.3f;
  for (int j = 1; j <= 4; ++j) {
    wg.wave_dyw(j) = 10.0f;
    sy.wave_row_dir(j) = beta;
    for (int i = 1; i <= 3; ++i) {
      wg.wave_dxw(i) = 10.0f;
      // Corner (i, j) at x = 10 (i - 1), y = 10 (j - 1).
      wg.wave_node_h(i, j) = 12.0f - 1.0f * static_cast<real>(i - 1) - 0.5f * static_cast<real>(j - 1);
      wg.wave_node_u(i, j) = wg.wave_node_v(i, j) = 0.0f;
      wg.wave_cur_u(i, j) = wg.wave_cur_v(i, j) = 0.0f;
      wg.wave_depw(i, j) = wg.wave_node_h(i, j);
      wg.wave_celltype(i, j) = 1;
      rs.wave_per(i, j) = 8.0f;
    }
  }
  wg.wave_celltype(2, 3) = 6;  // dry behind: no slope
  wave_kin_rows(2, 1, 3, 0.1f);
  for (int l = 1; l <= 3; ++l) {
    const real depth = 12.0f - 1.5f - 0.5f * (static_cast<real>(l) - 0.5f);
    EXPECT_FLOAT_EQ(sy.wave_row_depth(l), depth) << l;
    EXPECT_NEAR(sy.wave_row_len(l) / (kTwoPi / exact_k(kTwoPi / 8.0, depth, 0.0, 9.806)), 1.0, 0.01) << l;
  }
  EXPECT_NEAR(sy.wave_row_slope(1), 0.1 * std::cos(beta) + 0.05 * std::sin(beta), 1e-6);
  EXPECT_EQ(sy.wave_row_slope(3), 0.0f);
  // First column of a dry grid: a period of 1 s (deep water, sigma = 2 pi).
  gr.wave_hmax = 0.0f;
  wave_kin_rows(1, 1, 1, 0.1f);
  EXPECT_NEAR(sy.wave_row_sigma(1), kTwoPi, 0.01);
}

// The last column and row of a grid whose planes hold exactly its cells: the row kinematics read
// no width, depth or type past them (the checked build stops at the first index past a plane).
TEST_F(WaveDisp, RowKinematicsStayInsideTheGrid) {
  constexpr int kNi = 4, kNj = 4;
  wave_size(kNi, kNj);
  ASSERT_EQ(wave_wgrid.work.wave_depw.size(1), 4);
  ASSERT_EQ(wave_wgrid.work.wave_depw.size(2), 4);
  ASSERT_EQ(wave_wgrid.work.wave_dxw.size(), 4);
  wave.settings.wave_twopi = 6.2831855f;
  wave.settings.sw.bref = true;
  wave.state.wave_bref_on = 1;
  wave.state.wave_ngx = kNj;  // the march sees 4 columns of 4 rows
  wave.state.wave_ngy = kNj;
  wave_spc.state.wave_bin1 = 1;
  wave_spc.state.wave_ndir = 1;
  wave_grid.state.wave_hmax = 5.0f;
  wave_spc.state.wave_tp = 8.0f;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  wg.wave_dxw.fill(10.0f);
  wg.wave_dyw.fill(10.0f);
  wg.wave_node_h.fill(5.0f);
  wg.wave_depw.fill(5.0f);
  wg.wave_celltype.fill(1);
  wave_res.state.wave_per.fill(8.0f);
  EXPECT_NO_THROW(wave_kin_rows(kNj, 1, kNj, 0.1f));
  for (int l = 1; l <= kNj; ++l) {
    EXPECT_FLOAT_EQ(wave_sys.work.wave_row_depth(l), 5.0f) << l;
    EXPECT_FLOAT_EQ(wave_sys.work.wave_row_slope(l), 0.0f) << l;
  }
}

}  // namespace
