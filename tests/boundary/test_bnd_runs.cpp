// Whole runs driven by open boundaries under each solution scheme (implicit; explicit of second
// order and semi-implicit at time steps near their stability limits), without advection, mixing
// or wall friction: a river filling a closed basin (volume balance), uniform flow in a sloping
// channel between a discharge and a level boundary (Manning normal depth), and a tide entering a
// channel closed at its far end (linear long-wave amplification).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "common/run_vars.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "output/h5dump_util.hpp"
#include "support/testutil.hpp"

namespace {
using namespace tav;
using tavtest::contains;
using tavtest::TempDir;

const std::string kPlain =
    "USE_ADVECTION_TERMS OFF\nUSE_MIXING_TERMS OFF\nUSE_WALL_FRICTION_TERMS OFF\n";

// A solution scheme with the time steps [s] of the three runs and the relative accuracy of the
// river's volume gain. The explicit (second order) and semi-implicit steps run at gravity-wave
// Courant numbers sqrt(g h) dt / dx near 0.8, below their stable step of about 1, except the
// explicit river: beside its flux boundary the explicit step is stable only to about 0.65 (at
// either order). The semi-implicit level equation is solved to a tolerance, so the river's
// volume closes to 1e-4.
struct Scheme {
  const char* name;
  const char* cards;
  int dt_river, dt_channel, dt_tide;
  double river_tol;
};

const Scheme kSchemes[] = {
    {"Implicit", "", 60, 600, 600, 0.005},
    {"Explicit", "SOLUTION_SCHEME EXPLICIT\nEXPLICIT_ORDER 2\n", 4, 16, 40, 1e-4},
    {"SemiImplicit", "SOLUTION_SCHEME SEMI_IMPLICIT\n", 8, 20, 40, 1e-4},
};

class BndRuns : public ::testing::TestWithParam<Scheme> {
 protected:
  std::string scheme_cards(int dt) const {
    return std::string(GetParam().cards) + "HYDRO_TIMESTEP " + std::to_string(dt) + "\n";
  }
};

std::string block(const std::string& bid, int id, const std::string& forcing) {
  return "BOUNDARY_BEGIN\nCELLSTRING " + bid + " " + std::to_string(id) + "\n" + forcing + "BOUNDARY_END\n";
}

// 100 m^3/s into a closed basin 10 m deep for one hour: the water volume sum (eta - zb) A of the
// levels written at 0 and 1 h grows by Q t = 3.6e5 m^3.
TEST_P(BndRuns, RiverFillsBasin) {
  TempDir dir;
  std::string depths;
  for (int k = 0; k < 30; ++k) depths += "10\n";
  dir.write("b_grid.cart", "GRID_TYPE REGULAR\nGRID_NUMBER_CELLS_X 6\nGRID_NUMBER_CELLS_Y 5\nGRID_RESOLUTION_X 100\n"
                           "GRID_RESOLUTION_Y 100\nGRID_DEPTHS_BEGIN\n" + depths + "GRID_DEPTHS_END\n");
  dir.write("b.bid", "1\n3\n7 13 19\n");  // the west edge away from the corners
  dir.write("b.tacards", "TAV_VERSION 5.0\nGRID_FILE b_grid.cart\n" + scheme_cards(GetParam().dt_river) +
                             "DURATION_RUN 1.0\nDURATION_RAMP 0 hrs\nTIME_LIST_1 1 0 1 1\nWSE_OUT_TIMES_LIST 1\n"
                             "MANNINGS_N_CONSTANT 0.025\n" + kPlain +
                             block("b.bid", 1, "FLUX_BEGIN\nFLUX_VALUE 100 m^3/s/boundary\nEND\n") +
                             "END_PARAMETERS\n");
  const auto r = tavtest::run_tav("b.tacards", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_FALSE(contains(r.output, "Problem distributing flow")) << r.output;
  const std::vector<double> eta = tavtest::h5_values(dir.file("b_wse.h5"), "/Simulation/Water_Elevation/Values");
  ASSERT_EQ(eta.size(), 60u);
  double gain = 0;  // the bed is the same under both records: the volume change is sum d(eta) A
  for (std::size_t i = 0; i < 30; ++i) gain += (eta[30 + i] - eta[i]) * 1e4;
  EXPECT_NEAR(gain, 3.6e5, GetParam().river_tol * 3.6e5);
}

// Uniform flow in a channel 10 km long on a slope of 1e-4 with n = 0.025: a discharge of
// 1.2699 m^2/s per width is carried at the Manning normal depth h = (q n / S^0.5)^(3/5) = 2.00 m,
// held by a level 2 m above the bed of the outflow edge (bed -2 m there, level 0). The channel is
// three 100 m cells wide (380.97 m^3/s) and starts at rest at normal depth.
TEST_P(BndRuns, NormalDepthInAChannel) {
  TempDir strings;
  const int ni = 100;
  auto column = [&](int i) {
    return "3\n" + std::to_string(i) + " " + std::to_string(ni + i) + " " + std::to_string(2 * ni + i) + "\n";
  };
  const std::string bid = strings.write("ch.bid", "2\n" + column(1) + column(ni));
  const double slope = 1e-4, dx = 100.0, len = ni * dx;
  auto bed = [&](double x) { return -2.0 + slope * (len - x); };
  flowtest::BasinRun basin(ni, 3, dx, [&](int i, int) { return -bed((i - 0.5) * dx); },
                           scheme_cards(GetParam().dt_channel) +
                               "DURATION_RUN 12\nDURATION_RAMP 1 hrs\nMANNINGS_N_CONSTANT 0.025\n" + kPlain +
                               block(bid, 1, "FLUX_BEGIN\nFLUX_VALUE 380.97 m^3/s/boundary\nEND\n") +
                               block(bid, 2, "WSE_BEGIN\nWSE_CONSTANT 0.0\nEND\n"));
  basin.set_state([&](double x, double) { return bed(x) + 2.0; });
  basin.step(12 * 3600 / GetParam().dt_channel);
  for (int i = ni / 4; i <= 3 * ni / 4; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(flow.state.h(grid.idact(j * ni + i)), 2.0, 0.02) << "column " << i;
}

// A tide of 0.10 m at 28.984 deg/h entering a channel 40 km long and 10 m deep, closed at the
// east end: linear long-wave theory gives A / cos(kL) = 0.1186 m at the closed end, in phase
// with the forcing (k = w / sqrt(g h), kL = 0.5675). Fitted over the second day; the channel
// starts from the still level of the set-up.
TEST_P(BndRuns, TideAmplifiedAtClosedEnd) {
  TempDir strings;
  const int ni = 80, nj = 3;
  const std::string bid = strings.write("t.bid", "1\n3\n1 81 161\n");
  flowtest::BasinRun basin(ni, nj, 500.0, [](int, int) { return 10.0; },
                         scheme_cards(GetParam().dt_tide) +
                             "DURATION_RUN 48\nDURATION_RAMP 6 hrs\nMANNINGS_N_CONSTANT 0.012\n" + kPlain +
                             block(bid, 1, "HARMONIC_BEGIN\nHARMONIC 28.9841042 0.10 0.0\nEND\n"));
  const double w = 28.9841042 * M_PI / 180.0;  // rad/h
  // Least squares of eta = a cos(wt) + b sin(wt) + c at the closed end.
  double s[3][3] = {}, r[3] = {};
  const int cell = grid.idact(ni + ni);  // middle row, east end
  for (int n = 1; n <= 48 * 3600 / GetParam().dt_tide; ++n) {
    basin.step();
    if (static_cast<double>(run.timehrs) < 24.0) continue;
    const double t = static_cast<double>(run.timehrs);
    const double phi[3] = {std::cos(w * t), std::sin(w * t), 1.0};
    for (int a = 0; a < 3; ++a) {
      r[a] += phi[a] * flow.state.eta(cell);
      for (int b = 0; b < 3; ++b) s[a][b] += phi[a] * phi[b];
    }
  }
  // Solve the 3 x 3 normal equations by Cramer's rule.
  auto det = [](double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  double x[2];
  for (int k = 0; k < 2; ++k) {
    double m[3][3];
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) m[a][b] = b == k ? r[a] : s[a][b];
    x[k] = det(m) / det(s);
  }
  const double amp = std::hypot(x[0], x[1]), phase = std::atan2(x[1], x[0]) * 180.0 / M_PI;
  const double kl = w / 3600.0 / std::sqrt(9.81 * 10.0) * 40000.0;
  EXPECT_NEAR(kl, 0.5675, 1e-3);
  EXPECT_NEAR(amp, 0.10 / std::cos(kl), 0.03 * 0.1186);
  // In phase, to within the friction lag.
  EXPECT_NEAR(phase, 0.0, 4.0);
}

// A river whose flux boundary lies on a bank 1 m above the still water of a closed basin, under
// the dynamic roughness (which a dry cell forms at zero depth): no face of the string is wet, so
// the boundary warns that it carries nothing and the run goes on to its end with the basin's
// water unchanged, dry bank included.
TEST_P(BndRuns, FluxOnDryCellsCarriesNothing) {
  TempDir strings;
  const int ni = 6, nj = 5;
  const std::string bid = strings.write("bank.bid", "1\n3\n7 13 19\n");  // the west column, inner rows
  flowtest::BasinRun basin(ni, nj, 100.0, [](int i, int) { return i == 1 ? -1.0 : 2.0; },
                           scheme_cards(GetParam().dt_river) +
                               "DURATION_RUN 0.2\nDURATION_RAMP 0 hrs\nBOTTOM_ROUGHNESS_METHOD DYNAMIC\n" + kPlain +
                               block(bid, 1, "FLUX_BEGIN\nFLUX_VALUE 100 m^3/s/boundary\nEND\n"));
  basin.set_state([](double, double) { return 0.0; }, nullptr, true);  // the bank holds no water
  const double v0 = flowtest::BasinRun::volume();
  EXPECT_NEAR(v0, 2.0 * 1e4 * (ni - 1) * nj, 1e-3);
  basin.step(720 / GetParam().dt_river);
  EXPECT_NEAR(run.timehrs, 0.2f, 1e-5f);
  EXPECT_NEAR(flowtest::BasinRun::volume(), v0, 1e-6 * v0);
  for (int i = 1; i <= grid.ncells; ++i) ASSERT_TRUE(std::isfinite(flow.state.eta(i))) << i;
  const std::string con = basin.console();
  EXPECT_TRUE(contains(con, "Problem distributing flow at flux boundary")) << con.substr(0, 3000);
  EXPECT_TRUE(contains(con, "  Calculated Flux:   0.000000E+00 m^3/s")) << con.substr(0, 3000);
}

INSTANTIATE_TEST_SUITE_P(Schemes, BndRuns, ::testing::ValuesIn(kSchemes),
                         [](const ::testing::TestParamInfo<Scheme>& i) { return std::string(i.param.name); });

// A sand channel 2 m deep between dry banks 1 m above the still water, fed 60 m^3/s at the west
// and held at level 0 at the east, under the dynamic roughness: the clear inflow erodes the
// channel bed while the banks, whose roughness is formed at zero depth, keep theirs; every level
// and bed stays a number to the end of the run.
TEST(BndDryRuns, DryBankBesideAnErodingChannel) {
  TempDir strings;
  const int ni = 10, nj = 5;
  const std::string bid = strings.write("ch.bid", "2\n3\n11 21 31\n3\n20 30 40\n");
  flowtest::BasinRun basin(ni, nj, 10.0, [&](int, int j) { return j == 1 || j == nj ? -1.0 : 2.0; },
                           "HYDRO_TIMESTEP 60\nDURATION_RUN 0.5\nDURATION_RAMP 0.1 hrs\nBOTTOM_ROUGHNESS_METHOD DYNAMIC\n"
                           "CALC_SEDIMENT_TRANSPORT ON\nCONSTANT_GRAIN_SIZE 0.2 mm\nTRANSPORT_FORMULA SOULSBY\n"
                           "SEDIMENT_INFLOW_BC CLEAR_WATER\nADAPTATION_LENGTH_TOTAL 50.0\n" +
                               block(bid, 1, "FLUX_BEGIN\nFLUX_VALUE 60 m^3/s/boundary\nEND\n") +
                               block(bid, 2, "WSE_BEGIN\nWSE_CONSTANT 0.0\nEND\n"));
  basin.set_state([](double, double) { return 0.0; }, nullptr, true);
  const Array1<real> zb0 = grid.state.zb;
  basin.step(30);
  EXPECT_NEAR(run.timehrs, 0.5f, 1e-5f);
  double deepest = 0.0;
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      const int c = grid.idact((j - 1) * ni + i);
      ASSERT_TRUE(std::isfinite(grid.state.zb(c)) && std::isfinite(flow.state.eta(c))) << c;
      const double dz = grid.state.zb(c) - zb0(c);
      if (j == 1 || j == nj) EXPECT_EQ(dz, 0.0) << "bank cell " << c;
      else deepest = std::min(deepest, dz);
    }
  EXPECT_LT(deepest, -1e-5);
}

}  // namespace
