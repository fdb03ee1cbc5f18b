// Wetting and drying on whole runs, under each of the three schemes: a lake at rest below the
// still level of the set-up, given by an initial-condition file, stays at rest (the gradient
// stencils follow the wet flags of the initial condition).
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
