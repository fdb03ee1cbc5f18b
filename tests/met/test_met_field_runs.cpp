// Whole runs with gridded wind and pressure fields: the single-file block and summary, space and
// time interpolation of records onto the cells, the fleet and Oceanweather files on a UTM grid,
// the cached wind-to-flow coefficients, the atmospheric pressure tilt of a closed basin against
// g h d(eta)/dx = -(h / rho) dp/dx, and the input that stops a run.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "coords/proj.hpp"
#include "flow/flow_card_deck.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "met/met_vars.hpp"
#include "met_field_files.hpp"
#include "met/met_wind.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

namespace {
using namespace tav;

// The runs point the log into their own folders, which go with them.
class MetFieldRuns : public ::testing::Test {
 protected:
  void SetUp() override { tavtest::reset_modules(); }
};
using MetFieldUnits = MetFieldRuns;

using Files = std::vector<std::pair<std::string, std::string>>;

// One record of a single file on a grid of nrow x ncol nodes, rows from y0 down by dy, columns
// from x0 on by dx: one line "u v p" per node, rows outer.
std::string single_record(int nrow, int ncol, double y0, double x0, double dy, double dx,
                          const std::function<std::string(double, double)>& node) {
  std::string s;
  for (int i = 1; i <= nrow; ++i)
    for (int j = 1; j <= ncol; ++j) s += node(x0 + (j - 1) * dx, y0 - (i - 1) * dy) + "\n";
  return s;
}

std::string num(double v) { return fmt::format("{:.6f}", v); }

// The linear field u = 5 + 1e-3 x, v = -2 + 5e-4 y at a standard pressure.
std::string linear(double x, double y) { return num(5 + 1e-3 * x) + " " + num(-2 + 5e-4 * y) + " 101325"; }
std::string calm(double, double) { return "0 0 101325"; }

// A 3 x 13 field grid from (-200, 400) by 200 m rows and 50 m columns holds the 4 x 3 basin of
// 100 m cells with its ghost cells: records at 0 h (calm), 1 h and 2 h (the linear field).
const std::string kSingleFile = single_record(3, 13, 400, -200, 200, 50, calm) +
                                single_record(3, 13, 400, -200, 200, 50, linear) +
                                single_record(3, 13, 400, -200, 200, 50, linear);
std::string single_block(const std::string& file) {
  return "WIND_PRESSURE_SINGLE_BEGIN\nFILE " + file +
         "\nGRID_PARAMETERS 3 13 400 -200 200 50\nTIME_INCREMENT 1 hrs\n"
         "OUTPUT_GRID_FILE wind_grid.xyz\nUNDEFINED_VELOCITY -999\nWIND_PRESSURE_SINGLE_END\n";
}

std::string basic(int hours, int dt) {
  return "HYDRO_TIMESTEP " + std::to_string(dt) + "\nDURATION_RUN " + std::to_string(hours) +
         "\nDURATION_RAMP 0 hrs\n";
}

// The block takes four lines; the summary names the file without its folder with the field
// grid's projection and no pressure lines; the grid file has 39 lines of x, y and the anemometer
// height; the cell wind grows from the calm record at 0 h to the linear field at 1 h (exact,
// linear fields are bilinear-exact) and keeps it after the last record.
TEST_F(MetFieldRuns, SingleFileInSpaceAndTime) {
  tavtest::TempDir elsewhere;
  const std::string file = elsewhere.write("w.txt", kSingleFile);
  flowtest::BasinRun basin(4, 3, 100.0, [](int, int) { return 2.0; }, basic(3, 1800) + single_block(file));
  const std::vector<std::string> lines = tavtest::split_lines(basin.console());
  EXPECT_TRUE(flowtest::has_lines(lines, {" UNDEFINED_VELOCITY not found", " WIND_PRESSURE_SINGLE_END not found"}))
      << basin.console();
  EXPECT_TRUE(flowtest::has_lines(lines, {"  Wind Field:                   w.txt", "    Horizontal Projection",
                                          "      Coordinate System:        LOCAL",
                                          "      Units:                    METERS"}))
      << basin.console();
  EXPECT_FALSE(tavtest::contains(basin.console(), "Atm Pressure Forcing")) << basin.console();
  const std::vector<std::string> grid_lines =
      tavtest::split_lines(tavtest::read_file(basin.dir().file("wind_grid.xyz")));
  ASSERT_EQ(grid_lines.size(), 39u);
  for (const std::string& l : grid_lines) {
    std::istringstream in(l);
    double x = 0, y = 0, z = 0;
    in >> x >> y >> z;
    EXPECT_EQ(z, 10.0) << l;
  }
  basin.set_state([](double, double) { return 0.0; });
  const double factor[] = {0.5, 1.0, 1.0, 1.0, 1.0, 1.0};
  for (int n = 0; n < 6; ++n) {
    if (n > 0) basin.step();
    const double f = n == 0 ? 0.0 : factor[n - 1];
    for (int i = 1; i <= grid.ncells; ++i) {
      EXPECT_NEAR(met.work.wind_u(i), f * (5 + 1e-3 * grid.xglob(i)), 2e-4) << "step " << n << " cell " << i;
      EXPECT_NEAR(met.work.wind_v(i), f * (-2 + 5e-4 * grid.yglob(i)), 2e-4) << "step " << n << " cell " << i;
    }
  }
  EXPECT_TRUE(tavtest::contains(basin.console(), "End of Meteorologic Single File Reached")) << basin.console();
}

// A fleet file of 10 m/s from 90 deg everywhere: (-10, 0) in every cell.
TEST_F(MetFieldRuns, FleetEastWind) {
  std::string rec;
  for (const char* stamp : {"2013082700", "2013082701"}) {
    rec += std::string(stamp) + "\n";
    for (int k = 0; k < 9; ++k) rec += "10\n";
    for (int k = 0; k < 9; ++k) rec += "90\n";
  }
  flowtest::BasinRun basin(4, 3, 100.0, [](int, int) { return 2.0; },
                           basic(1, 1800) + "STARTING_DATE_TIME 2013-08-27 00:00:00 UTC\nWIND_FLEET_FILE f.txt\n"
                                            "WIND_GRID_PARAMETERS 3 3 600 -200 400 400\nWIND_TIME_INCREMENT 1 hrs\n",
                           {{"f.txt", rec}});
  basin.set_state([](double, double) { return 0.0; });
  basin.step();
  for (int i = 1; i <= grid.ncells; ++i) {
    EXPECT_NEAR(met.work.wind_u(i), -10.0, 1e-4) << i;
    EXPECT_NEAR(met.work.wind_v(i), 0.0, 1e-4) << i;
  }
}

// A 5 x 5 Oceanweather grid of 0.25 deg from 40 N 72 W, records at 18:00 and 19:00 of the run's
// first day, one value for every node.
std::string ow_file(const std::string& value, const std::string& second = "") {
  std::string s = "Oceanweather WIN/PRE Format\n";
  for (const char* date : {"201308271800", "201308271900"}) {
    s += mettest::ow_header(5, 5, 0.25, 40.0, -72.0, date) + "\n";
    for (int k = 0; k < 25; ++k) s += value + (k % 8 == 7 ? "\n" : " ");
    s += "\n";
    if (!second.empty()) {
      for (int k = 0; k < 25; ++k) s += second + (k % 8 == 7 ? "\n" : " ");
      s += "\n";
    }
  }
  return s;
}

const std::string kOwCards =
    "STARTING_DATE_TIME 2013-08-27 00:00:00 UTC\nOCEANWEATHER_BEGIN\nWIND_FILE storm.win\nPRESSURE_FILE storm.pre\n"
    "OCEANWEATHER_END\n";

// On a UTM grid near 40.6 N 71.4 W: from the zero field held at -1 h the wind grows to 10 x 10/19
// at 9 h and 10 m/s at 18 h; 1013.25 mb is 101325 Pa; every cell lies in a field quadrilateral
// whose weighted corners give back its centre (to 0.5 % of the 28 km quadrilateral, which the
// projection bends).
TEST_F(MetFieldRuns, OceanweatherOnUtmGrid) {
  ProjRec geo, utm;
  geo.hdatum = 1;
  geo.hproj = 0;
  geo.hunits = 4;
  utm.hdatum = 1;
  utm.hproj = 1;
  utm.hzone = 19;
  utm.hunits = 2;
  Array1<real> x(1), y(1);
  x(1) = -71.4f;
  y(1) = 40.6f;
  proj_horiz_conv(geo, utm, 1, x, y, {40.6f, true});
  std::string cart = "GRID_TYPE REGULAR\nGRID_ANGLE 0.0\nGRID_ORIGIN_X " + num(x(1)) + "\nGRID_ORIGIN_Y " + num(y(1)) +
                     "\nGRID_NUMBER_CELLS_X 3\nGRID_NUMBER_CELLS_Y 3\nGRID_RESOLUTION_X 1000\nGRID_RESOLUTION_Y 1000\n"
                     "GRID_DEPTHS_BEGIN\n";
  for (int k = 0; k < 9; ++k) cart += "10\n";
  cart += "GRID_DEPTHS_END\n";
  flowtest::BasinRun basin(
      3, 3, 1000.0, [](int, int) { return 10.0; },
      basic(18, 3600) + "GRID_FILE utm_grid.cart\nHORIZONTAL_PROJECTION_BEGIN\nDATUM NAD83\nSYSTEM UTM\nZONE 19\n"
                        "UNITS METERS\nHORIZONTAL_PROJECTION_END\n" + kOwCards,
      {{"utm_grid.cart", cart}, {"storm.win", ow_file("10", "0")}, {"storm.pre", ow_file("1013.25")}});
  const MetVars::Work& w = met.work;
  for (int i = 1; i <= grid.ncells; ++i) {
    const int r = w.wind_intp_ij(1, i), c = w.wind_intp_ij(2, i);
    ASSERT_GT(r, 0) << i;
    double sx = 0, sy = 0;
    const int di[] = {0, 1, 0, 1}, dj[] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k) {
      sx += w.wind_intp_wt(k + 1, i) * w.wind_grid_x(r + di[k], c + dj[k]);
      sy += w.wind_intp_wt(k + 1, i) * w.wind_grid_y(r + di[k], c + dj[k]);
    }
    EXPECT_NEAR(sx, grid.xglob(i), 140.0) << i;
    EXPECT_NEAR(sy, grid.yglob(i), 140.0) << i;
  }
  basin.set_state([](double, double) { return 0.0; });
  basin.step(9);
  for (int i = 1; i <= grid.ncells; ++i) EXPECT_NEAR(w.wind_u(i), 10.0 * 10.0 / 19.0, 1e-3) << i;
  basin.step(9);
  for (int i = 1; i <= grid.ncells; ++i) {
    EXPECT_NEAR(w.wind_u(i), 10.0, 1e-4) << i;
    EXPECT_NEAR(w.wind_v(i), 0.0, 1e-4) << i;
    EXPECT_NEAR(w.patm(i), 101325.0, 0.01) << i;
  }
  EXPECT_TRUE(tavtest::contains(basin.console(), "  Pressure Field:               storm.pre")) << basin.console();
}

// On a local grid the field grid cannot be converted: a warning, and the run goes on with the
// field grid's coordinates as they are.
TEST_F(MetFieldRuns, OceanweatherOnLocalGridWarns) {
  flowtest::BasinRun basin(3, 3, 1000.0, [](int, int) { return 10.0; }, basic(1, 3600) + kOwCards,
                           {{"storm.win", ow_file("10", "0")}, {"storm.pre", ow_file("1013.25")}});
  const std::vector<std::string> lines = tavtest::split_lines(basin.console());
  EXPECT_TRUE(tavtest::contains(basin.console(), "Cannot convert to a local horizontal projection")) << basin.console();
  EXPECT_TRUE(tavtest::contains(basin.console(), "   No horizontal projection conversion applied")) << basin.console();
  EXPECT_FLOAT_EQ(met.work.wind_grid_x(1, 1), -72.0f);
  EXPECT_FLOAT_EQ(met.work.wind_grid_y(1, 1), 41.0f);
  basin.set_state([](double, double) { return 0.0; });
  basin.step();
}

// The coefficient file beside the cards: 36 + 40 ncellsD bytes, read back by a second run with
// the same grids; a file whose first record is not 4 is deleted and rewritten; so is one with
// the right counts written for a grid that has since moved.
TEST_F(MetFieldRuns, CachedCoefficients) {
  tavtest::TempDir elsewhere;
  const std::string file = elsewhere.write("w.txt", kSingleFile);
  const std::string cards = basic(1, 1800) + single_block(file);
  auto depth = [](int, int) { return 2.0; };
  std::string cache;
  {
    flowtest::BasinRun first(4, 3, 100.0, depth, cards);
    EXPECT_TRUE(tavtest::contains(first.console(), " Calculating wind-to-flow interpolation coefficients"));
    EXPECT_TRUE(tavtest::contains(first.console(), " Saving wind-to-flow interpolation coefficients"));
    cache = tavtest::read_file(first.dir().file("Intpcoef_wndfl.bin"));
    ASSERT_EQ(cache.size(), 36u + 40u * static_cast<std::size_t>(grid.ncellsD));
    EXPECT_EQ(cache.substr(0, 16), std::string("\x04\0\0\0\x04\0\0\0\x04\0\0\0\x10\0\0\0", 16));
  }
  {
    flowtest::BasinRun second(4, 3, 100.0, depth, cards, {{"Intpcoef_wndfl.bin", cache}});
    EXPECT_TRUE(tavtest::contains(second.console(), " Reading wind-to-flow interpolation coefficients"));
    EXPECT_FALSE(tavtest::contains(second.console(), "Calculating")) << second.console();
  }
  std::string five = cache;
  five[4] = 5;
  {
    flowtest::BasinRun third(4, 3, 100.0, depth, cards, {{"Intpcoef_wndfl.bin", five}});
    EXPECT_TRUE(tavtest::contains(third.console(), " Calculating wind-to-flow interpolation coefficients"));
    EXPECT_EQ(tavtest::read_file(third.dir().file("Intpcoef_wndfl.bin")), cache);
  }
  {
    // Cells of 90 m: the same counts, other centres.
    flowtest::BasinRun moved(4, 3, 90.0, depth, cards, {{"Intpcoef_wndfl.bin", cache}});
    EXPECT_TRUE(tavtest::contains(moved.console(), " Calculating wind-to-flow interpolation coefficients"));
    EXPECT_NE(tavtest::read_file(moved.dir().file("Intpcoef_wndfl.bin")), cache);
  }
}

// A pressure rising 0.05 Pa/m eastward over a closed basin 10 km long, 10 m deep: the gradient
// field is 0.05 Pa/m and the surface settles to the slope -0.05 / (1025 x 9.81) = -4.9725e-6.
TEST_F(MetFieldRuns, PressureTiltInAClosedBasin) {
  tavtest::TempDir elsewhere;
  const std::string file = elsewhere.write(
      "p.txt", single_record(5, 9, 5000, -2000, 2000, 2000,
                             [](double x, double) { return "0 0 " + num(101325 + 0.05 * (x - 5000)); }));
  flowtest::BasinRun basin(
      10, 3, 1000.0, [](int, int) { return 10.0; },
      "HYDRO_TIMESTEP 1800\nDURATION_RUN 24\nDURATION_RAMP 2 hrs\nMANNINGS_N_CONSTANT 0.03\nWATER_DENSITY 1025\n"
      "ATM_PRES_SPATIAL_SMOOTH_ITER 0\nWIND_PRESSURE_SINGLE_FILE " + file +
          "\nWIND_PRESSURE_GRID_PARAM 5 9 5000 -2000 2000 2000\nWIND_PRESSURE_TIME_INCREMENT 1 hrs\n");
  basin.set_state([](double, double) { return 0.0; });
  basin.step(48);
  for (int i = 1; i <= grid.ncells; ++i) {
    EXPECT_NEAR(met.work.dpatmx(i), 0.05, 1e-4) << i;
    EXPECT_NEAR(met.work.dpatmy(i), 0.0, 1e-4) << i;
  }
  // Least-squares slope of the middle row.
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  const int m = 10;
  for (int i = 1; i <= m; ++i) {
    const int c = grid.idact(10 + i);
    const double x = grid.x(c), e = flow.state.eta(c);
    sx += x;
    sy += e;
    sxx += x * x;
    sxy += x * e;
  }
  const double slope = (m * sxy - sx * sy) / (m * sxx - sx * sx);
  const double expect = -0.05 / (1025.0 * 9.81);
  EXPECT_NEAR(slope, expect, 0.03 * std::fabs(expect)) << "slope " << slope;
}

struct FieldBadCase {
  const char* cards;
  const char* file;  // a file written beside the cards ("" none)
  const char* text;
  const char* message;
  const char* named = "";  // a further line of the message
};

#define SINGLE_3X3 "WIND_PRESSURE_SINGLE_FILE w.txt\nWIND_PRESSURE_GRID_PARAM 3 3 600 -200 400 400\n" \
                   "WIND_PRESSURE_TIME_INCREMENT 1 hrs\n"
#define CALM "0 0 101325\n"
// An Oceanweather wind file whose first record ends after 5 of its 25 x values, and one whose
// grid has no spacing.
const std::string kOwCut =
    "Oceanweather WIN/PRE Format\n" + mettest::ow_header(5, 5, 0.25, 40.0, -72.0, "201308271800") + "\n10 10 10 10 10\n";
const std::string kOwFlat = "Oceanweather WIN/PRE Format\n" +
                            mettest::ow_header(5, 5, 0.0, 40.0, -72.0, "201308271800") + "\n" + ow_file("10", "0");

// One calm record of a 3 x 3 field grid.
const char* const kNineCalm =
    "0 0 101325\n0 0 101325\n0 0 101325\n0 0 101325\n0 0 101325\n0 0 101325\n0 0 101325\n0 0 101325\n0 0 101325\n";

const FieldBadCase kFieldBad[] = {
    {"OCEANWEATHER_PRES_FILE storm.pre\n", "", "", "Cannot have variable pressure field without variable wind field"},
    {"WIND_FLEET_FILE f.txt\n", "f.txt", "2013082700\n", "Must specify wind grid size"},
    {"WIND_FLEET_FILE f.txt\nWIND_GRID_PARAMETERS 3 3 600 -200 400 400\n", "", "",
     "Could not find wind/pressure file: "},
    {"WIND_PRESSURE_SINGLE_FILE w.txt\nWIND_PRESSURE_GRID_PARAM 3 3 600 -200 400 400\n"
     "WIND_PRESSURE_TIME_INCREMENT 1 hrs\nWIND_PRESSURE_XY_FILE xy.txt\n",
     "w.txt", kNineCalm, "Could not find wind location/coordinate file: "},
    {"WIND_PRESSURE_SINGLE_FILE w.txt\nWIND_PRESSURE_GRID_PARAM 3 3 600 -200 400 400\n"
     "WIND_PRESSURE_TIME_INCREMENT 1 hrs\nWIND_PRESSURE_XY_FILE xy.txt\n",
     "xy.txt", "0 0\n1 1\n2 x\n3 3\n4 4\n5 5\n6 6\n7 7\n8 8\n", "Problem reading wind location/coordinate file: "},
    {"OCEANWEATHER_WIND_FILE storm.win\n", "storm.win", "title\niLat=  xx\n",
     "Problem reading wind grid from Oceanweather file"},
    {"WIND_PRESSURE_SINGLE_FILE w.txt\nWIND_PRESSURE_GRID_PARAM 3 3 600 -200 400 400\n"
     "WIND_PRESSURE_TIME_INCREMENT 1 hrs\n",
     "w.txt", "0 0 101325\n0 zero 101325\n0 0 101325\n0 0 101325\n0 0 101325\n0 0 101325\n0 0 101325\n0 0 101325\n"
     "0 0 101325\n", "Invalid format for Meteorologic Single File"},
    {"WIND_FLEET_FILE f.txt\nWIND_GRID_PARAMETERS 1 1 600 -200 400 400\nWIND_TIME_INCREMENT 1 hrs\n", "f.txt",
     "2013082700\n10\nninety\n", "Invalid format for Meteorologic Fleet File"},
    {"WIND_PRESSURE_SINGLE_FILE w.txt\nWIND_PRESSURE_GRID_PARAM 3 3 600 -200 400 400\n", "w.txt", "0 0 101325\n",
     "Wind/pressure time increment must be positive for a single file: "},
    // Values no wind or air pressure has: refused naming file, line and node.
    {SINGLE_3X3, "w.txt", CALM CALM CALM CALM "10000 0 101325\n" CALM CALM CALM CALM,
     "Invalid value in Meteorologic Single File: wind speed 1.0000E+04 m/s outside 0 to 100 m/s (x 1.0000E+04, "
     "y 0.0000E+00)",
     "  Line: 5"},
    {SINGLE_3X3, "w.txt", CALM CALM "0 0 0\n" CALM CALM CALM CALM CALM CALM,
     "Invalid value in Meteorologic Single File: pressure 0.0000E+00 Pa outside 85000 to 110000 Pa",
     "  Node: row 1, column 3"},
    {SINGLE_3X3, "w.txt", CALM CALM CALM CALM CALM CALM CALM CALM "5 0 1013\n",
     "Invalid value in Meteorologic Single File: pressure 1.0130E+03 Pa outside 85000 to 110000 Pa", "  Line: 9"},
    {"WIND_FLEET_FILE f.txt\nWIND_GRID_PARAMETERS 1 1 600 -200 400 400\nWIND_TIME_INCREMENT 1 hrs\n", "f.txt",
     "2013082700\n-5\n90\n", "Invalid value in Meteorologic Fleet File: wind speed -5.0000E+00 m/s outside 0 to 100 m/s",
     "  Line: 2"},
    // A file cut inside its first record, or inside a later one, leaves no record to run on.
    {SINGLE_3X3, "w.txt", CALM CALM CALM CALM CALM, "Invalid format for Meteorologic Single File",
     "  The file ends inside a record, at row 2, column 3 of 3 x 3"},
    {SINGLE_3X3, "w.txt", CALM CALM CALM CALM CALM CALM CALM CALM CALM CALM CALM,
     "Invalid format for Meteorologic Single File", "  The file ends inside a record, at row 1, column 3 of 3 x 3"},
    {"OCEANWEATHER_WIND_FILE storm.win\n", "storm.win", kOwCut.c_str(), "Missing data in Oceanweather Wind File",
     "  The record ends before its 5 x 5 x values"},
    // A grid without spacing, and one far larger than its file.
    {"OCEANWEATHER_WIND_FILE storm.win\n", "storm.win", kOwFlat.c_str(), "Wind grid spacing must be positive",
     "  Row spacing: 0.0000E+00, column spacing: 0.0000E+00"},
    {"WIND_PRESSURE_SINGLE_FILE w.txt\nWIND_PRESSURE_GRID_PARAM 50000 50000 600 -200 400 400\n"
     "WIND_PRESSURE_TIME_INCREMENT 1 hrs\n",
     "w.txt", CALM, "The wind grid is larger than the first record of the field file holds",
     "  Grid: 50000 rows x 50000 columns"},
};
#undef SINGLE_3X3
#undef CALM

// Each stops the set-up with its message (its first line; the file is named on the next).
TEST_F(MetFieldRuns, BadInputStops) {
  for (const FieldBadCase& c : kFieldBad) {
    Files files;
    if (*c.file) files.emplace_back(c.file, c.text);
    if (std::string(c.message).find("coordinate file") != std::string::npos && std::string(c.file) == "xy.txt")
      files.emplace_back("w.txt", kNineCalm);
    std::string what = "no error";
    flowtest::BasinRun::failed_setup_console().clear();
    try {
      flowtest::BasinRun run(3, 3, 100.0, [](int, int) { return 2.0; }, basic(1, 300) + c.cards, files);
    } catch (const FatalError& e) {
      what = e.what();
    }
    EXPECT_EQ(what, rtrim(c.message)) << c.cards;
    const std::string& out = flowtest::BasinRun::failed_setup_console();
    EXPECT_TRUE(tavtest::contains(out, c.named)) << out;
  }
}

// A 3 x 3 field grid 10 km wide about the origin, every node the same unless `node` says
// otherwise, as a one-record single file elsewhere; the basin of 4 x 3 cells of 100 m at the
// time the cards give.
struct UniformField {
  tavtest::TempDir elsewhere;
  std::string file;
  explicit UniformField(const std::function<std::string(int)>& node) {
    std::string s;
    for (int k = 1; k <= 9; ++k) s += node(k) + "\n";
    file = elsewhere.write("u.txt", s);
  }
  std::string cards(const std::string& kind = "WIND_PRESSURE_SINGLE_FILE") const {
    return kind + " " + file +
           "\nWIND_PRESSURE_GRID_PARAM 3 3 5000 -5000 5000 5000\nWIND_PRESSURE_TIME_INCREMENT 1 hrs\n";
  }
};

// At ramp 0 (the start of a ramped run) the wind is calm and the pressure is the ambient one,
// without a gradient.
TEST_F(MetFieldUnits, RampZeroGivesCalmAndAmbient) {
  UniformField f([](int k) { return "5 3 " + std::to_string(101500 + 10 * k); });
  flowtest::BasinRun basin(4, 3, 100.0, [](int, int) { return 2.0; },
                           "HYDRO_TIMESTEP 600\nDURATION_RUN 1\nDURATION_RAMP 2 hrs\nAMBIENT_ATM_PRESSURE 1010\n" +
                               f.cards());
  for (int i = 1; i <= grid.ncellsD; ++i) {
    EXPECT_EQ(met.work.wind_u(i), 0.0f) << i;
    EXPECT_EQ(met.work.patm(i), 101000.0f) << i;
  }
  for (int i = 1; i <= grid.ncells; ++i) EXPECT_EQ(met.work.dpatmx(i), 0.0f) << i;
}

// An anemometer at 5 m scales the winds by (10/5)^(1/7); a node at 100 m/s is left out and the
// weights of the others renormalised; pressures below 100000 Pa lie outside the interpolation's
// bounds and give the default pressure everywhere (millibars are refused on reading).
TEST_F(MetFieldUnits, HeightBoundsAndLowPressure) {
  UniformField f([](int k) { return std::string(k == 5 ? "100 0" : "5 0") + " 99000"; });
  flowtest::BasinRun basin(4, 3, 100.0, [](int, int) { return 2.0; },
                           basic(1, 600) + "ANEMOMETER_HEIGHT 5 m\n" + f.cards());
  const double scale = std::pow(2.0, 1.0 / 7.0);
  for (int i = 1; i <= grid.ncells; ++i) {
    EXPECT_NEAR(met.work.wind_u(i), 5.0 * scale, 1e-4) << i;
    EXPECT_EQ(met.work.patm(i), -9999.0f) << i;
  }
}

// A stress file: the cell stress is the field itself (no drag law), the frame Eulerian whatever
// the cards say, and neither wind velocity nor magnitude is written.
TEST_F(MetFieldUnits, StressFileCopiesTheStress) {
  UniformField f([](int) { return "0.0002 -0.0001 101325"; });
  flowtest::BasinRun basin(4, 3, 100.0, [](int, int) { return 2.0; },
                           basic(1, 600) + "WIND_REFERENCE_FRAME LAGRANGIAN\nWIND_MAG_OUTPUT ON\n" +
                               f.cards("STRESS_PRESSURE_SINGLE_FILE"));
  EXPECT_EQ(met.settings.wind_lagrangian, MetWindFrame::kEulerian);
  EXPECT_FALSE(out.settings.wind_on);
  EXPECT_FALSE(out.settings.windmag_on);
  for (int i = 1; i <= grid.ncells; ++i) {
    EXPECT_NEAR(met.work.wind_tauxc(i), 0.0002f, 1e-10) << i;
    EXPECT_NEAR(met.work.wind_tauyc(i), -0.0001f, 1e-10) << i;
  }
}

// On a grid turned by 90 deg the active cells take the wind in the grid's axes; ghost cells take
// the interpolated field unturned.
TEST_F(MetFieldUnits, GhostCellsAreNotRotated) {
  UniformField f([](int) { return "5 0 101325"; });
  std::string cart = "GRID_TYPE REGULAR\nGRID_ANGLE 90.0\nGRID_ORIGIN_X 0\nGRID_ORIGIN_Y 0\nGRID_NUMBER_CELLS_X 4\n"
                     "GRID_NUMBER_CELLS_Y 3\nGRID_RESOLUTION_X 100\nGRID_RESOLUTION_Y 100\nGRID_DEPTHS_BEGIN\n";
  for (int k = 0; k < 12; ++k) cart += "2\n";
  cart += "GRID_DEPTHS_END\n";
  flowtest::BasinRun basin(4, 3, 100.0, [](int, int) { return 2.0; },
                           basic(1, 600) + "GRID_FILE turned.cart\n" + f.cards(), {{"turned.cart", cart}});
  ASSERT_GT(grid.ncellsD, grid.ncells);
  for (int i = 1; i <= grid.ncells; ++i) {
    EXPECT_NEAR(std::hypot(met.work.wind_u(i), met.work.wind_v(i)), 5.0, 1e-4) << i;
    EXPECT_NEAR(met.work.wind_u(i), 0.0, 1e-4) << i;
  }
  for (int i = grid.ncells + 1; i <= grid.ncellsD; ++i) {
    EXPECT_NEAR(met.work.wind_u(i), 5.0, 1e-4) << i;
    EXPECT_NEAR(met.work.wind_v(i), 0.0, 1e-4) << i;
  }
}

}  // namespace
