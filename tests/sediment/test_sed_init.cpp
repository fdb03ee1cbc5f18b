// Sediment set-up and settings summary in short runs of the program, inside the test process, on
// small Cartesian basins made by the test: grain sizes and classes, bed composition from
// percentile datasets, hard bottom, inflow and source series, the hot start of the sediment
// state, and the input that stops the run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "datafile/datafile.hpp"
#include "flow/flow_card_deck.hpp"
#include "input/dataset_writer.hpp"
#include "sediment/sed_mixlay.hpp"
#include "support/run_in_process.hpp"
#include "support/testutil.hpp"

namespace {

using tavtest::RunResult;

// A basin of nx x ny cells of 20 m, all of one depth [m], with the given cards; a run of one
// 60 s step. The folder outlives the call so that files written by the test are read.
struct Basin {
  int nx = 10, ny = 5;
  float depth = 2.0f;
  tavtest::TempDir dir;

  std::string grid() const {
    std::string g = "GRID_TYPE REGULAR\nGRID_VERSION 1.0\nGRID_ANGLE 0.0 deg\nGRID_ORIGIN_X 0.0 m\nGRID_ORIGIN_Y 0.0 m\n";
    g += "GRID_NUMBER_CELLS_X " + std::to_string(nx) + "\nGRID_NUMBER_CELLS_Y " + std::to_string(ny) + "\n";
    g += "GRID_RESOLUTION_X 20.0 m\nGRID_RESOLUTION_Y 20.0 m\nGRID_DEPTHS_BEGIN\n";
    for (int i = 0; i < nx * ny; ++i) g += std::to_string(depth) + "\n";
    return g + "GRID_DEPTHS_END\n";
  }
  RunResult run(const std::string& cards, const std::string& extra = "DURATION_RUN 60.0 sec\n") const {
    dir.write("b_grid.cart", grid());
    dir.write("b.tacards", "GRID_FILE b_grid.cart\nHYDRO_TIMESTEP 60.0 sec\nWATER_TEMPERATURE 20.0\n" + extra +
                               "DURATION_RAMP 0.25 hours\n" + cards + "END_PARAMETERS\n");
    return tavtest::run_in_process("b.tacards", dir.path().string());
  }
  int cells() const { return nx * ny; }
  // A scalar dataset of one value in every cell, at `path` of `file` (appended when it exists).
  void dataset(const std::string& file, const std::string& path, float v, bool append = false) const {
    interptest::write_dataset(dir.file(file), path, {0.0}, {std::vector<float>(static_cast<std::size_t>(cells()), v)},
                              1, 2451545.0, append);
  }
  // A scalar dataset group without any time step: found, but holding nothing to read.
  void empty_dataset(const std::string& file, const std::string& path) const {
    tav::xid f = -1, g = -1;
    ASSERT_GE(tav::datafile_create(dir.file(file), true, f), 0);
    ASSERT_GT(tav::dset_create_scalar(f, path, "mm", "Seconds", -1, g), 0);
    tav::group_close(g);
    tav::datafile_close(f);
  }
  std::string log() const { return tavtest::read_file(dir.file("TAV_DIAG.txt")); }
};

bool has(const std::string& text, const std::vector<std::string>& lines) {
  return flowtest::has_lines(tavtest::split_lines(text), lines);
}

// The numbers of the first line that starts with `head`.
std::vector<double> row(const std::string& text, const std::string& head) {
  for (const std::string& l : tavtest::split_lines(text))
    if (l.rfind(head, 0) == 0) return tavtest::numbers_of(l);
  return {};
}

const char* const kOn = "CALC_SEDIMENT_TRANSPORT ON\n";

}  // namespace

// Without a sediment card the summary is an empty line and OFF, on the console and in the log.
TEST(SedInit, OffSummary) {
  Basin b;
  const RunResult r = b.run("");
  ASSERT_EQ(r.status, 0) << r.output;
  for (const std::string& text : {r.output, b.log()}) {
    const std::vector<std::string> l = tavtest::split_lines(text);
    std::size_t at = 0;
    while (at < l.size() && l[at] != "Sediment Transport:             OFF") ++at;
    ASSERT_LT(at, l.size()) << text;
    EXPECT_EQ(l[at - 1], "");
    EXPECT_EQ(tavtest::count(text, "Sediment Transport:"), 1u);
    EXPECT_EQ(text.find("  Transport Model:"), std::string::npos);
  }
}

// One grain size of 0.2 mm: the single-size layout; console and log alike. Sea water at 20 C:
// Soulsby's settling velocity of 0.2 mm quartz is 2.45 cm/s.
TEST(SedInit, SingleGrainSummary) {
  Basin b;
  const RunResult r = b.run(std::string(kOn) + "CONSTANT_GRAIN_SIZE 0.2 mm\n");
  ASSERT_EQ(r.status, 0) << r.output;
  const std::vector<std::string> lines = {"    Charactestic Diameter:       0.200   mm",
                                          "    Fall Velocity:              0.0245 m/s"};
  EXPECT_TRUE(has(r.output, lines)) << r.output;
  EXPECT_TRUE(has(b.log(), lines));
  EXPECT_TRUE(has(r.output, {"    Constant Grain Size Specified"}));
  EXPECT_TRUE(has(r.output, {"  Hardbottom:                   OFF"}));
  EXPECT_TRUE(has(r.output, {"  Variable D50:                 OFF"}));
  EXPECT_EQ(r.output.find("Maximum bed iterations"), std::string::npos);
}

// The iteration limit follows the grid size, the classes and the morphologic acceleration when
// not given; avalanching prints its repose angle back in degrees.
TEST(SedInit, IterationLimitAndReposeAngle) {
  struct Case {
    std::string cards;
    int maxit;
  };
  const std::string d50 = "D50_DATASET bed.h5 D50\n";
  const Case cases[] = {
      {"CONSTANT_GRAIN_SIZE 0.2 mm\n", 18},
      {"CONSTANT_GRAIN_SIZE 0.2 mm\nMORPH_ACCEL_FACTOR 30\n", 22},
      {"CONSTANT_GRAIN_SIZE 0.2 mm\nSEDIMENT_MAX_ITERATIONS 3\n", 5},
      {"BED_COMPOSITION_INPUT D50_SIGMA\n" + d50 + "SEDIMENT_STANDARD_DEVIATION 1.5\n", 20},
  };
  for (const Case& c : cases) {
    Basin b;
    b.nx = 80;
    b.ny = 50;
    b.dataset("bed.h5", "D50", 0.3f);
    const RunResult r = b.run(kOn + c.cards, "DURATION_RUN 0.0 sec\n");
    ASSERT_EQ(r.status, 0) << c.cards << r.output;
    EXPECT_TRUE(has(r.output, {"    Maximum transport iterations:" + std::string(c.maxit < 10 ? "  " : " ") +
                               std::to_string(c.maxit)}))
        << c.cards << r.output;
  }
  Basin b;
  const RunResult r = b.run(std::string(kOn) + "CONSTANT_GRAIN_SIZE 0.2 mm\nUSE_AVALANCHING ON\n");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(has(r.output, {"  Avalanching:                  ON", "    Repose angle:                32.00 deg"}))
      << r.output;
}

// Three classes given by their diameters and one set of fractions: limits midway in ln d, the
// end limits mirrored; five layers in one block.
TEST(SedInit, ClassFractionsSummary) {
  Basin b;
  const RunResult r =
      b.run(std::string(kOn) + "MULTIPLE_GRAIN_SIZES 3 0.1 0.2 0.4\nSEDIMENT_SIZE_CLASS_FRACTIONS 3 0.2 0.3 0.5\n");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(has(r.output, {"  Number of Bed Layers:          5", "   Bed Layers:  1 -  5"})) << r.output;
  EXPECT_TRUE(has(r.output, {"    Maximum bed iterations:     10"}));
  EXPECT_TRUE(has(b.log(), {"  Number of Bed Layers:          5", "   Bed Layers:  1 -  5"}));
  const double lim[] = {0.1 / std::sqrt(2.0), 0.1 * std::sqrt(2.0), 0.2 * std::sqrt(2.0), 0.4 * std::sqrt(2.0)};
  const double frac[] = {20.0, 30.0, 50.0};
  for (int k = 1; k <= 3; ++k) {
    const std::vector<double> v = row(r.output, "   " + std::string(4, ' ') + std::to_string(k) + "  ");
    ASSERT_EQ(v.size(), 5u) << r.output;
    EXPECT_NEAR(v[1], lim[k - 1], 6e-4);
    EXPECT_NEAR(v[2], lim[k], 6e-4);
    EXPECT_NEAR(v[4], frac[k - 1], 0.006);
  }
}

// Classes derived from a D50 of 0.3 mm and a geometric spread of 1.5: limits from the 0.1 % to
// the 98 % quantile of the log-normal mixture, and its shares of each class.
TEST(SedInit, ClassesFromD50AndSigma) {
  Basin b;
  b.dataset("bed.h5", "D50", 0.3f);
  const RunResult r = b.run(std::string(kOn) +
                            "BED_COMPOSITION_INPUT D50_SIGMA\nD50_DATASET bed.h5 D50\nSEDIMENT_STANDARD_DEVIATION 1.5\n");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(has(r.output, {"    Composition Method:         D50_SIGMA"})) << r.output;
  const double lim[] = {0.066, 0.112, 0.188, 0.316, 0.531, 0.894};
  const double mean[] = {0.45, 10.19, 44.91, 38.18, 6.27};
  double total = 0.0;
  for (int k = 1; k <= 5; ++k) {
    const std::vector<double> v = row(r.output, std::string(7, ' ') + std::to_string(k) + "  ");
    ASSERT_EQ(v.size(), 7u) << r.output;
    EXPECT_NEAR(v[1], lim[k - 1], 6e-4);
    EXPECT_NEAR(v[2], lim[k], 6e-4);
    EXPECT_NEAR(v[4], mean[k - 1], 0.006);  // every cell alike: minimum, maximum and mean agree
    EXPECT_NEAR(v[5], mean[k - 1], 0.006);
    EXPECT_NEAR(v[6], mean[k - 1], 0.006);
    total += v[6];
  }
  EXPECT_NEAR(total, 100.0, 0.02);
}

// A D50 dataset alone: one grain size, the mean of the dataset, variable D50 with PARKER hiding.
TEST(SedInit, D50DatasetAlone) {
  Basin b;
  b.dataset("bed.h5", "D50", 0.3f);
  const RunResult r = b.run(std::string(kOn) + "D50_DATASET bed.h5 D50\n");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(has(r.output, {"    Charactestic Diameter:       0.300   mm"})) << r.output;
  EXPECT_TRUE(has(r.output, {"    Grain Size Determined from D50 Dataset"}));
  EXPECT_TRUE(has(r.output, {"  Hiding and Exposure", "    Formulation                 PARKER",
                             "    Coefficient:                1.00"}));
  EXPECT_TRUE(has(r.output, {"  Variable D50:                 ON"}));
}

// Hard bottom from depths: none where -999; above the bed it is lowered to the bed with a
// warning for every such cell; below it, as given.
TEST(SedInit, HardBottom) {
  struct Case {
    float depth;
    bool on;
    std::size_t warnings;
  };
  const Case cases[] = {{-999.0f, false, 0}, {1.0f, true, 50}, {3.0f, true, 0}};
  for (const Case& c : cases) {
    Basin b;
    b.dataset("hard.h5", "Hard", c.depth);
    const RunResult r = b.run(std::string(kOn) + "CONSTANT_GRAIN_SIZE 0.2 mm\nHARDBOTTOM_DATASET hard.h5 Hard\n");
    ASSERT_EQ(r.status, 0) << c.depth << r.output;
    EXPECT_EQ(tavtest::count(r.output, "WARNING: Specified hard bottom above bed elevation"), c.warnings) << c.depth;
    if (c.on) {
      EXPECT_TRUE(has(r.output, {"  Hardbottom:                   ON"})) << r.output;
      EXPECT_TRUE(tavtest::contains(r.output, "    Hardbottom file:           ")) << r.output;
      EXPECT_TRUE(has(r.output, {"    Hardbottom path:           Hard"})) << r.output;
    } else {
      EXPECT_TRUE(has(r.output, {"  Hardbottom:                   OFF"})) << r.output;
    }
  }
}

namespace {

// A group of series in `file`: "Sed_Times" and the given rate datasets of the given lengths,
// and "Cells".
void series_group(const Basin& b, const std::string& file, const std::string& group, int ntimes,
                  const std::vector<std::pair<std::string, int>>& rates, bool times = true) {
  tav::xid f = -1, g = -1;
  ASSERT_GE(tav::datafile_create(b.dir.file(file), true, f), 0);
  ASSERT_GE(tav::group_create_generic(f, group, g), 0);
  std::vector<float> t;
  for (int k = 0; k < ntimes; ++k) t.push_back(static_cast<float>(k));
  if (times) ASSERT_GE(tav::prop_write_float(g, "Sed_Times", ntimes, std::span<const float>(t), -1), 0);
  for (const auto& [name, n] : rates) {
    const std::vector<float> v(static_cast<std::size_t>(n), 1.0f);
    ASSERT_GE(tav::prop_write_float(g, name, n, std::span<const float>(v), -1), 0);
  }
  const std::vector<std::int32_t> cells{1, 11, 21};
  ASSERT_GE(tav::prop_write_int(g, "Cells", 3, std::span<const std::int32_t>(cells), -1), 0);
  tav::group_close(g);
  tav::datafile_close(f);
}

}  // namespace

// Inflow and source series: a missing file, series of the wrong length, per-class series, and
// a group without series.
TEST(SedInit, BoundaryAndSourceFiles) {
  const std::string two = std::string(kOn) + "MULTIPLE_GRAIN_SIZES 2 0.1 0.2\nSEDIMENT_SIZE_CLASS_FRACTIONS 2 0.5 0.5\n";
  {
    Basin b;
    const RunResult r = b.run(two + "SEDIMENT_FLUX_CELLSTRING nosuch.h5 Flux\n");
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(has(r.output, {"ERROR: Could not find sediment boundary flux file:", "nosuch.h5"}))
        << r.output;
  }
  struct Case {
    std::string card;
    std::vector<std::pair<std::string, int>> rates;
    bool times;
    const char* error;  // null: the run goes on without a message
  };
  const Case cases[] = {
      {"SEDIMENT_FLUX_CELLSTRING", {{"Sediment", 4}}, true, "ERROR: Invalid input format for sediment boundary condition"},
      {"SEDIMENT_SOURCE_CELLSTRING", {{"Sediment", 4}}, true, "ERROR: Invalid input format for sediment source"},
      {"SEDIMENT_FLUX_CELLSTRING", {{"Sediment", 4}, {"Sediment_1", 5}}, true,
       "ERROR: Invalid input format for sediment boundary condition"},
      {"SEDIMENT_FLUX_CELLSTRING", {{"Sediment_1", 5}, {"Sediment_2", 5}}, true, nullptr},
      {"SEDIMENT_SOURCE_CELLSTRING", {{"Sediment", 5}}, true, nullptr},
      {"SEDIMENT_FLUX_CELLSTRING", {{"Sediment", 5}}, false, nullptr},
  };
  for (const Case& c : cases) {
    Basin b;
    series_group(b, "sed.h5", "Flux", 5, c.rates, c.times);
    const RunResult r = b.run(two + c.card + " sed.h5 Flux\n");
    if (c.error) {
      EXPECT_NE(r.status, 0) << c.card << r.output;
      EXPECT_TRUE(has(r.output, {c.error})) << c.card << r.output;
    } else {
      EXPECT_EQ(r.status, 0) << c.card << r.output;
      EXPECT_EQ(r.output.find("WARNING"), std::string::npos) << r.output;
    }
  }
  // Cells of the string must be cells of the grid.
  Basin b;
  series_group(b, "sed.h5", "Flux", 5, {{"Sediment", 5}});
  b.nx = 2;
  b.ny = 2;
  const RunResult r = b.run(two + "SEDIMENT_FLUX_CELLSTRING sed.h5 Flux\n");
  EXPECT_NE(r.status, 0);
  EXPECT_TRUE(has(r.output, {"ERROR: Invalid input format for sediment boundary condition"})) << r.output;
  EXPECT_TRUE(tavtest::contains(r.output, "Cell 11 is not an active cell of the grid")) << r.output;
}

// Input that stops the set-up, with its message and a non-zero exit.
TEST(SedInit, BadInput) {
  struct Case {
    std::string cards;
    std::vector<std::string> lines;
  };
  const std::string two = "MULTIPLE_GRAIN_SIZES 2 0.1 0.2\nSEDIMENT_SIZE_CLASS_FRACTIONS 2 0.5 0.5\n";
  const Case cases[] = {
      {"D50_DATASET empty.h5 D50\n",
       {"ERROR: Could not find percentile dataset", "       File: empty.h5", "       Path: D50",
        "Check input files and restart"}},
      {"CONSTANT_GRAIN_SIZE 0.2 mm\nHARDBOTTOM_DATASET empty.h5 D50\n",
       {"ERROR: Could not open hardbottom dataset:", "  File: empty.h5", "  Path: D50"}},
      {"", {"ERROR: Missing sediment grain size"}},
      {"BED_COMPOSITION_INPUT D50_SIGMA\nD50_DATASET bed.h5 D50\n",
       {"ERROR: Missing geometric standard deviation for", "  Bed Layer: 1"}},
      {two + "BED_LAYER_THICKNESS_INPUT LAYER_THICKNESS\n", {"ERROR: Missing bed layer thickness for", "  Bed Layer: 1"}},
      {"CONSTANT_GRAIN_SIZE 0.2 mm\nADAPTATION_METHOD_TOTAL SPATIAL_LENGTH\nADAPTATION_LENGTH_DATASET bed.h5 Zero\n",
       {"ERROR: Invalid adaptation length", "  File: bed.h5", "  Path: Zero"}},
      {"D50_DATASET bed.h5 Zero\n", {"ERROR: Invalid percentile diameter in dataset"}},
      // Hard-bottom datasets of another grid and with a value that is not a number.
      {"CONSTANT_GRAIN_SIZE 0.2 mm\nHARDBOTTOM_DATASET bed.h5 Long\n",
       {"ERROR: Dataset does not match the grid", "  File: bed.h5", "  Path: Long",
        "  Values: 500, expected: 50 (one per cell of the full grid, or per mesh node)"}},
      {"CONSTANT_GRAIN_SIZE 0.2 mm\nHARDBOTTOM_DATASET bed.h5 NaN\n",
       {"ERROR: Invalid value in dataset", "  File: bed.h5", "  Path: NaN", "  Cell 3: NaN",
        "  Hard-bottom depth must be from -10000 to 10000 m (or -999 where there is no value)"}},
      // Grains lighter than the sea water would rise: the message names both densities.
      {"CONSTANT_GRAIN_SIZE 0.2 mm\nSEDIMENT_DENSITY 1010\n",
       {"ERROR: Problem specifying sediment fall velocity", "  SEDIMENT_DENSITY must be larger than WATER_DENSITY",
        "  Size class 1, diameter 2.0000E-01 mm"}},
      {"CONSTANT_GRAIN_SIZE 0.2 mm\nERODE_DRY_CELLS ON\nEROSION_DRY_CELLS_MIN_SLOPE 0.6\n",
       {"ERROR: Minimum slope of dry-cell erosion is above the maximum slope",
        "  Check cards: EROSION_DRY_CELLS_MIN_SLOPE = 0.6, EROSION_DRY_CELLS_MAX_SLOPE = 0.5"}},
  };
  for (const Case& c : cases) {
    Basin b;
    b.empty_dataset("empty.h5", "D50");
    b.dataset("bed.h5", "D50", 0.3f);
    b.dataset("bed.h5", "Zero", 0.0f, true);
    std::vector<float> nan_depth(static_cast<std::size_t>(b.cells()), 3.0f);
    nan_depth[2] = std::nanf("");
    interptest::write_dataset(b.dir.file("bed.h5"), "NaN", {0.0}, {nan_depth}, 1, 2451545.0, true);
    interptest::write_dataset(b.dir.file("bed.h5"), "Long", {0.0}, {std::vector<float>(500, 3.0f)}, 1, 2451545.0,
                              true);
    const RunResult r = b.run(kOn + c.cards);
    EXPECT_NE(r.status, 0) << c.cards << r.output;
    EXPECT_TRUE(has(r.output, c.lines)) << c.cards << r.output;
  }
}

// Hot start of one grain size: the file holds the bed as "Depth" and "Concentration"; a run
// from it reads them, and a file without the concentration starts at equilibrium.
TEST(SedInit, HotStartOneSize) {
  Basin b;
  const std::string cards = std::string(kOn) + "CONSTANT_GRAIN_SIZE 0.2 mm\n";
  const RunResult w = b.run(cards + "HOT_START_TIME 0.0166666667\n", "DURATION_RUN 120.0 sec\n");
  ASSERT_EQ(w.status, 0) << w.output;
  const std::string hot = b.dir.file("Hot_Start.h5");
  ASSERT_TRUE(std::filesystem::exists(hot)) << w.output;
  for (const char* name : {"Datasets/Depth", "Datasets/Concentration"}) {
    tav::DataFile f;
    tav::DataGroup g;
    ASSERT_GE(tav::datafile_open(hot, true, f), 0);
    EXPECT_GE(tav::group_open(f, name, g), 0) << name;
  }
  std::filesystem::copy_file(hot, b.dir.file("ic.h5"));
  const RunResult r = b.run(cards + "INITIAL_CONDITION_FILE ic.h5\n", "DURATION_RUN 180.0 sec\n");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(tavtest::contains(r.output, "Read sediment concentrations: Datasets/Concentration")) << r.output;
  EXPECT_TRUE(tavtest::contains(r.output, "Read initial water depths: Datasets/Depth")) << r.output;

  // The same state without any sediment dataset.
  Basin c;
  const RunResult w2 = c.run("HOT_START_TIME 0.0166666667\n", "DURATION_RUN 120.0 sec\n");
  ASSERT_EQ(w2.status, 0) << w2.output;
  std::filesystem::copy_file(c.dir.file("Hot_Start.h5"), c.dir.file("ic.h5"));
  const RunResult r2 = c.run(cards + "INITIAL_CONDITION_FILE ic.h5\n", "DURATION_RUN 180.0 sec\n");
  ASSERT_EQ(r2.status, 0) << r2.output;
  EXPECT_TRUE(has(r2.output, {"WARNING: Unable to find initial sediment concentrations",
                              "   Setting initial sediment concentrations to equilibrium concentration"}))
      << r2.output;
  EXPECT_TRUE(has(r2.output, {"WARNING: Unable to find depths", "   Using grid depths as depths"})) << r2.output;
}

// Hot start of two classes in five layers: the file holds every class concentration and every
// layer's thickness and fractions, and a run from it reads them all without a warning.
TEST(SedInit, HotStartTwoClasses) {
  Basin b;
  const std::string cards =
      std::string(kOn) + "MULTIPLE_GRAIN_SIZES 2 0.1 0.2\nSEDIMENT_SIZE_CLASS_FRACTIONS 2 0.4 0.6\n";
  const RunResult w = b.run(cards + "HOT_START_TIME 0.0166666667\n", "DURATION_RUN 120.0 sec\n");
  ASSERT_EQ(w.status, 0) << w.output;
  std::filesystem::copy_file(b.dir.file("Hot_Start.h5"), b.dir.file("ic.h5"));
  const RunResult r = b.run(cards + "INITIAL_CONDITION_FILE ic.h5\n", "DURATION_RUN 180.0 sec\n");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("WARNING: Unable"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("WARNING: Problem"), std::string::npos) << r.output;
  for (int m = 1; m <= 5; ++m)
    EXPECT_TRUE(tavtest::contains(r.output, "Read bed layer thickness: Datasets/Thickness (" + std::to_string(m) + ")"))
        << r.output;
  for (const char* name : {"Datasets/Concentration_01", "Datasets/Concentration_02", "Datasets/Fraction_02 (5)"}) {
    tav::DataFile f;
    tav::DataGroup g;
    ASSERT_GE(tav::datafile_open(b.dir.file("ic.h5"), true, f), 0);
    EXPECT_GE(tav::group_open(f, name, g), 0) << name;
  }
}

// An open boundary carries sediment inflow when its cell-string group holds a series: a group
// whose series is faulty stops the run, one without a series or a Boundary ID file gives none.
TEST(SedInit, BoundaryGroupSeries) {
  const std::string two = std::string(kOn) + "MULTIPLE_GRAIN_SIZES 2 0.1 0.2\nSEDIMENT_SIZE_CLASS_FRACTIONS 2 0.5 0.5\n";
  auto flux = [](const std::string& string) {
    return "BOUNDARY_BEGIN\n  CELLSTRING " + string + "\n  FLUX_BEGIN\n    FLUX_VALUE 1 m^3/s/boundary\n  FLUX_END\n"
           "BOUNDARY_END\n";
  };
  struct Case {
    std::string string;
    std::vector<std::pair<std::string, int>> rates;
    bool times;
    bool fails;
  };
  const Case cases[] = {
      {"sed.h5 Flux", {{"Sediment", 4}}, true, true},
      {"sed.h5 Flux", {{"Sediment_1", 5}, {"Sediment_2", 5}}, true, false},
      {"sed.h5 Flux", {}, false, false},
      {"west.bid 1", {{"Sediment", 4}}, true, false},
  };
  for (const Case& c : cases) {
    Basin b;
    series_group(b, "sed.h5", "Flux", 5, c.rates, c.times);
    b.dir.write("west.bid", "1\n3\n1 11 21\n");
    const RunResult r = b.run(two + flux(c.string));
    if (c.fails) {
      EXPECT_NE(r.status, 0) << c.string << r.output;
      EXPECT_TRUE(has(r.output, {"ERROR: Invalid input format for sediment boundary condition"})) << r.output;
    } else {
      EXPECT_EQ(r.status, 0) << c.string << r.output;
      EXPECT_EQ(r.output.find("sediment boundary"), std::string::npos) << c.string << r.output;
      EXPECT_EQ(r.output.find("WARNING"), std::string::npos) << c.string << r.output;
    }
  }
}

// The mixing-layer rule worked by hand for 0.2 mm sand: a constant thickness; 71.43 d50 without
// waves; with waves of 0.15 m/s orbital velocity and 10 s period the ripples (mobility 7.3, height
// 0.22 A = 5.25 cm) give half their height; the maximum layer thickness caps it.
TEST(SedMixlay, RulesByHand) {
  using tav::real;
  tav::Array1<real> d50(1), worb(1), wper(1), db(1);
  d50(1) = 0.0002f;
  worb(1) = 0.15f;
  wper(1) = 10.0f;
  struct Case {
    bool constant, waves;
    real tmax, expect;
  };
  const Case cases[] = {
      {true, false, 0.5f, 0.01f},
      {false, false, 0.5f, 71.42857f * 0.0002f},
      {false, true, 0.5f, 0.5f * 0.22f * 0.15f * 10.0f / 6.2831855f},
      {false, true, 0.02f, 0.02f},
  };
  for (const Case& c : cases) {
    tav::SedMixlaySettings s;
    s.constant = c.constant;
    s.thick = 0.01f;
    s.tmax = c.tmax;
    s.rgrav = 1.5f * 9.81f;
    s.waves = c.waves;
    tav::sed_mixlay_kernel(1, s, d50, worb, wper, db);
    EXPECT_NEAR(db(1), c.expect, 1e-6f) << c.constant << c.waves << c.tmax;
  }
}
