#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "boundary/bnd_vars.hpp"
#include "flow/flow_vars.hpp"
#include "flow/bathy_update.hpp"
#include "grid/grid_vars.hpp"
#include "input/dataset_writer.hpp"
#include "input/interp_fixture.hpp"
#include "input/interp_vars.hpp"
#include "numerics/der_setup.hpp"
#include "numerics/der_vars.hpp"
#include "common/run_vars.hpp"

using namespace tav;
using interptest::write_dataset;

namespace {

using Rows = std::vector<std::vector<float>>;

class BathyUpdate : public interptest::InterpTest {
 protected:
  // A row of four 10 m cells with depths 1..4 m (bed -1..-4 m) and a bathymetry-update dataset
  // with records at the given stored times [s]; record r gives cell j the depth r + j.
  void setup(const std::vector<double>& times, std::string path = "Bathy") {
    file = dir.file("bathy.h5");
    Rows rows;
    for (std::size_t r = 1; r <= times.size(); ++r) {
      std::vector<float> row;
      for (int j = 1; j <= 4; ++j) row.push_back(static_cast<float>(r + j));
      rows.push_back(row);
    }
    write_dataset(file, "Bathy", times, rows);
    grid.settings.bathyupd = true;
    grid.settings.bathyupd_file = file;
    grid.settings.bathyupd_path = path;
    run.ramp = 0;  // as the flow defaults leave it during set-up
    read_rect({10, 10, 10, 10}, {10}, {1, 2, 3, 4});
    bathy_init();
  }
  // Bed elevation of cell j when the dataset's depth at cell j is r + j, r interpolated.
  static real bed(real r, int j) { return -(r + static_cast<real>(j)); }
  void at(real hours, real ramp = 1.0f) {
    run.timehrs = hours;
    run.ramp = ramp;
    bathy_update_step(grid.state.zb, -1);
  }
  void expect_bed(real r, const char* what) {
    SCOPED_TRACE(what);
    for (int j = 1; j <= 4; ++j) EXPECT_NEAR(grid.state.zb(j), bed(r, j), 1e-5f) << j;
  }
  std::string file;
};

TEST_F(BathyUpdate, BedFollowsTheRecordsInTime) {
  setup({0.0, 3600.0, 7200.0});
  // Set-up keeps the initial bed (ramp 0) and has the first two records in hand.
  for (int j = 1; j <= 4; ++j) {
    EXPECT_FLOAT_EQ(grid.state.zb(j), -static_cast<real>(j));
    EXPECT_FLOAT_EQ(grid.state.zb0(j), -static_cast<real>(j));
  }
  EXPECT_EQ(grid.work.bathyupd_step, 2);
  EXPECT_FLOAT_EQ(grid.work.bathyupd_t2, 1.0f);

  at(0.5f);
  expect_bed(1.5f, "halfway between records 1 and 2");
  at(1.0f);
  expect_bed(2.0f, "on record 2");
  at(2.5f);
  expect_bed(3.0f, "past the last record");
  at(5.0f);
  expect_bed(3.0f, "still the last record");
  // The model time goes back: the levels step back to the pair around it.
  at(0.25f);
  expect_bed(1.25f, "stepped back");
  at(1.5f);
  expect_bed(2.5f, "forward again");
}

TEST_F(BathyUpdate, RampBlendsWithTheInitialBed) {
  setup({0.0, 3600.0});
  // At 0.5 h the dataset's bed is depth 1.5 + j; ramp 0.5 takes half of it and half of the
  // initial bed -j.
  at(0.5f, 0.5f);
  for (int j = 1; j <= 4; ++j) EXPECT_NEAR(grid.state.zb(j), 0.5f * -static_cast<real>(j) + 0.5f * bed(1.5f, j), 1e-5f);
  // Sign +1 gives the positive bed depth that the wave grid receives.
  Array1<real> depth(grid.ncellsD);
  run.ramp = 1;
  bathy_update_step(depth, 1);
  for (int j = 1; j <= 4; ++j) EXPECT_NEAR(depth(j), 1.5f + static_cast<real>(j), 1e-5f);
}

TEST_F(BathyUpdate, OnlyDifferencesOfTheStoredTimesCount) {
  setup({86400.0, 90000.0, 93600.0});
  at(0.5f);
  expect_bed(1.5f, "a day later, same behaviour");
  at(1.75f);
  expect_bed(2.75f, "");
}

TEST_F(BathyUpdate, SingleRecordHoldsForTheWholeRun) {
  setup({0.0});
  for (real t : {0.0f, 0.5f, 10.0f}) {
    at(t);
    expect_bed(1.0f, "record 1");
  }
}

TEST_F(BathyUpdate, BoundaryGhostsFollowTheirCell) {
  setup({0.0, 3600.0});
  // A boundary along the west face of cell 1.
  bnd.nstr = 1;
  bnd.cellstring.resize(1);
  BndCellStringRec& cs = bnd.cellstring(1);
  cs.ncells = 1;
  cs.cells.resize(1);
  cs.faces.resize(1);
  cs.cells(1) = 1;
  cs.faces(1) = 4;
  const int west = grid.cell2cell(4, 1), east = grid.cell2cell(2, 4);
  const real east_before = grid.state.zb(east);
  at(0.5f);
  EXPECT_FLOAT_EQ(grid.state.zb(west), grid.state.zb(1));
  EXPECT_FLOAT_EQ(grid.state.zb(east), east_before);  // on no boundary string: untouched
}

TEST_F(BathyUpdate, ADatasetThatCannotBeReadStopsTheRun) {
  const std::string text = fatal_text([&] { setup({0.0, 3600.0}, "Nowhere"); });
  EXPECT_NE(text.find("ERROR: Could not open bathymetry update dataset"), std::string::npos) << text;
  EXPECT_NE(text.find("bathy.h5"), std::string::npos);
  EXPECT_NE(text.find("  Path: Nowhere"), std::string::npos);
}

TEST_F(BathyUpdate, EveryReadIsCheckedAndNoneRepeatsForEver) {
  // Records shorter than the grid cannot be read at all: the first read stops the set-up, the
  // dataset reader naming the dataset and its length against the grid's.
  file = dir.file("short.h5");
  write_dataset(file, "Bathy", {0.0, 3600.0}, {{1, 2}, {2, 3}});
  grid.settings.bathyupd = true;
  grid.settings.bathyupd_file = file;
  grid.settings.bathyupd_path = "Bathy";
  const std::string text = fatal_text([&] {
    read_rect({10, 10, 10, 10}, {10}, {1, 2, 3, 4});
    bathy_init();
  });
  EXPECT_NE(text.find("ERROR: Dataset does not match the grid"), std::string::npos) << text;
  EXPECT_NE(text.find("  Path: Bathy"), std::string::npos) << text;
  EXPECT_NE(text.find("  Values: 2, expected: 4"), std::string::npos) << text;

  // A dataset that disappears during the run stops the next read, naming the file.
  reset_grid();
  reset_modules();
  setup({0.0, 3600.0, 7200.0});
  at(0.5f);
  std::filesystem::remove(file);
  at(0.75f);  // no record needed
  const std::string gone = fatal_text([&] { at(1.5f); });
  EXPECT_NE(gone.find("ERROR: Could not open file:"), std::string::npos) << gone;
  EXPECT_NE(gone.find("bathy.h5"), std::string::npos);
}

TEST_F(BathyUpdate, DepthFollowsTheBedAndKeepsTheUnitDischarge) {
  setup({0.0, 3600.0});
  const int n = grid.ncellsD;
  for (Array1<real>* a : {&flow.state.h, &flow.state.p, &flow.state.u, &flow.state.v, &flow.state.h1, &flow.state.u1, &flow.state.v1}) a->resize(n);
  flow.state.iwet1 = flow.state.iwet;
  der_init(flow.state.iwet, flow.state.iwet1, flow.settings.skew_corr);
  // Previous level: water level 1 m over the initial bed -j, depth 1 + j, velocities (1, -0.5).
  // The current level holds stale values (the oldest level after the rotation).
  for (int i = 1; i <= n; ++i) {
    flow.state.p(i) = flow.settings.grav * 1.0f;
    flow.state.h1(i) = 1.0f - grid.state.zb(i);
    flow.state.u1(i) = 1.0f;
    flow.state.v1(i) = -0.5f;
    flow.state.h(i) = flow.state.u(i) = flow.state.v(i) = -7.0f;
  }
  std::vector<real> q(5);
  for (int j = 1; j <= 4; ++j) q[static_cast<std::size_t>(j)] = flow.state.u1(j) * flow.state.h1(j);
  // A bed raised by 0.2 m in every cell, and cell 4 raised to 0.99 m, 1 cm below the surface.
  for (int j = 1; j <= 4; ++j) grid.state.zb(j) += 0.2f;
  grid.state.zb(4) = 0.99f;
  depth_update_after_bed();
  EXPECT_NEAR(flow.state.h(1), 1.8f, 1e-5f);  // 2 m of water over a bed raised 0.2 m
  EXPECT_NEAR(flow.state.u(1), 2.0f / 1.8f, 1e-5f);
  EXPECT_NEAR(flow.state.v(1), -0.5f * 2.0f / 1.8f, 1e-5f);
  for (int j = 1; j <= 3; ++j) EXPECT_NEAR(flow.state.u(j) * flow.state.h(j), q[static_cast<std::size_t>(j)], 1e-5f) << j;
  EXPECT_FLOAT_EQ(flow.state.h(4), flow.settings.hdry);  // never below the drying depth
  // Ghost cells keep the previous level.
  for (int i = grid.ncells + 1; i <= n; ++i) {
    EXPECT_FLOAT_EQ(flow.state.h(i), flow.state.h1(i)) << i;
    EXPECT_FLOAT_EQ(flow.state.u(i), 1.0f) << i;
  }
  // Face beds: the mean of two equal cells; slopes of the linear bed of cells 1..3 (-0.1 per
  // metre) at the interior cell 2.
  EXPECT_FLOAT_EQ(grid.state.zbk(2, 1), 0.5f * (grid.state.zb(1) + grid.state.zb(2)));
  EXPECT_FLOAT_EQ(grid.state.zbk(4, 2), grid.state.zbk(2, 1));
  EXPECT_NEAR(grid.state.dzbx(2), -0.1f, 1e-5f);
  EXPECT_NEAR(grid.state.dzby(2), 0.0f, 1e-6f);
}

}  // namespace
