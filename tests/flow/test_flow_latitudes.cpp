// Cell latitudes from a model data file, their average and the Coriolis parameter they give.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "datafile/xf_files.hpp"
#include "datafile/xf_groups.hpp"
#include "datafile/xf_props.hpp"
#include "flow/flow_init.hpp"
#include "flow/flow_latitudes.hpp"
#include "flow/flow_test_grid.hpp"
#include "flow/flow_vars.hpp"
#include "flow/water_props.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/solver_settings.hpp"
#include "common/diag.hpp"
#include "common/run_vars.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

using namespace tav;
using tavtest::Console;
using tavtest::TempDir;

namespace {

// A model data file with the property "Lats" of the given values in the group `group`.
std::string write_lats(const TempDir& dir, const std::string& group, const std::vector<float>& lats) {
  const std::string name = dir.file("lats_mp.h5");
  xid file = -1, g = -1;
  EXPECT_GE(datafile_create(name, true, file), 0);
  if (group == "/") {
    g = file;
  } else {
    EXPECT_GE(group_create_generic(file, group, g), 0);
  }
  EXPECT_GE(prop_write_float(g, "Lats", static_cast<int>(lats.size()), std::span<const float>(lats), -1), 0);
  if (g != file) group_close(g);
  datafile_close(file);
  return name;
}

class Latitudes : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    diag.file = dir.file("TAV_DIAG.txt");
    run.dtime = 10.0f;
  }
  TempDir dir;
};

}  // namespace

TEST_F(Latitudes, AveragedOverActiveCellsIntoTheCoriolisParameter) {
  // 3 x 2 full grid (columns fastest, rows from the south); the north-east cell is land.
  flowtest::make_grid({"..#", "..."});
  // Full-grid values: cell 1 is replaced by cell 2's value, cell 6 is inactive.
  const std::vector<float> lats = {80.0f, 40.0f, 41.0f, 42.0f, 43.0f, 89.0f};
  grid.settings.lat_file = write_lats(dir, "Grid/Coriolis", lats);
  grid.settings.lat_path = "Grid/Coriolis/Latitudes";
  {
    Array1<real> lat(grid.ncellsD);
    read_latitudes(lat);
    EXPECT_EQ(lat(1), 40.0f);
    EXPECT_EQ(lat(2), 40.0f);
    EXPECT_EQ(lat(3), 41.0f);
    EXPECT_EQ(lat(5), 43.0f);
  }
  flow_init({});
  // (40 + 40 + 41 + 42 + 43) / 5
  EXPECT_NEAR(grid.settings.latavg, 41.2, 1e-5);
  EXPECT_TRUE(grid.settings.latavg_given);
  EXPECT_NEAR(flow.settings.fcor0, 1.4544411e-4 * std::sin(41.2 * 0.017453292), 1e-10);
  for (int c = 1; c <= grid.ncellsD; ++c) EXPECT_EQ(flow.settings.fcor(c), flow.settings.fcor0);

  // Beta-plane: f0 at the mean latitude plus beta times the distance north of the mean row.
  SetUp();
  flowtest::make_grid({"..#", "..."}, 1000.0f);
  grid.settings.lat_file = dir.file("lats_mp.h5");
  grid.settings.lat_path = "Grid/Coriolis/Latitudes";
  flow.settings.coriolis_mode = kCoriolisBetaPlane;
  flow_init({});
  const double beta = 1.4544411e-4 * std::cos(41.2 * 0.017453292) / 6.371e6;
  // Cells of 1 km: three in the south row (y 500 m), two in the north row (y 1500 m), mean 900 m.
  EXPECT_NEAR(flow.settings.fcor(1), flow.settings.fcor0 - 400.0 * beta, 2e-11);
  EXPECT_NEAR(flow.settings.fcor(4), flow.settings.fcor0 + 600.0 * beta, 2e-11);
  EXPECT_GT(flow.settings.fcor(4), flow.settings.fcor(1));
}

TEST_F(Latitudes, PathAtTheRootGroup) {
  flowtest::make_grid({"..."});
  grid.settings.lat_file = write_lats(dir, "/", {10.0f, 20.0f, 30.0f});
  grid.settings.lat_path = "/Lats";
  Array1<real> lat(grid.ncellsD);
  read_latitudes(lat);
  EXPECT_EQ(lat(1), 20.0f);
  EXPECT_EQ(lat(3), 30.0f);
}

TEST_F(Latitudes, UnreadableDatasetGivesZeroLatitudes) {
  struct Case {
    const char* what;
    std::string file, path;
  };
  flowtest::make_grid({"..", ".."});
  const std::string good = write_lats(dir, "Grid", {50.0f, 50.0f, 50.0f, 50.0f});
  const std::string short_file = dir.file("short_mp.h5");
  {
    xid f = -1, g = -1;
    datafile_create(short_file, true, f);
    group_create_generic(f, "Grid", g);
    const std::vector<float> three = {50.0f, 50.0f, 50.0f};
    prop_write_float(g, "Lats", 3, std::span<const float>(three), -1);
    group_close(g);
    datafile_close(f);
  }
  const Case cases[] = {
      {"path without a group", good, "Lats"},
      {"missing group", good, "Other/Lats"},
      {"missing file", dir.file("none_mp.h5"), "Grid/Lats"},
      {"wrong number of values", short_file, "Grid/Lats"},
  };
  for (const Case& c : cases) {
    SetUp();
    flowtest::make_grid({"..", ".."});
    grid.settings.latavg = 12.0f;
    grid.settings.lat_file = c.file;
    grid.settings.lat_path = c.path;
    Console con;
    flow_init({});
    EXPECT_EQ(con.lines(), std::vector<std::string>{"Error reading all Latitudes - setting latitude to zero."})
        << c.what;
    EXPECT_EQ(grid.settings.latavg, 0.0f) << c.what;
    EXPECT_EQ(flow.settings.fcor0, 0.0f) << c.what;
    // Console only: the log is untouched.
    EXPECT_TRUE(tavtest::read_file(diag.file).empty()) << c.what;
  }
  // "NONE" or no path keeps the card's average latitude.
  for (const char* path : {"", "NONE"}) {
    SetUp();
    flowtest::make_grid({"..", ".."});
    grid.settings.latavg = 12.0f;
    grid.settings.lat_file = good;
    grid.settings.lat_path = path;
    flow_init({});
    EXPECT_EQ(grid.settings.latavg, 12.0f);
  }
}

// The smallest grid the reader builds: two cells, both at one latitude.
TEST_F(Latitudes, TwoCellGridKeepsItsOwnLatitude) {
  flowtest::make_grid({".."});
  grid.settings.lat_file = write_lats(dir, "Grid", {33.0f, 33.0f});
  grid.settings.lat_path = "Grid/Lats";
  flow_init({});
  EXPECT_EQ(grid.settings.latavg, 33.0f);
}
