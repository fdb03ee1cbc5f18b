// Runs of the program with salinity, inside the test process: the settings summary on console
// and log, the lines of each step, the refusal of bad input, and the salinity through a hot start.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "datafile/datafile.hpp"
#include "input/dataset_writer.hpp"
#include "output/h5dump_util.hpp"
#include "support/test_grid.hpp"
#include "support/run_in_process.hpp"
#include "support/testutil.hpp"

namespace {

using namespace tav;
using tavtest::contains;
using tavtest::count;
using tavtest::TempDir;

std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// A closed basin of 5 x 3 cells of 10 m, 2 m deep, run for two steps of 60 s.
class SalRun : public ::testing::Test {
 protected:
  tavtest::RunResult run(const std::string& cards, const std::string& hours = "0.0333") {
    dir.write("b_grid.cart", tavtest::cart_text(5, 3, 10, 10, std::vector<double>(15, 2.0)));
    dir.write("b.tacards", "GRID_FILE b_grid.cart\nHYDRO_TIMESTEP 60\nDURATION_RUN " + hours +
                               "\nDURATION_RAMP 0\n" + cards + "END_PARAMETERS\n");
    return tavtest::run_in_process("b.tacards", dir.path().string());
  }
  std::string log() const { return tavtest::read_file(dir.file("TAV_DIAG.txt")); }
  TempDir dir;
};

// True when the lines stand one after the other in text.
bool has_lines(const std::string& text, const std::vector<std::string>& lines) {
  std::string block;
  for (const std::string& l : lines) block += l + "\n";
  return contains(text, "\n" + block);
}

// The summary of each way of giving the initial salinity, alike on console and log.
TEST_F(SalRun, SettingsSummary) {
  struct Case {
    const char* name;
    std::string cards;
    std::vector<std::string> lines;
    std::string water;  // water-property salinity of the hydrodynamic summary
  };
  TempDir data;
  interptest::write_dataset(data.file("ic.h5"), "Datasets/Salinity", {0.0}, {std::vector<float>(15, 12.0f)});
  data.write("pts.txt", "x y s\n25 15 10\n");
  const Case cases[] = {
      {"no salinity card", "", {"", "Salinity Transport:             OFF"}, "35.00"},
      {"water salinity, then initial",
       "CALC_SALINITY ON\nWATER_SALINITY 30\nSALINITY_IC 20\n",
       {"", "Salinity Transport:             ON", "  Initial Salinity:      " + sp(7) + "20.000",
        "  Salinity Max Iterations:       30"},
       "30.00"},
      {"initial, then water salinity",
       "CALC_SALINITY ON\nSALINITY_IC 20\nWATER_SALINITY 30\n",
       {"", "Salinity Transport:             ON", "  Initial Salinity:      " + sp(7) + "30.000"},
       "30.00"},
      {"dataset",
       "CALC_SALINITY ON\nSALINITY_IC_DATASET " + data.file("ic.h5") + " Datasets/Salinity\n",
       {"  Initial Condition File:       " + data.file("ic.h5"), "  Initial Condition Dataset:    Datasets/Salinity",
        "  Salinity Max Iterations:       30"},
       "35.00"},
      {"scatter set",
       "CALC_SALINITY ON\nSALINITY_IC_ASCII " + data.file("pts.txt") + "\nSALINITY_MAX_ITERATIONS 7\n",
       {"  Initial Condition Scatter:    " + data.file("pts.txt"), "  Salinity Max Iterations:        7"},
       "35.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = run(c.cards);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(has_lines(r.output, c.lines)) << r.output;
    EXPECT_TRUE(has_lines(log(), c.lines)) << log();
    EXPECT_TRUE(contains(r.output, "    Salinity:                " + sp(3) + c.water + " ppt")) << r.output;
  }
  const auto r = run("SALINITY_ICX 3\n");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(contains(r.output, "\n SALINITY_ICX not found\n")) << r.output;
}

// At rest in 35 ppt every step shows the header, the first and the last iteration and the
// statistics line; with an iteration limit of 3 exactly iterations 1 and 3, the log only 3.
TEST_F(SalRun, StepLines) {
  const std::string head = " Salinity: iter     Sal_res\n";
  const std::string stats = "   salavg=35.000, salmax(     1)=35.000, salmin(     1)=35.000\n";
  auto iter = [](int c) { return sp(4) + sp(9) + std::to_string(c) + " "; };
  const auto r = run("CALC_SALINITY ON\n");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(count(r.output, head), 2u) << r.output;
  EXPECT_EQ(count(r.output, stats), 2u) << r.output;
  EXPECT_EQ(count(log(), stats), 2u) << log();
  EXPECT_EQ(count(log(), head), 2u) << log();
  EXPECT_TRUE(contains(r.output, head + iter(1) + "   0.0000E+00\n" + iter(6))) << r.output;

  const auto r3 = run("CALC_SALINITY ON\nSALINITY_MAX_ITERATIONS 3\n");
  ASSERT_EQ(r3.status, 0) << r3.output;
  EXPECT_EQ(count(r3.output, head + iter(1) + "   0.0000E+00\n" + iter(3) + "   0.0000E+00\n" + stats), 2u)
      << r3.output;
  EXPECT_EQ(count(log(), head + iter(3) + "   0.0000E+00\n" + stats), 2u) << log();
}

// Bad input stops with a message naming what is wrong and a non-zero status.
TEST_F(SalRun, BadInputStops) {
  TempDir data;
  data.write("outside.txt", "x y s\n25 15 10\n75 15 20\n");
  data.write("bad.txt", "x y s\n25 15 10\n35 x 20\n");
  {
    xid f = -1, g = -1;
    ASSERT_GE(datafile_create(data.file("empty.h5"), true, f), 0);
    ASSERT_GT(dset_create_scalar(f, "Datasets/Salinity", "ppt", "Hours", -1, g), 0);
    group_close(g);
    datafile_close(f);
  }
  data.write("w.bid", "1\n3\n1 6 11\n");
  // Initial salinity datasets of 15 cells: one holding NaN in cell 7, one of -40 ppt in cell 2,
  // and one of another grid (150 values).
  std::vector<float> nan_sal(15, 20.0f), neg_sal(15, 20.0f);
  nan_sal[6] = std::nanf("");
  neg_sal[1] = -40.0f;
  interptest::write_dataset(data.file("ic.h5"), "Datasets/NaN", {0.0}, {nan_sal});
  interptest::write_dataset(data.file("ic.h5"), "Datasets/Negative", {0.0}, {neg_sal}, 1, 2451545.0, true);
  interptest::write_dataset(data.file("ic.h5"), "Datasets/Long", {0.0}, {std::vector<float>(150, 20.0f)}, 1, 2451545.0,
                            true);
  struct Case {
    const char* name;
    std::string cards;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"missing scatter file",
       "SALINITY_IC_ASCII " + data.file("none.txt") + "\n",
       {"ERROR: Salinity initial condition scatterset not found: " + data.file("none.txt"),
        "  Check TAV-Flow card: SALINITY_IC_ASCII"}},
      {"point outside the grid",
       "SALINITY_IC_ASCII " + data.file("outside.txt") + "\n",
       {"ERROR: Found salinity initial condition measurement point outside of computational grid"}},
      {"unreadable scatter line",
       "SALINITY_IC_ASCII " + data.file("bad.txt") + "\n",
       {"  File: " + data.file("bad.txt"), "  Line 3: 35 x 20"}},
      {"unreadable dataset",
       "SALINITY_IC_DATASET " + data.file("empty.h5") + " Datasets/Salinity\n",
       {"ERROR: Check path for salinity initial concentration dataset"}},
      {"initial salinity not a number",
       "SALINITY_IC_DATASET " + data.file("ic.h5") + " Datasets/NaN\n",
       {"ERROR: Invalid value in dataset", "  File: " + data.file("ic.h5"), "  Path: Datasets/NaN", "  Cell 7: NaN",
        "  Salinity must be from 0 to 1000 ppt"}},
      {"initial salinity below zero",
       "SALINITY_IC_DATASET " + data.file("ic.h5") + " Datasets/Negative\n",
       {"ERROR: Invalid value in dataset", "  File: " + data.file("ic.h5"), "  Path: Datasets/Negative",
        "  Cell 2: -4.000000E+01", "  Salinity must be from 0 to 1000 ppt"}},
      {"initial salinity of another grid",
       "SALINITY_IC_DATASET " + data.file("ic.h5") + " Datasets/Long\n",
       {"ERROR: Dataset does not match the grid", "  File: " + data.file("ic.h5"), "  Path: Datasets/Long",
        "  Values: 150, expected: 15 (one per cell of the full grid, or per mesh node)"}},
      {"boundary without a salinity curve",
       "BOUNDARY_BEGIN\nCELLSTRING " + data.file("w.bid") + " 1\nWSE_BEGIN\nWSE_CONSTANT 0\nEND\nBOUNDARY_END\n",
       {"ERROR: Salinity must be specified at multi-wse boundary conditions",
        "  Every open boundary needs \"Sal_Times\" and \"Salinity\" in the group of its cell string",
        "  File: " + data.file("w.bid"), "  Path: 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = run("CALC_SALINITY ON\n" + c.cards);
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_TRUE(has_lines(r.output, c.lines)) << r.output;
  }
}

// A hot-start file carries the salinity: written as "Salinity", read back by the continued run,
// which goes on from it rather than from its own initial condition.
TEST_F(SalRun, HotStartCarriesSalinity) {
  const auto a = run("CALC_SALINITY ON\nSALINITY_IC 20\nHOT_START_TIME 0.0333\n");
  ASSERT_EQ(a.status, 0) << a.output;
  const std::vector<double> s = tavtest::h5_values(dir.file("Hot_Start.h5"), "/Datasets/Salinity/Values");
  ASSERT_EQ(s.size(), 15u);
  for (double v : s) EXPECT_DOUBLE_EQ(v, 20.0);
  const auto b = run("CALC_SALINITY ON\nSALINITY_IC 35\nINITIAL_STARTUP_FILE Hot_Start.h5\n", "0.0666");
  ASSERT_EQ(b.status, 0) << b.output;
  EXPECT_TRUE(contains(b.output, "Read salinity concentrations: Datasets/Salinity")) << b.output;
  EXPECT_TRUE(contains(b.output, "   salavg=20.000")) << b.output;
  EXPECT_FALSE(contains(b.output, "   salavg=35.000")) << b.output;
}

}  // namespace
