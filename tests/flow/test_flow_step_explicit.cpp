// The explicit and semi-implicit steps on closed basins against what is known independently of
// the code: a lake at rest stays at rest, water volume is conserved, a standing wave has Merian's
// period and a dry-bed dam break follows Ritter's solution.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "flow/flow_vars.hpp"
#include "flow/flow_run_case.hpp"
#include "grid/grid_vars.hpp"

using namespace tav;
using flowtest::BasinRun;

namespace {

constexpr double kG = 9.81;

std::string scheme_cards(const std::string& scheme, const std::string& solver, int order) {
  return "SOLUTION_SCHEME " + scheme + "\nRIEMANN_SOLVER " + solver + "\nEXPLICIT_ORDER " + std::to_string(order) +
         "\n";
}
const std::string kFrictionless =
    "BOTTOM_FRICTION_COEF_CONSTANT 0\nUSE_MIXING_TERMS OFF\nUSE_WALL_FRICTION_TERMS OFF\n";

// Every face seen from both sides carries opposite fluxes and the same face depth (where the
// run's step forms every face's depth).
void expect_faces_mirrored() {
  const FlowVars& f = flow;
  const bool depths = f.work.hk_faces == FlowVars::Work::Depths::kAll;
  for (int i = 1; i <= grid.ncells; ++i)
    for (int k = 1; k <= grid.ncface(i); ++k) {
      const int nb = grid.cell2cell(k, i), kb = grid.geom_kback(k, i);
      ASSERT_EQ(f.state.flux(kb, nb), -f.state.flux(k, i)) << "cell " << i << " face " << k;
      if (depths) ASSERT_EQ(f.work.hk(kb, nb), f.work.hk(k, i)) << "cell " << i << " face " << k;
    }
}

// --- Lake at rest over an uneven bed with a dry island -------------------------------------------

struct RestCase {
  const char* scheme;
  const char* solver;
  int order;
};
class ExplicitLakeAtRest : public ::testing::TestWithParam<RestCase> {};

TEST_P(ExplicitLakeAtRest, StaysAtRestForAThousandSteps) {
  const RestCase c = GetParam();
  // 12 x 6 cells of 50 m, depths 2 to 8 m, a 2 x 2 island standing 1 m above the water.
  auto depth = [](int i, int j) {
    if ((i == 6 || i == 7) && (j == 3 || j == 4)) return -1.0;
    return 5.0 + 3.0 * std::sin(0.9 * i) * std::cos(0.7 * j);
  };
  BasinRun b(12, 6, 50.0, depth, scheme_cards(c.scheme, c.solver, c.order) + "HYDRO_TIMESTEP 2\nDURATION_RUN 1\n");
  b.set_state([](double, double) { return 0.0; });
  const double v0 = BasinRun::volume();
  b.step(1000);
  int dry = 0;
  for (int i = 1; i <= grid.ncells; ++i) {
    ASSERT_LT(std::fabs(flow.state.u(i)), 1e-6f) << "cell " << i;
    ASSERT_LT(std::fabs(flow.state.v(i)), 1e-6f) << "cell " << i;
    if (flow.state.iwet(i) == 0) {
      ++dry;
      continue;
    }
    ASSERT_NEAR(flow.state.eta(i), 0.0f, 1e-5f) << "cell " << i;
  }
  EXPECT_EQ(dry, 4);
  EXPECT_NEAR(BasinRun::volume(), v0, 1e-6 * v0);
}

INSTANTIATE_TEST_SUITE_P(Schemes, ExplicitLakeAtRest,
                         ::testing::Values(RestCase{"EXPLICIT", "HLL", 1}, RestCase{"EXPLICIT", "HLL", 2},
                                           RestCase{"EXPLICIT", "ROE", 1}, RestCase{"EXPLICIT", "ROE", 2},
                                           RestCase{"SEMI_IMPLICIT", "HLL", 1}, RestCase{"SEMI_IMPLICIT", "HLL", 2},
                                           RestCase{"SEMI_IMPLICIT", "ROE", 1}, RestCase{"SEMI_IMPLICIT", "ROE", 2}));

// --- ExplicitSeiche: Merian's period 2L/sqrt(gh) -------------------------------------------------------

struct SeicheCase {
  const char* scheme;
  int order;
  double mass_tol;  // relative volume drift allowed over the run
};
class ExplicitSeiche : public ::testing::TestWithParam<SeicheCase> {};

TEST_P(ExplicitSeiche, HasMeriansPeriodAndKeepsItsVolume) {
  const SeicheCase c = GetParam();
  const double L = 10000.0, h = 10.0, dt = 2.0;
  BasinRun b(100, 3, 100.0, [&](int, int) { return h; },
             scheme_cards(c.scheme, "HLL", c.order) + kFrictionless + "HYDRO_TIMESTEP 2\nDURATION_RUN 1\n");
  b.set_state([&](double x, double) { return 0.05 * std::cos(M_PI * x / L); });
  const double v0 = BasinRun::volume();
  // The level at the west wall falls through zero at T/4 and rises through it at 3T/4.
  double t_down = -1, t_up = -1;
  double prev = flow.state.eta(1);
  for (int n = 1; n <= 900 && t_up < 0; ++n) {
    b.step();
    const double e = flow.state.eta(1);
    const double t = n * dt;
    if (prev > 0 && e <= 0 && t_down < 0) t_down = t - dt * e / (e - prev);
    if (t_down > 0 && prev < 0 && e >= 0) t_up = t - dt * e / (e - prev);
    prev = e;
  }
  ASSERT_GT(t_up, 0);
  const double want = 2.0 * L / std::sqrt(kG * h);  // 2019.3 s
  EXPECT_NEAR(2.0 * (t_up - t_down), want, 0.02 * want);
  EXPECT_NEAR(BasinRun::volume(), v0, c.mass_tol * v0);
  for (int i = 1; i <= grid.ncells; ++i) ASSERT_EQ(flow.state.iwet(i), 1);
  expect_faces_mirrored();
}

INSTANTIATE_TEST_SUITE_P(Schemes, ExplicitSeiche,
                         ::testing::Values(SeicheCase{"EXPLICIT", 2, 1e-6}, SeicheCase{"SEMI_IMPLICIT", 1, 1e-5}));

// --- Second order in time: the seiche up to a Courant number near 1 ------------------------------

// A seiche of 0.05 m in a closed basin 40 x 3 cells of 250 m, 10 m deep, under the second-order
// explicit step: no growth beyond 1.1 of its amplitude over three periods and Merian's period
// 2L/sqrt(gh) to 0.5 %. A single forward-Euler stage on the second-order reconstruction grows at
// every step (factor 1.004 a step at a Courant number of 0.2) and stops "not finite" at 12 s.
struct CourantCase {
  const char* solver;
  double dt;  // [s]; sqrt(g h) dt / dx = 0.0396 dt
};
class ExplicitSecondOrderSeiche : public ::testing::TestWithParam<CourantCase> {};

TEST_P(ExplicitSecondOrderSeiche, KeepsItsAmplitudeAndPeriodForThreePeriods) {
  const CourantCase c = GetParam();
  const double L = 10000.0, h = 10.0, a = 0.05, dt = c.dt;
  BasinRun b(40, 3, 250.0, [&](int, int) { return h; },
             scheme_cards("EXPLICIT", c.solver, 2) + kFrictionless + "HYDRO_TIMESTEP " + std::to_string(dt) +
                 "\nDURATION_RUN 2\n");
  b.set_state([&](double x, double) { return a * std::cos(M_PI * x / L); });
  const double v0 = BasinRun::volume();
  const double period = 2.0 * L / std::sqrt(kG * h);  // 2019.3 s
  std::vector<double> crossings;  // times the level at the west wall passes through zero
  double prev = flow.state.eta(1), top = 0;
  const int steps = static_cast<int>(std::ceil(3.0 * period / dt));
  for (int n = 1; n <= steps; ++n) {
    b.step();
    const double e = flow.state.eta(1);
    if ((prev > 0) != (e > 0)) crossings.push_back(n * dt - dt * e / (e - prev));
    prev = e;
    for (int i = 1; i <= grid.ncells; ++i) top = std::max(top, std::fabs(static_cast<double>(flow.state.eta(i))));
  }
  EXPECT_LE(top, 1.1 * a);
  ASSERT_GE(crossings.size(), 5u);
  // Successive crossings are half a period apart.
  const double measured = 2.0 * (crossings.back() - crossings.front()) / static_cast<double>(crossings.size() - 1);
  EXPECT_NEAR(measured, period, 0.005 * period);
  EXPECT_NEAR(BasinRun::volume(), v0, 1e-6 * v0);
  expect_faces_mirrored();
}

INSTANTIATE_TEST_SUITE_P(CourantNumbers, ExplicitSecondOrderSeiche,
                         ::testing::Values(CourantCase{"HLL", 12.0}, CourantCase{"HLL", 24.0},
                                           CourantCase{"ROE", 24.0}),
                         [](const ::testing::TestParamInfo<CourantCase>& i) {
                           return std::string(i.param.solver) + "_dt" + std::to_string(static_cast<int>(i.param.dt));
                         });

// --- Ritter's dry-bed dam break ----------------------------------------------------------------

// Not yet met: the wet front at second order oscillates and the run turns non-finite before
// 60 s; the depth at the dam is 0.456 m at 30 s. Enabled once the front is stable.
TEST(ExplicitDamBreak, FollowsRittersSolution) {
  const double h0 = 1.0, x0 = 1000.0, dt = 0.5;
  // Second-order reconstruction across the wet/dry front needs a slope limiter (unlimited, the
  // front overshoots into thin cells whose velocities grow without bound).
  BasinRun b(400, 5, 5.0, [](int, int) { return 0.0; },
             scheme_cards("EXPLICIT", "HLL", 2) + kFrictionless +
                 "SLOPE_LIMITER MINMOD\nDRYING_DEPTH 0.001\nHYDRO_TIMESTEP 0.5\nDURATION_RUN 1\n");
  b.set_state([&](double x, double) { return x < x0 ? h0 : -1.0; });
  const double v0 = BasinRun::volume();
  const double c0 = std::sqrt(kG * h0);
  auto ritter = [&](double x, double t) {
    const double xi = (x - x0) / t;
    if (xi <= -c0) return h0;
    if (xi >= 2 * c0) return 0.0;
    return (2 * c0 - xi) * (2 * c0 - xi) / (9 * kG);
  };
  // Cells of the middle row on either side of the dam.
  const int row = 3, west = grid.idact(200 + (row - 1) * 400), east = grid.idact(201 + (row - 1) * 400);
  // The dam is the critical point of the rarefaction (u = c), where the single-stage update is
  // least accurate; the error there shrinks as the fan spreads over more cells, so the tolerance
  // at 30 s (56 cells across the fan) is wider than at 60 s.
  struct Check {
    double t, tol_h, tol_u;
  };
  int steps = 0;
  for (const Check c : {Check{30.0, 0.015, 0.06}, Check{60.0, 0.01, 0.05}}) {
    SCOPED_TRACE(c.t);
    b.step(static_cast<int>(std::lround(c.t / dt)) - steps);
    steps = static_cast<int>(std::lround(c.t / dt));
    const double hd = 0.5 * (flow.state.h(west) + flow.state.h(east));
    const double ud = 0.5 * (flow.state.u(west) + flow.state.u(east));
    EXPECT_NEAR(hd, 4.0 / 9.0 * h0, c.tol_h);
    EXPECT_NEAR(ud, 2.0 / 3.0 * c0, c.tol_u);
    double err = 0, norm = 0;
    for (int i = 1; i <= grid.ncells; ++i) {
      const double x = grid.x(i);
      if (x < x0 - 300 || x > x0 + 400) continue;
      const double hw = ritter(x, c.t);
      err += std::fabs((flow.state.iwet(i) ? flow.state.h(i) : 0.0) - hw);
      norm += hw;
    }
    EXPECT_LT(err / norm, 0.03);
    // Water enters the dry bed only through the faces of the front.
    EXPECT_NEAR(BasinRun::volume(), v0, 1e-5 * v0);
    expect_faces_mirrored();
  }
}

// A wet-dry face carries nothing; its depth is hmin at first order and the larger cell depth at
// second order.
TEST(ExplicitDamBreak, WetDryFaceCarriesNothing) {
  for (int order : {1, 2}) {
    SCOPED_TRACE(order);
    BasinRun b(20, 1, 5.0, [](int, int) { return 0.0; },
               scheme_cards("EXPLICIT", "HLL", order) + kFrictionless + "DRYING_DEPTH 0.001\nHYDRO_TIMESTEP 0.5\nDURATION_RUN 1\n");
    // Water behind a dry step of bed that it cannot reach in one step: cells 11.. stand 2 m high.
    for (int i = 11; i <= 20; ++i) grid.state.zb(grid.idact(i)) = 2.0f;
    // Nothing in this run reads the face depths; the step is asked to form them.
    flow.work.hk_faces = FlowVars::Work::Depths::kAll;
    flow.work.hk.resize(grid.nmaxfaces, grid.ncellsD);
    b.set_state([](double x, double) { return x < 50 ? 1.0 : 0.5; });
    b.step();
    const int i = grid.idact(10);
    ASSERT_EQ(flow.state.iwet1(i), 1);
    EXPECT_EQ(flow.state.flux(2, i), 0.0f);
    // Each cell's sum of momentum fluxes is kept (the faces' are summed as the loop passes): none
    // for a dry cell.
    EXPECT_EQ(flow.work.momsum_x(grid.idact(11)), 0.0f);
    const real want = order == 1 ? flow.settings.hmin : std::max(flow.state.h1(i), flow.state.h1(grid.idact(11)));
    EXPECT_FLOAT_EQ(flow.work.hk(2, i), want);
    expect_faces_mirrored();
  }
}

// --- A moving shoreline: Thacker's planar oscillation in a paraboloid bowl ---------------------

// A frictionless bowl with the bed zb = -h0 (1 - r^2 / a^2) about its centre. Thacker (1981,
// J. Fluid Mech. 107, the planar solution) moves the water in it as a rigid body: with
// omega = sqrt(2 g h0) / a and the excursion eta0 of the centre of the water,
//   eta(x, t) = eta0 h0 / a^2 (2 x cos(omega t) - eta0 cos^2(omega t)),
//   u(t) = -eta0 omega sin(omega t), v = 0,
// and the depth is h0 (1 - ((x - eta0 cos(omega t))^2 + y^2) / a^2) inside the disc of radius a
// centred at x = eta0 cos(omega t), which is therefore the centroid of the water. Here h0 = 10 m,
// eta0 = a / 5 (speeds of 2.8 m/s), 40 x 40 cells over 2.6 a, so the shoreline sweeps over
// three cells each way. At default drying depths the two-stage step lost half the excursion
// within a period here, and on larger bowls stopped "not finite": a cell that ended the step dry
// on more than the drying depth was never wetted again and walled in a wet one, which then gained
// speed without moving water. The first-order step damps the motion on
// so coarse a grid (a quarter of the excursion in three periods), hence its wider band.
struct ThackerCase {
  int order;
  double amp_tol;  // share of eta0 the centroid's extremes may lose or gain [-]
};
class ExplicitThackerBowl : public ::testing::TestWithParam<ThackerCase> {};

TEST_P(ExplicitThackerBowl, KeepsItsVolumeAndCentroidAmplitudeForThreePeriods) {
  const ThackerCase c = GetParam();
  const int n = 40;
  const double h0 = 10.0, a = 1000.0, eta0 = a / 5.0, dx = 2.6 * a / n, dt = 2.0;
  const double centre = 0.5 * n * dx, omega = std::sqrt(2.0 * kG * h0) / a, period = 2.0 * M_PI / omega;
  BasinRun b(n, n, dx,
             [&](int i, int j) {
               const double x = (i - 0.5) * dx - centre, y = (j - 0.5) * dx - centre;
               return h0 * (1.0 - (x * x + y * y) / (a * a));
             },
             scheme_cards("EXPLICIT", "HLL", c.order) + kFrictionless + "HYDRO_TIMESTEP " + std::to_string(dt) +
                 "\nDURATION_RUN 1\n");
  b.set_state([&](double x, double) { return eta0 * h0 / (a * a) * (2.0 * (x - centre) - eta0); }, nullptr, true);
  const double v0 = BasinRun::volume();
  // Centroid of the water along x from the centre, every cell counted, dry ones too [m].
  auto centroid = [&] {
    double m = 0.0;
    for (int i = 1; i <= grid.ncells; ++i) m += static_cast<double>(flow.state.h(i)) * grid.areap(i) * grid.x(i);
    return m / BasinRun::volume() - centre;
  };
  ASSERT_NEAR(centroid(), eta0, 0.05 * eta0);
  const int per = static_cast<int>(std::lround(period / dt));  // steps per period
  double worst = 0.0, umax = 0.0;
  for (int p = 1; p <= 3; ++p) {
    double hi = -1e30, lo = 1e30;
    for (int s = 0; s < per; ++s) {
      b.step();
      const double xc = centroid();
      hi = std::max(hi, xc);
      lo = std::min(lo, xc);
      worst = std::max(worst, std::fabs(BasinRun::volume() - v0) / v0);
      for (int i = 1; i <= grid.ncells; ++i)
        umax = std::max(umax, std::hypot(static_cast<double>(flow.state.u(i)), static_cast<double>(flow.state.v(i))));
    }
    SCOPED_TRACE(p);
    EXPECT_NEAR(hi, eta0, c.amp_tol * eta0);
    EXPECT_NEAR(lo, -eta0, c.amp_tol * eta0);
  }
  EXPECT_LT(worst, 1e-5);
  // No cell runs faster than the water's bore into dry ground, u + 2 sqrt(g h0) = 22.6 m/s.
  EXPECT_LT(umax, eta0 * omega + 2.0 * std::sqrt(kG * h0));
}

INSTANTIATE_TEST_SUITE_P(Orders, ExplicitThackerBowl,
                         ::testing::Values(ThackerCase{1, 0.3}, ThackerCase{2, 0.1}),
                         [](const ::testing::TestParamInfo<ThackerCase>& i) {
                           return "order" + std::to_string(i.param.order);
                         });

// --- Failures and semi-implicit details ------------------------------------------------------

// Beyond the Courant limit the explicit step blows up; the run stops with a fatal error that
// names the cell and its Courant number instead of going on with non-numbers.
TEST(ExplicitStep, StepBeyondTheCourantLimitStopsTheRun) {
  BasinRun b(20, 3, 100.0, [](int, int) { return 10.0; },
             scheme_cards("EXPLICIT", "HLL", 1) + kFrictionless + "HYDRO_TIMESTEP 40\nDURATION_RUN 1\n");
  b.set_state([](double x, double) { return 0.5 * std::cos(M_PI * x / 2000.0); });
  EXPECT_THROW(b.step(3000), FatalError);
  const std::string log = tavtest::read_file(b.dir().file("TAV_DIAG.txt"));
  EXPECT_NE(log.find("Flow solution is not finite"), std::string::npos) << log;
  EXPECT_NE(log.find("Courant number:"), std::string::npos);
  EXPECT_NE(log.find("Reduce HYDRO_TIMESTEP"), std::string::npos);
}

// Both schemes warn at set-up when HYDRO_TIMESTEP exceeds the stable step of the starting state:
// still water 10 m deep on 100 m cells, sqrt(g h) dt / dx = 1 at dt = 10.096 s.
struct StepWarnCase {
  const char* scheme;
  int dt;
  const char* warning;  // empty: none
};
class StableStepWarning : public ::testing::TestWithParam<StepWarnCase> {};

TEST_P(StableStepWarning, NamesTheCardTheStepAndTheStableStep) {
  const StepWarnCase c = GetParam();
  BasinRun b(20, 3, 100.0, [](int, int) { return 10.0; },
             "SOLUTION_SCHEME " + std::string(c.scheme) + "\nHYDRO_TIMESTEP " + std::to_string(c.dt) +
                 "\nDURATION_RUN 1\n");
  const std::string con = b.console();
  if (*c.warning == '\0') {
    EXPECT_EQ(con.find("exceeds the stable step"), std::string::npos) << con;
    return;
  }
  EXPECT_NE(con.find(c.warning), std::string::npos) << con;
  EXPECT_NE(con.find("HYDRO_TIMESTEP:         30.000 sec"), std::string::npos) << con;
  EXPECT_NE(con.find("Largest stable step:    10.096 sec"), std::string::npos) << con;
  EXPECT_NE(con.find("Courant number:         2.971"), std::string::npos) << con;
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, StableStepWarning,
    ::testing::Values(
        StepWarnCase{"EXPLICIT", 30, "HYDRO_TIMESTEP exceeds the stable step of the explicit scheme at the initial state"},
        StepWarnCase{"SEMI_IMPLICIT", 30,
                     "HYDRO_TIMESTEP exceeds the stable step of the semi-implicit scheme at the initial state"},
        StepWarnCase{"EXPLICIT", 10, ""}, StepWarnCase{"SEMI_IMPLICIT", 10, ""}, StepWarnCase{"IMPLICIT", 30, ""}));

// Far beyond its stable step the semi-implicit level equation does not converge in its sweeps
// (Courant number 9.9): the step says so and goes on.
TEST(SemiImplicitStep, LevelEquationThatDoesNotConvergeIsReported) {
  BasinRun b(20, 3, 100.0, [](int, int) { return 10.0; },
             scheme_cards("SEMI_IMPLICIT", "HLL", 1) + kFrictionless + "HYDRO_TIMESTEP 100\nDURATION_RUN 1\n");
  b.set_state([](double x, double) { return 0.05 * std::cos(M_PI * x / 2000.0); });
  b.step();
  const std::string con = b.console();
  EXPECT_NE(con.find("Water-level equation not converged"), std::string::npos) << con;
  EXPECT_NE(con.find("Sweeps:          500"), std::string::npos) << con;
}

// A wet cell walled in on every side keeps its level; a cell drained below hdry stays in the
// equation (wet) with zero velocity and its level; without wall friction spu = spv = sp.
TEST(SemiImplicitStep, WalledCellKeepsItsLevelAndDrainedCellStandsStill) {
  // Row of 5 cells: cell 1 cut off by a dry bar (cell 2), cells 3..5 hold water; cell 5 shallow.
  auto depth = [](int i, int) { return i == 2 ? -3.0 : 2.0; };
  BasinRun b(5, 1, 50.0, depth, scheme_cards("SEMI_IMPLICIT", "HLL", 1) + kFrictionless +
                                      "DRYING_DEPTH 0.05\nHYDRO_TIMESTEP 5\nDURATION_RUN 1\n");
  b.set_state([](double x, double) { return x < 50 ? 0.3 : (x > 200 ? -1.97 : 0.0); });
  const int walled = grid.idact(1), drained = grid.idact(5);
  const real p1 = flow.state.p(walled);
  b.step(10);
  EXPECT_FLOAT_EQ(flow.state.p(walled), p1);
  EXPECT_EQ(flow.state.iwet(drained), 1);
  for (int i = 1; i <= grid.ncells; ++i) {
    EXPECT_EQ(flow.work.spu(i), flow.work.sp(i));
    EXPECT_EQ(flow.work.spv(i), flow.work.sp(i));
  }
}

// --- The program on a closed basin ---------------------------------------------------------------

class BasinProgram : public ::testing::TestWithParam<const char*> {};

TEST_P(BasinProgram, RunsToItsEndWithTheStepLineEveryHundredSteps) {
  tavtest::TempDir dir;
  std::string g = "GRID_TYPE REGULAR\nGRID_NUMBER_CELLS_X 10\nGRID_NUMBER_CELLS_Y 3\nGRID_RESOLUTION_X 100.0\n"
                  "GRID_RESOLUTION_Y 100.0\nGRID_DEPTHS_BEGIN\n";
  for (int k = 0; k < 30; ++k) g += "10.0\n";
  dir.write("basin_grid.cart", g + "GRID_DEPTHS_END\n");
  dir.write("basin.tacards", std::string("GRID_FILE basin_grid.cart\nSOLUTION_SCHEME ") + GetParam() +
                                 "\nWATER_PONDING ON\nHYDRO_TIMESTEP 10\nDURATION_RUN 0.6\nEND_PARAMETERS\n");
  const auto r = tavtest::run_tav("basin.tacards", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("\n\n ntime=     100,  dt= 1.000E+01, time= 1.000E+03\n  WSE("), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find(" ntime=     200,  dt= 1.000E+01, time= 2.000E+03"), std::string::npos);
  EXPECT_EQ(r.output.find(" ntime=     300"), std::string::npos);
  // Still water 10 m deep, 100 m cells, 10 s: sqrt(g h) dt/dx = 0.990.
  EXPECT_TRUE(std::regex_search(r.output, std::regex(", CR\\( *[0-9]+\\)= 0\\.990"))) << r.output;
  EXPECT_NE(r.output.find("END OF SIMULATION"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Schemes, BasinProgram, ::testing::Values("EXPLICIT", "SEMI_IMPLICIT"));

}  // namespace
