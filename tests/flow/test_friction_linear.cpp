// Linear bed friction, whose bed stress is rho r h U: the stress of a current from the first
// friction call on, and a steady channel current that every solution scheme keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "flow/flow_run_case.hpp"
#include "flow/flow_start_fields.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "grid/grid_vars.hpp"
#include "support/testutil.hpp"

using namespace tav;
using flowtest::BasinRun;

namespace {

constexpr double kG = 9.81;
constexpr double kR = 0.002;  // linear friction coefficient [1/s]

// A basin set up at rest and then set moving at 0.3 m/s, 2 m deep: the first friction call, whose
// previous effective velocity is that of the water at rest, gives the stress rho r h U and the
// momentum terms' coefficient cd ue = r h in every cell; so does a second call at another speed.
TEST(LinearFriction, StressOfTheCurrentFromTheFirstCall) {
  BasinRun b(4, 3, 10.0, [](int, int) { return 2.0; },
             "LINEAR_BOTTOM_FRICTION_COEF_CONSTANT 0.002\nHYDRO_TIMESTEP 1\nDURATION_RUN 1\n");
  for (double u : {0.3, 0.05}) {
    SCOPED_TRACE(u);
    b.set_state([](double, double) { return 0.0; }, [u](double, double) { return u; });
    fric_coef();
    const double rho = flow.settings.rhow;
    for (int i = 1; i <= grid.ncells; ++i) {
      ASSERT_NEAR(fric.work.taubm(i), rho * kR * 2.0 * u, 1e-5 * rho * kR * 2.0 * u) << "cell " << i;
      ASSERT_NEAR(fric.work.cfrict(i) * fric.work.uelwc(i), kR * 2.0, 1e-5 * kR * 2.0) << "cell " << i;
    }
  }
}

// A channel 500 m long and 30 m wide, 2 m deep, carries 0.4 m^2/s per metre of width (0.2 m/s)
// from a discharge boundary at the west to a level boundary at the east, under linear friction
// and nothing else: the steady state has g h deta/dx = -r q, a level falling 2 cm along the
// channel, and u = q/h. Started in that state, every cell keeps its velocity to 1 % and its level
// to 2 mm over the first 30 steps of each scheme.
class LinearFrictionChannel : public ::testing::TestWithParam<const char*> {};

TEST_P(LinearFrictionChannel, SteadyCurrentStaysSteady) {
  const int ni = 50, nj = 3;
  const double dx = 10.0, h0 = 2.0, q = 0.4, L = ni * dx;
  const double slope = kR * q / (kG * h0);
  tavtest::TempDir data;
  data.write("in.bid", "1\n3\n1 51 101\n");
  data.write("out.bid", "1\n3\n50 100 150\n");
  BasinRun b(ni, nj, dx, [h0](int, int) { return h0; },
             std::string("SOLUTION_SCHEME ") + GetParam() +
                 "\nLINEAR_BOTTOM_FRICTION_COEF_CONSTANT 0.002\nUSE_MIXING_TERMS OFF\nUSE_WALL_FRICTION_TERMS OFF\n"
                 "HYDRO_TIMESTEP 1\nDURATION_RUN 1\nDURATION_RAMP 0\n"
                 "BOUNDARY_BEGIN\nCELLSTRING " + data.file("in.bid") + " 1\nFLUX_BEGIN\nFLUX_VALUE 12 m^3/s/boundary\n"
                 "END\nBOUNDARY_END\nBOUNDARY_BEGIN\nCELLSTRING " + data.file("out.bid") + " 1\nWSE_BEGIN\n"
                 "WSE_CONSTANT 0.0\nEND\nBOUNDARY_END\n");
  auto eta = [&](double x) { return slope * (L - x); };
  b.set_state([&](double x, double) { return eta(x); }, [&](double x, double) { return q / (h0 + eta(x)); });
  flowtest::derive_start_fields();
  double worst_u = 0.0, worst_eta = 0.0;
  for (int n = 1; n <= 30; ++n) {
    b.step();
    for (int i = 1; i <= grid.ncells; ++i) {
      const double x = grid.x(i);
      worst_u = std::max(worst_u, std::fabs(flow.state.u(i) / (q / (h0 + eta(x))) - 1.0));
      worst_eta = std::max(worst_eta, std::fabs(flow.state.eta(i) - eta(x)));
    }
  }
  EXPECT_LT(worst_u, 0.01);
  EXPECT_LT(worst_eta, 0.002);
}

INSTANTIATE_TEST_SUITE_P(Schemes, LinearFrictionChannel, ::testing::Values("IMPLICIT", "EXPLICIT", "SEMI_IMPLICIT"));

}  // namespace
