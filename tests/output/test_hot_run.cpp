// Whole runs through the built program: a sloshing basin run straight through and run in two
// halves joined by a hot-start file give the same water levels and currents, also with a tide
// forced at its west end.
#include <gtest/gtest.h>
#include <hdf5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "output/series_util.hpp"
#include "support/testutil.hpp"

namespace {

using tavtest::count;

using namespace tav;

std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// A closed 20 km x 2 km basin, 10 m deep, of 1 km cells (20 x 2).
constexpr int kNi = 20, kNj = 2;
constexpr int kDx = 1000;

std::string grid_text() {
  const std::string dx = std::to_string(kDx);
  std::string g = "GRID_TYPE REGULAR\nGRID_VERSION 1.0\nGRID_ANGLE 0.0\nGRID_ORIGIN_X 0.0\nGRID_ORIGIN_Y 0.0\n"
                  "GRID_NUMBER_CELLS_X " + std::to_string(kNi) + "\nGRID_NUMBER_CELLS_Y " + std::to_string(kNj) +
                  "\nGRID_RESOLUTION_X " + dx + "\nGRID_RESOLUTION_Y " + dx + "\nGRID_DEPTHS_BEGIN\n";
  for (int n = 0; n < kNi * kNj; ++n) g += "10.0\n";
  return g + "GRID_DEPTHS_END\n";
}

// The starting level, tilted along the basin: 0.2 m at the west end to -0.2 m at the east end,
// one value per cell in grid order (rows from the south, columns from the west).
std::string tilted_level() {
  const std::string n = std::to_string(kNi * kNj);
  std::string t = "DATASET\nOBJTYPE \"grid2d\"\nBEGSCL\nND " + n + "\nNC " + n + "\nNAME \"Water_Level\"\nTIMEUNITS seconds\nTS 0 0.0\n";
  for (int j = 0; j < kNj; ++j)
    for (int i = 0; i < kNi; ++i) t += std::to_string(0.2 * (1.0 - 2.0 * (i + 0.5) / kNi)) + "\n";
  return t + "ENDDS\n";
}

std::string deck(double hours, const std::string& extra) {
  return "TAV_VERSION 5.0\nGRID_FILE basin_grid.cart\nSTARTING_DATE_TIME 2014-01-01 00:00:00\nHYDRO_TIMESTEP 300\nDURATION_RUN " +
         std::to_string(hours) +
         "\nRAMP_DURATION 0\nTIME_LIST_1 1 0 100 1\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\nWATER_PONDING ON\n" +
         extra + "END_PARAMETERS\n";
}

using tavtest::Series;

Series read_series(const std::string& file, const std::string& path, int ncomp) {
  return tavtest::read_series(file, path, kNi * kNj, ncomp);
}

class HotRun : public ::testing::Test {
 protected:
  // A folder with the grid, the initial level, the west boundary string and a card file in it; runs tav there.
  static tavtest::RunResult run_in(const tavtest::TempDir& d, const std::string& cards) {
    d.write("basin_grid.cart", grid_text());
    d.write("basin_ic.dat", tilted_level());
    d.write("basin.bid", "1\n2\n1 21\n");  // the west end: column 1 of both rows
    d.write("basin.tacards", cards);
    return tavtest::run_tav("basin.tacards", d.path().string());
  }
};

// A west boundary along the two cells of the basin's west end, forced by a semidiurnal tide of
// 0.1 m, with the string file it reads.
const std::string kWestTide =
    "BOUNDARY_BEGIN\nCELLSTRING basin.bid 1\nHARMONIC_BEGIN\nHARMONIC 28.9841042 0.10 0.0\nEND\nBOUNDARY_END\n";

// Straight run S (0-12 h) against run A (0-6 h, hot-start file at 6 h) continued by run B, for
// each way of advancing the basin.
TEST_F(HotRun, RestartMatchesStraightRun) {
  struct Case {
    const char* name;
    const char* scheme;     // TEMPORAL_SCHEME
    std::string boundary;   // boundary blocks of all three runs
    double tol;             // largest difference of level [m] and velocity [m/s]
  };
  // The two-level continuation starts from everything the straight run's step starts from (the
  // state, the dynamic roughness of the step before, the wall ghosts, face values and eddy
  // viscosity of the final state, the level the tide left on the ghost cells of its string) and
  // equals it to round-off. The straight run writes a hot-start file at 6 h too: from there both
  // runs solve with fresh factors of the linear solver. The three-level scheme's first
  // continued step is a two-level one: the file holds no earlier level. That step's first-order
  // time derivative leaves the continued seiche a few millimetres off the straight run, against
  // the 0.2 m amplitude of the tilt.
  const Case cases[] = {
      {"closed basin", "TWO-LEVEL", "", 1e-9},
      {"tide at the west end", "TWO-LEVEL", kWestTide, 1e-9},
      {"closed basin, three-level", "THREE-LEVEL", "", 1e-2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string scheme = "TEMPORAL_SCHEME " + std::string(c.scheme) + "\n";
    const std::string common = "INITIAL_CONDITION_FILE basin_ic.dat\n" + scheme + c.boundary;
    tavtest::TempDir ds, dr;
    const auto s = run_in(ds, deck(12, common + "HOT_START_TIME 6\n"));
    ASSERT_EQ(s.status, 0) << s.output;
    const auto a = run_in(dr, deck(6, common + "HOT_START_TIME 6\n"));
    ASSERT_EQ(a.status, 0) << a.output;
    EXPECT_EQ(count(a.output, "Writing Hotstart File at: " + sp(7) + "6.0000 hrs"), 1u) << a.output;
    const auto b = run_in(dr, deck(12, "INITIAL_CONDITION_FILE Hot_Start.h5\n" + scheme + c.boundary));
    ASSERT_EQ(b.status, 0) << b.output;
    EXPECT_TRUE(tavtest::contains(b.output, "Start Mode:" + sp(21) + "HOT")) << b.output;
    EXPECT_TRUE(tavtest::contains(b.output, "  Hot Start Time:" + sp(8) + "6.000 hours")) << b.output;

    struct Item {
      const char* file;
      const char* path;
      int ncomp;
    };
    for (const Item& it : {Item{"basin_wse.h5", "Simulation/Water_Elevation", 1},
                           Item{"basin_vel.h5", "Simulation/Current_Velocity", 2}}) {
      SCOPED_TRACE(it.path);
      const Series st = read_series(ds.file(it.file), it.path, it.ncomp);
      const Series rs = read_series(dr.file(it.file), it.path, it.ncomp);
      ASSERT_EQ(st.times.size(), 13u);
      // A's 0-6 h, then B's 7-12 h: every hour once.
      ASSERT_EQ(rs.times.size(), 13u);
      for (std::size_t k = 0; k < 13; ++k) {
        EXPECT_NEAR(rs.times[k], static_cast<double>(k), 1e-6);
        double worst = 0;
        for (std::size_t j = 0; j < st.steps[k].size(); ++j)
          worst = std::max(worst, static_cast<double>(std::fabs(st.steps[k][j] - rs.steps[k][j])));
        EXPECT_LT(worst, c.tol) << "hour " << k;
      }
      // The basin does slosh: the level at the west end moves by centimetres over the run.
      if (it.ncomp == 1) {
        EXPECT_GT(std::fabs(st.steps[12][0] - st.steps[0][0]), 0.01);
      }
      // The tide of 0.1 m amplitude goes on driving the continued run: its west end rises and
      // falls over 7-12 h by most of the tidal range.
      if (it.ncomp == 1 && !c.boundary.empty()) {
        float lo = rs.steps[7][0], hi = lo;
        for (std::size_t k = 8; k < 13; ++k) {
          lo = std::min(lo, rs.steps[k][0]);
          hi = std::max(hi, rs.steps[k][0]);
        }
        EXPECT_GT(hi - lo, 0.15f);
      }
    }
  }
}

// A hot-start file without the ghost levels of the boundary strings (one written before they were
// kept) still starts the tidal run: its ghost cells start from their string cells, and the run
// goes on to its end.
TEST_F(HotRun, FileWithoutGhostLevelsStillStarts) {
  tavtest::TempDir d;
  const std::string common = "INITIAL_CONDITION_FILE basin_ic.dat\n" + kWestTide;
  const auto a = run_in(d, deck(6, common + "HOT_START_TIME 6\n"));
  ASSERT_EQ(a.status, 0) << a.output;
  const std::string file = d.file("Hot_Start.h5");
  // The two ghost cells of the west string.
  const Series ghosts = tavtest::read_series(file, "Datasets/Boundary_Ghost_Pressure", 2, 1);
  ASSERT_EQ(ghosts.times.size(), 1u);
  const hid_t f = H5Fopen(file.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
  ASSERT_GE(f, 0);
  EXPECT_GE(H5Ldelete(f, "/Datasets/Boundary_Ghost_Pressure", H5P_DEFAULT), 0);
  H5Fclose(f);
  const auto b = run_in(d, deck(8, "INITIAL_CONDITION_FILE Hot_Start.h5\n" + kWestTide));
  ASSERT_EQ(b.status, 0) << b.output;
  EXPECT_FALSE(tavtest::contains(b.output, "Boundary_Ghost_Pressure")) << b.output;
  EXPECT_EQ(read_series(d.file("basin_wse.h5"), "Simulation/Water_Elevation", 1).times.size(), 9u);
}

// The layout of the hot-start file and a recurring interval: the file always holds one step,
// the last due time.
TEST_F(HotRun, RecurringIntervalKeepsOneStepOfEveryDataset) {
  tavtest::TempDir d;
  std::string cards = deck(10, "INITIAL_CONDITION_FILE basin_ic.dat\nHOT_START_INTERVAL 3\n");
  cards.replace(cards.find("HYDRO_TIMESTEP 300"), 18, "HYDRO_TIMESTEP 600");
  const auto r = run_in(d, cards);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(count(r.output, "Writing Hotstart File at: "), 3u) << r.output;
  for (const char* t : {"3.0000 hrs", "6.0000 hrs", "9.0000 hrs"})
    EXPECT_TRUE(tavtest::contains(r.output, "Writing Hotstart File at: " + sp(7) + t)) << t;
  const std::string file = d.file("Hot_Start.h5");
  // With the dynamic roughness (the default), the roughness length the next step starts from.
  for (const char* name :
       {"Water_Pressure", "Water_Elevation", "Wet", "Flux1", "Flux2", "Flux3", "Flux4", "Roughness_Length"}) {
    const Series s = read_series(file, std::string("Datasets/") + name, 1);
    ASSERT_EQ(s.times.size(), 1u) << name;
    EXPECT_DOUBLE_EQ(s.times[0], 9.0) << name;
  }
  const Series v = read_series(file, "Datasets/Current_Velocity", 2);
  ASSERT_EQ(v.times.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(file + ".part"));
  const Series f5 = read_series(file, "Datasets/Flux5", 1);
  EXPECT_TRUE(f5.times.empty());
  // The level of a closed basin at rest on average: the mean stays at zero (volume conserved).
  const Series e = read_series(file, "Datasets/Water_Elevation", 1);
  double mean = 0;
  for (float x : e.steps[0]) mean += x;
  EXPECT_NEAR(mean / (kNi * kNj), 0.0, 1e-4);
}

}  // namespace

// A cold re-run keeps the previous hot-start file until its own first one is complete: a run
// that stops before its hot-start time still leaves a state to restart from.
TEST_F(HotRun, ColdRerunKeepsOldHotStartUntilItWritesItsOwn) {
  tavtest::TempDir d;
  const auto a = run_in(d, deck(3, "INITIAL_CONDITION_FILE basin_ic.dat\nHOT_START_TIME 3\n"));
  ASSERT_EQ(a.status, 0) << a.output;
  const std::string file = d.file("Hot_Start.h5");
  ASSERT_EQ(read_series(file, "Datasets/Water_Elevation", 1).times.size(), 1u);
  // The second run ends at 2 h, before its hot-start time of 4 h.
  const auto b = run_in(d, deck(2, "HOT_START_TIME 4\n"));
  ASSERT_EQ(b.status, 0) << b.output;
  const Series e = read_series(file, "Datasets/Water_Elevation", 1);
  ASSERT_EQ(e.times.size(), 1u);
  EXPECT_DOUBLE_EQ(e.times[0], 3.0);
}
