// Runs with dredging: four operations on 10 x 3 cells through the built program (summary file,
// detail files with volumes worked by hand), the refusal of bad words, and the face beds of the
// flow following a dredged bed in an in-process run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "dredging/dredge_fixture.hpp"
#include "flow/flow_run_case.hpp"
#include "input/dataset_writer.hpp"
#include "output/h5dump_util.hpp"
#include "support/module_reset.hpp"
#include "support/test_grid.hpp"
#include "support/testutil.hpp"

namespace {

using tavtest::contains;
using tavtest::TempDir;

// Writes areas.h5 in the folder: each dataset names its full-grid cells and their value, every
// other cell of the 30 holds -999.
using AreaSets = std::vector<std::pair<std::string, std::vector<std::pair<int, float>>>>;
void write_areas(const TempDir& dir, const AreaSets& sets, int ncells = 30) {
  bool append = false;
  for (const auto& [path, cells] : sets) {
    std::vector<float> v(static_cast<std::size_t>(ncells), -999.0f);
    for (auto [c, x] : cells) v[static_cast<std::size_t>(c - 1)] = x;
    interptest::write_dataset(dir.file("areas.h5"), path, {0.0}, {v}, 1, 2451545.0, append);
    append = true;
  }
}

std::string block(const std::string& name, const std::string& source, const std::vector<std::string>& areas) {
  std::string s = "DREDGE_OPERATION_BEGIN\nNAME " + name + "\nDREDGE_BEGIN\n" + source + "DREDGE_END\n";
  for (const std::string& a : areas) s += "PLACEMENT_BEGIN\n" + a + "PLACEMENT_END\n";
  return s + "DREDGE_OPERATION_END\n";
}

// The four operations of the run, on 10 x 3 cells of 10 m (bed -2 m); updates every 5 minutes
// with 60 s steps over 45 minutes.
std::string four_operations() {
  return "DREDGE_UPDATE_INTERVAL 5\n" +
         block("SHALLOW_OP",
               "DEPTH_DATASET areas.h5 Src1\nSTART_METHOD SHALLOW\nDREDGE_RATE 8640\nTRIGGER_METHOD DEPTH\n"
               "TRIGGER_DEPTH 2.5\n",
               {"AREA areas.h5 Pa1\nPLACEMENT_METHOD UNIFORM\nDEPTH_LIMIT 1.5\n"}) +
         block("CELL_OP",
               "DEPTH_DATASET areas.h5 \"Src2\"\nSTART_METHOD CELL\nSTART_CELL 11\nDREDGE_RATE 34560\n"
               "TRIGGER_METHOD VOLUME\nTRIGGER_VOLUME 100 m^3\n",
               {"AREA areas.h5 Pa2\nPLACEMENT_METHOD CELL\nSTART_CELL 14\nDEPTH_LIMIT 1.0\n"}) +
         block("TIME_OP",
               "DEPTH_DATASET areas.h5 Src3\nDREDGE_RATE 8640\nTRIGGER_METHOD TIME_PERIODS\n"
               "TRIGGER_TIME_PERIODS 2 0 6 24 30 days\nDISTRIBUTION PERCENT\n",
               {"AREA areas.h5 Pa3a\nDISTRIBUTION_PERCENTAGE 50\n",
                "AREA areas.h5 Pa3b\nDISTRIBUTION_PERCENTAGE 50\n"}) +
         block("PERCENT_OP",
               "DEPTH_DATASET areas.h5 Src4\nDREDGE_RATE 28800\nTRIGGER_METHOD DEPTH\nTRIGGER_DEPTH 4.0\n"
               "DISTRIBUTION PERCENT\n",
               {"AREA areas.h5 Pa4a\nDEPTH_LIMIT 1.7\nDISTRIBUTION_PERCENTAGE 50\n",
                "AREA areas.h5 Pa4b\nDISTRIBUTION_PERCENTAGE 25\n",
                "AREA areas.h5 Pa4c\nDISTRIBUTION_PERCENTAGE 25\n"});
}

class DredgeRun : public ::testing::Test {
 protected:
  tavtest::RunResult run(const std::string& cards) {
    dir.write("d_grid.cart", tavtest::cart_text(10, 3, 10, 10, std::vector<double>(30, 2.0)));
    dir.write("d.tacards", "GRID_FILE d_grid.cart\nHYDRO_TIMESTEP 60\nDURATION_RUN 0.75\nDURATION_RAMP 0\n" + cards +
                               "END_PARAMETERS\n");
    return tavtest::run_tav("d.tacards", dir.path().string());
  }
  std::vector<std::string> lines(int k) {
    return tavtest::split_lines(tavtest::read_file(dir.file("DredgeDetailsOpNum_" + std::to_string(k) + ".csv")));
  }
  std::vector<std::vector<double>> detail(int k) {
    const auto lines = this->lines(k);
    EXPECT_FALSE(lines.empty());
    std::vector<std::vector<double>> v;
    for (std::size_t j = 1; j < lines.size(); ++j) v.push_back(dredgetest::fields(lines[j]));
    return v;
  }
  std::string header(int k) { return lines(k)[0]; }
  TempDir dir;
};

// Per update u = 1..9: the expected columns 1 to 8 (then the areas' pairs) of an operation.
using Table = std::vector<std::vector<double>>;

void expect_table(const std::vector<std::vector<double>>& got, const Table& want, const char* name) {
  SCOPED_TRACE(name);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t u = 0; u < want.size(); ++u) {
    ASSERT_EQ(got[u].size(), want[u].size() + 1) << "update " << u + 1;
    EXPECT_NEAR(got[u][0], (u + 1) * 5.0 / 60.0, 1e-6) << "update " << u + 1;
    for (std::size_t c = 0; c < want[u].size(); ++c)
      EXPECT_NEAR(got[u][c + 1], want[u][c], 2e-3) << "update " << u + 1 << " column " << c + 1;
    EXPECT_NEAR(got[u][1], got[u][2] + got[u][3], 2e-3) << "update " << u + 1;  // dredged = placed + excess
  }
}

TEST_F(DredgeRun, FourOperations) {
  write_areas(dir, {{"Src1", {{1, 3.0f}, {2, 3.0f}}},
                    {"Pa1", {{3, 1.0f}, {4, 1.0f}}},
                    {"Src2", {{11, 3.0f}, {12, 3.0f}, {13, 3.0f}}},
                    {"Pa2", {{14, 1.0f}, {15, 1.0f}, {16, 1.0f}}},
                    {"Src3", {{21, 3.0f}, {22, 3.0f}, {23, 3.0f}}},
                    {"Pa3a", {{24, 1.0f}}},
                    {"Pa3b", {{25, 1.0f}}},
                    {"Src4", {{17, 5.0f}, {18, 5.0f}, {19, 5.0f}, {20, 5.0f}}},
                    {"Pa4a", {{26, 1.0f}}},
                    {"Pa4b", {{27, 1.0f}, {28, 1.0f}, {5, 1.0f}, {6, 1.0f}, {7, 1.0f}}},
                    {"Pa4c", {{29, 1.0f}, {30, 1.0f}, {8, 1.0f}, {9, 1.0f}, {10, 1.0f}}}});
  // The bed the dredges change goes to the results, though no sediment is transported.
  const auto r = run(four_operations() + "TIME_LIST_1 1 0 0.75 0.75\nMORPH_OUT_TIMES_LIST 1\n");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(contains(r.output, " ndredge_operations =            4\n")) << r.output;
  {
    const std::vector<double> depth = tavtest::h5_values(dir.file("d_sol.h5"), "/Simulation/Depth/Values");
    ASSERT_EQ(depth.size(), 60u);  // the start and the end of the run, 30 cells each
    double deepest = 0.0, shallowest = 10.0;
    for (std::size_t c = 30; c < 60; ++c) {
      deepest = std::max(deepest, depth[c]);
      shallowest = std::min(shallowest, depth[c]);
    }
    EXPECT_GT(deepest, 2.1);     // a source cut below the 2 m of the start
    EXPECT_LT(shallowest, 1.9);  // a placement area raised above it
  }

  const std::string summary = tavtest::read_file(dir.file("dredge_module_setup.txt"));
  for (const char* l : {"\n dredging =  T\n", "\n Number of dredge operations =            4\n",
                        "\nDredge Rate (m3/sec) =       0.1000\n", "\nTrigger Depth (m) =       2.50\n",
                        "\nNumber of Source Area Cells =      2\n",
                        "\n Dredge Start method = 'CELL'\n Cell number =           11\n",
                        "\nTrigger S/F times (hrs) =    2    576.00    720.00\n", "\noperation name = PERCENT_OP\n",
                        "\nNumber of placement areas =   3\n"})
    EXPECT_TRUE(contains(summary, l)) << l << "\n" << summary;

  const std::string h = header(1);
  EXPECT_EQ(h.size(), 144u);
  EXPECT_EQ(header(3), h + " ,VolPA_1,TotVolPA_1,VolPA_2,TotVolPA_2");
  EXPECT_TRUE(header(4).ends_with(" ,VolPA_1,TotVolPA_1,VolPA_2,TotVolPA_2,VolPA_3,TotVolPA_3"));
  // Fields of E15.7 joined by single commas.
  const auto first = lines(1)[1];
  EXPECT_EQ(first.substr(0, 32), "  0.8333334E-01,  0.3000000E+02,");

  // SHALLOW: 30 m^3 an update from 200 m^3 above the dredge depths; its area holds 100 m^3.
  const double d1[] = {30, 30, 30, 30, 30, 30, 20, 0, 0};
  const double p1[] = {30, 30, 30, 10, 0, 0, 0, 0, 0};
  Table t1;
  double td = 0, tp = 0, tx = 0, left = 200;
  for (int u = 0; u < 9; ++u) {
    td += d1[u], tp += p1[u], tx += d1[u] - p1[u];
    t1.push_back({d1[u], p1[u], d1[u] - p1[u], td, tp, tx, left, left});
    left -= d1[u];
  }
  expect_table(detail(1), t1, "SHALLOW");

  // CELL: 120, 120, 60 from three cells of 100 m^3, swept from cell 11, filling cells 14, 15, 16.
  const double d2[] = {120, 120, 60, 0, 0, 0, 0, 0, 0};
  const double l2[] = {300, 180, 60, 0, 0, 0, 0, 0, 0};
  Table t2;
  td = 0;
  for (int u = 0; u < 9; ++u) {
    td += d2[u];
    t2.push_back({d2[u], d2[u], 0, td, td, 0, l2[u], l2[u]});
  }
  expect_table(detail(2), t2, "CELL");

  // TIME_PERIODS inside its first period, PERCENT 50/50: 15 m^3 in each area every update.
  Table t3;
  for (int u = 0; u < 9; ++u)
    t3.push_back({30, 30, 0, 30.0 * (u + 1), 30.0 * (u + 1), 0, 300.0 - 30 * u, 300.0 - 30 * u, 15, 15.0 * (u + 1), 15,
                  15.0 * (u + 1)});
  expect_table(detail(3), t3, "TIME_PERIODS");

  // PERCENT 50/25/25 with 100 m^3 and a first area of 30 m^3 room: 30, 35, 35, then 0, 50, 50.
  Table t4;
  for (int u = 0; u < 9; ++u) {
    const double a1 = u == 0 ? 30 : 0, a2 = u == 0 ? 35 : 50;
    t4.push_back({100, 100, 0, 100.0 * (u + 1), 100.0 * (u + 1), 0, 1200.0 - 100 * u, 1200.0 - 100 * u, a1, 30, a2,
                  35.0 + 50 * u, a2, 35.0 + 50 * u});
  }
  expect_table(detail(4), t4, "PERCENT");
}

// Bad words stop the run with a non-zero status and the message on the console.
TEST_F(DredgeRun, BadWordsStop) {
  struct Case {
    std::string source, place, line;
  };
  const Case cases[] = {
      {"START_METHOD cell\n", "", "DREDGING_METHOD CARD INPUT NOT RECOGNIZED"},
      {"", "PLACEMENT_METHOD SPREAD\n", "PLACEMENT_METHOD CARD INPUT NOT RECOGNIZED"},
      {"DISTRIBUTION EVEN\n", "", "DISTRIBUTION CARD INPUT NOT RECOGNIZED"},
      {"TRIGGER_METHOD VOLUME\nTRIGGER_DEPTH 2\n", "", "Incorrect Card entered for Trigger method: VOLUME"},
      {"TRIGGER_METHOD VOLUME\nTRIGGER_VOLUME\n", "", "  Missing Card Value"},
      {"TRIGGER_METHOD DEPTH\nTRIGGER_DEPTH 2 leagues\n", "", "Unit conversion error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto r = run(block("bad", c.source, {c.place}));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(contains(r.output, "ERROR: ")) << r.output;
    EXPECT_TRUE(contains(r.output, c.line)) << r.output;
  }
}

// In a run of the flow model, a dredging update that lowers the bed also lowers the face beds
// (from which the face depths come) and the bed slopes.
TEST(DredgeFlowRun, FaceBedsFollowDredging) {
  tavtest::reset_modules();
  TempDir data;
  write_areas(data, {{"S", {{2, 4.0f}}}}, 3);
  {
    dredgetest::WorkingFolder wf(data.path());
    flowtest::BasinRun b(3, 1, 10.0, [](int, int) { return 2.0; },
                         "HYDRO_TIMESTEP 60\nDURATION_RUN 1\nDURATION_RAMP 0\n" +
                             block("deepen",
                                   "DEPTH_DATASET \"" + data.file("areas.h5") +
                                       "\" S\nDREDGE_RATE 86400\nTRIGGER_METHOD DEPTH\nTRIGGER_DEPTH 3\n",
                                   {}));
    b.set_state([](double, double) { return 0.0; });
    b.step(4);
    EXPECT_FLOAT_EQ(tav::grid.state.zb(2), -2.0f);
    b.step(1);  // the update: 300 m^3 asked, the 200 m^3 above 4 m taken
    EXPECT_FLOAT_EQ(tav::grid.state.zb(2), -4.0f);
    EXPECT_FLOAT_EQ(tav::grid.state.zbk(2, 2), -3.0f);  // east face of cell 2
    EXPECT_FLOAT_EQ(tav::grid.state.zbk(4, 2), -3.0f);  // west face
    EXPECT_FLOAT_EQ(tav::grid.state.zbk(2, 1), -3.0f);  // east face of cell 1
    EXPECT_LT(tav::grid.state.dzbx(1), -1e-3f);          // the bed slopes down towards cell 2
  }
  tavtest::reset_modules();
}

}  // namespace
