// The implicit time step on closed basins: lake at rest, the Merian seiche, the step and
// iteration lines, the water balance with and without rain, the convergence test, the initial
// face fluxes and the refusal of bad iteration cards.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "boundary/bnd_vars.hpp"
#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "coupling/steer.hpp"
#include "flow/flow_card_deck.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_implicit.hpp"
#include "flow/flow_solver_fail.hpp"
#include "flow/flow_step_diag.hpp"
#include "flow/flow_test_grid.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "flow/vegetation.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_face.hpp"
#include "input/interp_vars.hpp"
#include "numerics/der_vars.hpp"
#include "numerics/conv_test_grids.hpp"
#include "numerics/tel_block_grid.hpp"
#include "numerics/solv.hpp"
#include "numerics/solver_settings.hpp"
#include "output/hotstart.hpp"
#include "run/run_flow.hpp"
#include "run/run_setup.hpp"
#include "sediment/sed_vars.hpp"
#include "structures/struct_vars.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

namespace {
using namespace tav;

constexpr double kPi = 3.14159265358979;

// A Cartesian grid file: ni x nj cells of dx metres, depths (positive down) by column and row
// from the south-west corner.
std::string cart_grid(int ni, int nj, double dx, const std::function<double(int, int)>& depth) {
  std::string s = "GRID_NUMBER_CELLS_X " + std::to_string(ni) + "\nGRID_NUMBER_CELLS_Y " + std::to_string(nj) +
                  "\nGRID_RESOLUTION_X " + std::to_string(dx) + "\nGRID_RESOLUTION_Y " + std::to_string(dx) +
                  "\nGRID_DEPTHS_BEGIN\n";
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) s += std::to_string(depth(i, j)) + "\n";
  return s + "GRID_DEPTHS_END\n";
}

// A closed basin set up through the run set-up from a grid file and extra cards.
class Basin : public ::testing::Test {
 protected:
  tavtest::TempDir dir;
  tavtest::Console con;
  StepHooks hooks;  // from the set-up

  void setup(const std::string& grid_text, const std::string& cards) {
    tavtest::reset_modules();
    diag.file = dir.file("TAV_DIAG.txt");
    run.run_mode = kRunFlowOnly;
    run.flow_on = true;
    run.flow_path = dir.folder();
    run.out_label = "basin";
    run.flow_card_file = dir.folder() + "basin.tacards";
    run.grid_file = dir.folder() + "basin_grid.h5";
    run.flow_name = dir.folder() + "basin_mp.h5";
    run.grid_tel_file = dir.folder() + "basin.tel";
    dir.write("basin_grid.cart", grid_text);
    dir.write("basin.tacards", "GRID_FILE basin_grid.cart\nWATER_PONDING ON\n" + cards + "END_PARAMETERS\n");
    hooks = run_setup();
  }
  // Sets a water level in every cell (a state other than rest) and the fields derived from it.
  void set_level(const std::function<double(int)>& eta) {
    FlowVars& f = flow;
    for (int i = 1; i <= grid.ncells; ++i) {
      f.state.p(i) = static_cast<real>(eta(i)) * f.settings.grav;
      f.state.h(i) = std::max(f.settings.hmin, static_cast<real>(eta(i)) - grid.state.zb(i));
      f.state.eta(i) = static_cast<real>(eta(i));
    }
    for (int n = 1; n <= bnd.ncell; ++n)
      f.state.p(grid.cell2cell(bnd.kface(n), bnd.icell(n))) = f.state.p(bnd.icell(n));
    flow_init_fields();
    flow_flux_init();
  }
  // One pass of the time loop around the implicit step.
  void step() {
    run.flow_nprt += 1;
    run_advance_time();
    run_rotate_levels();
    flow_step_implicit(hooks);
    run_finish_step();
  }
  void TearDown() override {
    diag_log_close();
    tavtest::reset_modules();
  }
};

// Uneven bed between 1.5 and 3.5 m below the still level 0, with a 2 x 2 island 0.5 m above it.
double uneven_depth(int i, int j) {
  if (i >= 4 && i <= 5 && j >= 3 && j <= 4) return -0.5;
  return 2.5 + std::sin(0.9 * i) * std::cos(0.7 * j);
}

// 100 steps of a lake at rest: still, level, and no flux on a wet-dry face, nor a coefficient in
// the wet cell's equation (a dry cell's equation couples it to its wet neighbours, whose level it
// follows).
void expect_lake_at_rest() {
  int dry = 0;
  for (int i = 1; i <= grid.ncells; ++i) dry += flow.state.iwet(i) == 0 ? 1 : 0;
  ASSERT_GT(dry, 0);
  for (int i = 1; i <= grid.ncells; ++i) {
    EXPECT_LT(std::fabs(flow.state.u(i)), 1e-6f) << i;
    EXPECT_LT(std::fabs(flow.state.v(i)), 1e-6f) << i;
    if (flow.state.iwet(i) == 1) {
      EXPECT_NEAR(flow.state.p(i) * flow.settings.gravinv, 0.0f, 1e-5f) << i;
    }
    for (int k = 1; k <= grid.ncface(i); ++k) {
      const int j = grid.cell2cell(k, i);
      if (flow.state.iwet(i) == flow.state.iwet(j)) continue;
      EXPECT_EQ(flow.state.flux(k, i), 0.0f) << i << " " << k;
      if (flow.state.iwet(i) == 1) {
        EXPECT_EQ(flow.work.acoef(k, i), 0.0f) << i << " " << k;
      }
    }
  }
}

TEST_F(Basin, LakeAtRestStaysAtRest) {
  setup(cart_grid(10, 8, 50.0, uneven_depth), "HYDRO_TIMESTEP 60\nDURATION_RUN 10\n");
  set_level([](int) { return 0.0; });
  int dry = 0;
  for (int i = 1; i <= grid.ncells; ++i) dry += flow.state.iwet(i) == 0 ? 1 : 0;
  ASSERT_EQ(dry, 4);
  for (int n = 0; n < 100; ++n) step();
  expect_lake_at_rest();
}

// The same on a telescoping grid: 20 m blocks, those of even column and row split into four 10 m cells, so
// that faces between cells of two sizes are skewed; an island stands in the middle.
TEST_F(Basin, LakeAtRestStaysAtRestOnATelescopingGrid) {
  dir.write("basin.tel", convtest::tel_block_text(
                             8, 6, 10.0, [](int bx, int by) { return bx % 2 == 0 && by % 2 == 0; },
                             [](double x, double y) {
                               if (std::fabs(x - 80.0) < 12.0 && std::fabs(y - 60.0) < 12.0) return -0.5;
                               return 2.5 + std::sin(0.09 * x) * std::cos(0.07 * y);
                             }));
  setup(cart_grid(2, 2, 50.0, uneven_depth), "HYDRO_TIMESTEP 30\nDURATION_RUN 10\n");
  ASSERT_EQ(grid.settings.type, 1);
  set_level([](int) { return 0.0; });
  for (int n = 0; n < 100; ++n) step();
  expect_lake_at_rest();
}

// A closed basin without WATER_PONDING is wetted by the start-up (no boundary links its cells);
// its run must be the same as with ponding on, the gradient stencils following the start-up
// wet flags.
TEST_F(Basin, ClosedBasinWithoutPondingRunsAsWithPonding) {
  std::vector<real> levels[2];
  for (const int ponding : {1, 0}) {
    setup(cart_grid(12, 4, 50.0, [](int, int) { return 3.0; }),
          std::string(ponding ? "" : "WATER_PONDING OFF\n") + "HYDRO_TIMESTEP 30\nDURATION_RUN 10\n");
    set_level([](int i) { return 0.05 * std::cos(kPi * grid.x(i) / 600.0); });
    for (int n = 0; n < 5; ++n) step();
    for (int i = 1; i <= grid.ncells; ++i) levels[ponding].push_back(flow.state.p(i));
    TearDown();
  }
  ASSERT_EQ(levels[0].size(), levels[1].size());
  for (std::size_t i = 0; i < levels[0].size(); ++i) EXPECT_FLOAT_EQ(levels[0][i], levels[1][i]) << i;
}

// With still pseudo-velocities, unit response coefficient and face depth, the flux through a
// face is -ds dp/dn. For a linear pressure field the skewness-corrected fluxes give it exactly on
// every face between active cells of a telescoping grid (joint cells) and of a triangle mesh
// (polygonal cells), where the plain interpolation misses it on the skewed faces.
TEST_F(Basin, SkewCorrectedFluxesAreExactForALinearPressure) {
  const double gx = 0.3, gy = -0.7;  // pressure gradient [m/s^2]
  for (const bool mesh : {true, false}) {  // the mesh first: a telescoping file in the folder wins
    SCOPED_TRACE(mesh ? "mesh" : "telescoping");
    if (mesh) {
      dir.write("basin.2dm", gridtest::mesh_text(convtest::ConvTest::triangles(8)));
      setup(cart_grid(2, 2, 50.0, uneven_depth), "GRID_FILE basin.2dm\nHYDRO_TIMESTEP 30\nDURATION_RUN 10\n");
    } else {
      dir.write("basin.tel", convtest::tel_block_text(6, 6, 10.0, [](int bx, int by) { return bx % 2 == 0 && by % 2 == 0; }));
      setup(cart_grid(2, 2, 50.0, uneven_depth), "HYDRO_TIMESTEP 30\nDURATION_RUN 10\n");
    }
    ASSERT_TRUE(flow.settings.skew_corr);
    ASSERT_GT(mesh ? grid.ncellpoly : grid.ncelljoint, 0);
    FlowVars& f = flow;
    for (int i = 1; i <= grid.ncellsD; ++i) {
      f.state.p(i) = static_cast<real>(10.0 + gx * grid.x(i) + gy * grid.y(i));
      f.state.iwet(i) = 1;
      f.work.dpx(i) = static_cast<real>(gx);
      f.work.dpy(i) = static_cast<real>(gy);
      flow_pseudo_u()(i) = flow_pseudo_v()(i) = 0.0f;
      f.work.dcoef(i) = 1.0f;
      for (int k = 1; k <= grid.nmaxfaces; ++k) f.work.hk(k, i) = 1.0f;
    }
    auto worst = [&]() {
      double e = 0.0;
      for (int i = 1; i <= grid.ncells; ++i)
        for (int k = 1; k <= grid.ncface(i); ++k) {
          if (grid.cell2cell(k, i) > grid.ncells) continue;
          const double want = -grid.ds(k, i) * (gx * grid.fnx(k, i) + gy * grid.fny(k, i));
          e = std::max(e, std::fabs(f.state.flux(k, i) - want));
        }
      return e;
    };
    flow_face_flux_skew();
    EXPECT_LT(worst(), 1e-3);
    flow_face_flux();
    EXPECT_GT(worst(), 0.1);
    // The plain correction of a linear pressure correction pp with unit face coefficients,
    // -(pp(j) - pp(i)), moved by the skewness correction to -dn dpp/dn on every face.
    for (int i = 1; i <= grid.ncells; ++i) {
      f.work.dppx(i) = static_cast<real>(gx);
      f.work.dppy(i) = static_cast<real>(gy);
      for (int k = 1; k <= grid.ncface(i); ++k) {
        const int j = grid.cell2cell(k, i);
        f.work.acoef(k, i) = 1.0f;
        f.state.flux(k, i) = static_cast<real>(-(gx * (grid.x(j) - grid.x(i)) + gy * (grid.y(j) - grid.y(i))));
      }
    }
    flow_correct_skew();
    double e = 0.0;
    for (int i = 1; i <= grid.ncells; ++i)
      for (int k = 1; k <= grid.ncface(i); ++k) {
        if (grid.cell2cell(k, i) > grid.ncells) continue;
        e = std::max(e, std::fabs(f.state.flux(k, i) + grid.dn(k, i) * (gx * grid.fnx(k, i) + gy * grid.fny(k, i))));
      }
    EXPECT_LT(e, 1e-3);
    TearDown();
  }
}

// Merian seiche: a basin of length L and depth h oscillates in its gravest mode with the period
// 2L/sqrt(g h) (Merian, 1828), 2019.3 s for L = 10 km, h = 10 m.
struct SeicheCase {
  const char* scheme;
  bool volcorr;
};
class Seiche : public Basin, public ::testing::WithParamInterface<SeicheCase> {};

TEST_P(Seiche, MerianPeriod) {
  const SeicheCase c = GetParam();
  setup(cart_grid(100, 3, 100.0, [](int, int) { return 10.0; }),
        std::string("HYDRO_TIMESTEP 20\nDURATION_RUN 10\nADVECTION_SCHEME NONE\nTURBULENCE_MODEL CONSTANT\n"
                    "EDDY_VISCOSITY_CONSTANT 0\nUSE_WALL_FRICTION OFF\nBOTTOM_FRICTION_COEF_CONSTANT 0\n"
                    "TEMPORAL_SCHEME ") +
            c.scheme + "\n" + (c.volcorr ? "VOLUME_CORRECTION ON\n" : ""));
  const double L = 10000.0;
  set_level([&](int i) { return 0.05 * std::cos(kPi * grid.x(i) / L); });
  auto volume = [] {
    double v = 0;
    for (int i = 1; i <= grid.ncells; ++i) v += static_cast<double>(flow.state.h(i)) * grid.areap(i);
    return v;
  };
  const double v0 = volume();
  // Times where the level of the west end cell crosses zero, interpolated in time.
  std::vector<double> cross;
  double t0 = 0, e0 = flow.state.p(1) * flow.settings.gravinv;
  while (cross.size() < 2 && run.timesec < 4000.0f) {
    step();
    const double t1 = run.timesec, e1 = flow.state.p(1) * flow.settings.gravinv;
    if ((e0 > 0) != (e1 > 0)) cross.push_back(t0 + (t1 - t0) * e0 / (e0 - e1));
    if (c.volcorr) {
      EXPECT_NEAR(volume() / v0, 1.0, 1e-6);
    }
    t0 = t1;
    e0 = e1;
  }
  ASSERT_EQ(cross.size(), 2u);
  const double period = 2.0 * (cross[1] - cross[0]);
  EXPECT_NEAR(period, 2.0 * L / std::sqrt(9.80665 * 10.0), 0.02 * 2019.3);
}

INSTANTIATE_TEST_SUITE_P(Schemes, Seiche,
                         ::testing::Values(SeicheCase{"TWO-LEVEL", false}, SeicheCase{"THREE-LEVEL", false},
                                           SeicheCase{"TWO-LEVEL", true}));

TEST_F(Basin, StepAndIterationLines) {
  setup(cart_grid(6, 5, 50.0, [](int, int) { return 3.0; }), "HYDRO_TIMESTEP 60\nDURATION_RUN 1\nHYDRO_MAX_ITERATIONS 5\n");
  set_level([](int i) { return 0.01 * std::cos(kPi * grid.x(i) / 300.0); });
  step();
  const std::string text = con.text();
  EXPECT_NE(text.find("\nntime=       1,  dt=  60.000, time= 6.00000E+01\n Flow: iter    p_res          U_res          V_res\n"),
            std::string::npos)
      << text;
  const std::vector<std::string> lines = tavtest::split_lines(text);
  std::vector<int> iters;
  for (const std::string& l : lines)
    if (l.size() == 54 && l[0] == ' ' && l.find("E") != std::string::npos) iters.push_back(std::stoi(l.substr(1, 8)));
  EXPECT_EQ(iters, (std::vector<int>{1, 5}));
  EXPECT_NE(text.find("  WSE("), std::string::npos);
  EXPECT_EQ(text.find(", CR("), std::string::npos);
  diag_log_close();
  const std::string log = tavtest::read_file(dir.file("TAV_DIAG.txt"));
  EXPECT_NE(log.find("\n        5   "), std::string::npos) << log;
  EXPECT_EQ(log.find("\n        1   "), std::string::npos) << log;
}

TEST_F(Basin, RestConvergesAtIterationSix) {
  setup(cart_grid(4, 4, 50.0, [](int, int) { return 3.0; }), "HYDRO_TIMESTEP 60\nDURATION_RUN 1\nHYDRO_MAX_ITERATIONS 20\n");
  set_level([](int) { return 0.0; });
  step();
  std::vector<int> iters;
  for (const std::string& l : con.lines())
    if (l.size() == 54 && l[0] == ' ' && l.find("E") != std::string::npos) iters.push_back(std::stoi(l.substr(1, 8)));
  // Iterations 1 to 5 can only go on; at 6 the zero residuals count as converged.
  EXPECT_EQ(iters, (std::vector<int>{1, 6}));
  EXPECT_EQ(flow_imp.work.iter, 6);
  // The log holds the line of the converged iteration only.
  diag_log_close();
  const std::string log = tavtest::read_file(dir.file("TAV_DIAG.txt"));
  EXPECT_NE(log.find("\n        6   "), std::string::npos) << log;
  EXPECT_EQ(log.find("\n        1   "), std::string::npos) << log;
}

TEST_F(Basin, WaterBalanceAtRestAndUnderRain) {
  setup(cart_grid(5, 4, 20.0, [](int, int) { return 2.0; }), "HYDRO_TIMESTEP 100\nDURATION_RUN 1\nWATER_BALANCE ON\n");
  set_level([](int) { return 0.0; });
  step();
  const std::string rest = con.text();
  EXPECT_NE(rest.find("              Storage, Net Efflux, Evaporation, Precipitation, Balance\n"
                      " Current     0.000E+00   0.000E+00   0.000E+00     0.000E+00   0.000E+00\n"
                      " Cumulative  0.000E+00   0.000E+00   0.000E+00     0.000E+00   0.000E+00\n"
                      " Cumulative  0.000E+00   0.000E+00   0.000E+00     0.000E+00   0.000E+00\n"
                      " Current Water Percent Mass Error:   0.000E+00\n"
                      " Cumulative Water Percent Mass Error:   0.000E+00\n"),
            std::string::npos)
      << rest;
  // 0.036 m/h over 100 s: 0.001 m on every cell, all of it in storage.
  flow_imp.settings.rain_evap_on = true;
  flow_imp.settings.precip_rate = 0.036f;
  run.rampdur = 1e-3f;  // ramp complete after 3.6 s
  step();
  ASSERT_FLOAT_EQ(run.ramp, 1.0f);
  for (int i = 1; i <= grid.ncells; ++i) EXPECT_NEAR(flow.state.p(i) * flow.settings.gravinv, 0.001f, 2e-6f);
  const std::vector<std::string> lines = con.lines();
  std::string current;
  for (const std::string& l : lines)
    if (l.rfind(" Current   ", 0) == 0) current = l;
  ASSERT_FALSE(current.empty());
  const double storage = std::stod(current.substr(12, 10));
  const double precip = std::stod(current.substr(48, 11));
  const double balance = std::stod(current.substr(60));
  EXPECT_NEAR(precip, 0.001 * 20 * 400.0, 1e-3);  // 20 cells of 400 m^2
  EXPECT_NEAR(storage, precip, 1e-3 * precip);
  EXPECT_LT(std::fabs(balance), 1e-3 * precip);
}

TEST_F(Basin, DivergenceStopsTheRun) {
  setup(cart_grid(4, 4, 50.0, [](int, int) { return 3.0; }), "HYDRO_TIMESTEP 60\nDURATION_RUN 1\n");
  set_level([](int) { return 0.0; });
  flow.state.u(6) = std::nanf("");  // a non-number in the state makes every residual a non-number
  EXPECT_THROW(step(), FatalError);
  const std::string text = con.text();
  EXPECT_NE(text.find("ERROR: Model is divergent\n  Please check model setup and restart run"), std::string::npos)
      << text;
}

// Convergence test with forced residual norms; references of 1 make the normalised residuals
// equal to the norms.
struct ConvCase {
  int iter;
  real rp, ru, rv;
  bool var_dt;
  int status;
};
class ConvCheck : public ::testing::TestWithParam<ConvCase> {
 protected:
  void SetUp() override { tavtest::reset_modules(); }
};

TEST_P(ConvCheck, State) {
  const ConvCase c = GetParam();
  flow.settings.maxit = 20;
  flow.settings.var_dt = c.var_dt;
  flow.work.res0.fill(1.0f);
  flow_imp.work.res_prev.fill(1.0f);
  flow.work.res(1) = c.rp;
  flow.work.res(2) = c.ru;
  flow.work.res(3) = c.rv;
  flow_imp.work.iter = c.iter;
  solv.status = 1;
  flow_conv_check();
  EXPECT_EQ(solv.status, c.status);
}

const float kNaN = std::nanf("");
INSTANTIATE_TEST_SUITE_P(
    Table, ConvCheck,
    ::testing::Values(ConvCase{1, 6.0f, 0.1f, 0.1f, true, 0},       // absolute divergence limit
                      ConvCase{3, 0.5f, 0.5f, 0.5f, true, 1},       // iterations 1 to 5 go on
                      ConvCase{20, 5e-4f, 5e-4f, 5e-4f, true, 3},   // target missed, step accepted
                      ConvCase{20, 5e-4f, 5e-4f, 5e-4f, false, 0},  // the same without a shorter step
                      ConvCase{20, 2e-3f, 1e-4f, 1e-4f, true, 0},   // above the largest accepted residual
                      ConvCase{7, 1e-9f, 1e-8f, 1e-8f, true, 2},    // converged
                      ConvCase{8, kNaN, 1e-3f, 1e-3f, true, 0},     // a non-number diverges
                      ConvCase{2, 1e-3f, kNaN, 1e-3f, true, 0}));

// u = 1 m/s, depth 2 m and faces 10 m long: 20 m^3/s out through every interior east face.
TEST_F(Basin, FlowFluxInitEastFacesAndTheirTwins) {
  setup(cart_grid(3, 2, 10.0, [](int, int) { return 2.0; }), "HYDRO_TIMESTEP 60\nDURATION_RUN 1\n");
  set_level([](int) { return 0.0; });
  flow.state.u.fill(1.0f);
  flow_flux_init();
  int faces = 0;
  for (int i = 1; i <= grid.ncells; ++i) {
    const int e = grid.cell2cell(2, i);
    EXPECT_FLOAT_EQ(flow.state.flux(1, i), 0.0f) << i;
    if (e > grid.ncells) continue;
    ++faces;
    EXPECT_FLOAT_EQ(flow.state.flux(2, i), 20.0f) << i;
    EXPECT_FLOAT_EQ(flow.state.flux(4, e), -20.0f) << i;
  }
  EXPECT_EQ(faces, 4);
}

// Iteration cards that would break the step are refused with card, line and value.
TEST(FlowImplicitCards, BadIterationCardsAreRefused) {
  struct Case {
    const char* card;
    const char* want;
  };
  for (const Case& c : {Case{"VELOCITY_RELAXATION 0", "Invalid velocity relaxation: 0.0000E+00"},
                        Case{"VELOCITY_RELAXATION -0.5", "Invalid velocity relaxation: -5.0000E-01"},
                        Case{"HYDRO_MAX_ITERATIONS -3", "Invalid outer iteration count: -3"}}) {
    tavtest::TempDir dir;
    tavtest::Console con;
    tavtest::reset_modules();
    diag.file = dir.file("TAV_DIAG.txt");
    EXPECT_THROW(flowtest::read_cards(c.card), FatalError) << c.card;
    diag_log_close();
    const std::string text = con.text();
    EXPECT_NE(text.find(c.want), std::string::npos) << text;
    EXPECT_NE(text.find("Line 1"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string(c.card).substr(0, std::string(c.card).find(' '))), std::string::npos) << text;
  }
}

}  // namespace

namespace {
using namespace tav;

// The failure report names the equation for 1 to 5 only and carries the flow block of the cell.
TEST_F(Basin, SolverFailReport) {
  setup(cart_grid(3, 3, 50.0, [](int, int) { return 3.0; }), "HYDRO_TIMESTEP 60\nDURATION_RUN 1\n");
  const char* names[] = {"pressure", "U-momentum", "V-momentum", "sediment transport", "salinity transport"};
  for (int ieq = 0; ieq <= 6; ++ieq) {
    tavtest::Console c;
    flow_solver_fail(5, ieq);
    const std::string text = c.text();
    for (int e = 1; e <= 5; ++e)
      EXPECT_EQ(text.find(std::string("ERROR in solving the ") + names[e - 1] + " equation") != std::string::npos,
                e == ieq)
          << ieq << "\n" << text;
    EXPECT_NE(text.find(" cell2cell(1:ncface(i),i)\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" dux(i),duy(i),dvx(i),dvy(i)\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Whgt(i)"), std::string::npos) << text;
  }
}

// A sediment failure's report holds the flow block and then the sediment block; other equations
// carry no sediment block.
TEST_F(Basin, SolverFailReportOfSedimentHoldsFlowThenSedimentBlock) {
  setup(cart_grid(3, 3, 50.0, [](int, int) { return 3.0; }), "HYDRO_TIMESTEP 60\nDURATION_RUN 1\n");
  auto sed_block = [](int i) { diag_write_block({" sediment block of cell " + std::to_string(i)}); };
  for (int ieq : {1, 4}) {
    tavtest::Console c;
    flow_solver_fail(5, ieq, sed_block);
    const std::string text = c.text();
    const std::size_t flow_at = text.find(" dux(i),duy(i),dvx(i),dvy(i)\n");
    const std::size_t sed_at = text.find(" sediment block of cell 5");
    ASSERT_NE(flow_at, std::string::npos) << text;
    if (ieq == 4) {
      ASSERT_NE(sed_at, std::string::npos) << text;
      EXPECT_LT(flow_at, sed_at) << text;
    } else {
      EXPECT_EQ(sed_at, std::string::npos) << text;
    }
  }
}

// A diverging run names where it went wrong: the first non-finite value with its cell (column,
// row, centre) and the model time, or failing that the fastest current.
TEST_F(Basin, DivergenceNamesTheCellAndQuantity) {
  setup(cart_grid(3, 3, 50.0, [](int, int) { return 3.0; }), "HYDRO_TIMESTEP 60\nDURATION_RUN 1\n");
  run.timesec8 = 7200.0;
  const int cell = grid.idact(5);  // the middle cell, column 2 and row 2
  flow.state.u(cell) = 12.5f;
  std::vector<std::string> lines = flow_divergence_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("Largest current: 1.2500E+01 m/s in cell 5 (i=2, j=2) at x=75.0, y=75.0 m"), std::string::npos)
      << lines[0];
  EXPECT_NE(lines[1].find("7200.00 sec (2.0000 hrs)"), std::string::npos) << lines[1];
  flow.state.v(cell) = std::numeric_limits<real>::quiet_NaN();
  lines = flow_divergence_lines();
  EXPECT_NE(lines[0].find("First non-finite value: Current v [m/s] = NaN in cell 5 (i=2, j=2)"), std::string::npos)
      << lines[0];
  EXPECT_THROW(flow_stop_divergent(), FatalError);
  const std::string text = con.text();
  EXPECT_NE(text.find("Model is divergent"), std::string::npos) << text;
  EXPECT_NE(text.find("First non-finite value"), std::string::npos) << text;
}

}  // namespace

namespace {

// The program on a basin deck: the step lines of every step and a clean end.
TEST(ImplicitRun, BasinDeckRunsToItsEnd) {
  tavtest::TempDir dir;
  dir.write("basin_grid.cart", cart_grid(5, 4, 50.0, uneven_depth));
  dir.write("basin.tacards",
            "GRID_FILE basin_grid.cart\nWATER_PONDING ON\nHYDRO_TIMESTEP 60\nDURATION_RUN 0.05\nEND_PARAMETERS\n");
  const tavtest::RunResult r = tavtest::run_tav("basin.tacards", dir.folder());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("ntime=       1,  dt=  60.000, time= 6.00000E+01"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("ntime=       3,  dt=  60.000, time= 1.80000E+02"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("ntime=       4"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("  WSE("), std::string::npos) << r.output;
}

}  // namespace

namespace {

// Residual norms (pressure, u, v) of every outer iteration, recorded by traced_solve after the
// pressure-correction solve that completes them.
std::vector<std::array<real, 3>> g_res_trace;
void traced_solve(View2<const real> acoef, View1<real> su, View1<const real> sp, View1<real> res, View1<real> phi,
                  int ieq, View1<const int> iwet, View1<real> flow_res) {
  solv_solve(acoef, su, sp, res, phi, ieq, iwet, flow_res);
  if (ieq == 1) g_res_trace.push_back({flow_res(1), flow_res(2), flow_res(3)});
}

// The implicit step's shortcuts against the plain outer iterations: a level 5 m above the datum
// (the pressure p = g eta near 49, whose last place is about 4e-6) with a 0.1 m first-mode
// seiche on it, 10 m of water, 30 s steps, three steps.
class ImplicitSpeed : public Basin {
 protected:
  struct Outcome {
    std::vector<int> iters;                      // outer iterations of each step
    std::vector<std::array<real, 3>> res;        // residual norms of every iteration
    Array1<real> p, u, v;                        // the state after the last step
  };
  Outcome run(bool precision, bool skip) {
    setup(cart_grid(40, 4, 50.0, [](int, int) { return 10.0; }),
          "HYDRO_TIMESTEP 30\nDURATION_RUN 1\nHYDRO_MAX_ITERATIONS 20\n");
    set_level([](int i) { return 5.0 + 0.1 * std::cos(kPi * grid.x(i) / 2000.0); });
    flow_imp.settings.stop_at_precision = precision;
    flow_imp.settings.skip_settled_solves = skip;
    flow_imp.links.solve = traced_solve;
    g_res_trace.clear();
    Outcome o;
    for (int n = 0; n < 3; ++n) {
      step();
      o.iters.push_back(flow_imp.work.iter);
    }
    o.res = g_res_trace;
    o.p = flow.state.p;
    o.u = flow.state.u;
    o.v = flow.state.v;
    return o;
  }
};

}  // namespace

// The pressure target p_res_min (1e-8) is finer than the level can hold: over twenty iterations
// the pressure residual of the plain iterations rests near the rounding of p and never meets it,
// so every step runs on to the limit of twenty. Stopping at the precision of
// the level ends each step after the minimum of six iterations or a few more (the velocity
// residuals too rest at the rounding of the level, through the pressure gradient), with the same
// state to the precision of the level and to the solver's tolerance in the velocities.
TEST_F(ImplicitSpeed, ConvergenceAtThePrecisionOfTheLevel) {
  const Outcome plain = run(false, false);
  const real floor_p = std::numeric_limits<real>::epsilon() * 49.0f;
  real rp_min = 1.0f;
  for (std::size_t n = 0; n < plain.res.size(); ++n) rp_min = std::min(rp_min, plain.res[n][0]);
  EXPECT_GT(rp_min, 10.0f * flow.settings.p_res_min);
  EXPECT_LT(rp_min, floor_p);
  for (int it : plain.iters) EXPECT_GT(it, 10);

  const Outcome fast = run(true, false);
  for (int it : fast.iters) {
    EXPECT_GE(it, 6);
    EXPECT_LE(it, 10);
  }
  real umax = 0.0f, dp = 0.0f, du = 0.0f;
  for (int i = 1; i <= grid.ncells; ++i) {
    umax = std::max(umax, std::fabs(plain.u(i)));
    dp = std::max(dp, std::fabs(fast.p(i) - plain.p(i)));
    du = std::max({du, std::fabs(fast.u(i) - plain.u(i)), std::fabs(fast.v(i) - plain.v(i))});
  }
  ASSERT_GT(umax, 1e-3f);
  EXPECT_LE(dp, 4.0f * floor_p);
  EXPECT_LE(du, 1e-3f * umax);
}

// Momentum solves whose start velocities already meet v_res_min in every cell are left out: the
// v component of a seiche along x stays still and is never solved, and the state is that of the
// plain iterations to the velocity target.
TEST_F(ImplicitSpeed, SettledMomentumSolvesAreLeftOut) {
  const Outcome plain = run(true, false);
  const Outcome fast = run(true, true);
  EXPECT_EQ(fast.iters, plain.iters);
  real dp = 0.0f, du = 0.0f;
  for (int i = 1; i <= grid.ncells; ++i) {
    dp = std::max(dp, std::fabs(fast.p(i) - plain.p(i)));
    du = std::max({du, std::fabs(fast.u(i) - plain.u(i)), std::fabs(fast.v(i) - plain.v(i))});
  }
  EXPECT_LE(dp, 4.0f * std::numeric_limits<real>::epsilon() * 49.0f);
  EXPECT_LE(du, 10.0f * flow.settings.v_res_min);
}
