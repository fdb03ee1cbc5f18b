// Failures of the dataset writers: each stops the run with a message that names the file and
// the dataset, so that no time step goes missing unnoticed.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "base/fatal.hpp"
#include "common/diag.hpp"
#include "common/out_fields.hpp"
#include "common/out_vars.hpp"
#include "datafile/datafile.hpp"
#include "datafile/xf_storage.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "output/h5dump_util.hpp"
#include "output/out_dataset.hpp"
#include "support/module_reset.hpp"
#include "support/test_grid.hpp"
#include "support/testutil.hpp"

using namespace tav;

namespace {

class OutDatasetFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    diag.file = dir.file("TAV_DIAG.txt");
    grid_3x2();
  }
  void TearDown() override { tavtest::reset_modules(); }
  static void grid_3x2() {
    tavtest::cart_rows({"...", "..."}, 10.0, -2.0);
    flow_alloc();
  }
  // Runs f, which must stop the run; returns the console text of the stop.
  template <class F>
  std::string stops(F f) {
    tavtest::Console con;
    EXPECT_THROW(f(), FatalError);
    return con.text();
  }
  tavtest::TempDir dir;
};

}  // namespace

TEST_F(OutDatasetFailure, FailuresNameTheFileAndTheDataset) {
  const std::string good = dir.file("good.h5");
  out_write_scalar(good, "Simulation/", "Water_Elevation", flow.state.eta, "m", 0.0f, 1);
  struct Case {
    const char* label;
    std::string file;
    const char* name;
    bool vector;
    const char* message;
  };
  const Case cases[] = {
      // A folder that does not exist: the file can be neither opened nor created.
      {"no folder", dir.file("none/x.h5"), "Water_Elevation", false, "Could not create scalar dataset:"},
      {"no folder, vector", dir.file("none/x.h5"), "Current_Velocity", true, "Could not create vector dataset:"},
      // A dataset's values array stands where a group of the path would have to be.
      {"path through a dataset", good, "Water_Elevation/Values/Inner", false, "Could not create scalar dataset:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string text = stops([&] {
      if (c.vector)
        out_write_vector(c.file, "Simulation/", c.name, flow.state.u, flow.state.v, "m/s", 0.0f, 0);
      else
        out_write_scalar(c.file, "Simulation/", c.name, flow.state.eta, "m", 0.0f, 0);
    });
    EXPECT_TRUE(tavtest::contains(text, c.message)) << text;
    EXPECT_TRUE(tavtest::contains(text, "File: " + c.file)) << text;
    EXPECT_TRUE(tavtest::contains(text, std::string("Dataset: Simulation/") + c.name)) << text;
  }
}

// A step of another size than the steps before it (the grid of a different run) is refused by
// the library: the run stops rather than leave the step out.
TEST_F(OutDatasetFailure, StepWriteFailureStops) {
  const std::string file = dir.file("wse.h5");
  out_write_scalar(file, "Simulation/", "Water_Elevation", flow.state.eta, "m", 0.0f, 1);
  out_write_vector(file, "Simulation/", "Current_Velocity", flow.state.u, flow.state.v, "m/s", 0.0f, 1);
  tavtest::reset_modules();
  diag.file = dir.file("TAV_DIAG.txt");
  tavtest::cart_rows({"..", ".."}, 10.0, -2.0);
  flow_alloc();
  for (const char* name : {"Water_Elevation", "Current_Velocity"}) {
    SCOPED_TRACE(name);
    const std::string text = stops([&] {
      if (std::string(name) == "Water_Elevation")
        out_write_scalar(file, "Simulation/", name, flow.state.eta, "m", 1.0f, 1);
      else
        out_write_vector(file, "Simulation/", name, flow.state.u, flow.state.v, "m/s", 1.0f, 1);
    });
    EXPECT_TRUE(tavtest::contains(text, "Could not write a time step of dataset:")) << text;
    EXPECT_TRUE(tavtest::contains(text, "File: " + file)) << text;
    EXPECT_TRUE(tavtest::contains(text, std::string("Dataset: Simulation/") + name)) << text;
  }
}

// Every status of a step write or a close: negative stops the run naming the file and dataset,
// zero and positive (identifiers) pass.
TEST_F(OutDatasetFailure, StatusOfStepWriteAndClose) {
  struct Case {
    const char* what;
    std::int64_t status;
    bool stops;
  };
  const Case cases[] = {{"write a time step of dataset", -1, true}, {"close dataset", -4304, true},
                        {"close file", -1, true},                   {"close file", 0, false},
                        {"close dataset", 0, false},                {"write a time step of dataset", 7, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.status));
    if (c.stops) {
      const std::string text = stops([&] { out_status_check(c.status, c.what, "bay_wse.h5", "Simulation/Depth"); });
      EXPECT_TRUE(tavtest::contains(text, std::string("Could not ") + c.what)) << text;
      EXPECT_TRUE(tavtest::contains(text, "File: bay_wse.h5")) << text;
      EXPECT_TRUE(tavtest::contains(text, "Dataset: Simulation/Depth")) << text;
      EXPECT_TRUE(tavtest::contains(text, std::to_string(c.status))) << text;
    } else {
      EXPECT_NO_THROW(out_status_check(c.status, c.what, "bay_wse.h5", "Simulation/Depth"));
    }
  }
}

// Vector paths are held like scalar ones, up to 200 characters: a 150-character name is
// written whole; one that makes the path longer than 200 stops the run.
TEST_F(OutDatasetFailure, LongDatasetPaths) {
  const std::string file = dir.file("long.h5");
  const std::string name(150, 'v');
  out_write_vector(file, "Simulation/", name, flow.state.u, flow.state.v, "m/s", 0.0f, 1);
  EXPECT_TRUE(tavtest::contains(tavtest::h5dump("-n", file), "/Simulation/" + name + "/Values"));
  const std::string text = stops(
      [&] { out_write_vector(file, "Simulation/", std::string(190, 'w'), flow.state.u, flow.state.v, "m/s", 0.0f, 1); });
  EXPECT_TRUE(tavtest::contains(text, "Dataset path longer than 200 characters")) << text;
}

// The current magnitude formed as the file takes it reads back the same bits as the magnitudes
// formed into an array first and written as a scalar, each within rounding of sqrt(u^2 + v^2);
// land and dry cells hold the null value, and the scratch array is left as it was.
TEST(OutDatasetValues, MagnitudeFormedAsWrittenEqualsTheArrayForm) {
  tavtest::reset_modules();
  tavtest::TempDir dir;
  tavtest::cart_rows({"..#.", "...."}, 10.0, -2.0);
  flow_alloc();
  const int n = grid.ncells;
  for (int i = 1; i <= n; ++i) {
    flow.state.u(i) = 0.1f * static_cast<float>(i) - 0.3f;
    flow.state.v(i) = 0.37f / static_cast<float>(i);
    flow.state.iwet(i) = i == 4 ? 0 : 1;
  }
  const std::string file = dir.file("m.h5");
  Array1<real> scratch(grid.ncellsD), mags(grid.ncellsD);
  out_write_magnitude(file, "Simulation/", "Formed", n, flow.state.u, flow.state.v, "m/s", 0.0f, kOutWet, scratch);
  out_magnitude(n, flow.state.u, flow.state.v, mags);
  out_write_scalar(file, "Simulation/", "Array", mags, "m/s", 0.0f, kOutWet);
  for (int i = 1; i <= grid.ncellsD; ++i) EXPECT_EQ(scratch(i), 0.0f) << "scratch of cell " << i;
  xid f = -1, g = -1;
  ASSERT_GE(datafile_open(file, true, f), 0);
  std::vector<float> formed(static_cast<std::size_t>(grid.ncellsfull)), array(formed.size());
  std::vector<float> range_formed(2), range_array(2);
  for (auto [name, values, range] : {std::tuple{"Simulation/Formed", &formed, &range_formed},
                                     std::tuple{"Simulation/Array", &array, &range_array}}) {
    ASSERT_GE(group_open(f, name, g), 0);
    ASSERT_GE(dset_read_scalar_step(g, 1, grid.ncellsfull, *values), 0);
    ASSERT_GE(xfpReadDset1DFloat(g, "Mins", 1, std::span<float>(range->data(), 1)), 0);
    ASSERT_GE(xfpReadDset1DFloat(g, "Maxs", 1, std::span<float>(range->data() + 1, 1)), 0);
    group_close(g);
  }
  datafile_close(f);
  EXPECT_EQ(formed, array);
  EXPECT_EQ(range_formed, range_array);
  for (int j = 1; j <= grid.ncellsfull; ++j) {
    const int i = grid.idact(j);
    const float v = formed[static_cast<std::size_t>(j - 1)];
    if (i == 0 || i == 4) {
      EXPECT_EQ(v, kOutNull) << "full-grid cell " << j;
      continue;
    }
    const double u = flow.state.u(i), w = flow.state.v(i);
    EXPECT_NEAR(v, std::sqrt(u * u + w * w), 1e-6) << "cell " << i;
  }
  tavtest::reset_modules();
}
