// The morphology extras of the sediment step in whole runs, with the set-up and time loop of the
// model: the global budget table of a closed sloshing basin, avalanching of a stepped bed in still
// water, the erosion of dry banks beside an eroding channel, and the wave-induced transport term.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/run_vars.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_vars.hpp"
#include "flow/wave_fields.hpp"
#include "grid/grid_vars.hpp"
#include "sediment/sed_vars.hpp"
#include "support/testutil.hpp"

namespace {

using namespace tav;
constexpr double kPi = 3.14159265358979;

// ---------------------------------------------------------------------------------------------
// Global budget.

const char* const kBudgetTitle = " Sediment Balance Volumes, m^3 (Including Morphologic Acceleration Factor)";
// The column line as the message routines write it, without its trailing blank.
const char* const kBudgetColumns = "                 Storage, Net Efflux, Erosion, Deposition, Balance, % Error";

// The closed basin of 200 m x 30 m (20 x 3 cells of 10 m), 2 m deep, set sloshing with
// u = 0.8 sin(pi x / L); 0.2 mm sand (or 0.1 and 0.2 mm in equal parts), SOULSBY, correction
// factor 1, steps of 10 s.
struct Basin {
  flowtest::BasinRun run;
  explicit Basin(const std::string& extra, int nsed = 1)
      : run(20, 3, 10.0, [](int, int) { return 2.0; },
            std::string("HYDRO_TIMESTEP 10\nDURATION_RUN 1\nTURBULENCE_MODEL CONSTANT\nEDDY_VISCOSITY_CONSTANT 0.1\n"
                        "BOTTOM_FRICTION_COEF_CONSTANT 0.003\n"
                        "CALC_SEDIMENT_TRANSPORT ON\nTRANSPORT_FORMULA SOULSBY\n"
                        "TOTAL_LOAD_CORRECTION_FACTOR_CONSTANT 1\nADAPTATION_LENGTH_TOTAL 10\n") +
                (nsed == 1 ? "CONSTANT_GRAIN_SIZE 0.2 mm\n"
                           : "MULTIPLE_GRAIN_SIZES 2 0.1 0.2\nSEDIMENT_SIZE_CLASS_FRACTIONS 2 0.5 0.5\n") +
                extra) {
    run.set_state([](double, double) { return 0.0; },
                  [](double x, double) { return 0.8 * std::sin(kPi * x / 200.0); });
  }
};

// One row of the table: its 15-character label and six values.
struct Row {
  std::string label;
  double v[6] = {};  // storage, efflux, erosion, deposition, balance, % error
  std::string field(int k) const { return text.substr(15 + 10 * k, 10); }
  std::string text;
};

Row parse_row(const std::string& l) {
  Row r;
  r.text = l;
  r.label = l.substr(0, 15);
  for (int k = 0; k < 6; ++k) r.v[k] = std::stod(l.substr(15 + 10 * k + 1, 9));
  return r;
}

// The tables of a text: for each title, the rows that follow it up to and including the Net row.
std::vector<std::vector<Row>> tables(const std::string& text) {
  std::vector<std::vector<Row>> t;
  const std::vector<std::string> lines = tavtest::split_lines(text);
  for (std::size_t j = 0; j < lines.size(); ++j) {
    if (lines[j] != kBudgetTitle) continue;
    EXPECT_EQ(lines.at(j + 1), kBudgetColumns);
    std::vector<Row> rows;
    for (std::size_t m = j + 2; m < lines.size(); ++m) {
      EXPECT_EQ(lines[m].size(), 75u) << lines[m];
      if (lines[m].size() != 75u) break;
      rows.push_back(parse_row(lines[m]));
      if (rows.back().label == " Net           ") break;
    }
    t.push_back(rows);
  }
  return t;
}

const Row* find_row(const std::vector<Row>& rows, const std::string& label) {
  for (const Row& r : rows)
    if (r.label == label) return &r;
  return nullptr;
}

// Ten minutes of the sloshing basin: a table every step on the console and in the log. The last
// Cumulative row: nothing leaves the closed basin, erosion and deposition have their signs and the
// balance closes within 1 %. The last Net row holds the suspended sediment and the bed change of
// the module's fields (what the output writes) within 2 %.
TEST(SedBudgetRun, ClosedBasin) {
  Basin b("GLOBAL_SEDIMENT_BUDGET ON\n");
  b.run.step(60);
  ASSERT_NEAR(run.timesec, 600.0, 1e-3);
  const std::string screen = b.run.console();
  const std::string log = tavtest::read_file(b.run.dir().file("TAV_DIAG.txt"));
  EXPECT_EQ(tavtest::count_of(log, std::string(kBudgetTitle) + "\n"), 60u);
  const std::vector<std::vector<Row>> t = tables(screen);
  ASSERT_EQ(t.size(), 60u);
  for (const std::vector<Row>& rows : t) {
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].label, " Current       ");
    EXPECT_EQ(rows[1].label, " Cumulative    ");
    EXPECT_EQ(rows[2].label, " Net           ");
  }
  const Row& cum = t.back()[1];
  EXPECT_EQ(cum.field(1), "  0.00E+00") << cum.text;
  EXPECT_LT(cum.v[2], 0.0) << cum.text;
  EXPECT_GE(cum.v[3], 0.0) << cum.text;
  EXPECT_LE(std::fabs(cum.v[5]), 1.0) << cum.text;

  double storage = 0.0, bed = 0.0;
  const SedVars::Settings& s = sed.settings;
  for (int i = 1; i <= grid.ncells; ++i) {
    bed += grid.areap(i) * (1.0 - s.poros) * (grid.state.zb(i) - grid.state.zb0(i));
    if (flow.state.iwet(i) == 1) storage += grid.areap(i) * flow.state.h(i) * sed.state.ctk(i, 1) / s.rhosed;
  }
  const Row& net = t.back()[2];
  ASSERT_GT(storage, 0.0);
  EXPECT_NEAR(net.v[0], storage, 0.02 * storage) << net.text;
  EXPECT_NEAR(net.v[2] + net.v[3], bed, 0.02 * std::fabs(bed)) << net.text;
  // The log carries the same table as the console.
  EXPECT_TRUE(tavtest::contains(log, t.back()[2].text + "\n"));
}

// No table with the card off, nor in the steps before the bed starts to change.
TEST(SedBudgetRunCases, OnlyWithTheCardAndBedChange) {
  for (const char* extra : {"GLOBAL_SEDIMENT_BUDGET OFF\n", "GLOBAL_SEDIMENT_BUDGET ON\nMORPH_START_TIME 1\n"}) {
    Basin b(extra);
    b.run.step(3);
    EXPECT_FALSE(tavtest::contains(b.run.console(), kBudgetTitle)) << extra;
    EXPECT_FALSE(tavtest::contains(tavtest::read_file(b.run.dir().file("TAV_DIAG.txt")), kBudgetTitle)) << extra;
  }
}

// With a morphologic factor of 10 the bed columns carry ten times the sediment that leaves the
// water, and the balance (bed change over 10 plus storage) still closes within 1 %.
TEST(SedBudgetRunCases, MorphologicFactor) {
  Basin b("GLOBAL_SEDIMENT_BUDGET ON\nMORPH_ACCEL_FACTOR 10\n");
  b.run.step(20);
  const std::vector<std::vector<Row>> t = tables(b.run.console());
  ASSERT_EQ(t.size(), 20u);
  for (const std::vector<Row>& rows : t)
    for (const Row& r : rows) {
      if (r.label == " Net           ") continue;
      EXPECT_LE(std::fabs(r.v[5]), 1.0) << r.text;
    }
  const Row& cum = t.back()[1];
  // Erosion and deposition over 10 against the storage: the bed gave what the water holds.
  EXPECT_NEAR((cum.v[2] + cum.v[3]) / 10.0, -cum.v[0], 0.02 * std::fabs(cum.v[0])) << cum.text;
}

// Two classes: a row per class for Current and Cumulative, in this order, none for Net.
TEST(SedBudgetRunCases, RowsPerClass) {
  Basin b("GLOBAL_SEDIMENT_BUDGET ON\n", 2);
  b.run.step(2);
  const std::vector<std::vector<Row>> t = tables(b.run.console());
  ASSERT_EQ(t.size(), 2u);
  std::vector<std::string> labels;
  for (const Row& r : t.back()) labels.push_back(r.label);
  const std::vector<std::string> want{" Current       ", " Current_01    ", " Current_02    ", " Cumulative    ",
                                      " Cummulative_01", " Cummulative_02", " Net           "};
  EXPECT_EQ(labels, want);
  // The class rows add up to the row of all classes.
  for (const char* all : {" Current       ", " Cumulative    "}) {
    const bool cur = all[3] == 'r';
    const Row* r0 = find_row(t.back(), all);
    const Row* r1 = find_row(t.back(), cur ? " Current_01    " : " Cummulative_01");
    const Row* r2 = find_row(t.back(), cur ? " Current_02    " : " Cummulative_02");
    ASSERT_TRUE(r0 && r1 && r2);
    EXPECT_NEAR(r1->v[0] + r2->v[0], r0->v[0], 0.01 * std::fabs(r0->v[0])) << all;
  }
}

// ---------------------------------------------------------------------------------------------
// Avalanching.

// Still water over 4 x 3 cells of 1 m whose bed steps 1 m down between columns 2 and 3: three
// faces of slope 1, above tan 32 deg.
struct StepBed {
  flowtest::BasinRun run;
  explicit StepBed(const std::string& relax)
      : run(4, 3, 1.0, [](int i, int) { return i <= 2 ? 1.0 : 2.0; },
            "HYDRO_TIMESTEP 1\nDURATION_RUN 1\nDURATION_RAMP 0\nCALC_SEDIMENT_TRANSPORT ON\n"
            "CONSTANT_GRAIN_SIZE 0.2 mm\nTRANSPORT_FORMULA SOULSBY\nMORPH_START_TIME 0\n"
            "USE_AVALANCHING ON\nREPOSE_ANGLE 32\nAVALANCHE_RELAX " +
                relax + "\n") {
    run.set_state([](double, double) { return 0.0; });
  }
  static int cell(int col, int row) { return grid.idact((row - 1) * 4 + col); }
};

std::string progress_line(int m, int n) {
  char b[64];
  std::snprintf(b, sizeof b, "            %8d   %9d", m, n);
  return b;
}

// Relaxation 1: one pass brings the three faces to tan phi, the upper column falls and the lower
// one rises by 0.5 (1 - tan phi) = 0.18757 m, the bed volume is kept, and nothing moves later.
TEST(SedAvalRun, OnePass) {
  StepBed b("1");
  const Array1<real> zb0 = grid.state.zb;
  b.run.step(3);
  const std::string screen = b.run.console();
  EXPECT_EQ(tavtest::count_of(screen, " Avalanching:  Iteration    Number\n"), 1u);
  EXPECT_EQ(tavtest::count_of(screen, progress_line(1, 3) + "\n"), 1u) << screen;
  EXPECT_EQ(tavtest::count_of(screen, "   dzbav("), 1u);
  EXPECT_TRUE(tavtest::contains(screen, ") =   0.18757\n") || tavtest::contains(screen, ") =  -0.18757\n")) << screen;
  const double tanphi = std::tan(32.0 * kPi / 180.0);
  double vol = 0.0;
  for (int row = 1; row <= 3; ++row) {
    EXPECT_NEAR(grid.state.zb(StepBed::cell(2, row)) - zb0(StepBed::cell(2, row)), -0.5 * (1.0 - tanphi), 2e-6);
    EXPECT_NEAR(grid.state.zb(StepBed::cell(3, row)) - zb0(StepBed::cell(3, row)), 0.5 * (1.0 - tanphi), 2e-6);
    EXPECT_EQ(grid.state.zb(StepBed::cell(1, row)), zb0(StepBed::cell(1, row)));
    EXPECT_EQ(grid.state.zb(StepBed::cell(4, row)), zb0(StepBed::cell(4, row)));
    EXPECT_NEAR(grid.state.zb(StepBed::cell(2, row)) - grid.state.zb(StepBed::cell(3, row)), tanphi, 2e-6);
  }
  for (int i = 1; i <= grid.ncells; ++i) vol += grid.areap(i) * (grid.state.zb(i) - zb0(i));
  EXPECT_NEAR(vol, 0.0, 1e-5);
  EXPECT_TRUE(tavtest::contains(tavtest::read_file(b.run.dir().file("TAV_DIAG.txt")), progress_line(1, 3)));
}

// Relaxation 0.1: the excess slope shrinks by 0.9 a pass, so 79 passes correct the faces (the 79th
// brings the excess to 0.37513 * 0.9^79 = 0.91e-4, under the 1e-4 tolerance), with lines for
// passes 1 and 50 and a change of 0.5 (0.37513 - 0.91e-4) = 0.18752 m.
TEST(SedAvalRun, Relaxed) {
  StepBed b("0.1");
  const Array1<real> zb0 = grid.state.zb;
  b.run.step(2);
  const std::string screen = b.run.console();
  EXPECT_EQ(tavtest::count_of(screen, progress_line(1, 3) + "\n"), 1u);
  EXPECT_EQ(tavtest::count_of(screen, progress_line(50, 3) + "\n"), 1u) << screen;
  EXPECT_FALSE(tavtest::contains(screen, progress_line(100, 3)));
  EXPECT_TRUE(tavtest::contains(screen, ") =   0.18752\n") || tavtest::contains(screen, ") =  -0.18752\n")) << screen;
  const double tanphi = std::tan(32.0 * kPi / 180.0);
  for (int row = 1; row <= 3; ++row) {
    const double excess = grid.state.zb(StepBed::cell(2, row)) - grid.state.zb(StepBed::cell(3, row)) - tanphi;
    // 78 passes leave 1.01e-4, 80 passes 0.82e-4.
    EXPECT_GT(excess, 0.86e-4) << row;
    EXPECT_LE(excess, 1.0e-4) << row;
    EXPECT_NEAR(zb0(StepBed::cell(2, row)) - grid.state.zb(StepBed::cell(2, row)), 0.18752, 1e-5);
  }
  EXPECT_EQ(tavtest::count_of(screen, " Avalanching:  Iteration    Number\n"), 1u);
}

// ---------------------------------------------------------------------------------------------
// Dry-cell erosion.

// A channel of 10 cells of 1 m closed at both ends: rows 2 to 4 wet and 0.5 m deep, set moving at
// 0.6 m/s over a bed that starts with clear water, so every wet cell erodes in the first step;
// rows 1 and 5 dry banks 0.6 m above its bed (slope 0.6 to the channel, above the maximum slope
// 0.5). No bed-slope term.
struct Channel {
  flowtest::BasinRun run;
  explicit Channel(const std::string& extra)
      : run(10, 5, 1.0, [](int, int j) { return j == 1 || j == 5 ? -0.1 : 0.5; },
            "TURBULENCE_MODEL CONSTANT\nEDDY_VISCOSITY_CONSTANT 0.1\nBOTTOM_FRICTION_COEF_CONSTANT 0.003\n"
            "HYDRO_TIMESTEP 1\nDURATION_RUN 1\n"
            "DURATION_RAMP 0\nCALC_SEDIMENT_TRANSPORT ON\nTRANSPORT_FORMULA SOULSBY\n"
            "TOTAL_LOAD_CORRECTION_FACTOR_CONSTANT 1\nADAPTATION_LENGTH_TOTAL 1\n"
            "SEDIMENT_CONSTANT_MIX_COEFF 0\nMORPH_START_TIME 0\nBEDSLOPE_COEFFICIENT 0\nERODE_DRY_CELLS ON\n" +
                extra) {
    run.set_state([](double, double) { return 0.0; },
                  [](double, double) { return 1.0; }, true);
  }
  static int cell(int col, int row) { return grid.idact((row - 1) * 10 + col); }
};

// Each eroding bank-side wet cell keeps half its erosion and hands the other half to its one bank
// cell, so the bank and bank-side rows change alike and the middle row twice as much; the lines
// count two wet and two dry cells for every eroding column (the flow slows towards the closed
// ends, where the bed may not erode).
TEST(SedDryEroRun, BanksTakeHalfTheErosion) {
  Channel c("CONSTANT_GRAIN_SIZE 0.2 mm\n");
  c.run.step(1);
  const Array1<real>& dzb = sed.work.dzb;
  int eroding = 0;
  for (int col = 1; col <= 10; ++col) {
    const real mid = dzb(Channel::cell(col, 3));
    for (int bank : {1, 5}) {
      const int side = bank == 1 ? 2 : 4;
      if (!(mid < 0.0f)) {
        EXPECT_EQ(dzb(Channel::cell(col, bank)), 0.0f) << col;
        continue;
      }
      EXPECT_NEAR(dzb(Channel::cell(col, bank)), dzb(Channel::cell(col, side)), 1e-4 * std::fabs(mid)) << col;
      // Away from the corners, where the flow differs between the rows, the rows erode alike.
      if (col > 2 && col < 9) EXPECT_NEAR(2.0 * dzb(Channel::cell(col, side)), mid, 0.03 * std::fabs(mid)) << col;
    }
    if (mid < 0.0f) ++eroding;
  }
  ASSERT_GE(eroding, 5);
  const std::string screen = c.run.console();
  char wet[80], dry[80];
  std::snprintf(wet, sizeof wet, "    Number of wet cells with reduced erosion: %6d\n", 2 * eroding);
  std::snprintf(dry, sizeof dry, "    Number of dry cells with erosion:         %6d\n", 2 * eroding);
  EXPECT_EQ(tavtest::count_of(screen, "  Erosion of dry cells:\n"), 1u);
  EXPECT_EQ(tavtest::count_of(screen, wet), 1u) << screen;
  EXPECT_EQ(tavtest::count_of(screen, dry), 1u);
  EXPECT_FALSE(tavtest::contains(screen, "Problem distributing erosion at dry cells"));
  const std::string most = "    Maximum erosion of dry cell:             ";
  int maxima = 0;
  for (const std::string& l : tavtest::split_lines(screen)) {
    if (l.rfind(most, 0) != 0) continue;
    ++maxima;
    EXPECT_LT(std::stod(l.substr(most.size(), 13)), 0.0) << l;
    EXPECT_EQ(l.substr(l.size() - 2), " m");
  }
  EXPECT_EQ(maxima, 1);
  EXPECT_TRUE(tavtest::contains(tavtest::read_file(c.run.dir().file("TAV_DIAG.txt")), wet));
}

// With two classes the moved volume carries the wet cell's mixing-layer shares, so the class
// shares of every cell keep adding up to its bed change.
TEST(SedDryEroRun, ClassSharesAddUp) {
  Channel c("MULTIPLE_GRAIN_SIZES 2 0.1 0.2\nSEDIMENT_SIZE_CLASS_FRACTIONS 2 0.5 0.5\n");
  c.run.step(1);
  EXPECT_TRUE(tavtest::contains(c.run.console(), "  Erosion of dry cells:\n"));
  EXPECT_FALSE(tavtest::contains(c.run.console(), "Problem distributing erosion at dry cells"));
  int banks = 0;
  for (int i = 1; i <= grid.ncells; ++i) {
    const double dz = sed.work.dzbk(i, 1) + sed.work.dzbk(i, 2);
    EXPECT_NEAR(dz, sed.work.dzb(i), 1e-5 * std::fabs(sed.work.dzb(i)) + 1e-12) << i;
  }
  for (int col = 1; col <= 10; ++col) banks += sed.work.dzb(Channel::cell(col, 1)) < 0.0f ? 1 : 0;
  EXPECT_GE(banks, 5);
}

// Banks 0.051 m deep, just above the drying depth of 0.05 m, start wet; the current drains the
// corner bank cells to no depth within the first step while they are still wet (the sediment
// step sees them so; the next wetting and drying makes them dry). Their capacity
// takes its shallow-water limit and the run goes on, with finite capacities everywhere.
TEST(SedDryEroRun, EmptiedWetBankCellsKeepTheRunGoing) {
  flowtest::BasinRun r(10, 5, 1.0, [](int, int j) { return j == 1 || j == 5 ? 0.051 : 0.5; },
                       "TURBULENCE_MODEL CONSTANT\nEDDY_VISCOSITY_CONSTANT 0.1\nBOTTOM_FRICTION_COEF_CONSTANT 0.003\n"
                       "HYDRO_TIMESTEP 1\nDURATION_RUN 1\nDURATION_RAMP 0\nCALC_SEDIMENT_TRANSPORT ON\n"
                       "TRANSPORT_FORMULA SOULSBY\nCONSTANT_GRAIN_SIZE 0.2 mm\n"
                       "TOTAL_LOAD_CORRECTION_FACTOR_CONSTANT 1\nADAPTATION_LENGTH_TOTAL 1\n"
                       "SEDIMENT_CONSTANT_MIX_COEFF 0\nMORPH_START_TIME 0\n");
  r.set_state([](double, double) { return 0.0; }, [](double, double) { return 0.6; });
  for (int step = 1; step <= 5; ++step) {
    ASSERT_NO_THROW(r.step()) << "step " << step;
    for (int i = 1; i <= grid.ncells; ++i) {
      ASSERT_TRUE(std::isfinite(sed.work.ctstarp(i, 1)) && std::isfinite(sed.work.rsk(i, 1))) << i;
      ASSERT_TRUE(std::isfinite(sed.state.ctk(i, 1))) << i;
    }
  }
  EXPECT_NEAR(static_cast<double>(run.timesec), 5.0, 1e-3);
  EXPECT_FALSE(tavtest::contains(r.console(), "Problem calculating transport capacity"));
}

// ---------------------------------------------------------------------------------------------
// Wave-induced transport.

// The closed basin under wave fields the test sets, a uniform wave-induced rate q [kg/m/s]
// towards the east, in still water or sloshing; one step. Returns the bed change of the step and
// the coupling iterations it took.
struct WaveStep {
  Array1<real> dzb;
  int iter = 0;
};
WaveStep wave_step(bool waves, bool slosh, real q) {
  flowtest::BasinRun b(20, 3, 10.0, [](int, int) { return 2.0; },
                       "HYDRO_TIMESTEP 10\nDURATION_RUN 1\nDURATION_RAMP 0\nCALC_SEDIMENT_TRANSPORT ON\n"
                       "CONSTANT_GRAIN_SIZE 0.2 mm\nTRANSPORT_FORMULA SOULSBY\nMORPH_START_TIME 0\n"
                       "TOTAL_LOAD_CORRECTION_FACTOR_CONSTANT 1\nADAPTATION_LENGTH_TOTAL 10\n"
                       "BEDSLOPE_COEFFICIENT 0\n");
  b.set_state([](double, double) { return 0.0; },
              [slosh](double x, double) { return slosh ? 0.8 * std::sin(kPi * x / 200.0) : 0.0; });
  SedVars::Work& w = sed.work;
  sed.settings.bedslope_on = false;
  if (waves) {
    const int nd = grid.ncellsD;
    sed.settings.wave_on = true;
    w.qwave.resize(nd, 1);
    w.qwon.resize(nd, 1);
    w.qwave.fill(q);
    w.qwon.fill(0.0f);
    wavefl.work.wunitx.resize(nd);
    wavefl.work.wunity.resize(nd);
    wavefl.work.wunitx.fill(1.0f);
    wavefl.work.wunity.fill(0.0f);
  }
  b.step(1);
  if (waves)
    for (int i = 1; i <= grid.ncells; ++i) EXPECT_FLOAT_EQ(w.qwon(i, 1), q);
  return {w.dzb, w.iter};
}

// Nothing crosses the walls and the interior faces carry as much in as out, so the wave term
// changes only the end columns, by Exner: the west column exports q through its east face and
// loses q dt / (dx rhos (1 - p)) of bed, the east column gains as much, the bed keeps its volume.
// In still water that is the whole bed change. Sloshing, the coupling iterations repeat the
// term; the change it adds to the currents' is still that of one evaluation.
TEST(SedWaveRun, MovesBedDownWave) {
  constexpr real q = 0.01f;
  const double dz = q * 10.0 / (10.0 * 2650.0 * 0.6);
  // Every cell of the basin is active: active and full-grid numbers agree.
  const auto cell = [](int col, int row) { return (row - 1) * 20 + col; };
  const auto check = [&](const Array1<real>& d, const Array1<real>* base, const char* what) {
    double vol = 0.0;
    for (int row = 1; row <= 3; ++row)
      for (int col = 1; col <= 20; ++col) {
        const int i = cell(col, row);
        const double got = d(i) - (base ? (*base)(i) : 0.0f);
        const double want = col == 1 ? -dz : (col == 20 ? dz : 0.0);
        EXPECT_NEAR(got, want, 1e-3 * dz) << what << " column " << col << " row " << row;
        vol += got;
      }
    EXPECT_NEAR(vol, 0.0, 1e-3 * dz) << what;
  };
  check(wave_step(true, false, q).dzb, nullptr, "still water");
  const WaveStep plain = wave_step(false, true, q);
  const WaveStep waves = wave_step(true, true, q);
  EXPECT_GE(waves.iter, 2);
  check(waves.dzb, &plain.dzb, "sloshing");
}

}  // namespace
