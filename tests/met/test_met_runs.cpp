// Whole runs with meteorological forcing: the wind set-up of a closed basin against the steady
// balance g h d(eta)/dx = tau/rho, the inverse barometer at a water-level boundary, station winds
// weighted to the cells, and the settings summary on the console and in the log.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "base/fixfmt.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_card_deck.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "met/met_vars.hpp"
#include "met/met_wind.hpp"
#include "output/h5dump_util.hpp"
#include "support/testutil.hpp"

namespace {
using namespace tav;
using tavtest::TempDir;

// Mean surface slope along x of the middle half of the middle row over 18-24 h of a closed basin
// ni x 3 cells of dx metres, 2 m deep, Manning 0.025, driven by the wind the cards give (ramped
// over 6 h) for 24 h at a step of 900 s.
double mean_setup_slope(int ni, double dx, const std::string& wind_cards,
                        const std::vector<std::pair<std::string, std::string>>& files) {
  flowtest::BasinRun basin(ni, 3, dx, [](int, int) { return 2.0; },
                           "HYDRO_TIMESTEP 900\nDURATION_RUN 24\nDURATION_RAMP 6 hrs\nMANNINGS_N_CONSTANT 0.025\n" +
                               wind_cards,
                           files);
  basin.set_state([](double, double) { return 0.0; });
  double sum = 0.0;
  int count = 0;
  for (int n = 1; n <= 24 * 4; ++n) {
    basin.step();
    if (static_cast<double>(run.timehrs) < 18.0) continue;
    // Least-squares slope of eta along x over the middle half.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int m = 0;
    for (int i = ni / 4 + 1; i <= 3 * ni / 4; ++i) {
      const int c = grid.idact(ni + i);
      const double x = grid.x(c), e = flow.state.eta(c);
      sx += x;
      sy += e;
      sxx += x * x;
      sxy += x * e;
      ++m;
    }
    sum += (m * sxy - sx * sy) / (m * sxx - sx * sx);
    ++count;
  }
  return sum / count;
}

// At rest the surface slope balances the stress of a 10 m/s wind: g h d(eta)/dx = 0.0012 Cd W^2
// with Cd = (0.4 / (14.56 - 2 ln 10))^2 = 1.6146e-3, so the slope is 1.9375e-4 / (9.81 * 2) =
// 9.875e-6, rising downwind.
double setup_slope() {
  const double cd = wind_drag_coef(10.0f);
  EXPECT_NEAR(cd, 1.6146e-3, 0.0005e-3);
  return 0.0012 * cd * 100.0 / (9.81 * 2.0);
}

// A wind curve of 10 m/s from 270 deg over a basin 10 km by 600 m: rising eastward.
TEST(MetSetUpRun, WindSetUpInAClosedBasin) {
  const double expect = setup_slope();
  const double slope = mean_setup_slope(50, 200.0, "WIND_SPEED_CURVE spd.xys\nWIND_DIRECTION_CURVE dir.xys\n",
                                        {{"spd.xys", "XYS 1 2\n0 10\n100 10\n"}, {"dir.xys", "XYS 1 2\n0 270\n100 270\n"}});
  EXPECT_NEAR(slope, expect, 0.03 * expect) << "slope " << slope << ", expected " << expect;
}

// The same set-up on a basin 5 km long from the wind taken relative to the current (at rest the
// relative wind is the wind) and from a met station, in both frames.
struct SetUpCase {
  const char* name;
  const char* cards;
};

const SetUpCase kSetUps[] = {
    {"CurveLagrangian", "WIND_SPEED_CURVE spd.xys\nWIND_DIRECTION_CURVE dir.xys\nWIND_REFERENCE_FRAME LAGRANGIAN\n"},
    {"StationEulerian",
     "MET_STATION_BEGIN\nNAME A\nCOORDINATES 2500 300\nWIND_SPEED_CURVE spd.xys\nWIND_DIRECTION_CURVE dir.xys\nEND\n"},
    {"StationLagrangian",
     "WIND_REFERENCE_FRAME LAGRANGIAN\nMET_STATION_BEGIN\nNAME A\nCOORDINATES 2500 300\nWIND_SPEED_CURVE spd.xys\n"
     "WIND_DIRECTION_CURVE dir.xys\nEND\n"},
};

class MetSetUp : public ::testing::TestWithParam<SetUpCase> {};

TEST_P(MetSetUp, SlopeBalancesTheStress) {
  const double expect = setup_slope();
  const double slope = mean_setup_slope(25, 200.0, GetParam().cards,
                                        {{"spd.xys", "XYS 1 2\n0 10\n100 10\n"}, {"dir.xys", "XYS 1 2\n0 270\n100 270\n"}});
  EXPECT_NEAR(slope, expect, 0.03 * expect) << "slope " << slope << ", expected " << expect;
}

INSTANTIATE_TEST_SUITE_P(Met, MetSetUp, ::testing::ValuesIn(kSetUps),
                         [](const ::testing::TestParamInfo<SetUpCase>& i) { return std::string(i.param.name); });

// A pressure 1000 Pa below the ambient 101325 Pa over water held at 0 m by a level boundary
// raises the level everywhere by 1000 / (9.81 * 1025) = 0.09945 m, and no further.
TEST(MetBarometer, InverseBarometer) {
  TempDir strings;
  const int ni = 10, nj = 3;
  const std::string bid = strings.write("w.bid", "1\n3\n1 11 21\n");
  flowtest::BasinRun basin(ni, nj, 500.0, [](int, int) { return 5.0; },
                           "HYDRO_TIMESTEP 300\nDURATION_RUN 6\nDURATION_RAMP 1 hrs\nMANNINGS_N_CONSTANT 0.025\n"
                           "WATER_DENSITY 1025\nPRESSURE_CURVE p.xys\n"
                           "BOUNDARY_BEGIN\nCELLSTRING " + bid + " 1\nWSE_BEGIN\nWSE_CONSTANT 0.0\nEND\nBOUNDARY_END\n",
                           {{"p.xys", "XYS 1 2\n0 100325\n10 100325\n"}});
  basin.set_state([](double, double) { return 0.0; });
  const double expect = 1000.0 / (9.81 * 1025.0);
  for (int hour = 1; hour <= 6; ++hour) {
    basin.step(12);
    if (hour < 4) continue;
    for (int i = 1; i <= grid.ncells; ++i) EXPECT_NEAR(flow.state.eta(i), expect, 0.01 * expect) << "hour " << hour;
  }
}

// A north wind of 10 m/s at (-1000, 150) and an east wind of 10 m/s at (3000, 150), power 1:
// each cell's wind is (-10 w_B, -10 w_A) with the inverse-distance weights of its centre.
TEST(MetRuns, StationWindsWeightedToTheCells) {
  flowtest::BasinRun basin(
      4, 3, 100.0, [](int, int) { return 2.0; },
      "HYDRO_TIMESTEP 300\nDURATION_RUN 1\nDURATION_RAMP 0 hrs\n"
      "MET_STATION_BEGIN\nNAME A\nCOORDINATES -1000 150\nWIND_SPEED_CURVE a.xys\nWIND_DIRECTION_CURVE an.xys\nEND\n"
      "MET_STATION_BEGIN\nNAME B\nCOORDINATES 3000 150\nWIND_SPEED_CURVE a.xys\nWIND_DIRECTION_CURVE be.xys\nEND\n",
      {{"a.xys", "XYS 1 1\n0 10\n"}, {"an.xys", "XYS 1 1\n0 0\n"}, {"be.xys", "XYS 1 1\n0 90\n"}});
  basin.set_state([](double, double) { return 0.0; });
  basin.step(2);
  for (int i = 1; i <= grid.ncells; ++i) {
    const double da = std::hypot(grid.xglob(i) + 1000.0, grid.yglob(i) - 150.0);
    const double db = std::hypot(grid.xglob(i) - 3000.0, grid.yglob(i) - 150.0);
    const double wa = (1 / da) / (1 / da + 1 / db), wb = 1 - wa;
    EXPECT_NEAR(met.work.wind_u(i), -10.0 * wb, 1e-4) << i;
    EXPECT_NEAR(met.work.wind_v(i), -10.0 * wa, 1e-4) << i;
    const double w = std::hypot(10.0 * wa, 10.0 * wb);
    EXPECT_NEAR(met.work.wind_tauyc(i), -0.0012 * wind_drag_coef(static_cast<real>(w)) * w * 10.0 * wa, 1e-8) << i;
  }
}

// The summary of a wind curve (two XYS files of three points), a drag scale factor of 2, two
// stations, a pressure curve, an ambient pressure of 1013 mb and a rain rate, in order, on the
// console and in the log alike.
TEST(MetRuns, SummaryOnConsoleAndLog) {
  const std::string three = "XYS 1 3\n0 5\n1 5\n2 5\n";
  flowtest::BasinRun basin(
      4, 3, 100.0, [](int, int) { return 2.0; },
      "HYDRO_TIMESTEP 300\nDURATION_RUN 1\nWIND_SPEED_CURVE s.xys\nWIND_DIRECTION_CURVE d.xys\n"
      "WIND_DRAG_SCALE_FACTOR 2\nAMBIENT_ATM_PRESSURE 1013\nRAIN_VALUE 0.01\nPRESSURE_CURVE p.xys\n"
      "MET_STATION_BEGIN\nNAME North\nCOORDINATES 0 500\nWIND_SPEED_CURVE s.xys\nWIND_DIRECTION_CURVE d.xys\nEND\n"
      "MET_STATION_BEGIN\nNAME South\nCOORDINATES 0 -500\nPOWER_PARAMETER 8\nWIND_SPEED_CURVE s.xys\n"
      "WIND_DIRECTION_CURVE d.xys\nEND\n",
      {{"s.xys", three}, {"d.xys", three}, {"p.xys", "XYS 1 2\n0 101000\n10 101000\n"}});
  const std::string folder = basin.dir().folder();
  const std::vector<std::string> want = {
      "Wind Forcing:                   ON",
      "  Wind Speed:                   " + folder + "s.xys",
      "  Wind Direction:               " + folder + "d.xys",
      "    Length of Wind Data:              3",
      "  Anemometer Height:            10.000 m",
      "  Drag Coefficient Factor:      2.000",
      "  Reference frame:              EULERIAN",
      "  Reference frame:              EULERIAN",
      "  Number of Met Stations:           2",
      "  Met Station:                  North",
  };
  const std::vector<std::string> tail = {
      "    Power Parameter:            5.000",
      "    Time Series Length:             3",
      "    File:                       " + folder + "s.xys",
      "    Path:                       " + folder + "d.xys",
      "",
      "Atm Pressure Forcing:           ON",
      "  Pressure Curve:               " + folder + "p.xys",
      "  Ambient Atm Pressure:         101300.00 Pa",
      "",
      "Precipitation/Evaporation:      ON",
      "  Precipitation:                0.01 m/hr",
      "  Evaporation:                  0.00 m/hr",
  };
  for (const std::string& text : {basin.console(), tavtest::read_file(basin.dir().file("TAV_DIAG.txt"))}) {
    const std::vector<std::string> lines = tavtest::split_lines(text);
    EXPECT_TRUE(flowtest::has_lines(lines, want)) << text;
    EXPECT_TRUE(flowtest::has_lines(lines, tail)) << text;
    EXPECT_TRUE(tavtest::contains(text, "    Power Parameter:            1.000")) << text;
  }
}

}  // namespace

namespace {

// The bundled wind-driven example runs to its end and piles water against the east shore: at
// 12 h the level difference across the basin approaches the set-up 9.875e-6 x 9600 m = 0.095 m.
TEST(MetExample, WindExampleRuns) {
  TempDir dir;
  std::filesystem::copy(std::string(TAV_SOURCE_DIR) + "/examples/wind_basin", dir.path(),
                        std::filesystem::copy_options::recursive);
  const auto r = tavtest::run_tav("wind_basin.tacards", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(tavtest::contains(r.output, "END OF SIMULATION")) << r.output;
  EXPECT_TRUE(tavtest::contains(r.output, "Wind Forcing:                   ON")) << r.output;
  const std::vector<double> eta =
      tavtest::h5_values(dir.file("wind_basin_sol.h5"), "/Simulation/Water_Elevation/Values");
  ASSERT_EQ(eta.size(), 150u);
  const double rise = eta[75 + 25 + 24] - eta[75 + 25];  // middle row at 12 h, east minus west
  EXPECT_NEAR(rise, 0.0948, 0.15 * 0.0948);
}

}  // namespace

namespace {

struct BadCase {
  const char* cards;
  const char* file;  // a file written beside the cards ("" none)
  const char* text;
  const char* message;
  const char* named = "";  // a further line of the message
};

const BadCase kBad[] = {
    {"PRESSURE_CURVE p.h5 /Pressure\n", "p.h5", "not a model data file", "Invalid file format for pressure curve"},
    {"PRESSURE_CURVE p.xys\n", "p.xys", "XYS 1 0\n\n", "No points in atmospheric pressure curve file: "},
    {"MET_STATION_BEGIN\nNAME A\nCOORDINATES 0 0\nFILE missing.xys\nEND\n", "", "",
     "Could not Find Meteorological File: "},
    {"MET_STATION_BEGIN\nNAME 44013\nCOORDINATES 0 0\nPATH ./\nEND\n", "", "", "Could not find Met Station File: "},
    {"WIND_SPEED_CURVE s.xys\nWIND_DIRECTION_CURVE d.xys\n", "s.xys", "XYS 1 1\n0 5\n",
     "Time series length in wind speed and direction "},
    {"WIND_SPEED_CURVE w.dat\n", "w.dat", "0 5\n", "Invalid file format for wind curve:"},
    {"OCEANWEATHER_WIND_FILE storm.win\n", "", "", "Could not find wind/pressure file: "},
    // Pressure curves give Pa: none, or millibars, would move the boundary levels by metres.
    {"PRESSURE_CURVE p.xys\n", "p.xys", "XYS 1 3\n0 101325\n1 0\n2 101325\n",
     "Atmospheric pressure curve holds a pressure outside 85000 to 110000 Pa: ", "  Point 2 at 1.0000 hrs: 0.00 Pa"},
    {"PRESSURE_CURVE p.xys\n", "p.xys", "XYS 1 2\n0 1013\n1 1013\n",
     "Atmospheric pressure curve holds a pressure outside 85000 to 110000 Pa: ", "  Point 1 at 0.0000 hrs: 1013.00 Pa"},
    {"PRESSURE_CURVE p.xys\n", "p.xys", "XYS 1 -2\n0 101325\n", "Problem reading header of XYS file: ",
     "  Line 1: the number of points is negative: -2"},
};

// Each stops the set-up with its message (its first line; the file is named on the next).
TEST(MetRuns, BadInputStops) {
  for (const BadCase& c : kBad) {
    std::vector<std::pair<std::string, std::string>> files;
    if (*c.file) files.emplace_back(c.file, c.text);
    if (std::string(c.message).rfind("Time series", 0) == 0) files.emplace_back("d.xys", "XYS 1 2\n0 5\n1 5\n");
    std::string what = "no error";
    flowtest::BasinRun::failed_setup_console().clear();
    try {
      flowtest::BasinRun run(3, 3, 100.0, [](int, int) { return 2.0; }, std::string("HYDRO_TIMESTEP 300\nDURATION_RUN 1\n") + c.cards,
                             files);
    } catch (const FatalError& e) {
      what = e.what();
    }
    EXPECT_EQ(what, rtrim(c.message)) << c.cards;
    const std::string& out = flowtest::BasinRun::failed_setup_console();
    EXPECT_TRUE(tavtest::contains(out, c.named)) << out;
  }
}

// A pressure curve and a wind curve that end before the run warn once each at the set-up, naming
// the file and the last time, and not again as the steps pass their end.
TEST(MetRuns, CurvesEndingBeforeTheRunWarnOnce) {
  flowtest::BasinRun basin(3, 3, 100.0, [](int, int) { return 2.0; },
                           "HYDRO_TIMESTEP 300\nDURATION_RUN 1\nPRESSURE_CURVE p.xys\nWIND_SPEED_CURVE s.xys\n"
                           "WIND_DIRECTION_CURVE d.xys\n",
                           {{"p.xys", "XYS 1 2\n0 101325\n0.5 101325\n"},
                            {"s.xys", "XYS 1 2\n0 5\n0.25 5\n"},
                            {"d.xys", "XYS 1 2\n0 90\n0.25 90\n"}});
  basin.step(12);
  const std::string out = basin.console();
  const std::string folder = basin.dir().folder();
  const std::string pw = "WARNING: Forcing series ends before the end of the run: atmospheric pressure curve " +
                         folder + "p.xys\n  Last time: 0.5000 hrs, the run ends at 1.0000 hrs\n";
  const std::string sw = "WARNING: Forcing series ends before the end of the run: wind curve " + folder +
                         "s.xys\n  Last time: 0.2500 hrs";
  EXPECT_TRUE(tavtest::contains(out, pw)) << out;
  EXPECT_TRUE(tavtest::contains(out, sw)) << out;
  int warnings = 0;
  for (std::size_t p = out.find("Forcing series ends"); p != std::string::npos;
       p = out.find("Forcing series ends", p + 1))
    ++warnings;
  EXPECT_EQ(warnings, 2) << out;
}

// The explicit and semi-implicit steps apply no wind stress: the set-up says so.
TEST(MetRuns, EulerianWindUnderExplicitSchemeWarns) {
  flowtest::BasinRun basin(3, 3, 100.0, [](int, int) { return 2.0; },
                           "SOLUTION_SCHEME EXPLICIT\nHYDRO_TIMESTEP 5\nDURATION_RUN 1\nWIND_SPEED_CURVE s.xys\n"
                           "WIND_DIRECTION_CURVE s.xys\n",
                           {{"s.xys", "XYS 1 1\n0 5\n"}});
  EXPECT_TRUE(tavtest::contains(basin.console(), "Wind stress is applied by the IMPLICIT scheme only"))
      << basin.console();
}

}  // namespace
