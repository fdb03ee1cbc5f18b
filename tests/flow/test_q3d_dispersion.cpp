// Quasi-3D dispersion and the profiles for output and the wave model on a small basin: the
// branch rules (dry, surf zone, current profile, NONE forms), the divergence that enters the
// momentum equations, a run of the implicit step with the dispersion on, and the point, layer
// and surface velocities.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "flow/q3d_dispersion.hpp"
#include "flow/q3d_output.hpp"
#include "flow/q3d_setup.hpp"
#include "flow_run_case.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/der_vars.hpp"

namespace {
using namespace tav;

// Wave fields on the flow cells: a 0.8 m, 8 s wave travelling in +x, breaking (dissipation
// `diss`) in every cell.
struct Waves {
  Array1<real> whgt, wper, wlen, worbrep, wunitx, wunity, wdiss, rolenergy;
  explicit Waves(real diss) {
    const int n = grid.ncellsD;
    auto fill = [n](Array1<real>& a, real v) {
      a = Array1<real>(n);
      a.fill(v);
    };
    fill(whgt, 0.8f);
    fill(wper, 8.0f);
    fill(wlen, 35.0f);
    fill(worbrep, 0.4f);
    fill(wunitx, 1.0f);
    fill(wunity, 0.0f);
    fill(wdiss, diss);
    fill(rolenergy, 40.0f);
  }
  Q3dWaveFields fields() const { return {whgt, wper, wlen, worbrep, wunitx, wunity, wdiss, rolenergy, 1.0f, 0.1f}; }
};

// A 2 m deep basin of 6 x 5 cells with a current (0.5, 0.2) m/s in every cell and the bed
// friction of that state.
class Q3dBasin : public ::testing::Test {
 protected:
  void start(const std::string& cards) {
    basin_ = std::make_unique<flowtest::BasinRun>(6, 5, 10.0, [](int, int) { return 2.0; },
                                                  "HYDRO_TIMESTEP 5\nDURATION_RUN 1\nQUASI3D_MODE ON\nBOTTOM_FRICTION_COEF_CONSTANT 0.0025\n" + cards);
    basin_->set_state([](double, double) { return 0.0; }, [](double, double) { return 0.5; });
    for (int i = 1; i <= grid.ncells; ++i) flow.state.v(i) = 0.2f;
    fric_coef();
  }
  void TearDown() override { basin_.reset(); }
  // A copy of the three terms.
  static std::array<Array1<real>, 3> terms() { return {q3d.work.f3dxx, q3d.work.f3dxy, q3d.work.f3dyy}; }
  std::unique_ptr<flowtest::BasinRun> basin_;
};

constexpr int kCell = 14;  // an interior cell

// h times a depth mean of products: a Gram matrix, so f3dxx f3dyy >= f3dxy^2 and both >= 0.
void expect_gram(int i) {
  const Q3dVars::Work& w = q3d.work;
  EXPECT_GT(w.f3dxx(i), 0.0f) << i;
  EXPECT_GT(w.f3dyy(i), 0.0f) << i;
  EXPECT_GE(w.f3dxx(i) * w.f3dyy(i), w.f3dxy(i) * w.f3dxy(i) * (1 - 1e-5f)) << i;
}

TEST_F(Q3dBasin, DryCellsAndTheWindlessSurfaceLayer) {
  start("WAVE_CUR_DEV_INTER ON\n");
  Q3dVars::Work& w = q3d.work;
  flow.state.iwet(1) = 0;
  w.f3dxx(1) = 5.0f;
  w.udsx(1) = 0.7f;
  q3d_dispersion();
  EXPECT_EQ(w.f3dxx(1), 0.0f);
  EXPECT_EQ(w.f3dyy(1), 0.0f);
  EXPECT_EQ(w.udsx(1), 0.7f);
  for (int i = 2; i <= grid.ncells; ++i) expect_gram(i);
  // Without wind input the wind relative to the current is -Ue and its layer adds to the terms.
  Q3dCellProfile p;
  Array1<real> z(1), u(1), v(1);
  z(1) = 0.5f;
  q3d_profile_points(kCell, 1, z, p, u, v);
  EXPECT_EQ(p.kind, kQ3dKindLog);
  EXPECT_FLOAT_EQ(p.wrx, -0.5f);
  EXPECT_FLOAT_EQ(p.wry, -0.2f);
  const Q3dDisp bare = q3d_log_disp(flow.state.h(kCell), p.ue, p.ve, 0, 0, p.zb, 0, 0, p.zs);
  EXPECT_GT(std::fabs(w.f3dxx(kCell) - bare.xx), 1e-3f * bare.xx);
  // The interaction keeps the surface deviation of the cell (no Stokes drift: no correction).
  const Q3dVec s = q3d_profile_dev(p);
  EXPECT_FLOAT_EQ(w.udsx(kCell), s.x);
}

TEST_F(Q3dBasin, WaveBranches) {
  start("FLOW_BBL_STREAMING ON\n");
  run.run_mode = kRunCoupled;
  Waves calm(0.001f);
  calm.wdiss(kCell) = 0.05f;
  const Q3dWaveFields wf = calm.fields();
  q3d_dispersion(&wf);
  const auto with_waves = terms();
  q3d_dispersion();
  const auto no_waves = terms();
  // At or below 0.001 of dissipation the cell takes the current profile, untouched by the
  // streaming of the wave boundary layer; the breaking cell takes the surf-zone profile.
  for (int i = 1; i <= grid.ncells; ++i)
    for (int t = 0; t < 3; ++t) {
      if (i != kCell) EXPECT_EQ(with_waves[t](i), no_waves[t](i)) << i;
    }
  EXPECT_NE(with_waves[0](kCell), no_waves[0](kCell));
  expect_gram(kCell);
  // The surf-zone profile NONE is the LOG (linear-viscosity) form; QUAD is the other.
  q3d.settings.prof_surf = kQ3dSurfLog;
  q3d_dispersion(&wf);
  EXPECT_EQ(q3d.work.f3dxx(kCell), with_waves[0](kCell));
  q3d.settings.prof_surf = kQ3dSurfQuad;
  q3d_dispersion(&wf);
  EXPECT_NE(q3d.work.f3dxx(kCell), with_waves[0](kCell));
  expect_gram(kCell);
}

TEST_F(Q3dBasin, NoRoomForAViscosityGradientTakesTheConstantViscosityForm) {
  // The vertical viscosity is the water's own: the linear viscosity has no gradient, and the
  // surf-zone profile is that of a constant viscosity, finite.
  start("EDDY_VISCOSITY_VERTICAL_SHEAR 0\nEDDY_VISCOSITY_VERTICAL_BASE 0\n");
  run.run_mode = kRunCoupled;
  Waves brk(0.05f);
  const Q3dWaveFields wf = brk.fields();
  const Q3dCellProfile p = q3d_cell_profile(q3d_cell_inputs(&wf, nullptr), kCell, false);
  EXPECT_EQ(p.kind, kQ3dKindQuad);
  EXPECT_EQ(p.nut, flow.settings.viscos);
  q3d_dispersion(&wf);
  for (int i = 1; i <= grid.ncells; ++i) ASSERT_TRUE(std::isfinite(q3d.work.f3dxx(i))) << i;
  expect_gram(kCell);
}

TEST_F(Q3dBasin, StreamwiseNoneKeepsTheTerms) {
  start("STREAMWISE_PROFILE NONE\n");
  q3d.work.f3dxx.fill(3.0f);
  q3d_dispersion();
  for (int i = 1; i <= grid.ncells; ++i) EXPECT_EQ(q3d.work.f3dxx(i), 3.0f);
  // Breaking cells still get their surf-zone terms.
  run.run_mode = kRunCoupled;
  Waves brk(0.05f);
  const Q3dWaveFields wf = brk.fields();
  q3d_dispersion(&wf);
  EXPECT_NE(q3d.work.f3dxx(kCell), 3.0f);
}

TEST_F(Q3dBasin, SurfaceStressOfAFlowOnlyRunIsTheWind) {
  start("");
  real tx = 1, ty = 1, us = 1;
  q3d_surf_stress(q3d_cell_inputs(nullptr, nullptr), kCell, tx, ty, us);
  EXPECT_EQ(tx, 0.0f);
  EXPECT_EQ(us, 0.0f);
  Q3dWind wind;
  wind.curve_on = true;
  wind.taux = 0.2f;
  wind.tauy = -0.1f;
  q3d_surf_stress(q3d_cell_inputs(nullptr, &wind), kCell, tx, ty, us);
  EXPECT_EQ(tx, 0.2f);
  EXPECT_EQ(ty, -0.1f);
  EXPECT_NEAR(us, std::sqrt(std::sqrt(0.05) / flow.settings.rhow), 1e-7);
}

TEST_F(Q3dBasin, DivergenceOfTheTermsEntersTheMomentum) {
  start("");
  // f3dxx = a x, f3dxy = b y + c x, f3dyy = d y: sources -(a + b) and -(c + d) in the interior.
  const real a = 2e-3f, b = -5e-4f, c = 1e-3f, d = 4e-4f;
  Q3dVars::Work& w = q3d.work;
  for (int i = 1; i <= grid.ncellsD; ++i) {
    w.f3dxx(i) = a * static_cast<real>(grid.x(i));
    w.f3dxy(i) = b * static_cast<real>(grid.y(i)) + c * static_cast<real>(grid.x(i));
    w.f3dyy(i) = d * static_cast<real>(grid.y(i));
  }
  Array1<real> su(grid.ncells), sv(grid.ncells);
  su.fill(1.0f);
  sv.fill(1.0f);
  const real ramp = 0.5f;
  q3d_mom_sources(der.opts2, grid.ncells, ramp, grid.areap, w.f3dxx, w.f3dxy, w.f3dyy, su, sv, w.f3du, w.f3dv);
  int interior = 0;
  for (int i = 1; i <= grid.ncells; ++i) {
    bool inner = true;
    for (int k = 1; k <= grid.ncface(i); ++k) inner = inner && grid.cell2cell(k, i) <= grid.ncells;
    if (!inner) continue;
    ++interior;
    EXPECT_NEAR(w.f3du(i), -(a + b), 1e-6f) << i;
    EXPECT_NEAR(w.f3dv(i), -(c + d), 1e-6f) << i;
    EXPECT_NEAR(su(i), 1.0f - ramp * grid.areap(i) * (a + b), 1e-5f) << i;
    EXPECT_NEAR(sv(i), 1.0f - ramp * grid.areap(i) * (c + d), 1e-5f) << i;
  }
  EXPECT_GT(interior, 0);
}

TEST_F(Q3dBasin, ImplicitStepsWithTheDispersion) {
  start("TRANSVERSE_PROFILE LINEAR\n");
  const double v0 = flowtest::BasinRun::volume();
  basin_->step(3);
  EXPECT_NEAR(flowtest::BasinRun::volume(), v0, 1e-6 * v0);
  bool moved = false;
  for (int i = 1; i <= grid.ncells; ++i) {
    ASSERT_TRUE(std::isfinite(q3d.work.f3du(i)) && std::isfinite(q3d.work.f3dv(i))) << i;
    ASSERT_TRUE(std::isfinite(flow.state.u(i))) << i;
    moved = moved || q3d.work.f3du(i) != 0.0f;
  }
  // The closed basin's walls make the terms vary next to them.
  EXPECT_TRUE(moved);
}

// --- Profiles for output and the wave model ---------------------------------------------------

TEST_F(Q3dBasin, DryObservationCellGivesKindZero) {
  start("");
  flow.state.iwet(kCell) = 0;
  Array1<real> z(3), u(3), v(3);
  z.fill(0.5f);
  u.fill(9.0f);
  v.fill(9.0f);
  Q3dCellProfile p;
  p.kind = 7;
  p.zb = 1;
  q3d_profile_points(kCell, 3, z, p, u, v);
  EXPECT_EQ(p.kind, 0);
  EXPECT_EQ(p.zb, 0.0f);
  EXPECT_EQ(p.ue, 0.0f);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(u(k) + v(k), 0.0f);
}

TEST_F(Q3dBasin, LayersAreProfileValuesNotLayerMeans) {
  start("VERTICAL_LAYERS_NUMBER 3\n");
  q3d_layer_velocity();
  Array1<real> z(3), u(3), v(3);
  z(1) = 0.02f;
  z(2) = 0.5f;
  z(3) = 0.98f;
  Q3dCellProfile p;
  q3d_profile_points(kCell, 3, z, p, u, v);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(q3d.work.ulay(k, kCell), u(k));
    EXPECT_EQ(q3d.work.vlay(k, kCell), v(k));
  }
  // Slow near the bed, fast near the surface; the mean of the three is not the depth mean.
  EXPECT_LT(u(1), 0.5f);
  EXPECT_GT(u(3), 0.5f);
}

TEST_F(Q3dBasin, WaveVelocityTakesTheSurfZoneFormEverywhere) {
  start("");
  run.run_mode = kRunCoupled;
  Waves calm(0.0f);
  const Q3dWaveFields wf = calm.fields();
  Array1<real> u(3), v(3), ux(grid.ncells), uy(grid.ncells);
  Q3dCellProfile p;
  q3d_profile_points(kCell, 3, q3d.work.zlay, p, u, v, &wf);
  EXPECT_EQ(p.kind, kQ3dKindLog);
  q3d_layer_velocity(&wf);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(q3d.work.ulay(k, kCell), u(k));
  q3d_wave_velocity(ux, uy, &wf);
  const Q3dCellProfile s = q3d_cell_profile(q3d_cell_inputs(&wf, nullptr), kCell, true);
  EXPECT_EQ(s.kind, kQ3dKindLinVisc);
  const Q3dVec d = q3d_profile_dev(s);
  EXPECT_FLOAT_EQ(ux(kCell), 0.5f + d.x);
  EXPECT_FLOAT_EQ(uy(kCell), 0.2f + d.y);
  EXPECT_FLOAT_EQ(q3d.work.udsx(kCell), d.x);
  EXPECT_NE(d.x, q3d_profile_dev(p).x);
  // Without waves, a streamwise profile NONE hands over the stored deviation.
  run.run_mode = kRunFlowOnly;
  q3d.settings.prof_stream = kQ3dStreamNone;
  q3d.work.udsx(kCell) = 0.05f;
  q3d.work.udsy(kCell) = -0.01f;
  q3d_wave_velocity(ux, uy);
  EXPECT_FLOAT_EQ(ux(kCell), 0.55f);
  EXPECT_FLOAT_EQ(uy(kCell), 0.19f);
}

}  // namespace
