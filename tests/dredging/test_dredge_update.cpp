// The dredging update of whole operations on small grids: the timing of updates, the CELL sweep
// with its position and idle state, the sharing among placement areas, the hard bottom, and the
// sediment volume moved from the dredge to the placement areas.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dredging/dredge_fixture.hpp"

namespace {

using namespace tav;
using dredgetest::DredgeCase;
using dredgetest::fields;

// One operation block: the source block's cards and the placement blocks' cards.
std::string operation(const std::string& source, const std::vector<std::string>& areas) {
  std::string s = "DREDGE_OPERATION_BEGIN\nDREDGE_BEGIN\n" + source + "DREDGE_END\n";
  for (const std::string& a : areas) s += "PLACEMENT_BEGIN\n" + a + "PLACEMENT_END\n";
  return s + "DREDGE_OPERATION_END\n";
}

// Volume of bed [m^3] above its starting level in the cells (negative: below).
double bed_change(const std::vector<int>& cells) {
  double v = 0.0;
  for (int c : cells) v += (static_cast<double>(grid.state.zb(c)) - grid.state.zb0(c)) * grid.areap(c);
  return v;
}

// An interval of 300 s: 120 s steps update after steps 3, 6, 9 with 360 s each; 600 s steps
// update on every step with 600 s.
TEST(DredgeUpdate, UpdateTiming) {
  struct Case {
    double dt;
    std::vector<int> updates;  // steps after which an update takes place
    double span;               // seconds each covers
  };
  for (const Case& c : {Case{120.0, {3, 6, 9}, 360.0}, Case{600.0, {1, 2, 3}, 600.0}}) {
    SCOPED_TRACE(c.dt);
    DredgeCase k(4, 1, 10.0, std::vector<double>(4, 2.0));
    k.area("S", {{1, 50.0f}, {2, 50.0f}});
    k.cards("DREDGE_UPDATE_INTERVAL 5\n" +
            operation("DEPTH_DATASET areas.h5 S\nDREDGE_RATE 864\nTRIGGER_METHOD DEPTH\nTRIGGER_DEPTH 40\n", {}));
    k.init();
    EXPECT_FLOAT_EQ(dredge.settings.update_interval, 300.0f);
    EXPECT_FLOAT_EQ(dredge.settings.op(1).dredge_rate, 0.01f);
    std::vector<int> seen;
    const int steps = c.updates.back();
    for (int s = 1; s <= steps; ++s)
      if (k.step(c.dt, s * c.dt)) seen.push_back(s);
    EXPECT_EQ(seen, c.updates);
    const auto lines = k.detail(1);
    ASSERT_EQ(lines.size(), c.updates.size() + 1);
    for (std::size_t u = 1; u < lines.size(); ++u) {
      const auto f = fields(lines[u]);
      ASSERT_EQ(f.size(), 9u) << lines[u];  // no placement area: nine values
      EXPECT_NEAR(f[0], c.updates[u - 1] * c.dt / 3600.0, 1e-6);
      EXPECT_NEAR(f[1], 0.01 * c.span, 1e-3);
      EXPECT_NEAR(f[3], 0.01 * c.span, 1e-3);  // no area: all of it is excess
    }
  }
}

// The CELL sweep of 120 m^3 an update over three cells holding 100 m^3 each removes 120, 120,
// 60 and goes idle with its position back at the start; CELL placement follows it.
TEST(DredgeUpdate, CellSweepOperation) {
  DredgeCase k(6, 1, 10.0, std::vector<double>(6, 2.0));
  k.area("S", {{1, 3.0f}, {2, 3.0f}, {3, 3.0f}});
  k.area("P", {{4, 1.0f}, {5, 1.0f}, {6, 1.0f}});
  k.cards(operation("DEPTH_DATASET areas.h5 S\nSTART_METHOD CELL\nSTART_CELL 3\nDREDGE_RATE 34560\n"
                    "TRIGGER_METHOD VOLUME\nTRIGGER_VOLUME 100\n",
                    {"AREA areas.h5 P\nPLACEMENT_METHOD CELL\nSTART_CELL 6\nDEPTH_LIMIT 1.0\n"}));
  k.init();
  const DredgeOpRec& op = dredge.settings.op(1);
  const DredgeOpState& st = dredge.state.op(1);
  // Ordered outward from the start cells: 3, 2, 1 and 6, 5, 4.
  EXPECT_EQ(std::vector<int>(op.src_cells.begin(), op.src_cells.end()), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(std::vector<int>(op.pa(1).cells.begin(), op.pa(1).cells.end()), (std::vector<int>{6, 5, 4}));
  const double removed[] = {120, 120, 60, 0};
  const double col7[] = {300, 180, 60, 0};
  const int next[] = {2, 3, 1, 1};
  const bool active[] = {true, true, false, false};
  for (int u = 0; u < 4; ++u) {
    SCOPED_TRACE(u + 1);
    k.step(300.0, 300.0 * (u + 1));
    const auto f = fields(k.detail(1).back());
    EXPECT_NEAR(f[1], removed[u], 1e-3);
    EXPECT_NEAR(f[2], removed[u], 1e-3);  // all placed
    EXPECT_NEAR(f[7], col7[u], 1e-3);
    EXPECT_EQ(st.src_next, next[u]);
    EXPECT_EQ(st.active, active[u]);
  }
  EXPECT_FLOAT_EQ(grid.state.zb(1), -3.0f);
  EXPECT_EQ(dredge.state.op(1).pa_next(1), 4);  // the area is full
  EXPECT_NEAR(bed_change({4, 5, 6}), 300.0, 1e-2);
}

// PERCENT 50/25/25 with 100 m^3 an update and a first area with 30 m^3 of room: 30, 35, 35 (its
// 20 m^3 of excess shared by the rescaled percentages), the next update 0, 50, 50. A DEPTH
// trigger on the source area; the hard bottom of a dredged cell follows the new bed.
TEST(DredgeUpdate, PercentSharesExcessAndHardBottom) {
  DredgeCase k(8, 1, 10.0, std::vector<double>(8, 2.0));
  k.area("S", {{1, 5.0f}, {2, 5.0f}});
  k.area("P1", {{3, 1.0f}});
  k.area("P2", {{4, 1.0f}, {5, 1.0f}});
  k.area("P3", {{6, 1.0f}, {7, 1.0f}});
  k.cards(operation("DEPTH_DATASET areas.h5 S\nDREDGE_RATE 28800\nTRIGGER_METHOD DEPTH\nTRIGGER_DEPTH 4\n"
                    "DISTRIBUTION PERCENT\n",
                    {"AREA areas.h5 P1\nDEPTH_LIMIT 1.7\nDISTRIBUTION_PERCENTAGE 50\n",
                     "AREA areas.h5 P2\nDISTRIBUTION_PERCENTAGE 25\n",
                     "AREA areas.h5 P3\nDISTRIBUTION_PERCENTAGE 25\n"}));
  k.init();
  // Hard bottom under source cell 1 at -2.2 m (cut through) and under cell 8 at -4 m (untouched).
  Array1<int> idhard(2);
  Array1<real> hardaux(2), hardzb(grid.ncellsD);
  idhard(1) = 1, idhard(2) = 8;
  hardaux(1) = -2.2f, hardaux(2) = -4.0f;
  hardzb.fill(-999.0f);
  hardzb(1) = -2.2f, hardzb(8) = -4.0f;
  const DredgeHardBottom hard{idhard, hardaux, hardzb};
  k.step(300.0, 300.0, hard);
  k.step(300.0, 600.0, hard);
  const auto lines = k.detail(1);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], dredge_detail_header(3));
  const double want[2][6] = {{30, 30, 35, 35, 35, 35}, {0, 30, 50, 85, 50, 85}};
  for (int u = 0; u < 2; ++u) {
    const auto f = fields(lines[static_cast<std::size_t>(u + 1)]);
    ASSERT_EQ(f.size(), 15u);
    EXPECT_NEAR(f[1], 100.0, 1e-3);                 // dredged
    EXPECT_NEAR(f[1], f[2] + f[3], 1e-3);           // = placed + excess
    EXPECT_NEAR(f[3], 0.0, 1e-3);                   // the later areas took it all
    for (int c = 0; c < 6; ++c) EXPECT_NEAR(f[9 + static_cast<std::size_t>(c)], want[u][c], 1e-3) << "column " << c;
  }
  EXPECT_NEAR(hardaux(1), -3.0f, 1e-5);  // two updates of 100 m^3 over 200 m^2
  EXPECT_NEAR(hardzb(1), -3.0f, 1e-5);
  EXPECT_FLOAT_EQ(hardaux(2), -4.0f);
  EXPECT_FLOAT_EQ(hardzb(8), -4.0f);
}

// Sediment moved from the dredge to the placement areas is conserved: over a run of updates
// the bed removed from the source cells is the dredged total, the bed added in the areas the
// placed total, and every line has dredged = placed + excess. SEQUENTIAL areas, the first
// UNIFORM with a thickness limit alone (0.4 m on the initial bed), the second CELL with a depth
// limit.
TEST(DredgeUpdate, SedimentVolumeConserved) {
  std::vector<double> depths(12, 2.0);
  depths[0] = 1.0, depths[1] = 1.5, depths[2] = 2.5;
  DredgeCase k(4, 3, 10.0, depths);
  k.area("S", {{1, 3.0f}, {2, 2.8f}, {3, 3.2f}, {4, 2.6f}});
  k.area("A", {{5, 1.0f}, {6, 1.0f}, {7, 1.0f}});
  k.area("B", {{9, 1.0f}, {10, 1.0f}, {11, 1.0f}, {12, 1.0f}});
  k.cards(operation("DEPTH_DATASET areas.h5 S\nDREDGE_RATE 17280\nTRIGGER_METHOD DEPTH\nTRIGGER_DEPTH 2.5\n",
                    {"AREA areas.h5 A\nTHICKNESS_LIMIT 0.4\n",
                     "AREA areas.h5 B\nPLACEMENT_METHOD CELL\nSTART_CELL 12\nDEPTH_LIMIT 1.2\n"}));
  k.init();
  for (int s = 1; s <= 12; ++s) k.step(300.0, 300.0 * s);
  const auto lines = k.detail(1);
  ASSERT_EQ(lines.size(), 13u);
  double dredged = 0.0, placed = 0.0, excess = 0.0;
  for (std::size_t u = 1; u < lines.size(); ++u) {
    const auto f = fields(lines[u]);
    EXPECT_NEAR(f[1], f[2] + f[3], 1e-3) << lines[u];
    EXPECT_NEAR(f[2], f[9] + f[11], 1e-3) << lines[u];  // the areas' shares
    dredged += f[1], placed += f[2], excess += f[3];
  }
  const auto last = fields(lines.back());
  EXPECT_NEAR(last[4], dredged, 1e-2);
  EXPECT_NEAR(last[5], placed, 1e-2);
  EXPECT_NEAR(last[6], excess, 1e-2);
  EXPECT_GT(excess, 1.0);  // the areas filled up
  EXPECT_NEAR(-bed_change({1, 2, 3, 4}), dredged, 1e-2);
  EXPECT_NEAR(bed_change({5, 6, 7}) + bed_change({9, 10, 11, 12}), placed, 1e-2);
  EXPECT_NEAR(bed_change({8}), 0.0, 1e-9);
  // Limits: 0.4 m on the initial bed in area A, 1.2 m depth in area B.
  for (int c : {5, 6, 7}) EXPECT_GE(-grid.state.zb(c), 1.6f - 1e-5f);
  for (int c : {9, 10, 11, 12}) EXPECT_GE(-grid.state.zb(c), 1.2f - 1e-5f);
}

// A TIME_PERIODS operation dredges inside its periods only: 0-1 h and 2-3 h with updates every
// 30 minutes over 4 hours.
TEST(DredgeUpdate, TimePeriods) {
  DredgeCase k(2, 1, 10.0, {2.0, 2.0});
  k.area("S", {{1, 50.0f}});
  k.cards("DREDGE_UPDATE_INTERVAL 30\n" +
          operation("DEPTH_DATASET areas.h5 S\nDREDGE_RATE 86.4\nTRIGGER_METHOD TIME_PERIODS\n"
                    "TRIGGER_TIME_PERIODS 2 0 1 2 3\n",
                    {}));
  k.init();
  std::vector<int> dredging;
  for (int s = 1; s <= 8; ++s)
    if (k.step(1800.0, 1800.0 * s)) dredging.push_back(s);
  // Updates at 0.5 h (in period 1), 1.0 h (gap), 1.5 h (gap), 2.0, 2.5 h (period 2), 3.0 h on
  // (after the last period).
  EXPECT_EQ(dredging, (std::vector<int>{1, 4, 5}));
}

// On an unstructured mesh the area datasets hold one value per cell and the volumes use the
// cells' plan areas: 50 m^3 an update from a triangle of 50 m^2 lowers it by 1 m, and the
// other triangle of the square takes it.
TEST(DredgeUpdate, MeshCellAreas) {
  tavtest::Mesh m;
  m.nodes = {{0, 0, 2}, {10, 0, 2}, {10, 10, 2}, {0, 10, 2}};
  m.elements = {{1, 2, 3}, {1, 3, 4}};
  DredgeCase k(m);
  ASSERT_EQ(grid.ncells, 2);
  EXPECT_FLOAT_EQ(grid.areap(1), 50.0f);
  k.area("S", {{1, 5.0f}});
  k.area("P", {{2, 1.0f}});
  k.cards(operation("DEPTH_DATASET areas.h5 S\nDREDGE_RATE 14400\nTRIGGER_METHOD DEPTH\nTRIGGER_DEPTH 3\n",
                    {"AREA areas.h5 P\n"}));
  k.init();
  const real zb1 = grid.state.zb(1), zb2 = grid.state.zb(2);
  k.step(300.0, 300.0);
  EXPECT_NEAR(grid.state.zb(1), zb1 - 1.0f, 1e-5);
  EXPECT_NEAR(grid.state.zb(2), zb2 + 1.0f, 1e-5);
  const auto f = fields(k.detail(1).back());
  EXPECT_NEAR(f[1], 50.0, 1e-3);
  EXPECT_NEAR(f[2], 50.0, 1e-3);
}

}  // namespace
