// Structures in whole runs: the settings summary, a weir passing a river's discharge, a scheduled
// tide gate between two basins and a culvert through a bar, checked against the orifice, weir
// and barrel formulas and against the water and salt they move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/run_vars.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "output/h5dump_util.hpp"
#include "salinity/sal_vars.hpp"
#include "structures/struct_vars.hpp"
#include "support/test_grid.hpp"
#include "support/run_in_process.hpp"
#include "support/testutil.hpp"

namespace {

using namespace tav;
using tavtest::contains;
using tavtest::TempDir;

std::string bnd_block(const std::string& bid, int id, const std::string& forcing) {
  return "BOUNDARY_BEGIN\nCELLSTRING " + bid + " " + std::to_string(id) + "\n" + forcing + "BOUNDARY_END\n";
}

const std::string kGateBlock =
    "TIDE_GATE_BEGIN\nNUMBER_TIDE_GATE 1\nNUM_CELL_TIDE_GATE 1\nCELLS 10\nDISTRIBUTION_COEFFICIENT 0.1\n"
    "ORIENTATION 2\nFLOW_COEFFICIENT 0.6 0.6\nOPEN_HEIGHT 1\nBOTTOM_ELEVATION -2\nMETH 1\nSCHEDULE_BEGIN\n"
    "OPERATION_TYPE REGULAR\nNUM_CONTROL_ELEMENT 3\nREG_START_TIME 0\nREG_OPEN_FREQUENCY 0.25\n"
    "REG_OPEN_DURATION 0.05\nSCHEDULE_END\nTIDE_GATE_END\n";
const std::string kCulvertBlock =
    "CULVERT_BEGIN\nNUMBER_CULVERTS 1\nCELLS 2 20\nTYPE BOX\nWIDTH 2\nHEIGHT 1\nLENGTH 10\n"
    "INVERT_ELEVATIONS 0 0\nOUTFLOW_ANGLES 0 180\nCULVERT_END\n";

// A basin of 7 x 3 cells of 100 m, bed -2 m, at rest for two steps of 60 s, run inside the test
// process.
tavtest::RunResult run_basin(const TempDir& dir, const std::string& cards) {
  dir.write("g.cart", tavtest::cart_text(7, 3, 100, 100, std::vector<double>(21, 2.0)));
  dir.write("s.tacards", "GRID_FILE g.cart\nHYDRO_TIMESTEP 60\nDURATION_RUN 0.0333\nDURATION_RAMP 0\n" + cards +
                             "END_PARAMETERS\n");
  return tavtest::run_in_process("s.tacards", dir.path().string());
}

bool has_block(const std::string& text, const std::vector<std::string>& lines) {
  std::string b;
  for (const std::string& l : lines) b += l + "\n";
  return contains(text, "\n" + b);
}

TEST(StructRuns, SettingsSummaryOnConsoleAndLog) {
  TempDir dir;
  const auto r = run_basin(dir, kGateBlock +
                                    "WEIR_BEGIN\nNUMBER_WEIRS 1\nNUM_CELL_WEIRS 1\nCELLS 12\nDISTRIBUTION_COEFFICIENT 1\n"
                                    "ORIENTATION 2\nFLOW_COEFFICIENT 0.5 0.5\nCREST_ELEVATION 0\nMETH 1\nWEIR_END\n" +
                                    kCulvertBlock);
  ASSERT_EQ(r.status, 0) << r.output;
  const std::vector<std::string> lines = {
      "  Structures:                   ON",
      "    Number of Tidal Gates:        1",
      "    Number of Weirs:        1",
      "    Number of Culverts:            1",
      "                                                 Loss Coefficients                     Outflow",
      "                                     Elevation    Exit      Entry     Friction         Angles",
      "    ID, Type, Width, Height, Length, Bay, Sea,  Bay, Sea, Bay, Sea, Darcy, Mannings, Bay,    Sea",
      "    1    2    2.000  1.000   10.00   0.00  0.00 0.50 0.50 0.50 0.50 0.040   0.020     0.00 180.00"};
  EXPECT_TRUE(has_block(r.output, lines)) << r.output;
  EXPECT_TRUE(has_block(tavtest::read_file(dir.file("TAV_DIAG.txt")), lines));
  EXPECT_EQ(tavtest::count(r.output, "   Culvert    1 Flow"), 2u) << r.output;
  EXPECT_EQ(tavtest::split_lines(tavtest::read_file(dir.file("fort.107"))).size(), 2u);

  TempDir mound;
  const auto m = run_basin(mound, "RUBBLE_MOUND 1 1 11 0.5 0.4 3\n");
  ASSERT_EQ(m.status, 0) << m.output;
  EXPECT_TRUE(contains(m.output, "\n  Structures:                   OFF\n")) << m.output;
}

TEST(StructRuns, BadStructuresStopAtSetUp) {
  struct Case {
    std::string cards, message;
  };
  const Case cases[] = {
      {"CULVERT_BEGIN\nNUMBER_CULVERTS 1\nCELLS 2 99\nWIDTH 2\nHEIGHT 1\nLENGTH 10\nEND\n",
       "Problem mapping cell from full grid to active\n  Cell:"},
      {"TIDE_GATE_BEGIN\nNUMBER_TIDE_GATE 1\nNUM_CELL_TIDE_GATE 1\nCELLS 10\nORIENTATION 2\nMETH 1\nEND\n",
       "SCHEDULE_BEGIN"},
      {"TIDE_GATE_BEGIN\nNUMBER_TIDE_GATE 1\nNUM_CELL_TIDE_GATE 1\nCELLS 10\nORIENTATION 2\nMETH 1\nSCHEDULE_BEGIN\n"
       "OPERATION_TYPE REGULAR\nNUM_CONTROL_ELEMENT 3\nREG_START_TIME 0\nREG_OPEN_FREQUENCY 0\nREG_OPEN_DURATION 1\n"
       "END\nEND\n",
       "REG_OPEN_FREQUENCY must be above zero"},
      {"WEIR_BEGIN\nNUMBER_WEIRS 1\nNUM_CELL_WEIRS 1\nCELLS 10\nORIENTATION 5\nMETH 1\nEND\n", "no face on its back"},
      {"CULVERT 1 2 20 3 0 2 1 0 0 10 0.5 0.5 0.5 0.5 0.04 0.02 0 0\n", "culvert type must be 1"},
      // A culvert of zero length stops at its card, naming the value and its range.
      {"CULVERT 1 2 20 2 0 2 1 0 0 0 0 0 0 0 0.04 0.02 0 0\n", "  CULVERT must be above 0 m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cards);
    TempDir dir;
    const auto r = run_basin(dir, c.cards);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(contains(r.output, c.message)) << r.output;
    EXPECT_TRUE(contains(r.output, "Press any key to continue.")) << r.output;
  }
}

// 30 m^3/s over a weir of three 100 m cells (crest 0 m, C = 0.5) into water held at -0.5 m:
// the free weir flow Q = C sqrt(g) b H^1.5 sets the upstream head H = (Q / (C sqrt(g) b))^(2/3).
TEST(StructRuns, WeirPassesTheRiverAtItsWeirHead) {
  TempDir dir;
  dir.write("g.cart", tavtest::cart_text(6, 3, 100, 100, std::vector<double>(18, 2.0)));
  dir.write("b.bid", "2\n3\n1 7 13\n3\n6 12 18\n");
  dir.write("s.tacards",
            "GRID_FILE g.cart\nHYDRO_TIMESTEP 60\nDURATION_RUN 1.0\nDURATION_RAMP 0\nTIME_LIST_1 1 0 1 1\n"
            "WSE_OUT_TIMES_LIST 1\nMANNINGS_N_CONSTANT 0.025\nUSE_ADVECTION_TERMS OFF\nUSE_MIXING_TERMS OFF\n"
            "WEIR_BEGIN\nNUMBER_WEIRS 1\nNUM_CELL_WEIRS 3\nCELLS 3 9 15\nDISTRIBUTION_COEFFICIENT 3*1\n"
            "ORIENTATION 2\nFLOW_COEFFICIENT 0.5 0.5\nCREST_ELEVATION 0\nMETH 1\nTYPE 1\nWEIR_END\n" +
                bnd_block("b.bid", 1, "FLUX_BEGIN\nFLUX_VALUE 30 m^3/s/boundary\nEND\n") +
                bnd_block("b.bid", 2, "WSE_BEGIN\nWSE_CONSTANT -0.5\nEND\n") + "END_PARAMETERS\n");
  const auto r = tavtest::run_tav("s.tacards", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  const double head = std::pow(30.0 / (0.5 * std::sqrt(9.81) * 300.0), 2.0 / 3.0);
  EXPECT_NEAR(head, 0.15976, 1e-5);
  const std::vector<double> eta = tavtest::h5_values(dir.file("s_sol.h5"), "/Simulation/Water_Elevation/Values");
  ASSERT_EQ(eta.size(), 36u);
  for (int c : {1, 2, 7, 8, 13, 14}) EXPECT_NEAR(eta[18 + c - 1], head, 0.02 * head) << "cell " << c;
  const auto lines = tavtest::split_lines(tavtest::read_file(dir.file("fort.108")));
  ASSERT_EQ(lines.size(), 60u);
  const std::vector<double> last = tavtest::numbers_of(lines.back());
  ASSERT_EQ(last.size(), 2u);
  EXPECT_NEAR(last[0], 1.0, 1e-4);
  EXPECT_NEAR(last[1], 30.0, 0.3);
}

// Runs a basin in-process with the discharge files written into its folder.
class InFolder {
 public:
  explicit InFolder(const std::filesystem::path& p) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(p);
  }
  ~InFolder() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

// Water volume of columns first..last of a grid ni cells wide [m^3].
double volume_of(int first, int last, int ni = 9) {
  double v = 0;
  for (int c = 1; c <= grid.ncells; ++c) {
    const int col = (grid.idfull(c) - 1) % ni + 1;
    if (col >= first && col <= last) v += static_cast<double>(flow.state.h(c)) * grid.areap(c);
  }
  return v;
}

// A gate cell between two basins of ten 100 m cells at 0.25 m and 0 m: opening 1 m, C = 0.6,
// distribution coefficient 0.1, open 0.05 h in every 0.25 h.
std::string gate_cards(int dt) {
  return "HYDRO_TIMESTEP " + std::to_string(dt) +
         "\nDURATION_RUN 1\nDURATION_RAMP 0\nUSE_ADVECTION_TERMS OFF\nUSE_MIXING_TERMS OFF\n"
         "TIDE_GATE_BEGIN\nNUMBER_TIDE_GATE 1\nNUM_CELL_TIDE_GATE 1\nCELLS 32\nDISTRIBUTION_COEFFICIENT 0.1\n"
         "ORIENTATION 2\nFLOW_COEFFICIENT 0.6 0.6\nOPEN_HEIGHT 1\nBOTTOM_ELEVATION -2\nMETH 1\nSCHEDULE_BEGIN\n"
         "OPERATION_TYPE REGULAR\nNUM_CONTROL_ELEMENT 3\nREG_START_TIME 0\nREG_OPEN_FREQUENCY 0.25\n"
         "REG_OPEN_DURATION 0.05\nSCHEDULE_END\nTIDE_GATE_END\n";
}

// The cells of column col (of a grid ni cells wide) that are not cell `except` become a dry bar:
// their level 1 m below their bed, so that no water stands on them.
void dry_bar(int col, int ni, int except = 0) {
  FlowVars& f = flow;
  for (int i = 1; i <= grid.ncells; ++i) {
    if ((grid.idfull(i) - 1) % ni + 1 != col || grid.idfull(i) == except) continue;
    f.state.p(i) = f.state.p1(i) = f.settings.grav * (grid.state.zb(i) - 1.0f);
    f.state.eta(i) = grid.state.zb(i) - 1.0f;
    f.state.h(i) = f.state.h1(i) = f.settings.hmin;
    f.state.iwet(i) = f.state.iwet1(i) = 0;
  }
}

std::vector<std::vector<double>> report(const std::string& file) {
  std::vector<std::vector<double>> out;
  for (const std::string& l : tavtest::split_lines(tavtest::read_file(file))) out.push_back(tavtest::numbers_of(l));
  return out;
}

// Two basins 2 m deep either side of a bar (column 11) with the gate in its middle cell.
double gate_depth(int i, int j) { return i == 11 && j != 2 ? -5.0 : 2.0; }

TEST(StructRuns, TideGateFollowsItsScheduleAndKeepsTheWater) {
  {
    // Short steps: the first discharge is that of the starting levels.
    flowtest::BasinRun basin(21, 3, 100.0, gate_depth, gate_cards(1));
    InFolder in(basin.dir().path());
    basin.set_state([](double x, double) { return x < 1000.0 ? 0.25 : 0.0; });
    dry_bar(11, 21, 32);
    basin.step(2);
    const auto lines = report("fort.107");
    ASSERT_EQ(lines.size(), 2u);
    const double q0 = 0.6 * std::sqrt(2.0 * 9.81) * 1.0 * std::sqrt(0.25) * 0.1 * 100.0;
    EXPECT_NEAR(q0, 13.2883, 1e-4);
    EXPECT_NEAR(lines[0][1], q0, 0.01 * q0);
  }
  flowtest::BasinRun basin(21, 3, 100.0, gate_depth, gate_cards(36));
  InFolder in(basin.dir().path());
  basin.set_state([](double x, double) { return x < 1000.0 ? 0.25 : 0.0; });
  dry_bar(11, 21, 32);
  const double v0 = volume_of(1, 10, 21) + volume_of(12, 21, 21);
  basin.step(40);  // 0.4 h
  const double v1 = volume_of(1, 10, 21) + volume_of(12, 21, 21);
  EXPECT_NEAR(v1, v0, 1e-5 * v0);
  const auto lines = report("fort.107");
  ASSERT_EQ(lines.size(), 40u);
  for (const auto& l : lines) {
    const double t = l[0], q = l[1];
    SCOPED_TRACE(t);
    if (t < 0.045 || (t > 0.255 && t < 0.295))
      EXPECT_GT(q, 5.0);
    else if ((t > 0.055 && t < 0.245) || t > 0.305)
      EXPECT_EQ(q, 0.0);
  }
}

// A tidal curve eta(t) [m] sampled every 0.05 h over `hours`, as an XY series file.
std::string tide_curve(double hours, const std::function<double(double)>& eta) {
  const int n = static_cast<int>(hours / 0.05 + 0.5) + 1;
  std::string t = "XYS 1 " + std::to_string(n) + " sea\n";
  for (int k = 0; k < n; ++k) t += std::to_string(0.05 * k) + " " + std::to_string(eta(0.05 * k)) + "\n";
  return t;
}

// Mean water level [m] of the wet cells of columns first..last of a grid ni cells wide.
double mean_level(int first, int last, int ni) {
  double s = 0;
  int n = 0;
  for (int c = 1; c <= grid.ncells; ++c) {
    const int col = (grid.idfull(c) - 1) % ni + 1;
    if (col < first || col > last || flow.state.iwet(c) == 0) continue;
    s += static_cast<double>(flow.state.eta(c));
    ++n;
  }
  return n > 0 ? s / n : 0.0;
}

// A bay (columns 1-5 of 12 x 4 cells of 50 m, 3 m deep) behind a method-1 tide gate of four cells
// across column 6 (distribution coefficient 1, opening 2 m) with a sea of 0.5 m tide and a 2 h
// period at its eastern edge. The gate opens and closes across slack water, and again a tide later:
// the bay follows the sea while the gate passes water the way the sea goes, holds its water while
// the gate is shut, and changes by the water the gate reports.
TEST(StructSlackWater, TideGateOpensAndClosesThroughTheTides) {
  struct Case {
    const char* schedule;
    int dt;        // [s]
    double hours;  // run length [h]
    bool ebb;      // the gate opens by the levels
  } const cases[] = {
      // Lets the bay drain while the sea stands lower: it opens as the falling sea meets the bay,
      // follows the ebb down to low water and shuts as the sea turns.
      {"OPERATION_TYPE EBB\n", 120, 2.0, true},
      // Open from 0.25 h to 0.75 h of every 2 h: across high water, where the levels meet.
      {"OPERATION_TYPE REGULAR\nNUM_CONTROL_ELEMENT 3\nREG_START_TIME 0.25\nREG_OPEN_FREQUENCY 2\n"
       "REG_OPEN_DURATION 0.5\n",
       120, 2.8, false},
  };
  constexpr double kPi = 3.14159265358979;
  auto sea = [](double t) { return 0.5 * std::sin(kPi * t); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.schedule);
    flowtest::BasinRun basin(
        12, 4, 50.0, [](int, int) { return 3.0; },
        "HYDRO_TIMESTEP " + std::to_string(c.dt) +
            "\nDURATION_RUN " + std::to_string(c.hours) + "\nDURATION_RAMP 0\nMANNINGS_N_CONSTANT 0.02\n"
            "TIDE_GATE_BEGIN\nNUMBER_TIDE_GATE 1\nNUM_CELL_TIDE_GATE 4\nCELLS 6 18 30 42\n"
            "DISTRIBUTION_COEFFICIENT 4*1.0\nORIENTATION 2\nFLOW_COEFFICIENT 0.6 0.6\nOPEN_HEIGHT 2.0\n"
            "BOTTOM_ELEVATION -3.0\nMETH 1\nSCHEDULE_BEGIN\n" +
            c.schedule + "SCHEDULE_END\nTIDE_GATE_END\n" + bnd_block("b.bid", 1, "WSE_BEGIN\nWSE_CURVE sea.xys\nEND\n"),
        {{"b.bid", "1\n4\n12 24 36 48\n"}, {"sea.xys", tide_curve(4.5, sea)}});
    InFolder in(basin.dir().path());
    double moved = 0, moved_abs = 0, low = 0;
    const double v0 = volume_of(1, 5, 12);
    int opened = 0, closed_steps = 0;
    bool was_open = false;
    while (run.timehrs < c.hours - 1e-4) {
      const double t0 = run.timesec8, v = volume_of(1, 5, 12);
      basin.step();
      const double dt = run.timesec8 - t0, q = structs.gate.flow(1);  // bay to sea positive [m^3/s]
      moved += q * dt;
      moved_abs += std::fabs(q) * dt;
      const bool open = structs.gate.open(1) == 1;
      if (open && !was_open) ++opened;
      was_open = open;
      const double t = run.timehrs, bay = mean_level(1, 5, 12), front = mean_level(7, 7, 12);
      low = std::min(low, front);
      SCOPED_TRACE(t);
      if (!open && q == 0.0) {
        ++closed_steps;
        EXPECT_NEAR(volume_of(1, 5, 12), v, 1e-6 * v);  // a shut gate holds the bay's water
      }
      if (c.ebb) {
        EXPECT_LT(bay, 0.005);  // an ebb gate never lets the flood into the bay
      }
      // At the end of an opening the bay has followed the sea to within a centimetre or two.
      if (!c.ebb && open && std::fmod(t + 1e-3, 2.0) > 0.74 && std::fmod(t + 1e-3, 2.0) < 0.76) {
        EXPECT_NEAR(bay, front, 0.02);
      }
    }
    EXPECT_GE(opened, c.ebb ? 1 : 2);
    EXPECT_GT(closed_steps, 10);
    // The bay loses what the gate reports passing to the sea.
    EXPECT_NEAR(v0 - volume_of(1, 5, 12), moved, 0.01 * moved_abs);
    // The ebb gate has let the bay down to low water, and kept it there.
    if (c.ebb) {
      EXPECT_NEAR(mean_level(1, 5, 12), low, 0.03);
    }
  }
}

// A closed basin of 15 x 3 cells of 10 m, 2 m deep, with a rubble mound of 0.5 m rock (porosity
// 0.4, Forchheimer method 3) filling column 8 from wall to wall; the water starts 0.1 m high west of
// the mound and 0.1 m low east of it.
class MoundRun : public ::testing::Test {
 protected:
  void SetUp() override {
    basin_ = std::make_unique<flowtest::BasinRun>(
        15, 3, 10.0, [](int, int) { return 2.0; },
        "HYDRO_TIMESTEP 5\nDURATION_RUN 1\nDURATION_RAMP 0\nUSE_ADVECTION_TERMS OFF\nUSE_MIXING_TERMS OFF\n"
        "RUBBLE_MOUND 1 3 8 23 38 0.5 0.4 3\n");
    in_ = std::make_unique<InFolder>(basin_->dir().path());
    basin_->set_state([](double x, double) { return x < 70.0 ? 0.1 : x > 80.0 ? -0.1 : 0.0; });
  }
  // The water held [m^3]: in the mound cells only their pores hold it.
  static double water() {
    double v = 0;
    for (int c = 1; c <= grid.ncells; ++c) {
      const double part = (grid.idfull(c) - 1) % 15 + 1 == 8 ? 0.4 : 1.0;
      v += part * static_cast<double>(flow.state.h(c)) * grid.areap(c);
    }
    return v;
  }
  // Mean water level of column col [m].
  static double level(int col) {
    double s = 0;
    int n = 0;
    for (int c = 1; c <= grid.ncells; ++c)
      if ((grid.idfull(c) - 1) % 15 + 1 == col) {
        s += static_cast<double>(flow.state.eta(c));
        ++n;
      }
    return s / n;
  }
  std::unique_ptr<flowtest::BasinRun> basin_;
  std::unique_ptr<InFolder> in_;
};

TEST_F(MoundRun, PoresKeepTheWater) {
  const double v0 = water();
  double west0 = 0;
  for (int col = 1; col <= 7; ++col) west0 += level(col) / 7.0;
  for (int n = 1; n <= 12; ++n) {  // 12 x 5 steps of 5 s: 300 s, a few crossings of the basin
    basin_->step(5);
    EXPECT_NEAR(water(), v0, 1e-5 * v0) << "after " << 25 * n << " s";
  }
  // Water passes the mound: the west side has come down.
  double west = 0;
  for (int col = 1; col <= 7; ++col) west += level(col) / 7.0;
  EXPECT_LT(west, west0 - 0.01);
}

// A box culvert through a bar between a bay (cells 1-4) and the sea (cells 6-9).
class CulvertRun : public ::testing::Test {
 protected:
  void start(const std::string& extra, double bay, double sea, const std::string& more = "") {
    basin_ = std::make_unique<flowtest::BasinRun>(
        9, 3, 100.0, [](int i, int) { return i == 5 ? -5.0 : 2.0; },
        "HYDRO_TIMESTEP 10\nDURATION_RUN 1\nDURATION_RAMP 0\nUSE_ADVECTION_TERMS OFF\nUSE_MIXING_TERMS OFF\n" + more +
            "CULVERT_BEGIN\nNUMBER_CULVERTS 1\nCELLS 13 15\nWIDTH 2\nHEIGHT 1\nLENGTH 10\nINVERT_ELEVATIONS 0 0\n"
            "OUTFLOW_ANGLES 0 0\n" + extra + "CULVERT_END\n");
    in_ = std::make_unique<InFolder>(basin_->dir().path());
    basin_->set_state([=](double x, double) { return x < 400.0 ? bay : sea; });
    dry_bar(5, 9);
  }
  void TearDown() override {
    in_.reset();
    basin_.reset();
  }
  // Reported discharges, one per step.
  std::vector<double> reported() {
    std::vector<double> q;
    for (const std::string& l : tavtest::split_lines(basin_->console()))
      if (contains(l, "   Culvert    1 Flow")) q.push_back(std::stod(l.substr(20, 12)));
    return q;
  }
  std::unique_ptr<flowtest::BasinRun> basin_;
  std::unique_ptr<InFolder> in_;
};

TEST_F(CulvertRun, FullBarrelDischargeMovesTheWaterItReports) {
  start("", 1.6, 1.1);
  const double bay0 = volume_of(1, 4), sea0 = volume_of(6, 9);
  basin_->step(6);
  const std::vector<double> q = reported();
  ASSERT_EQ(q.size(), 6u);
  EXPECT_NEAR(q.front(), 5.4941, 0.02 * 5.4941);
  double moved = 0;
  for (double x : q) moved += x * 10.0;
  const double lost = bay0 - volume_of(1, 4), gained = volume_of(6, 9) - sea0;
  EXPECT_NEAR(lost, gained, 1e-3 * gained);
  EXPECT_NEAR(lost, moved, 0.01 * moved);
}

TEST_F(CulvertRun, ReverseFlowAndFlapGate) {
  start("", 1.1, 1.6);
  basin_->step(2);
  EXPECT_NEAR(reported().front(), -5.4941, 0.02 * 5.4941);
  TearDown();
  start("FLAP_GATE ON\n", 1.1, 1.6);
  const double bay0 = volume_of(1, 4);
  basin_->step(2);
  for (double q : reported()) EXPECT_EQ(q, 0.0);
  EXPECT_NEAR(volume_of(1, 4), bay0, 1e-6 * bay0);
}

TEST_F(CulvertRun, SaltPassesWithTheWater) {
  start("", 1.6, 1.1, "CALC_SALINITY ON\nSALINITY_IC 0\n");
  for (int i = 1; i <= grid.ncells; ++i)
    if (grid.x(i) < 400.0) sal.state.sal(i) = sal.state.sal1(i) = 30.0f;
  auto salt = [](int first, int last) {
    double s = 0;
    for (int i = 1; i <= grid.ncells; ++i) {
      const int col = (grid.idfull(i) - 1) % 9 + 1;
      // Dry cells hold a salinity for when they wet again, but no salt.
      if (col >= first && col <= last && flow.state.iwet(i) == 1)
        s += static_cast<double>(sal.state.sal(i)) * flow.state.h(i) * grid.areap(i);
    }
    return s;
  };
  const double total0 = salt(1, 9), sea0 = salt(6, 9), vsea0 = volume_of(6, 9);
  basin_->step(4);
  const double moved = volume_of(6, 9) - vsea0;
  EXPECT_NEAR(salt(6, 9) - sea0, 30.0 * moved, 0.01 * 30.0 * moved);
  EXPECT_NEAR(salt(1, 9), total0, 1e-4 * total0) << "bay " << salt(1, 4) - (total0 - sea0) << " sea " << salt(6, 9) - sea0
                                                 << " moved " << moved << " bar " << salt(5, 5);
}

// A bay (columns 1-4) behind a dry bar, joined to the sea (columns 6-9) by a box culvert whose
// bay invert (0 m) stands 1 m above its sea invert; the sea rises from -0.2 m to 0.8 m and falls
// again over 3 h. The flood runs towards the higher invert: the culvert starts passing water as
// the sea rises over the bay invert, from nothing, and fills the bay by the water it reports.
TEST_F(CulvertRun, FillsTheBayOverItsHigherInvertThroughATide) {
  constexpr double kPi = 3.14159265358979;
  basin_ = std::make_unique<flowtest::BasinRun>(
      9, 3, 100.0, [](int i, int) { return i == 5 ? -5.0 : 2.0; },
      "HYDRO_TIMESTEP 60\nDURATION_RUN 3\nDURATION_RAMP 0\nMANNINGS_N_CONSTANT 0.02\n"
      "CULVERT_BEGIN\nNUMBER_CULVERTS 1\nCELLS 13 15\nWIDTH 2\nHEIGHT 1\nLENGTH 10\nINVERT_ELEVATIONS 0 -1\n"
      "CULVERT_END\n" +
          bnd_block("b.bid", 1, "WSE_BEGIN\nWSE_CURVE sea.xys\nEND\n"),
      std::vector<std::pair<std::string, std::string>>{
          {"b.bid", "1\n3\n9 18 27\n"},
          {"sea.xys", tide_curve(3.5, [&](double t) { return 0.3 - 0.5 * std::cos(2.0 * kPi * t / 3.0); })}});
  in_ = std::make_unique<InFolder>(basin_->dir().path());
  basin_->set_state([](double x, double) { return x < 400.0 ? 0.0 : -0.2; });
  dry_bar(5, 9);
  const double v0 = volume_of(1, 4);
  double moved = 0, moved_abs = 0, first = 0;
  while (run.timehrs < 3.0f - 1e-4f) {
    const double t0 = run.timesec8;
    basin_->step();
    const double q = structs.culv.q(1);  // bay to sea positive [m^3/s]
    if (first == 0.0) first = q;
    moved += q * (run.timesec8 - t0);
    moved_abs += std::fabs(q) * (run.timesec8 - t0);
  }
  // The culvert opens once the sea stands the minimum depth (at most 5 cm) over the sill, and the
  // sea rises at most 18 mm in a step of 60 s: the broad-crested flow 1.705 b H^1.5 of the 2 m
  // barrel over such a head is below 0.05 m^3/s (the full barrel below the sill would give more
  // than a cubic metre a second).
  EXPECT_LT(first, 0.0);
  EXPECT_GT(first, -0.05);
  // The bay has filled from the sea, by the water the culvert reports.
  const double gained = volume_of(1, 4) - v0;
  EXPECT_GT(gained, 0.05 * 4 * 3 * 100.0 * 100.0);
  EXPECT_NEAR(gained, -moved, 0.01 * moved_abs);
}

}  // namespace

namespace {

// The weir example runs as shipped and passes the river's discharge.
TEST(StructRuns, WeirExampleRuns) {
  TempDir dir;
  std::filesystem::copy(std::string(TAV_SOURCE_DIR) + "/examples/weir", dir.path(),
                        std::filesystem::copy_options::recursive);
  const auto r = tavtest::run_tav("weir.tacards", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(contains(r.output, "    Number of Weirs:        1")) << r.output;
  const auto lines = tavtest::split_lines(tavtest::read_file(dir.file("fort.108")));
  ASSERT_EQ(lines.size(), 30u);
  const std::vector<double> last = tavtest::numbers_of(lines.back());
  ASSERT_EQ(last.size(), 2u);
  EXPECT_NEAR(last[1], 30.0, 0.3);
}

}  // namespace
