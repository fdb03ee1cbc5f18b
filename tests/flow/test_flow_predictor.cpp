// The explicit predictor (RMSE line, lake at rest, drying cell, slope and Coriolis accelerations,
// implicit bed friction) and the turbulent stress divergence (no divergence of a uniform stress,
// the second derivative of a quadratic field).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "common/run_vars.hpp"
#include "flow/flow_predictor.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "grid/grid_vars.hpp"
#include "support/testutil.hpp"

namespace {
using namespace tav;
using tavtest::contains;

// A 5 x 5 basin of 2 m still water, 10 m cells.
class Predictor : public ::testing::Test {
 protected:
  void SetUp() override {
    TearDown();  // one basin at a time: a basin resets the modules when it goes
    b = std::make_unique<flowtest::BasinRun>(5, 5, 10.0, [](int, int) { return 2.0; },
                                             "PREDICTOR_CORRECTOR ON\nHYDRO_TIMESTEP 10\n");
    b->set_state([](double, double) { return 0.0; });
    con = std::make_unique<tavtest::Console>();
    run.dtime = 10.0f;
    run.dtime8 = 10.0;
  }
  void TearDown() override {
    con.reset();
    b.reset();
  }
  std::unique_ptr<flowtest::BasinRun> b;
  std::unique_ptr<tavtest::Console> con;
};

TEST_F(Predictor, LakeAtRestPredictsRestAndReportsTheRmse) {
  FlowVars& f = flow;
  // A previous prediction 0.1 m too deep everywhere and 0.3 m/s too fast in x.
  for (int i = 1; i <= grid.ncells; ++i) {
    f.work.hpred(i) = f.state.h(i) + 0.1f;
    f.work.upred(i) = 0.3f;
  }
  flow_predictor();
  EXPECT_TRUE(contains(con->text(), "RMSE of predicted values:\n     1.0000E-01     3.0000E-01     0.0000E+00\n"))
      << con->text();
  for (int i = 1; i <= grid.ncells; ++i) {
    EXPECT_EQ(f.work.hpred(i), f.state.h(i));
    EXPECT_EQ(f.work.upred(i), 0.0f);
    EXPECT_EQ(f.work.vpred(i), 0.0f);
  }
}

// One cell with a hand-worked answer: h = 2 m, dt = 10 s.
struct CellCase {
  const char* what;
  real u, v, fcor, dpx, dux, cfrict, outflow;  // outflow: net face outflow [m^3/s]
  real hp, up, vp;
};
TEST_F(Predictor, OneCellByHand) {
  const CellCase cases[] = {
      // Surface slope 0.001 (dp/dx = g S): free acceleration g S dt.
      {"slope", 0, 0, 0, 9.81f * 0.001f, 0, 0, 0, 2.0f, -0.0981f, 0},
      // Inertial turn on the northern hemisphere: dv/dt = -f u.
      {"coriolis", 1.0f, 0, 1e-4f, 0, 0, 0, 0, 2.0f, 1.0f, -1e-3f},
      // Uniform stretching du/dx = 0.01 1/s decelerates u by u du/dx dt.
      {"advection", 1.0f, 0, 0, 0, 0.01f, 0, 0, 2.0f, 0.9f, 0},
      // Quadratic friction taken implicitly: u = 1 / (1 + cd |u| dt / h) = 1/1.015.
      {"friction", 1.0f, 0, 0, 0, 0, 0.003f, 0, 2.0f, 1.0f / 1.015f, 0},
      // Outflow of 5 m^3/s from 100 m^2 over 10 s lowers the depth by 0.5 m.
      {"continuity", 0, 0, 0, 0, 0, 0, 5.0f, 1.5f, 0, 0},
      // An outflow that would empty the cell: dry at hmin, no velocity.
      {"drying", 1.0f, 1.0f, 0, 0, 0, 0, 30.0f, -1.0f, 0, 0},
  };
  FlowVars& f = flow;
  const int c = 13;  // the middle cell
  for (const CellCase& k : cases) {
    SetUp();
    f.state.u(c) = k.u;
    f.state.v(c) = k.v;
    f.settings.fcor(c) = k.fcor;
    f.work.dpx(c) = k.dpx;
    f.work.dux(c) = k.dux;
    fric.work.cfrict(c) = k.cfrict;
    f.state.flux(1, c) = k.outflow;
    flow_predictor();
    const real hp = k.hp < 0.0f ? f.settings.hmin : k.hp;
    EXPECT_NEAR(f.work.hpred(c), hp, 1e-6f) << k.what;
    EXPECT_NEAR(f.work.upred(c), k.up, 1e-6f) << k.what;
    EXPECT_NEAR(f.work.vpred(c), k.vp, 1e-7f) << k.what;
    TearDown();
  }
}

// Stress divergence on interior cells, with vis = 1 m^2/s and h = 1 m everywhere.
TEST_F(Predictor, StressDivergence) {
  FlowVars& f = flow;
  f.work.vis.fill(1.0f);
  f.state.h.fill(1.0f);
  auto interior = [](int i) {
    const int col = (i - 1) % 5 + 1, row = (i - 1) / 5 + 1;
    return col > 1 && col < 5 && row > 1 && row < 5;
  };
  // A linear velocity field: uniform gradients, uniform stresses, no divergence anywhere.
  f.work.dux.fill(0.3f);
  f.work.duy.fill(-0.2f);
  f.work.dvx.fill(0.5f);
  f.work.dvy.fill(0.1f);
  f.work.su.fill(0.0f);
  f.work.sv.fill(0.0f);
  flow_stress_div();
  for (int i = 1; i <= grid.ncells; ++i) {
    EXPECT_NEAR(f.work.su(i), 0.0f, 1e-4f) << i;
    EXPECT_NEAR(f.work.sv(i), 0.0f, 1e-4f) << i;
  }
  // u = x^2 (du/dx = 2x) and v = y^2 (dv/dy = 2y): d2u/dx2 = d2v/dy2 = 2, times the area 100 m^2.
  f.work.duy.fill(0.0f);
  f.work.dvx.fill(0.0f);
  for (int i = 1; i <= grid.ncellsD; ++i) {
    f.work.dux(i) = 2.0f * grid.x(i);
    f.work.dvy(i) = 2.0f * grid.y(i);
  }
  f.work.su.fill(0.0f);
  f.work.sv.fill(0.0f);
  flow_stress_div();
  for (int i = 1; i <= grid.ncells; ++i) {
    if (!interior(i)) continue;
    EXPECT_NEAR(f.work.su(i), 200.0f, 1e-3f) << i;
    EXPECT_NEAR(f.work.sv(i), 200.0f, 1e-3f) << i;
  }
}

}  // namespace
