// The pieces of a steering time on grids small enough to follow by hand: the working-grid
// orientation and the turning of vectors in the wave-to-flow transfer, the turning of currents
// and the coverage rule of the flow-to-wave transfer, the mean boundary water level, and the
// mass-flux correction of the wave forcing against linear wave theory.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "boundary/bnd_vars.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "coupling/lin_disp.hpp"
#include "coupling/roller_vars.hpp"
#include "coupling/steer.hpp"
#include "coupling/steer_wave.hpp"
#include "flow/flow_vars.hpp"
#include "flow/wave_fields.hpp"
#include "grid/grid_vars.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"
#include "wave/wave_vars.hpp"

namespace {
using namespace tav;

class SteerTransfers : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
  }
  void TearDown() override { tavtest::reset_modules(); }

  // A wave grid of ni x nj points and a flow grid of n cells (no ghosts) with the steering
  // storage the set-up makes: levels, wave-grid fields, scratch.
  void make(int ni, int nj, int n) {
    grid.ncells = grid.ncellsD = n;
    grid.state.zb.resize(n);
    grid.state.zb.fill(-2.0f);
    flow.state.iwet.resize(n);
    flow.state.iwet.fill(1);
    for (Array1<real>* a : {&flow.state.p, &flow.state.u, &flow.state.v, &flow.work.us, &flow.work.vs}) {
      a->resize(n);
      a->fill(0.0f);
    }
    steer_alloc_flow();
    SteerWaveVars& s = steer_wg;
    s.settings.ni = ni;
    s.settings.nj = nj;
    for (Array2<real>* a : {&s.work.strx, &s.work.stry, &s.work.hgt, &s.work.per, &s.work.brk, &s.work.diss,
                            &s.work.unitx, &s.work.unity, &s.state.dep, &s.state.h, &s.state.wse, &s.state.u,
                            &s.state.v, &s.work.cover, &s.work.tmp, &s.work.mxx, &s.work.myy, &s.work.mxy}) {
      a->resize(ni, nj);
      a->fill(0.0f);
    }
    s.work.mask.resize(ni, nj);
    s.work.mask.fill(1);
    for (Array1<real>* a : {&s.work.cell, &s.work.ueff, &s.work.veff}) {
      a->resize(n);
      a->fill(0.0f);
    }
    wave_size(ni, nj);
    s.work.f2w_idx.resize(5, ni, nj);
    s.work.f2w_wgt.resize(4, ni, nj);
    s.work.w2f_ij.resize(2, n);
    s.work.w2f_wgt.resize(4, n);
    steer.steer_zb_mode = 0;
    steer.steer_smooth_brk = steer.steer_smooth_diss = steer.steer_smooth_str = steer.steer_smooth_per = 0;
  }
  // Wave point (i, j) takes flow cell c alone.
  void tie_point(int i, int j, int c) {
    steer_wg.work.f2w_idx(1, i, j) = 1;
    steer_wg.work.f2w_idx(2, i, j) = c;
    steer_wg.work.f2w_wgt(1, i, j) = 1.0f;
  }
  // Flow cell c takes wave point (i, j) alone.
  void tie_cell(int c, int i, int j) {
    steer_wg.work.w2f_ij(1, c) = i;
    steer_wg.work.w2f_ij(2, c) = j;
    steer_wg.work.w2f_wgt(1, c) = 1.0f;
  }
};

// Working grid turned by 180 degrees (imod 2): its last point is the input grid's first, and a
// direction of 0 there points back along -x in the flow grid; a period of 0.5 s arrives as 1 s.
TEST_F(SteerTransfers, HalfTurnedWorkingGridComesBackTurned) {
  make(3, 2, 1);
  wave.state.imod = 2;
  WaveResVars::State& r = wave_res.state;
  r.wave_dir(3, 2) = 0.0f;
  r.wave_dir(1, 1) = 90.0f;
  r.wave_per(3, 2) = 0.5f;
  r.wave_hgt(3, 2) = 0.7f;
  tie_cell(1, 1, 1);
  steer_wave2flow();
  EXPECT_NEAR(steer_wg.work.unitx(1, 1), 1.0f, 1e-6f);
  EXPECT_NEAR(steer_wg.work.unity(1, 1), 0.0f, 1e-6f);
  EXPECT_NEAR(steer.levels.wunitx_new(1), -1.0f, 1e-6f);
  EXPECT_NEAR(steer.levels.wunity_new(1), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(steer.levels.wper_new(1), 1.0f);
  EXPECT_FLOAT_EQ(steer.levels.whgt_new(1), 0.7f);
}

// Breaking points carry their dissipation (made positive, times the water density) and the
// forcing; the others none.
TEST_F(SteerTransfers, ForcingStaysWhereWavesBreak) {
  make(2, 2, 2);
  WaveResVars::State& r = wave_res.state;
  r.wave_ibrk(1, 1) = 1;
  r.wave_diss(1, 1) = -0.002f;
  r.wave_diss(2, 1) = -0.002f;  // not flagged: no dissipation
  for (int i = 1; i <= 2; ++i) {
    r.wave_strx(i, 1) = 0.3f;
    r.wave_stry(i, 1) = -0.1f;
  }
  tie_cell(1, 1, 1);
  tie_cell(2, 2, 1);
  steer_wave2flow();
  const SteerVars::Levels& l = steer.levels;
  EXPECT_FLOAT_EQ(l.wdiss_new(1), 0.002f * flow.settings.rhow);
  EXPECT_FLOAT_EQ(l.wbrkind_new(1), 1.0f);
  EXPECT_FLOAT_EQ(l.wavestrx_new(1), 0.3f);
  EXPECT_FLOAT_EQ(l.wavestry_new(1), -0.1f);
  EXPECT_FLOAT_EQ(l.wdiss_new(2), 0.0f);
  EXPECT_FLOAT_EQ(l.wbrkind_new(2), 0.0f);
  EXPECT_FLOAT_EQ(l.wavestrx_new(2), 0.0f);
}

// A wave grid turned 90 degrees against the flow grid gets the flow current (1, 0) as (0, 1).
TEST_F(SteerTransfers, CurrentTurnsIntoTheWaveGridsAxes) {
  make(1, 1, 1);
  grid.settings.angle = 90.0f;
  steer_wg.settings.azimuth = 0.0f;
  flow.state.u(1) = 1.0f;
  steer_wg.state.dep(1, 1) = 3.0f;
  tie_point(1, 1, 1);
  steer_flow2wave();
  const Array3<real>& planes = wave_res.state.wave_flow_in;
  EXPECT_NEAR(planes(1, 1, 3), 0.0f, 1e-6f);
  EXPECT_NEAR(planes(1, 1, 4), 1.0f, 1e-6f);
}

// The depth goes to the wave model only where wet flow cells cover more than 95 % of a point;
// a point the flow reaches not at all keeps full coverage; a point of dry cells is dry.
struct CoverCase {
  const char* what;
  int count;        // stencil count of the point
  real wet1, wet2;  // wet records of its two cells
  bool depth_sent;  // plane 1 takes the coupled depth
  bool dry;         // the point is dry for the flow
};
class SteerCoverage : public SteerTransfers, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(SteerCoverage, DepthFollowsCoverage) {
  const CoverCase& c = GetParam();
  make(1, 1, 2);
  steer_wg.work.f2w_idx(1, 1, 1) = c.count;
  steer_wg.work.f2w_idx(2, 1, 1) = 1;
  steer_wg.work.f2w_idx(3, 1, 1) = 2;
  steer_wg.work.f2w_wgt(1, 1, 1) = 0.05f;
  steer_wg.work.f2w_wgt(2, 1, 1) = 0.95f;
  steer.levels.wetflag(1) = c.wet1;
  steer.levels.wetflag(2) = c.wet2;
  steer_wg.state.dep(1, 1) = 3.0f;
  wave_res.state.wave_flow_in(1, 1, 1) = 7.0f;  // the wave model's own depth
  steer_flow2wave();
  EXPECT_FLOAT_EQ(wave_res.state.wave_flow_in(1, 1, 1), c.depth_sent ? 3.0f : 7.0f);
  EXPECT_FLOAT_EQ(steer_wg.state.h(1, 1), c.dry ? 0.00001f : 3.0f);
}
INSTANTIATE_TEST_SUITE_P(Cases, SteerCoverage,
                         ::testing::Values(CoverCase{"full", 2, 1.0f, 1.0f, true, false},
                                           CoverCase{"exactly95", 2, 0.0f, 1.0f, false, false},
                                           CoverCase{"partly", 2, 1.0f, 0.0f, false, false},
                                           CoverCase{"none_wet", 2, 0.0f, 0.0f, false, true},
                                           CoverCase{"not_reached", -1, 0.0f, 0.0f, true, false}),
                         [](const ::testing::TestParamInfo<CoverCase>& i) { return std::string(i.param.what); });

// Mean forced level of the water-level boundaries.
TEST_F(SteerTransfers, TideLevelOfOneConstituent) {
  EXPECT_FLOAT_EQ(steer_tide_level(0.0), 0.0f);  // no boundary at all
  BndTidalRec& b = bnd.tidal.append();
  bnd.ntide = 1;
  b.tide_astro = false;
  b.cs_ncells = 5;
  b.tide_ncon = 1;
  b.tide_amp = Array1<real>(1);
  b.tide_amp(1) = 1.0f;
  b.tide_speed = Array1<real>(1);
  b.tide_speed(1) = 3.14159265f / 6.0f;
  b.tide_phase = Array1<real>(1);
  b.tide_phase(1) = 0.0f;
  b.wse_init = Array1<real>(5);
  b.wse_init.fill(0.0f);
  b.wse_init(2) = 0.4f;  // the start level of the second of five string cells stands for the string
  run.ramp = 1.0f;
  EXPECT_NEAR(steer_tide_level(0.0), 1.0f, 1e-6f);
  EXPECT_NEAR(steer_tide_level(6.0 * 3600.0), -1.0f, 1e-6f);
  run.ramp = 0.0f;
  EXPECT_FLOAT_EQ(steer_tide_level(3.0 * 3600.0), 0.4f);
  // A second boundary, a constant level 0.2 m plus 0.1 m offset: equal weights.
  BndWseRec& w = bnd.wse.append();
  bnd.nwse = 1;
  w.cs_ncells = 1;
  w.wse_value = 0.2f;
  w.wse_offset = 0.1f;
  w.wse_init = Array1<real>(1);
  w.wse_init(1) = 0.0f;
  run.ramp = 1.0f;
  EXPECT_NEAR(steer_tide_level(0.0), (1.0f + 0.3f) / 2.0f, 1e-6f);
}

// Mass-flux correction on the wave grid.
class SteerMassFlux : public SteerTransfers {
 protected:
  // ni x nj points of 10 m, depth h, waves of height hgt(i) and period 8 s along I.
  template <class H>
  void field(int ni, int nj, real h, H hgt) {
    make(ni, nj, 1);
    Array1<real> xc(ni), yc(nj), dx(ni), dy(nj);
    for (int i = 1; i <= ni; ++i) xc(i) = 10.0f * static_cast<real>(i) - 5.0f;
    for (int j = 1; j <= nj; ++j) yc(j) = 10.0f * static_cast<real>(j) - 5.0f;
    dx.fill(10.0f);
    dy.fill(10.0f);
    roller_check(xc, yc, dx, dy);
    SteerWaveVars& s = steer_wg;
    for (int j = 1; j <= nj; ++j)
      for (int i = 1; i <= ni; ++i) {
        s.state.h(i, j) = h;
        s.work.hgt(i, j) = hgt(i);
        s.work.per(i, j) = 8.0f;
        s.work.unitx(i, j) = 1.0f;
        s.work.strx(i, j) = 0.25f;
        s.work.stry(i, j) = -0.5f;
      }
  }
};

TEST_F(SteerMassFlux, UniformFieldAndNarrowGridsAreUnchanged) {
  for (auto [ni, nj] : {std::pair{5, 4}, std::pair{5, 2}, std::pair{2, 5}}) {
    // Uniform waves: no divergence. Two rows or columns: no interior point.
    field(ni, nj, 3.0f, [&](int i) { return ni == 5 && nj == 4 ? 1.0f : 0.2f * static_cast<real>(i); });
    wave_mflux_correct();
    for (int j = 1; j <= nj; ++j)
      for (int i = 1; i <= ni; ++i) {
        EXPECT_FLOAT_EQ(steer_wg.work.strx(i, j), 0.25f) << ni << " " << nj;
        EXPECT_FLOAT_EQ(steer_wg.work.stry(i, j), -0.5f) << ni << " " << nj;
      }
  }
}

// Height growing along I: the forcing along I loses the centred divergence of h Us^2, Us the
// linear-theory mass-flux velocity E / (rho C h) = g H^2 / (16 C h).
TEST_F(SteerMassFlux, GrowingWavesLoseTheMassFluxMomentum) {
  const real h = 3.0f;
  field(5, 3, h, [](int i) { return 0.5f + 0.1f * static_cast<real>(i); });
  wave_mflux_correct();
  const double g = flow.settings.grav;
  const double c = 2.0 * M_PI / coupletest::lin_k(8.0, h, 9.806) / 8.0;
  auto m = [&](int i) {
    const double hs = 0.5 + 0.1 * i, us = g * hs * hs / (16.0 * c * h);
    return h * us * us;
  };
  for (int i = 2; i <= 4; ++i) {
    const double expect = 0.25 - (m(i + 1) - m(i - 1)) / 20.0;
    // The model's still-water wavenumber is an explicit approximation, good to a fraction of a
    // per cent: the change may differ from the exact one by that much (twice, through C^2).
    EXPECT_NEAR(steer_wg.work.strx(i, 2), expect, 0.03 * std::fabs(0.25 - expect)) << i;
    EXPECT_FLOAT_EQ(steer_wg.work.stry(i, 2), -0.5f);
  }
  EXPECT_FLOAT_EQ(steer_wg.work.strx(1, 2), 0.25f);  // edge points keep their forcing
}

}  // namespace
