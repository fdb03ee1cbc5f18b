// Manning's n left behind by the steps of a run that reads it only now and then: the run set-up
// finds the readers, and a catch-up gives, bit for bit, the Manning's n a step that formed it
// every time would hold, from the depth the step's friction saw rather than the depth the step
// ended with.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "flow/flow_run_case.hpp"

namespace {
using namespace tav;

struct LagCase {
  const char* label;
  const char* cards;
  bool depth_moves;  // the step changes the depth after its friction call (explicit steps)
};

// Explicit order 1 and 2, semi-implicit; a drag coefficient and a roughness height (the depth
// cap of 10 m lies between the shallow and the deep end of the basin).
const LagCase kLagCases[] = {
    {"explicit order 1, drag coefficient",
     "SOLUTION_SCHEME EXPLICIT\nEXPLICIT_ORDER 1\nBOTTOM_FRICTION_COEF_CONSTANT 0.0025\n", true},
    {"explicit order 2, drag coefficient",
     "SOLUTION_SCHEME EXPLICIT\nEXPLICIT_ORDER 2\nBOTTOM_FRICTION_COEF_CONSTANT 0.0025\n", true},
    {"explicit order 1, roughness height", "SOLUTION_SCHEME EXPLICIT\nEXPLICIT_ORDER 1\nROUGHNESS_HEIGHT_CONSTANT 5 mm\n",
     true},
    // The semi-implicit step forms its friction from the depth it ends with.
    {"semi-implicit, drag coefficient", "SOLUTION_SCHEME SEMI_IMPLICIT\nBOTTOM_FRICTION_COEF_CONSTANT 0.0025\n", false},
};

struct Snapshot {
  int ncells;
  Array1<real> h, u, v, manning;
};

// The depth the last friction call saw: kept apart with the dynamic roughness only.
real friction_depth(int i) {
  return fric.work.manning_depth.allocated() ? fric.work.manning_depth(i) : fric.work.depth(i);
}

// A sloping closed basin, 6 to 14 m deep, whose tilted surface sloshes: the depth of every cell
// changes from step to step.
Snapshot run_steps(const LagCase& c, bool every_step, int steps, bool& each_step_found) {
  flowtest::BasinRun basin(16, 4, 50.0, [](int i, int) { return 6.0 + 0.5 * i; },
                           std::string(c.cards) + "USE_WALL_FRICTION_TERMS OFF\nHYDRO_TIMESTEP 1\nDURATION_RUN 1\n");
  basin.set_state([](double x, double) { return 0.2 * std::cos(3.14159265358979 * x / 800.0); });
  each_step_found = fric.settings.manning_each_step;
  if (every_step) fric.settings.manning_each_step = true;
  basin.step(steps);
  Snapshot s{grid.ncells, flow.state.h, flow.state.u, flow.state.v, fric.work.manning};
  if (!every_step) {
    EXPECT_TRUE(fric.work.manning_behind);
    // The depth an explicit step ends with is not the one its friction saw: n from it is another n.
    bool differs = false;
    for (int i = 1; i <= grid.ncells; ++i)
      differs = differs || fric_manning_from_cd(flow.settings.grav, fric.work.cfrict(i), flow.state.h(i), 10.0f) !=
                               fric_manning_from_cd(flow.settings.grav, fric.work.cfrict(i),
                                                    friction_depth(i), 10.0f);
    EXPECT_EQ(differs, c.depth_moves);
    fric_manning_update();
    EXPECT_FALSE(fric.work.manning_behind);
    s.manning = fric.work.manning;
  }
  return s;
}

void expect_same_bits(int n, const Array1<real>& a, const Array1<real>& b, const char* name) {
  for (int i = 1; i <= n; ++i)
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a(i)), std::bit_cast<std::uint32_t>(b(i))) << name << " cell " << i;
}

TEST(FrictionManningLag, CatchUpGivesTheEveryStepValues) {
  for (const LagCase& c : kLagCases) {
    SCOPED_TRACE(c.label);
    bool found_lag = true, found_every = true;
    const Snapshot lag = run_steps(c, false, 7, found_lag);
    const Snapshot every = run_steps(c, true, 7, found_every);
    // Neither flux boundaries nor sediment: the set-up lets the steps leave Manning's n behind.
    EXPECT_FALSE(found_lag);
    EXPECT_FALSE(found_every);
    expect_same_bits(lag.ncells, lag.h, every.h, "h");
    expect_same_bits(lag.ncells, lag.u, every.u, "u");
    expect_same_bits(lag.ncells, lag.v, every.v, "v");
    expect_same_bits(lag.ncells, lag.manning, every.manning, "manning");
    // Against the formula n = sqrt(cd min(h, 10)^(1/3) / g) at a depth of 6 to 14 m: n of
    // roughly 0.02 to 0.03 s/m^(1/3) for these roughnesses.
    ASSERT_EQ(lag.ncells, 64);
    for (int i = 1; i <= lag.ncells; ++i) {
      EXPECT_GT(lag.manning(i), 0.015f) << i;
      EXPECT_LT(lag.manning(i), 0.035f) << i;
    }
  }
}

}  // namespace
