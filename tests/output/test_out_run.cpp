// Whole runs of a small bay through the built program, looking into the result files with h5dump.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>

#include "output/h5dump_util.hpp"
#include "output/series_util.hpp"
#include "support/testutil.hpp"

namespace {

using tavtest::count;
using tavtest::h5dump;

// A 3 x 2 grid: cell 2 inactive, cell 5 with its bed above the still water (dry).
constexpr const char* kGrid =
    "GRID_TYPE REGULAR\nGRID_VERSION 1.0\nGRID_ANGLE 0.0 deg\nGRID_ORIGIN_X 0.0 m\nGRID_ORIGIN_Y 0.0 m\n"
    "GRID_NUMBER_CELLS_X 3\nGRID_NUMBER_CELLS_Y 2\nGRID_RESOLUTION_X 10.0 m\nGRID_RESOLUTION_Y 10.0 m\n"
    "GRID_DEPTHS_BEGIN\n2.0 -999 2.0 2.0 -0.5 2.0\nGRID_DEPTHS_END\n";

std::string deck(const std::string& version, const std::string& extra = "") {
  return "TAV_VERSION " + version +
         "\nGRID_FILE bay_grid.cart\nSTARTING_DATE_TIME 2014-01-01 00:00:00\nHYDRO_TIMESTEP 600\nDURATION_RUN 24\n"
         "TIME_LIST_1 1 0 24 1\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n"
         // A closed bay of single cells between walls: without ponding the wet/dry pass would dry
         // every cell unlinked to a boundary, and without the narrow-channel switch every dead end.
         "WATER_PONDING ON\nNARROW_CHANNELS ON\n" +
         extra + "END_PARAMETERS\n";
}

class BayRun : public ::testing::Test {
 protected:
  void SetUp() override { dir.write("bay_grid.cart", kGrid); }
  tavtest::RunResult run(const std::string& cards) {
    dir.write("bay.tacards", cards);
    return tavtest::run_tav("bay.tacards", dir.path().string());
  }
  tavtest::TempDir dir;
};

TEST_F(BayRun, WaterLevelAndVelocityFiles) {
  const auto r = run(deck("5.0"));
  ASSERT_EQ(r.status, 0) << r.output;
  // WSE and VEL are due together at every output time: one progress line per time.
  EXPECT_EQ(tavtest::count_of(r.output, " WRITING GLOBAL OUTPUT - "), 25u) << r.output;
  const std::string wse = dir.file("bay_wse.h5");
  const std::string vel = dir.file("bay_vel.h5");

  const std::string times = h5dump("-m %.17g -d /Simulation/Water_Elevation/Times", wse);
  EXPECT_NE(times.find("DATASPACE  SIMPLE { ( 25 ) / ( H5S_UNLIMITED ) }"), std::string::npos) << times;
  for (int t = 0; t <= 24; ++t)
    EXPECT_NE(times.find("(" + std::to_string(t) + "): " + std::to_string(t) + (t < 24 ? "," : "\n")),
              std::string::npos)
        << t << times;

  const std::string attrs = h5dump("-A -m %.17g", wse);
  EXPECT_EQ(attrs.find("NumTimes"), std::string::npos);
  EXPECT_NE(h5dump("-a /Simulation/Water_Elevation/TimeUnits", wse).find("(0): \"Hours\""), std::string::npos);
  EXPECT_NE(h5dump("-m %.17g -a /Simulation/Water_Elevation/Reftime", wse).find("(0): 2456658.5\n"),
            std::string::npos);
  EXPECT_NE(attrs.find("DATASET \"nullvalue\""), std::string::npos);
  EXPECT_NE(h5dump("-d /Simulation/Water_Elevation/PROPERTIES/nullvalue", wse).find("(0): -999"),
            std::string::npos);

  // Inactive (2) and dry (5) cells hold the null value and stay out of the extremes.
  const std::string values = h5dump("-d /Simulation/Water_Elevation/Values -s 24,0 -c 1,6", wse);
  EXPECT_NE(values.find("(24,0): 0, -999, 0, 0, -999, 0"), std::string::npos) << values;
  const std::string mins = h5dump("-d /Simulation/Water_Elevation/Mins", wse);
  EXPECT_EQ(mins.find("-999"), std::string::npos) << mins;

  const std::string va = h5dump("-A", vel);
  EXPECT_NE(va.find("GROUP \"Current_Velocity\""), std::string::npos) << va;
  EXPECT_NE(va.find("ATTRIBUTE \"LocalCoords\""), std::string::npos);
  EXPECT_NE(va.find("GROUP \"Current_Magnitude\""), std::string::npos);
  const std::string vv = h5dump("-d /Simulation/Current_Velocity/Values -s 0,0,0 -c 1,6,2", vel);
  EXPECT_NE(vv.find("DATASPACE  SIMPLE { ( 25, 6, 2 )"), std::string::npos) << vv;
  EXPECT_NE(vv.find("(0,0,0): 0, 0,"), std::string::npos) << vv;
  EXPECT_NE(vv.find("(0,1,0): -999, -999,"), std::string::npos) << vv;
  EXPECT_NE(vv.find("(0,4,0): -999, -999,"), std::string::npos) << vv;
}

TEST_F(BayRun, GroupFilesByVersionAndColdStartRemovesOldFiles) {
  struct Case {
    const char* version;
    const char* files_present;
    const char* files_absent;
  };
  const Case cases[] = {{"3.7", "bay_sol.h5", "bay_wse.h5"}, {"3.8", "bay_wse.h5", "bay_sol.h5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // Leftovers of an earlier run that a cold start must not append to.
    std::filesystem::remove(dir.file(c.files_absent));
    dir.write(c.files_present, "old");
    const auto r = run(deck(c.version));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(std::filesystem::exists(dir.file(c.files_absent)));
    const std::string list = h5dump("-n", dir.file(c.files_present));
    EXPECT_NE(list.find("group      /Simulation/Water_Elevation"), std::string::npos) << list;
    EXPECT_EQ(list.find("Current_Velocity") != std::string::npos, std::string(c.version) == "3.7") << list;
  }
}

// Groups whose modules do not run stay off; the eddy viscosity has a group of its own.
TEST_F(BayRun, GroupsFollowTheModulesThatRun) {
  const auto r = run(deck("5.0", "EDDY_OUT_TIMES_LIST 1\nSED_OUT_TIMES_LIST 1\nWAVE_OUT_TIMES_LIST 1\n"
                                 "MORPH_OUT_TIMES_LIST 1\n"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(h5dump("-n", dir.file("bay_visc.h5")).find("/Simulation/Eddy_Viscosity/Values"), std::string::npos);
  for (const char* f : {"bay_sed.h5", "bay_wave.h5", "bay_morph.h5"})
    EXPECT_FALSE(std::filesystem::exists(dir.file(f))) << f;
  EXPECT_EQ(tavtest::count_of(r.output, " WRITING GLOBAL OUTPUT - "), 25u);
}

TEST_F(BayRun, CompressedDatasetsWithCompressionCard) {
  const auto r = run(deck("5.0", "XMDF_COMPRESSION ON\n"));
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string p = h5dump("-p -d /Simulation/Water_Elevation/Values", dir.file("bay_wse.h5"));
  EXPECT_NE(p.find("DEFLATE"), std::string::npos) << p;
}

TEST_F(BayRun, ResultFileThatCannotBeRemovedStops) {
  // A folder in place of the water-level file cannot be removed as a file.
  std::filesystem::create_directories(dir.file("bay_wse.h5") + "/inner");
  const auto r = run(deck("5.0"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("ERROR: Could not access output file bay_wse.h5"), std::string::npos) << r.output;
}

}  // namespace

namespace {

// Bed-friction datasets without a time list of their own go with the velocities into their file.
TEST_F(BayRun, FrictionFollowsTheVelocities) {
  const auto r = run(deck("5.0", "MEAN_BED_SHEAR_STRESS_OUTPUT ON\n"));
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string list = h5dump("-n", dir.file("bay_vel.h5"));
  EXPECT_NE(list.find("/Simulation/Bed_Shear_Stress_Mean/Values"), std::string::npos) << list;
  EXPECT_NE(list.find("/Simulation/Current_Velocity/Values"), std::string::npos) << list;
  // With a list (the velocities') the friction group also writes the roughness and Manning's n.
  EXPECT_NE(list.find("/Simulation/Mannings_Coefficient/Values"), std::string::npos) << list;
  EXPECT_FALSE(std::filesystem::exists(dir.file("bay_fric.h5")));
  const std::string t = h5dump("-H -d /Simulation/Bed_Shear_Stress_Mean/Values", dir.file("bay_vel.h5"));
  EXPECT_NE(t.find("DATASPACE  SIMPLE { ( 25, 6 )"), std::string::npos) << t;
}

}  // namespace

namespace {

// Levels and currents listed every 45 s over an hour (81 times) with a 30 s step: half of the
// listed times lie half-way between two steps. Each is written once, at a step within half a step
// of it, under the listed time, by every scheme; the ASCII super files, which test the same groups
// after the XMDF writer at each step, write the same times. With listed times closer than a step
// (every 18 s), each step writes one of them.
// Its own suite (a ctest entry of its own) on the bay's fixture.
class ListedTimesRun : public BayRun {};

TEST_F(ListedTimesRun, EveryListedTimeWrittenOnce) {
  constexpr double kDt = 30.0;  // [s]
  struct Case {
    const char* scheme;
    const char* list;  // TIME_LIST_1 card values [h]
    double spacing;    // of the listed times [s]
    int count;         // times written
  };
  const Case cases[] = {
      {"IMPLICIT", "1 0 1 0.0125", 45.0, 81},
      {"EXPLICIT", "1 0 1 0.0125", 45.0, 81},
      {"EXPLICIT", "1 0 0.25 0.005", 18.0, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scheme) + " " + c.list);
    std::string cards = deck("5.0", "SOLUTION_SCHEME " + std::string(c.scheme) + "\nGLOBAL_SUPER_FILES ON\n");
    cards.replace(cards.find("HYDRO_TIMESTEP 600"), 18, "HYDRO_TIMESTEP 30");
    cards.replace(cards.find("DURATION_RUN 24"), 15, std::string("DURATION_RUN ") + (c.count == 81 ? "1" : "0.25"));
    cards.replace(cards.find("TIME_LIST_1 1 0 24 1"), 20, "TIME_LIST_1 " + std::string(c.list));
    const auto r = run(cards);
    ASSERT_EQ(r.status, 0) << r.output;
    for (const auto& [file, path, ncomp] : {std::tuple{"bay_wse.h5", "Simulation/Water_Elevation", 1},
                                           std::tuple{"bay_vel.h5", "Simulation/Current_Velocity", 2}}) {
      SCOPED_TRACE(path);
      const tavtest::Series s = tavtest::read_series(dir.file(file), path, 6, ncomp);
      ASSERT_EQ(s.times.size(), static_cast<std::size_t>(c.count));
      for (std::size_t k = 0; k < s.times.size(); ++k) {
        // A listed time, as the single-precision model time carries it [s].
        const double t = 3600.0 * s.times[k];
        const double listed = c.spacing * std::round(t / c.spacing);
        EXPECT_NEAR(t, listed, 1e-3) << k;
        if (c.spacing > kDt) {
          // Every listed time in turn.
          EXPECT_NEAR(t, c.spacing * static_cast<double>(k), 1e-3) << k;
        } else {
          // One per step, within half a step of it, each later than the one before.
          EXPECT_LE(std::fabs(t - kDt * static_cast<double>(k)), 0.5 * kDt) << k;
          if (k > 0) {
            EXPECT_GT(s.times[k], s.times[k - 1]) << k;
          }
        }
      }
    }
    std::ifstream sup(dir.file("bay_eta.dat"));
    const std::string text((std::istreambuf_iterator<char>(sup)), std::istreambuf_iterator<char>());
    EXPECT_EQ(tavtest::count_of(text, "TS 0 "), static_cast<std::size_t>(c.count));
    EXPECT_EQ(tavtest::count_of(r.output, " WRITING GLOBAL OUTPUT - "), static_cast<std::size_t>(c.count));
  }
}

}  // namespace

namespace {

// A closed square basin of 11 x 11 cells of 10 m, 10 m deep, turning as a solid body about the
// centre of its middle cell (55 m, 55 m): u = -w (y - 55), v = w (x - 55), given by an
// initial-condition file. At the start the velocity gradient datasets carry du/dy = -w,
// dv/dx = w and du/dx = dv/dy = 0, and the streamwise curvature of the circles is 1/r, in every
// interior cell, under each scheme. After two steps the walls have begun to turn the flow; the
// gradients written are those of the current written with them (central differences of the
// cell values on this uniform grid), not of an earlier state.
constexpr int kRotN = 11;
constexpr double kRotDx = 10.0;  // [m]
constexpr double kRotW = 1e-3;   // angular velocity [1/s]

std::string rotation_grid() {
  std::string g = "GRID_TYPE REGULAR\nGRID_VERSION 1.0\nGRID_ANGLE 0.0\nGRID_ORIGIN_X 0.0\nGRID_ORIGIN_Y 0.0\n"
                  "GRID_NUMBER_CELLS_X 11\nGRID_NUMBER_CELLS_Y 11\nGRID_RESOLUTION_X 10.0\nGRID_RESOLUTION_Y 10.0\n"
                  "GRID_DEPTHS_BEGIN\n";
  for (int n = 0; n < kRotN * kRotN; ++n) g += "10.0\n";
  return g + "GRID_DEPTHS_END\n";
}

double rot_x(int n) { return (n % kRotN + 0.5) * kRotDx - 55.0; }  // from the centre [m]
double rot_y(int n) { return (n / kRotN + 0.5) * kRotDx - 55.0; }

// The still level and the turning current, one value (pair) per cell in grid order.
std::string rotation_ic() {
  const std::string n = std::to_string(kRotN * kRotN);
  std::string t = "DATASET\nOBJTYPE \"grid2d\"\nBEGSCL\nND " + n + "\nNC " + n +
                  "\nNAME \"Water_Level\"\nTIMEUNITS seconds\nTS 0 0.0\n";
  for (int k = 0; k < kRotN * kRotN; ++k) t += "0.0\n";
  t += "ENDDS\nDATASET\nOBJTYPE \"grid2d\"\nBEGVEC\nND " + n + "\nNC " + n +
       "\nNAME \"Current_Velocity\"\nTIMEUNITS seconds\nTS 0 0.0\n";
  for (int k = 0; k < kRotN * kRotN; ++k)
    t += std::to_string(-kRotW * rot_y(k)) + " " + std::to_string(kRotW * rot_x(k)) + "\n";
  return t + "ENDDS\n";
}

TEST(RotationRun, VelocityGradientsAndCurvatureOfASolidBodyTurn) {
  // Without ponding the set-up builds the stencils on a closed basin whose every cell it takes as
  // dry; the initial condition wets them, and the stencils must follow.
  for (const char* ponding : {"ON", "OFF"})
  for (const char* scheme : {"IMPLICIT", "EXPLICIT", "SEMI_IMPLICIT"}) {
    SCOPED_TRACE(std::string(scheme) + ", ponding " + ponding);
    tavtest::TempDir dir;
    dir.write("rot_grid.cart", rotation_grid());
    dir.write("rot_ic.dat", rotation_ic());
    dir.write("rot.tacards",
              std::string("TAV_VERSION 5.0\nGRID_FILE rot_grid.cart\nSTARTING_DATE_TIME 2014-01-01 00:00:00\n"
                          "HYDRO_TIMESTEP 0.5\nDURATION_RUN 0.00025\nRAMP_DURATION 0\n"
                          "TIME_SERIES_1 2 0 0.00025\nVEL_OUT_TIMES_LIST 1\nINITIAL_CONDITION_FILE rot_ic.dat\n"
                          "VELOCITY_GRADIENT_OUTPUT ON\nSTREAMWISE_CURVATURE_OUTPUT ON\nWATER_PONDING ") +
                  ponding + "\nSOLUTION_SCHEME " + scheme + "\nEND_PARAMETERS\n");
    const auto r = tavtest::run_tav("rot.tacards", dir.path().string());
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string vel_file = dir.file("rot_vel.h5");
    auto read = [&](const char* name) {
      return tavtest::read_series(vel_file, std::string("Simulation/") + name, kRotN * kRotN, 1);
    };
    const tavtest::Series dux = read("dux"), duy = read("duy"), dvx = read("dvx"), dvy = read("dvy");
    const tavtest::Series curv = read("Streamwise_Curvature");
    const tavtest::Series vel = tavtest::read_series(vel_file, "Simulation/Current_Velocity", kRotN * kRotN, 2);
    ASSERT_EQ(duy.steps.size(), 2u);
    ASSERT_EQ(vel.steps.size(), 2u);
    for (int n = 0; n < kRotN * kRotN; ++n) {
      const int i = n % kRotN, j = n / kRotN;
      if (i == 0 || j == 0 || i == kRotN - 1 || j == kRotN - 1) continue;
      const auto k = static_cast<std::size_t>(n);
      EXPECT_NEAR(duy.steps[0][k], -kRotW, 0.02 * kRotW) << "cell " << n + 1;
      EXPECT_NEAR(dvx.steps[0][k], kRotW, 0.02 * kRotW) << "cell " << n + 1;
      EXPECT_NEAR(dux.steps[0][k], 0.0, 0.02 * kRotW) << "cell " << n + 1;
      EXPECT_NEAR(dvy.steps[0][k], 0.0, 0.02 * kRotW) << "cell " << n + 1;
      const double rr = std::hypot(rot_x(n), rot_y(n));
      if (rr > 0.0) {
        EXPECT_NEAR(curv.steps[0][k], 1.0 / rr, 0.02 / rr) << "cell " << n + 1;
      }
      // Component c of the written current at the cell d cells along the grid order.
      auto at = [&](int d, int c) { return static_cast<double>(vel.steps[1][static_cast<std::size_t>(2 * (n + d) + c)]); };
      const double tol = 1e-4 * kRotW;
      EXPECT_NEAR(dux.steps[1][k], (at(1, 0) - at(-1, 0)) / (2 * kRotDx), tol) << "cell " << n + 1;
      EXPECT_NEAR(duy.steps[1][k], (at(kRotN, 0) - at(-kRotN, 0)) / (2 * kRotDx), tol) << "cell " << n + 1;
      EXPECT_NEAR(dvx.steps[1][k], (at(1, 1) - at(-1, 1)) / (2 * kRotDx), tol) << "cell " << n + 1;
      EXPECT_NEAR(dvy.steps[1][k], (at(kRotN, 1) - at(-kRotN, 1)) / (2 * kRotDx), tol) << "cell " << n + 1;
    }
  }
}

}  // namespace
