// Wave fields on the flow cells: smoothing (wave grid and wet flow cells), the per-step wave
// properties (depth limit, dry cells, wavelength, orbital velocities, mass-flux velocity), the
// constant-wave properties, and the steering levels in time with the ramp.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "coupling/cwave.hpp"
#include "coupling/steer.hpp"
#include "coupling/wave_forcing.hpp"
#include "coupling/wave_smooth.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_solver_fail.hpp"
#include "flow/flow_vars.hpp"
#include "flow/wave_fields.hpp"
#include "grid/grid_vars.hpp"
#include "coupling/lin_disp.hpp"
#include "support/module_reset.hpp"

namespace {
using namespace tav;
using coupletest::lin_k;

TEST(WaveSmooth, FivePointSpikeAndCorner) {
  Array2<real> a(5, 5);
  a.fill(0.0f);
  a(3, 3) = 6.0f;
  smooth_wave_scal(a, 1);
  EXPECT_FLOAT_EQ(a(3, 3), 2.0f);
  for (auto [i, j] : {std::pair{2, 3}, {4, 3}, {3, 2}, {3, 4}}) EXPECT_FLOAT_EQ(a(i, j), 1.0f);
  EXPECT_FLOAT_EQ(a(2, 2), 0.0f);
  double sum = 0;
  for (real x : a) sum += x;
  EXPECT_NEAR(sum, 6.0, 1e-5);

  a.fill(0.0f);
  a(1, 1) = 6.0f;
  smooth_wave_pass(a);
  EXPECT_FLOAT_EQ(a(1, 1), 4.0f);  // 4/6 of the spike stays at the corner
  EXPECT_FLOAT_EQ(a(2, 1), 1.0f);
  EXPECT_FLOAT_EQ(a(1, 2), 1.0f);

  a.fill(3.5f);
  smooth_wave_vec(a, a, 3);
  for (real x : a) EXPECT_FLOAT_EQ(x, 3.5f);
}

// A row of five cells, the third dry: the dry cell never changes nor counts, a wet cell with no
// wet neighbour keeps its value.
TEST(WaveSmooth, WetNeighbourMean) {
  const int n = 5;
  Array1<int> ncface(n), iwet(n);
  Array2<int> c2c(4, n);
  c2c.fill(0);
  for (int i = 1; i <= n; ++i) {
    ncface(i) = 4;
    if (i < n) c2c(2, i) = i + 1;
    if (i > 1) c2c(4, i) = i - 1;
    iwet(i) = 1;
  }
  iwet(3) = 0;
  iwet(5) = 1;
  iwet(4) = 0;
  Array1<real> a(n), tmp(n);
  const real start[n] = {2, 4, 100, 7, 9};
  for (int i = 1; i <= n; ++i) a(i) = start[i - 1];
  smooth_wet_kernel(n, ncface, c2c, iwet, a, tmp);
  EXPECT_FLOAT_EQ(a(1), 3.0f);
  EXPECT_FLOAT_EQ(a(2), 3.0f);
  EXPECT_FLOAT_EQ(a(3), 100.0f);
  EXPECT_FLOAT_EQ(a(4), 7.0f);
  EXPECT_FLOAT_EQ(a(5), 9.0f);
}

class WaveProps : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    flow.settings.grav = 9.81f;
  }
  // Inputs of n cells, all wet, depth h, still water, period t, direction 0.
  void cells(int n, real h, real hgt, real t) {
    for (Array1<real>* a : {&d, &u, &v, &per, &ang, &ux, &uy, &H, &fx, &fy, &len, &orb, &orbrep, &rol, &us, &vs, &wet})
      a->resize(n);
    iwet.resize(n);
    d.fill(h);
    u.fill(0.0f);
    v.fill(0.0f);
    per.fill(t);
    ang.fill(0.0f);
    ux.fill(1.0f);
    uy.fill(0.0f);
    H.fill(hgt);
    fx.fill(0.5f);
    fy.fill(-0.25f);
    rol.fill(3.0f);
    us.fill(-9.0f);
    vs.fill(-9.0f);
    wet.fill(0.0f);
    iwet.fill(1);
    in.n = n;
    in.grav = 9.81f;
    in.h = d;
    in.u = u;
    in.v = v;
    in.iwet = iwet;
    in.wper = per;
    in.wang = ang;
    in.wunitx = ux;
    in.wunity = uy;
    in.whgt = H;
    in.wavestrx = fx;
    in.wavestry = fy;
    in.wlen = len;
    in.worb = orb;
    in.worbrep = orbrep;
    in.rolenergy = rol;
    in.us = us;
    in.vs = vs;
    in.wetflag = wet;
  }
  Array1<real> d, u, v, per, ang, ux, uy, H, fx, fy, len, orb, orbrep, rol, us, vs, wet;
  Array1<int> iwet;
  WavePropsIn in;
};

TEST_F(WaveProps, HeightCutAtTheBreakerRatioAndDryCellsCalm) {
  cells(3, 2.0f, 2.5f, 8.0f);
  iwet(3) = 0;
  in.mass_flux = true;
  in.wet_history = true;
  wave_props_kernel(in);
  EXPECT_FLOAT_EQ(H(1), 0.88f * 2.0f);
  EXPECT_FLOAT_EQ(H(3), 0.0f);
  EXPECT_FLOAT_EQ(fx(3), 0.0f);
  EXPECT_FLOAT_EQ(fy(3), 0.0f);
  EXPECT_FLOAT_EQ(fx(1), 0.5f);
  EXPECT_FLOAT_EQ(orb(3), 0.0f);
  EXPECT_FLOAT_EQ(us(3), 0.0f);
  EXPECT_FLOAT_EQ(vs(3), 0.0f);
  // The dry cell's wavelength still follows the dispersion relation.
  EXPECT_NEAR(len(3), len(1), 1e-4f);
  EXPECT_EQ(wet(1), 1.0f);
  EXPECT_EQ(wet(3), 0.0f);
}

// H 1 m, h 2 m, T 8 s: q = (g H^2 / 16) / h / (L / T) = 0.0703 m/s along the wave direction.
TEST_F(WaveProps, MassFluxVelocity) {
  cells(2, 2.0f, 1.0f, 8.0f);
  ux(2) = 0.6f;
  uy(2) = 0.8f;
  in.mass_flux = true;
  wave_props_kernel(in);
  EXPECT_NEAR(us(1), 0.0703f, 0.0005f);
  EXPECT_FLOAT_EQ(vs(1), 0.0f);
  EXPECT_NEAR(std::hypot(us(2), vs(2)), 0.0703f, 0.0005f);
  EXPECT_NEAR(vs(2) / us(2), 0.8f / 0.6f, 1e-5f);
  // The wavelength against linear theory (the wave model's gravity 9.806), within the 1 % of the
  // dispersion solver's explicit still-water estimate.
  EXPECT_NEAR(len(1), 2.0 * M_PI / lin_k(8.0, 2.0, 9.806), 0.01 * len(1));
  // Without the mass flux us and vs are left alone.
  cells(1, 2.0f, 1.0f, 8.0f);
  in.mass_flux = false;
  wave_props_kernel(in);
  EXPECT_FLOAT_EQ(us(1), -9.0f);
}

// A wet cell holding no water (wetted this step by its neighbours' level) or a film: its height
// is cut to 0.88 h, and the mass flux is spread over hmin (0.05 m), not over the water it holds:
// none from the waves in the empty cell, the roller's 3 J/m^2 as 3 / 1025 / 0.05 / (L / T) there
// and in the film of 0.01 m alike.
TEST_F(WaveProps, MassFluxOfAnEmptyWetCellIsSpreadOverTheLeastDepth) {
  cells(2, 0.0f, 1.0f, 8.0f);
  d(2) = 0.01f;
  in.hmin = 0.05f;
  in.rhow = 1025.0f;
  in.mass_flux = true;
  wave_props_kernel(in);
  EXPECT_EQ(H(1), 0.0f);
  EXPECT_EQ(us(1), 0.0f);
  EXPECT_NEAR(us(2), 0.0625f * 9.81f * H(2) * H(2) / 0.05f / (len(2) / 8.0f), 1e-9f);
  cells(2, 0.0f, 1.0f, 8.0f);
  d(2) = 0.01f;
  in.mass_flux = true;
  in.roller_flux = true;
  wave_props_kernel(in);
  for (int i = 1; i <= 2; ++i) {
    const real e = 0.0625f * 9.81f * H(i) * H(i) + 3.0f / 1025.0f;
    EXPECT_TRUE(std::isfinite(us(i))) << i;
    EXPECT_NEAR(us(i), e / 0.05f / (len(i) / 8.0f), 1e-6f * us(i)) << i;
    EXPECT_EQ(vs(i), 0.0f) << i;
  }
}

// Constant waves, H 1 m, T 8 s: L 70.90 m over 10 m and 53.08 m over 5 m, Ub = pi H / (T sinh kh)
// = 0.390 and 0.626 m/s.
TEST_F(WaveProps, ConstantWaveLengthAndOrbitalVelocity) {
  cells(2, 10.0f, 1.0f, 8.0f);
  d(2) = 5.0f;
  const real sigma = 6.2831855f / 8.0f;
  cwave_props_kernel(2, true, sigma, 0.0f, 9.81f, d, u, v, H, per, len, orb, orbrep);
  EXPECT_NEAR(len(1), 70.90f, 0.01f);
  EXPECT_NEAR(len(2), 53.08f, 0.01f);
  EXPECT_NEAR(orb(1), 0.390f, 0.0015f);
  EXPECT_NEAR(orb(2), 0.626f, 0.0015f);
  for (int i = 1; i <= 2; ++i) {
    const double k = lin_k(8.0, d(i), 9.81);
    EXPECT_NEAR(len(i), 2.0 * M_PI / k, 0.001 * len(i));
    EXPECT_NEAR(orb(i), M_PI / (8.0 * std::sinh(k * d(i))), 0.002);
    EXPECT_GT(orbrep(i), 0.0f);
  }
  cwave_props_kernel(2, false, sigma, 0.0f, 9.81f, d, u, v, H, per, len, orb, orbrep);
  EXPECT_FLOAT_EQ(len(1), 10.0f);
  EXPECT_FLOAT_EQ(orb(2), 0.0f);
  EXPECT_FLOAT_EQ(orbrep(2), 0.0f);
}

// Two levels an hour apart: halfway the fields are the mean of the two; a ramp of 0.25 halves the
// height and quarters the forcing; without temporal interpolation the older level holds.
class SteerLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    grid.ncells = 2;
    grid.ncellsD = 3;
    grid.state.zb.resize(3);
    grid.state.zb.fill(-2.0f);
    steer_alloc_flow();
    SteerVars::Levels& l = steer.levels;
    l.time_old = 0.0;
    l.time_new = 3600.0;
    l.whgt_old.fill(1.0f);
    l.whgt_new.fill(2.0f);
    l.wper_old.fill(0.5f);
    l.wper_new.fill(0.5f);
    l.wavestrx_old.fill(0.4f);
    l.wavestrx_new.fill(0.8f);
    l.wunitx_old.fill(1.0f);
    l.wunity_new.fill(1.0f);
  }
};

TEST_F(SteerLevels, InterpolationInTimeAndRamp) {
  const WaveFieldVars::Work& w = wavefl.work;
  steer_current_fields(1800.0, 1.0f);
  EXPECT_FLOAT_EQ(w.whgt(1), 1.5f);
  EXPECT_FLOAT_EQ(w.wavestrx(2), 0.6f);
  EXPECT_FLOAT_EQ(w.wper(1), 1.0f);  // periods below 1 s are raised at the active cells
  EXPECT_FLOAT_EQ(w.wper(3), 0.5f);  // not at the ghost cell
  EXPECT_NEAR(w.wang(1), M_PI / 4, 1e-6);
  EXPECT_NEAR(std::hypot(w.wunitx(1), w.wunity(1)), 1.0f, 1e-6f);

  steer_current_fields(0.0, 0.25f);
  EXPECT_FLOAT_EQ(w.whgt(1), 0.5f);
  EXPECT_FLOAT_EQ(w.wavestrx(1), 0.1f);
  EXPECT_FLOAT_EQ(w.whgt(3), 1.0f);  // ghost cells are not ramped

  steer_current_fields(4000.0, 1.0f);
  EXPECT_FLOAT_EQ(w.whgt(1), 2.0f);

  steer.steer_temporal_interp = false;
  steer_current_fields(3599.0, 1.0f);
  EXPECT_FLOAT_EQ(w.whgt(1), 1.0f);
  steer_current_fields(3600.0, 1.0f);
  EXPECT_FLOAT_EQ(w.whgt(1), 2.0f);

  // A ramp below 1e-10 leaves no height while the forcing keeps its tiny ramp.
  steer.steer_temporal_interp = true;
  steer_current_fields(0.0, 1e-11f);
  EXPECT_FLOAT_EQ(w.whgt(1), 0.0f);
  EXPECT_FLOAT_EQ(w.wavestrx(1), 0.4f * 1e-11f);
}

TEST_F(SteerLevels, WetRecordFromTheBed) {
  EXPECT_EQ(steer.levels.wetflag(1), 1.0f);
  EXPECT_EQ(steer.levels.wetflag(3), 0.0f);  // ghost cell
  grid.state.zb(2) = 0.5f;
  steer_alloc_flow();
  EXPECT_EQ(steer.levels.wetflag(2), 0.0f);
  EXPECT_FLOAT_EQ(steer.levels.wper_new(2), 1.0f);
  EXPECT_FLOAT_EQ(wavefl.work.wlen(2), 1.0f);
}

}  // namespace

namespace {
using namespace tav;

// With constant waves (run mode 5) the solver-failure report closes with the wave block of the
// cell; the run set-up has filled the fields from the cards.
TEST(WaveSolverFail, ReportCarriesTheWaveBlock) {
  flowtest::BasinRun basin(3, 3, 50.0, [](int, int) { return 3.0; },
                           "HYDRO_TIMESTEP 60\nDURATION_RUN 1\nCONSTANT_WAVE_HEIGHT 1\nCONSTANT_WAVE_PERIOD 8\n");
  ASSERT_EQ(run.run_mode, kRunFlowConstantWaves);
  tavtest::Console c;
  flow_solver_fail(5, 1);
  const std::string text = c.text();
  for (const char* label : {" Whgt(i),Wper(i),Wlen(i)\n 1 8 ", " wavestrx(i),wavestry(i)\n 0 0\n",
                            " wunitx(i),wunity(i)\n 1 ", " Worb(i),Worbrep(i)\n", " us(i),vs(i)\n"})
    EXPECT_NE(text.find(label), std::string::npos) << label << "\n" << text;
  EXPECT_LT(text.find(" dux(i),duy(i),dvx(i),dvy(i)"), text.find(" Whgt(i),Wper(i),Wlen(i)"));
}

}  // namespace
