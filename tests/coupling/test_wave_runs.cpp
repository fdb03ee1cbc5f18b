// Whole runs of the program with waves that need no wave model: constant waves, and wave datasets
// read from the XMDF grid file (run mode 4) with their time levels, the set-up of a closed basin
// under a saturated surf zone's radiation-stress force, and the dataset checks of the set-up.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "datafile/datafile.hpp"
#include "output/h5dump_util.hpp"
#include "coupling/lin_disp.hpp"
#include "support/testutil.hpp"

namespace {
using coupletest::lin_k;
using tavtest::h5_values;

// One dataset in the grid file: a scalar (one value per cell) or vector (x, y per cell) with one
// row of values per time.
struct Dset {
  std::string path;  // below the group "Grid"
  std::string time_units;
  std::vector<double> times;
  std::vector<std::vector<float>> rows;
  int components = 1;
};

// An XMDF grid file "basin_grid.h5" of ni x nj cells of dx metres, depth(i) of column i [m], all
// cells active, with the datasets below the grid group.
void write_grid(const std::string& file, int ni, int nj, float dx, const std::function<float(int)>& depth,
                const std::vector<Dset>& dsets) {
  using namespace tav;
  std::vector<float> ci, cj, dep;
  for (int i = 1; i <= ni; ++i) ci.push_back(dx * i);
  for (int j = 1; j <= nj; ++j) cj.push_back(dx * j);
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) dep.push_back(depth(i));
  const std::vector<std::int32_t> types(static_cast<std::size_t>(ni * nj), 1);
  xid f = -1, grp = -1, props = -1, g = -1;
  ASSERT_GE(datafile_create(file, true, f), 0);
  ASSERT_GE(group_create_grid(f, "Grid", grp), 0);
  ASSERT_GE(props_group_create(grp, props), 0);
  ASSERT_GE(prop_write_int(props, "CellTypes", ni * nj, types, 0), 0);
  ASSERT_GE(prop_write_float(grp, "CoordsI", ni, ci, 0), 0);
  ASSERT_GE(prop_write_float(grp, "CoordsJ", nj, cj, 0), 0);
  ASSERT_GE(dset_create_scalar(grp, "Datasets/Depth", "m", "hours", 0, g), 0);
  ASSERT_GE(dset_write_scalar_step(g, 0.0, ni * nj, dep), 0);
  group_close(g);
  for (const Dset& d : dsets) {
    if (d.components == 1) {
      ASSERT_GE(dset_create_scalar(grp, d.path, "m", d.time_units, 0, g), 0);
    } else {
      ASSERT_GE(dset_create_vector(grp, d.path, "m", d.time_units, 0, g), 0);
    }
    for (std::size_t s = 0; s < d.times.size(); ++s) {
      const int points = static_cast<int>(d.rows[s].size()) / d.components;
      if (d.components == 1) {
        ASSERT_GE(dset_write_scalar_step(g, d.times[s], points, d.rows[s]), 0);
      } else {
        ASSERT_GE(dset_write_vector_step(g, d.times[s], points, 2, d.rows[s]), 0);
      }
    }
    group_close(g);
  }
  group_close(props);
  group_close(grp);
  ASSERT_GE(datafile_close(f), 0);
}

// The cards of a grid file run: the grid file, its depth and cell types, the clock.
std::string deck(const std::string& extra) {
  return "TAV_VERSION 5.0\nGRID_FILE basin_grid.h5\nBATHYMETRY_DATASET basin_grid.h5 Grid/Datasets/Depth\n"
         "GRID_CELL_TYPES Grid/PROPERTIES/CellTypes\nSTARTING_DATE_TIME 2014-01-01 00:00:00\nWATER_PONDING ON\n" +
         extra + "END_PARAMETERS\n";
}

class WaveRuns : public ::testing::Test {
 protected:
  tavtest::RunResult run(const std::string& cards) {
    dir.write("basin.tacards", cards);
    return tavtest::run_tav("basin.tacards", dir.path().string());
  }
  // Values of time step `step` (from 0) of dataset `name` of the output file.
  std::vector<double> out_step(const std::string& file, const std::string& name, int step, int count) {
    const std::vector<double> all = h5_values(dir.file(file), "/Simulation/" + name + "/Values");
    if (all.size() < static_cast<std::size_t>((step + 1) * count)) return {};
    return std::vector<double>(all.begin() + step * count, all.begin() + (step + 1) * count);
  }
  tavtest::TempDir dir;
};

// Four suites, so that each ctest entry stays short: constant waves, wave datasets, the set-up of
// the surf-zone basin, and wave-induced sediment transport.
using ConstantWaveRuns = WaveRuns;
using WaveDatasetRuns = WaveRuns;
using SurfZoneSetUp = WaveRuns;
using WaveInducedSedRuns = WaveRuns;

std::vector<float> filled(int n, float v) { return std::vector<float>(static_cast<std::size_t>(n), v); }

// Constant waves on a basin 2 m deep: the summary, and the wave output with the wavelength of
// linear theory and the orbital velocity pi H / (T sinh kh).
TEST_F(ConstantWaveRuns, ThroughTheProgram) {
  write_grid(dir.file("basin_grid.h5"), 4, 3, 20.0f, [](int) { return 2.0f; }, {});
  const auto r = run(deck("HYDRO_TIMESTEP 300\nDURATION_RUN 0.5\nRAMP_DURATION 0.1 hrs\n"
                          "CONSTANT_WAVE_HEIGHT 1.0\nCONSTANT_WAVE_PERIOD 8\nTIME_LIST_1 1 0 0.5 0.5\n"
                          "WAVE_OUT_TIMES_LIST 1\nWAVE_LENGTH_OUTPUT ON\nWAVE_BOT_ORB_VEL_OUTPUT ON\n"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Constant Waves:\n  Significant wave height:       1.00 m\n"
                          "  Peak wave period:              8.00 s\n  Mean wave direction:           0.00 deg"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("Roller Model:                   OFF"), std::string::npos);
  const double k = lin_k(8.0, 2.0, 9.81);
  const std::vector<double> hgt = out_step("basin_wave.h5", "Wave_Height", 1, 12);
  const std::vector<double> len = out_step("basin_wave.h5", "Wave_Length", 1, 12);
  const std::vector<double> orb = out_step("basin_wave.h5", "Wave_Bot_Orb_Vel", 1, 12);
  ASSERT_EQ(len.size(), 12u) << tavtest::h5dump("-n", dir.file("basin_wave.h5"));
  ASSERT_EQ(orb.size(), 12u);
  ASSERT_EQ(hgt.size(), 12u);
  for (int c = 0; c < 12; ++c) {
    EXPECT_NEAR(hgt[c], 1.0, 1e-6);
    EXPECT_NEAR(len[c], 2 * M_PI / k, 0.002 * len[c]);
    EXPECT_NEAR(orb[c], M_PI * 1.0 / (8.0 * std::sinh(k * 2.0)), 0.003);
  }
}

// A constant height above the depth limit: a warning at set-up, and every cell of the 2 m basin
// carries 0.88 h, with the bottom orbital velocity of linear theory for a breaking wave of 0.78 h.
TEST_F(ConstantWaveRuns, HeightAboveTheDepthLimitIsCappedWithAWarning) {
  write_grid(dir.file("basin_grid.h5"), 4, 3, 20.0f, [](int) { return 2.0f; }, {});
  const auto r = run(deck("HYDRO_TIMESTEP 300\nDURATION_RUN 0.5\nCONSTANT_WAVE_HEIGHT 3.0\nCONSTANT_WAVE_PERIOD 8\n"
                          "TIME_LIST_1 1 0.5 0.5 1\nWAVE_OUT_TIMES_LIST 1\nWAVE_BOT_ORB_VEL_OUTPUT ON\n"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("WARNING: Constant wave height above the depth limit of 0.88 times the depth\n"
                          "  CONSTANT_WAVE_HEIGHT 3.00 m is capped in 12 of 12 cells"),
            std::string::npos)
      << r.output;
  const std::vector<double> hgt = out_step("basin_wave.h5", "Wave_Height", 0, 12);
  const std::vector<double> orb = out_step("basin_wave.h5", "Wave_Bot_Orb_Vel", 0, 12);
  ASSERT_EQ(hgt.size(), 12u) << tavtest::h5dump("-n", dir.file("basin_wave.h5"));
  ASSERT_EQ(orb.size(), 12u);
  const double H = 0.88 * 2.0, k = lin_k(8.0, 2.0, 9.81);
  for (int c = 0; c < 12; ++c) {
    EXPECT_NEAR(hgt[c], H, 1e-3) << c;
    EXPECT_NEAR(orb[c], M_PI * 0.78 * 2.0 / (8.0 * std::sinh(k * 2.0)), 0.005) << c;
  }
}

// The longest period the cards take runs without a wavenumber failure; the wavelength is that of
// shallow water, T sqrt(g h).
TEST_F(ConstantWaveRuns, LongestPeriodKeepsTheShallowWaterWavelength) {
  write_grid(dir.file("basin_grid.h5"), 4, 3, 20.0f, [](int) { return 2.0f; }, {});
  const auto r = run(deck("HYDRO_TIMESTEP 300\nDURATION_RUN 0.5\nCONSTANT_WAVE_HEIGHT 0.5\nCONSTANT_WAVE_PERIOD 100\n"
                          "TIME_LIST_1 1 0.5 0.5 1\nWAVE_OUT_TIMES_LIST 1\nWAVE_LENGTH_OUTPUT ON\n"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("NaN"), std::string::npos) << r.output;
  const std::vector<double> len = out_step("basin_wave.h5", "Wave_Length", 0, 12);
  ASSERT_EQ(len.size(), 12u) << tavtest::h5dump("-n", dir.file("basin_wave.h5"));
  for (int c = 0; c < 12; ++c) EXPECT_NEAR(len[c], 100.0 * std::sqrt(9.81 * 2.0), 0.005 * len[c]) << c;
}

// Heights of 0.5 m at 0 h and 1.5 m at 2 h (the dataset's times in hours): 0.75 m at 0.5 h and
// 1.0 m at 1 h, or 0.5 m at both without temporal interpolation; at 5 m with T 8 s the wavelength
// is 53.49 m (the dispersion solver's still-water estimate) and the orbital velocity of H 1 m
// 0.632 m/s.
TEST_F(WaveDatasetRuns, LevelsInTime) {
  const int n = 4 * 3;
  write_grid(dir.file("basin_grid.h5"), 4, 3, 20.0f, [](int) { return 5.0f; },
             {{"Datasets/Wave_Height", "Hours", {0.0, 2.0}, {filled(n, 0.5f), filled(n, 1.5f)}},
              {"Datasets/Wave_Period", "Hours", {0.0, 2.0}, {filled(n, 8.0f), filled(n, 8.0f)}}});
  const std::string cards =
      "WAVE_HEIGHT_DATASET basin_grid.h5 Grid/Datasets/Wave_Height\n"
      "WAVE_PERIOD_DATASET basin_grid.h5 Grid/Datasets/Wave_Period\n"
      "HYDRO_TIMESTEP 900\nDURATION_RUN 1\nRAMP_DURATION 0\nTIME_LIST_1 1 0.5 1 0.5\nWAVE_OUT_TIMES_LIST 1\n"
      "WAVE_LENGTH_OUTPUT ON\nWAVE_BOT_ORB_VEL_OUTPUT ON\n";
  struct Case {
    const char* extra;
    double h1, h2;
  };
  for (const Case& c : {Case{"", 0.75, 1.0}, Case{"TEMPORAL_WAVE_INTERPOLATION OFF\n", 0.5, 0.5}}) {
    SCOPED_TRACE(c.extra);
    const auto r = run(deck(cards + c.extra));
    ASSERT_EQ(r.status, 0) << r.output;
    const std::vector<double> a = out_step("basin_wave.h5", "Wave_Height", 0, n);
    const std::vector<double> b = out_step("basin_wave.h5", "Wave_Height", 1, n);
    const std::vector<double> len = out_step("basin_wave.h5", "Wave_Length", 1, n);
    const std::vector<double> orb = out_step("basin_wave.h5", "Wave_Bot_Orb_Vel", 1, n);
    ASSERT_EQ(b.size(), static_cast<std::size_t>(n)) << tavtest::h5dump("-n", dir.file("basin_wave.h5"));
    ASSERT_EQ(len.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(a[i], c.h1, 1e-5) << i;
      EXPECT_NEAR(b[i], c.h2, 1e-5) << i;
      EXPECT_NEAR(len[i], 53.49, 0.01) << i;
      if (c.h2 == 1.0) {
        EXPECT_NEAR(orb[i], 0.632, 0.0015) << i;
      }
    }
  }
}

// A closed basin 1000 m long, 3 m deep at x = 0 and 1 m at 1000 m (slope 0.002), forced by the
// radiation-stress gradient of a saturated surf zone, Fx = (3/8) gamma^2 g s h with gamma 0.3
// (Longuet-Higgins and Stewart 1964), breaking everywhere (dissipation -0.01), ramped over 1 h:
// at 3 h the forcing is Fx and the level has settled to g (h + eta) d(eta)/dx = Fx, a rise of
// 0.0505 m from x = 125 m to 875 m.
TEST_F(SurfZoneSetUp, ClosedBasinSettlesToTheStressBalance) {
  const int ni = 20, nj = 3, n = ni * nj;
  const float dx = 50.0f, g = 9.81f, slope = 0.002f, gamma = 0.3f;
  auto depth = [&](int i) { return 3.0f - slope * dx * (static_cast<float>(i) - 0.5f); };
  std::vector<float> fx, diss = filled(n, -0.01f);
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      fx.push_back(0.375f * gamma * gamma * g * slope * depth(i));
      fx.push_back(0.0f);
    }
  write_grid(dir.file("basin_grid.h5"), ni, nj, dx, depth,
             {{"Datasets/Wave_Stress", "Hours", {0.0}, {fx}, 2},
              {"Datasets/Wave_Diss", "Hours", {0.0}, {diss}}});
  const auto r = run(deck("WAVE_RSTRESS_DATASET basin_grid.h5 Grid/Datasets/Wave_Stress\n"
                          "WAVE_DISS_DATASET basin_grid.h5 Grid/Datasets/Wave_Diss\n"
                          "HYDRO_TIMESTEP 120\nDURATION_RUN 3\nRAMP_DURATION 1 hrs\nTIME_LIST_1 1 3 3 1\n"
                          "WSE_OUT_TIMES_LIST 1\nWAVE_OUT_TIMES_LIST 1\nWAVE_RAD_OUTPUT ON\n"));
  ASSERT_EQ(r.status, 0) << r.output;
  const std::vector<double> eta = out_step("basin_wse.h5", "Water_Elevation", 0, n);
  const std::vector<double> f = out_step("basin_wave.h5", "Wave_Rad_Str", 0, 2 * n);
  ASSERT_EQ(eta.size(), static_cast<std::size_t>(n)) << tavtest::h5dump("-n", dir.file("basin_wse.h5"));
  ASSERT_EQ(f.size(), static_cast<std::size_t>(2 * n));
  // Interior columns hold the dataset's force (the ends are smoothed with their one neighbour).
  for (int i = 2; i < ni; ++i) EXPECT_NEAR(f[2 * (ni + i - 1)], fx[2 * (ni + i - 1)], 1e-6) << i;
  // x = 125 m is column 3, x = 875 m column 18 (middle row).
  const double rise = eta[ni + 17] - eta[ni + 2];
  EXPECT_NEAR(rise, 0.0505, 0.03 * 0.0505);
}

// Wave datasets that cannot force the run stop it at set-up, naming the card or the dataset's
// quantity, the file, the path, and the step or cell at fault: a missing path, another grid,
// heights below zero, periods of zero, directions that are not numbers, step times that go back,
// and steps that all lie after the end or before the start of the run (0.1 h).
TEST_F(WaveDatasetRuns, MissingOrOfTheWrongSizeStops) {
  const int n = 12;
  std::vector<float> neg = filled(n, 0.5f), zero = filled(n, 8.0f), nan_dir = filled(n, 90.0f);
  neg[4] = -0.5f;
  zero[0] = 0.0f;
  nan_dir[1] = std::nanf("");
  write_grid(dir.file("basin_grid.h5"), 4, 3, 20.0f, [](int) { return 2.0f; },
             {{"Datasets/Short", "Hours", {0.0}, {filled(5, 1.0f)}},
              {"Datasets/NegHeight", "Hours", {0.0}, {neg}},
              {"Datasets/ZeroPeriod", "Hours", {0.0, 1.0}, {filled(n, 8.0f), zero}},
              {"Datasets/NanDir", "Hours", {0.0}, {nan_dir}},
              {"Datasets/Reverse", "Hours", {2.0, 1.0}, {filled(n, 0.5f), filled(n, 0.5f)}},
              {"Datasets/Late", "Hours", {5.0, 6.0}, {filled(n, 0.5f), filled(n, 0.5f)}},
              {"Datasets/Early", "Hours", {-3.0, -2.0}, {filled(n, 0.5f), filled(n, 0.5f)}}});
  struct Case {
    std::string card;
    std::vector<std::string> says;
  };
  const std::string refused = "ERROR: Wave dataset could not be used: ";
  const std::string invalid = "ERROR: Invalid value in dataset";
  const Case cases[] = {
      {"WAVE_HEIGHT_DATASET basin_grid.h5 Grid/Datasets/None", {refused + "WAVE_HEIGHT_DATASET", "not in the grid file"}},
      {"WAVE_PERIOD_DATASET basin_grid.h5 Grid/Datasets/Short", {refused + "WAVE_PERIOD_DATASET", "holds 5 values"}},
      {"WAVE_HEIGHT_DATASET basin_grid.h5 Grid/Datasets/NegHeight",
       {invalid, "  Cell 5: -5.000000E-01", "  Wave height (WAVE_HEIGHT_DATASET) must be from 0 to 100 m"}},
      {"WAVE_PERIOD_DATASET basin_grid.h5 Grid/Datasets/ZeroPeriod",
       {invalid, "  Cell 1: 0.000000E+00", "  Wave period (WAVE_PERIOD_DATASET) must be above 0 and up to 1000 s"}},
      {"WAVE_DIRECTION_DATASET basin_grid.h5 Grid/Datasets/NanDir",
       {invalid, "  Cell 2: NaN", "  Wave direction (WAVE_DIRECTION_DATASET) must be from -360 to 360 deg"}},
      {"WAVE_HEIGHT_DATASET basin_grid.h5 Grid/Datasets/Reverse",
       {refused + "WAVE_HEIGHT_DATASET", "  The step times must increase: step 1 at 7200 s, step 2 at 3600 s"}},
      {"WAVE_HEIGHT_DATASET basin_grid.h5 Grid/Datasets/Late",
       {refused + "WAVE_HEIGHT_DATASET", "  The first step, at 18000 s, lies after the end of the run at 360 s"}},
      {"WAVE_HEIGHT_DATASET basin_grid.h5 Grid/Datasets/Early",
       {refused + "WAVE_HEIGHT_DATASET", "  The last step, at -7200 s, lies before the start of the run at 0 s"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card);
    const auto r = run(deck(c.card + "\nHYDRO_TIMESTEP 60\nDURATION_RUN 0.1\n"));
    EXPECT_EQ(r.status, 1) << r.output;
    for (const std::string& l : c.says) EXPECT_NE(r.output.find(l), std::string::npos) << l << "\n" << r.output;
    EXPECT_NE(r.output.find("basin_grid.h5"), std::string::npos);
    EXPECT_NE(r.output.find("Path: Grid/Datasets/"), std::string::npos);
  }
}

// Constant waves win over steering and dataset cards, with a warning; the roller cannot run
// without the wave model.
TEST_F(ConstantWaveRuns, WinOverDatasetCardsAndTheRollerTurnsOff) {
  write_grid(dir.file("basin_grid.h5"), 4, 3, 20.0f, [](int) { return 2.0f; },
             {{"Datasets/Wave_Height", "Hours", {0.0}, {filled(12, 3.0f)}}});
  const auto r = run(deck("WAVE_HEIGHT_DATASET basin_grid.h5 Grid/Datasets/Wave_Height\nCONSTANT_WAVE_HEIGHT 0.5\n"
                          "ROLLER ON\nHYDRO_TIMESTEP 300\nDURATION_RUN 0.5\nTIME_LIST_1 1 0.5 0.5 1\n"
                          "WAVE_OUT_TIMES_LIST 1\nWAVE_BREAK_INDEX_OUTPUT ON\n"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Constant waves given together with steering cards\n  The steering cards are ignored"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("The surface roller needs the wave model run by steering"), std::string::npos);
  const std::vector<double> h = out_step("basin_wave.h5", "Wave_Height", 0, 12);
  const std::vector<double> b = out_step("basin_wave.h5", "Wave_Breaking", 0, 12);
  ASSERT_EQ(h.size(), 12u) << tavtest::h5dump("-n", dir.file("basin_wave.h5"));
  ASSERT_EQ(b.size(), 12u);
  for (int i = 0; i < 12; ++i) {
    EXPECT_NEAR(h[i], 0.5, 1e-6);
    EXPECT_EQ(b[i], 0.0);
  }
}

// The bundled constant-wave example runs to its end; its wavelengths follow linear theory over the
// shoaling bed (4 m at the west column, 1.3 m at the east one).
TEST_F(ConstantWaveRuns, BundledExampleRuns) {
  std::filesystem::copy(std::string(TAV_SOURCE_DIR) + "/examples/beach_waves", dir.path(),
                        std::filesystem::copy_options::recursive);
  const auto r = tavtest::run_tav("beach.tacards", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("END OF SIMULATION"), std::string::npos) << r.output;
  const std::vector<double> len = out_step("beach_wave.h5", "Wave_Length", 4, 50);
  ASSERT_EQ(len.size(), 50u) << tavtest::h5dump("-n", dir.file("beach_wave.h5"));
  for (int i : {0, 9}) {
    const double h = 4.0 - 0.3 * i;
    EXPECT_NEAR(len[20 + i], 2 * M_PI / lin_k(8.0, h, 9.81), 0.01 * len[20 + i]) << i;
  }
}

// Wave-induced sediment transport under the bundled constant waves (1 m, 8 s, towards 10 degrees
// over a bed shoaling eastward from 4 m to 1.3 m) with the default LUND-KEMO formula: the run goes
// through, and where the water is at least three wave heights deep (the first four columns) only
// the asymmetry bed load acts, carried onshore along the wave direction. With SOULSBY, which
// gives no wave-induced rate, the term is turned off with a warning.
TEST_F(WaveInducedSedRuns, PointsOnshoreOffTheSurfZoneUnderConstantWaves) {
  std::filesystem::copy(std::string(TAV_SOURCE_DIR) + "/examples/beach_waves", dir.path(),
                        std::filesystem::copy_options::recursive);
  std::string cards = tavtest::read_file(dir.file("beach.tacards"));
  cards.replace(cards.find("DURATION_RUN"), cards.find('\n', cards.find("DURATION_RUN")) - cards.find("DURATION_RUN"),
                "DURATION_RUN 0.5 hours");
  cards.insert(cards.find("END_PARAMETERS"), "CALC_SEDIMENT_TRANSPORT ON\nCONSTANT_GRAIN_SIZE 0.2 mm\n"
                                             "WAVE_INDUCED_SED_TRANS ON\nSED_OUT_TIMES_LIST 1\n");
  dir.write("beach.tacards", cards);
  const auto r = tavtest::run_tav("beach.tacards", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  const std::vector<double> q = out_step("beach_sed.h5", "Wave_Sed_Trans", 2, 100);
  ASSERT_EQ(q.size(), 100u) << tavtest::h5dump("-n", dir.file("beach_sed.h5"));
  const double t = std::tan(10.0 * M_PI / 180.0);
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 4; ++i) {
      const double qx = q[2 * (10 * j + i)], qy = q[2 * (10 * j + i) + 1];
      EXPECT_GT(qx, 1e-9) << i << ", " << j;
      EXPECT_NEAR(qy, t * qx, 1e-3 * qx) << i << ", " << j;
    }

  cards.insert(cards.find("END_PARAMETERS"), "TRANSPORT_FORMULA SOULSBY\n");
  dir.write("beach.tacards", cards);
  const auto soulsby = tavtest::run_tav("beach.tacards", dir.path().string());
  ASSERT_EQ(soulsby.status, 0) << soulsby.output;
  EXPECT_NE(soulsby.output.find("WARNING: Wave-induced sediment transport needs the LUND-KEMO transport formula\n"
                                "  TRANSPORT_FORMULA SOULSBY: WAVE_INDUCED_SED_TRANS is turned off"),
            std::string::npos)
      << soulsby.output;
  EXPECT_TRUE(out_step("beach_sed.h5", "Wave_Sed_Trans", 0, 100).empty());
}

}  // namespace
