// Whole runs driven by open boundaries under the implicit scheme, without advection, mixing or
// wall friction: a river filling a closed basin (volume balance) and uniform flow in a sloping
// channel between a discharge and a level boundary (Manning normal depth).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "flow/flow_run_case.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "support/testutil.hpp"

namespace {
using namespace tav;
using tavtest::contains;
using tavtest::TempDir;

const std::string kPlain =
    "USE_ADVECTION_TERMS OFF\nUSE_MIXING_TERMS OFF\nUSE_WALL_FRICTION_TERMS OFF\n";

std::string block(const std::string& bid, int id, const std::string& forcing) {
  return "BOUNDARY_BEGIN\nCELLSTRING " + bid + " " + std::to_string(id) + "\n" + forcing + "BOUNDARY_END\n";
}

// 100 m^3/s into a closed basin 10 m deep for one hour: the cumulative balance stores Q t.
TEST(BndRuns, RiverFillsBasin) {
  TempDir dir;
  std::string depths;
  for (int k = 0; k < 30; ++k) depths += "10\n";
  dir.write("b_grid.cart", "GRID_TYPE REGULAR\nGRID_NUMBER_CELLS_X 6\nGRID_NUMBER_CELLS_Y 5\nGRID_RESOLUTION_X 100\n"
                           "GRID_RESOLUTION_Y 100\nGRID_DEPTHS_BEGIN\n" + depths + "GRID_DEPTHS_END\n");
  dir.write("b.bid", "1\n3\n7 13 19\n");  // the west edge away from the corners
  dir.write("b.tacards", "GRID_FILE b_grid.cart\nHYDRO_TIMESTEP 60\nDURATION_RUN 1.0\nDURATION_RAMP 0 hrs\n"
                         "WATER_BALANCE ON\nMANNINGS_N_CONSTANT 0.025\n" + kPlain +
                         block("b.bid", 1, "FLUX_BEGIN\nFLUX_VALUE 100 m^3/s/boundary\nEND\n") + "END_PARAMETERS\n");
  const auto r = tavtest::run_tav("b.tacards", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_FALSE(contains(r.output, "Problem distributing flow")) << r.output;
  const std::size_t last = r.output.rfind("Storage, Net Efflux");
  ASSERT_NE(last, std::string::npos) << r.output;
  const std::size_t c = r.output.find(" Cumulative", last);
  ASSERT_NE(c, std::string::npos);
  std::istringstream line(r.output.substr(c + 11, 80));
  double storage = 0, efflux = 0;
  line >> storage >> efflux;
  EXPECT_NEAR(storage, 3.6e5, 0.005 * 3.6e5);
  EXPECT_NEAR(efflux, -3.6e5, 0.005 * 3.6e5);
}

// Uniform flow in a channel 10 km long on a slope of 1e-4 with n = 0.025: a discharge of
// 1.2699 m^2/s per width is carried at the Manning normal depth h = (q n / S^0.5)^(3/5) = 2.00 m,
// held by a level 2 m above the bed of the outflow edge (bed -2 m there, level 0). The channel is
// three 100 m cells wide (380.97 m^3/s) and starts at rest at normal depth.
TEST(BndRuns, NormalDepthInAChannel) {
  TempDir strings;
  const int ni = 100;
  auto column = [&](int i) {
    return "3\n" + std::to_string(i) + " " + std::to_string(ni + i) + " " + std::to_string(2 * ni + i) + "\n";
  };
  const std::string bid = strings.write("ch.bid", "2\n" + column(1) + column(ni));
  const double slope = 1e-4, dx = 100.0, len = ni * dx;
  auto bed = [&](double x) { return -2.0 + slope * (len - x); };
  flowtest::BasinRun basin(ni, 3, dx, [&](int i, int) { return -bed((i - 0.5) * dx); },
                           "HYDRO_TIMESTEP 120\nDURATION_RUN 12\nDURATION_RAMP 1 hrs\nMANNINGS_N_CONSTANT 0.025\n" + kPlain +
                               block(bid, 1, "FLUX_BEGIN\nFLUX_VALUE 380.97 m^3/s/boundary\nEND\n") +
                               block(bid, 2, "WSE_BEGIN\nWSE_CONSTANT 0.0\nEND\n"));
  basin.set_state([&](double x, double) { return bed(x) + 2.0; });
  basin.step(360);
  for (int i = ni / 4; i <= 3 * ni / 4; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(flow.state.h(grid.idact(j * ni + i)), 2.0, 0.02) << "column " << i;
}

}  // namespace
