// Wetting and drying on whole runs, under each of the three schemes:
// - a planar oscillation in a closed frictionless paraboloid bowl (Thacker 1981, the planar
//   solution) runs over three periods with its shoreline sweeping over dry cells, and the water
//   summed over every cell, dry ones too, stays what it was; the implicit scheme's own balance
//   says the same, its percent error included;
// - a lake at rest below the still level of the set-up, given by an initial-condition file,
//   stays at rest: the gradient stencils follow the wet flags of the initial condition.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "common/run_vars.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"

using namespace tav;
using flowtest::BasinRun;

namespace {

constexpr double kG = 9.81;

// The bowl: depth h0 at the centre, shoreline of the still water at radius a; the planar
// solution tilts the surface about the centre with amplitude set by the offset eta0 and turns
// it round with the frequency omega = sqrt(2 g h0) / a (Thacker 1981).
struct Bowl {
  int n;       // cells along each side
  double dx;   // cell size [m]
  double h0 = 2.0, a = 1800.0, eta0 = 400.0;
  double centre() const { return 0.5 * n * dx; }
  double depth(int i, int j) const {
    const double x = (i - 0.5) * dx - centre(), y = (j - 0.5) * dx - centre();
    return h0 * (1.0 - (x * x + y * y) / (a * a));
  }
  double omega() const { return std::sqrt(2.0 * kG * h0) / a; }
  double period() const { return 2.0 * M_PI / omega(); }
  // Level and velocity a quarter period into the motion: the surface tilted along y, the water
  // moving along x.
  double level(double, double y) const { return eta0 * h0 / (a * a) * (2.0 * (y - centre()) - eta0); }
  double u() const { return -eta0 * omega(); }
};

struct BowlCase {
  const char* scheme;
  double dt;  // [s]
};

class BowlVolume : public ::testing::TestWithParam<BowlCase> {};

// Water summed over every active cell, dry ones too [m^3].
double water() { return BasinRun::volume(); }

TEST_P(BowlVolume, KeepsItsWaterOverThreePeriods) {
  const BowlCase c = GetParam();
  const Bowl bowl{17, 250.0};
  BasinRun b(bowl.n, bowl.n, bowl.dx, [&](int i, int j) { return bowl.depth(i, j); },
             std::string("SOLUTION_SCHEME ") + c.scheme +
                 "\nRIEMANN_SOLVER HLL\nEXPLICIT_ORDER 1\nBOTTOM_FRICTION_COEF_CONSTANT 0\n"
                 "USE_MIXING_TERMS OFF\nUSE_WALL_FRICTION_TERMS OFF\nDRYING_DEPTH 0.02\nWATER_BALANCE ON\n"
                 "HYDRO_TIMESTEP " +
                 std::to_string(c.dt) + "\nDURATION_RUN 2\n");
  b.set_state([&](double x, double y) { return bowl.level(x, y); }, [&](double, double) { return bowl.u(); }, true);
  const double v0 = water();
  const int steps = static_cast<int>(std::lround(3.0 * bowl.period() / c.dt));
  const real hdry = flow.settings.hdry;
  int wetted = 0, dried = 0;
  double worst = 0.0;
  for (int s = 0; s < steps; ++s) {
    b.step();
    for (int i = 1; i <= grid.ncells; ++i) {
      wetted += flow.state.iwet(i) == 1 && flow.state.iwet1(i) == 0;
      // Drained below the drying depth (the semi-implicit scheme keeps such a cell's flag).
      dried += flow.state.h(i) < hdry && flow.state.h1(i) >= hdry;
      ASSERT_GE(flow.state.h(i), 0.0f) << "cell " << i << " step " << s;
    }
    worst = std::max(worst, std::fabs(water() - v0) / v0);
  }
  // The shoreline moved over dry ground: cells wetted and dried along the way.
  EXPECT_GT(wetted, 0);
  EXPECT_GT(dried, 0);
  EXPECT_LT(worst, 1e-5);
  if (std::string(c.scheme) != "IMPLICIT") return;
  // The implicit scheme's balance of the run: its storage change is the one measured, and both
  // of its balances (over the boundary strings and over all faces) are nothing.
  const std::string con = b.console();
  const std::string num = R"(([-+.0-9E]+))";
  const std::regex row(" Cumulative +" + num + " +" + num + " +" + num + " +" + num + " +" + num + "\n");
  std::vector<std::smatch> rows;
  for (auto it = std::sregex_iterator(con.begin(), con.end(), row); it != std::sregex_iterator(); ++it)
    rows.push_back(*it);
  ASSERT_GE(rows.size(), 2u);
  const double dv = water() - v0;
  for (std::size_t k = rows.size() - 2; k < rows.size(); ++k) {
    EXPECT_NEAR(std::stod(rows[k][1]), dv, 1e-5 * v0) << rows[k][0];
    EXPECT_LT(std::fabs(std::stod(rows[k][5])), 1e-5 * v0) << rows[k][0];
  }
  // Its percent error says the same: measured against the water in the bowl, not against a
  // storage change that is round-off alone in a closed basin.
  const std::regex pct(" Cumulative Water Percent Mass Error: +" + num + "\n");
  std::smatch last;
  for (auto it = std::sregex_iterator(con.begin(), con.end(), pct); it != std::sregex_iterator(); ++it) last = *it;
  ASSERT_FALSE(last.empty());
  EXPECT_LT(std::fabs(std::stod(last[1])), 100.0 * 1e-5) << last[0];
}

INSTANTIATE_TEST_SUITE_P(Schemes, BowlVolume,
                         ::testing::Values(BowlCase{"IMPLICIT", 90.0}, BowlCase{"EXPLICIT", 15.0},
                                           BowlCase{"SEMI_IMPLICIT", 15.0}),
                         [](const auto& info) { return std::string(info.param.scheme); });

// --- A lake at rest from an initial-condition file ----------------------------------------------

struct LakeCase {
  const char* scheme;
  double dt;  // [s]
};

class LakeAtRest : public ::testing::TestWithParam<LakeCase> {};

TEST_P(LakeAtRest, StaysAtRest) {
  const LakeCase c = GetParam();
  // 20 x 3 cells of 50 m on a 1:250 slope rising to the east: 2 m deep at x = 0; a still level
  // at 0 m would reach x = 500 m, the lake at -1 m of the initial condition only x = 250 m.
  const int ni = 20, nj = 3;
  const double dx = 50.0;
  std::string ic = "BEGSCL\nND " + std::to_string(ni * nj) + "\nNAME Water_Level\nTS 0 0\n";
  for (int k = 0; k < ni * nj; ++k) ic += "-1.0\n";
  ic += "ENDDS\n";
  BasinRun b(ni, nj, dx, [&](int i, int) { return 2.0 - (i - 0.5) * dx / 250.0; },
             std::string("SOLUTION_SCHEME ") + c.scheme +
                 "\nRIEMANN_SOLVER HLL\nEXPLICIT_ORDER 1\nBOTTOM_FRICTION_COEF_CONSTANT 0\n"
                 "USE_MIXING_TERMS OFF\nUSE_WALL_FRICTION_TERMS OFF\nINITIAL_CONDITION_FILE lake_ic.dat\n"
                 "HYDRO_TIMESTEP " +
                 std::to_string(c.dt) + "\nDURATION_RUN 1\n",
             {{"lake_ic.dat", ic}});
  int wet = 0;
  for (int i = 1; i <= grid.ncells; ++i) wet += flow.state.iwet(i);
  ASSERT_EQ(wet, 5 * nj);  // the lake covers the five cells west of x = 250 m
  b.step(30);
  for (int i = 1; i <= grid.ncells; ++i) {
    EXPECT_LT(std::fabs(flow.state.u(i)), 1e-6f) << "cell " << i;
    EXPECT_LT(std::fabs(flow.state.v(i)), 1e-6f) << "cell " << i;
    if (flow.state.iwet(i) == 1) EXPECT_NEAR(flow.state.eta(i), -1.0f, 1e-5f) << "cell " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Schemes, LakeAtRest,
                         ::testing::Values(LakeCase{"IMPLICIT", 30.0}, LakeCase{"EXPLICIT", 5.0},
                                           LakeCase{"SEMI_IMPLICIT", 5.0}),
                         [](const auto& info) { return std::string(info.param.scheme); });

}  // namespace
