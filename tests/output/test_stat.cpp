// Simulation statistics: the cards and summary, the periods and their writes, the formulas of
// the results against hand values, the hot-start read-back, and a whole run through tav.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "common/listread.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_card_deck.hpp"
#include "flow/flow_run_case.hpp"
#include "grid/mesh_fixture.hpp"
#include "input/read_dataset.hpp"
#include "output/stat.hpp"
#include "salinity/sal_vars.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

namespace {

using namespace tav;
using tavtest::Console;
using tavtest::contains;

void read_stat_cards(const std::string& text) { flowtest::read_cards(text, stat_cards); }

class StatCards : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    diag.file = dir.file("TAV_DIAG.txt");  // the log of fatal errors stays in the test's folder
  }
  void TearDown() override { tavtest::reset_modules(); }
  tavtest::TempDir dir;
};

TEST_F(StatCards, PeriodsInSecondsFromAnyTimeUnit) {
  struct Case {
    const char* deck;
    real start, end, interval;
  };
  const Case cases[] = {
      {"FLOW_STATISTICS 0 24 0.5\n", 0, 86400, 1800},
      {"HYDRO_STATISTICS 0 1440 30 minutes\n", 0, 86400, 1800},
      {"FLOW_STATISTICS 0, 86400, 1800, sec\n", 0, 86400, 1800},
      {"FLOW_STATISTICS 0 24 0.5 ! daily\n", 0, 86400, 1800},
      // A second card replaces what it gives; a value it leaves out keeps its seconds.
      {"FLOW_STATISTICS 0 24 0.5\nFLOW_STATISTICS 12\n", 43200, 86400, 1800},
      // Without numbers the group is on with its defaults.
      {"FLOW_STATISTICS\n", -1, -1, -1},
  };
  for (const Case& c : cases) {
    SetUp();
    read_stat_cards(c.deck);
    const StatPeriod& p = stats.settings.flow;
    EXPECT_TRUE(p.on) << c.deck;
    EXPECT_FLOAT_EQ(p.start, c.start) << c.deck;
    EXPECT_FLOAT_EQ(p.end, c.end) << c.deck;
    EXPECT_FLOAT_EQ(p.interval, c.interval) << c.deck;
    EXPECT_FALSE(stats.settings.global.on || stats.settings.sed.on || stats.settings.wave.on);
  }
  bool found = true;
  CardFile cf;
  cf.open_text("FLOW_STATISTIC 0 1 1\n");
  stat_cards(cf, "FLOW_STATISTIC", found);
  EXPECT_FALSE(found);
}

TEST_F(StatCards, BadValuesStopNamingCardAndText) {
  struct Case {
    const char* deck;
    std::vector<const char*> lines;
  };
  const Case cases[] = {
      {"FLOW_STATISTICS 0 24 1 fortnights\n",
       {"ERROR: Unit conversion error", "   Unknown \"from\" unit type: fortnights",
        "  Card: FLOW_STATISTICS 0 24 1 fortnights", "  Line 1 of basin.tacards"}},
      {"WAVE_STATISTICS 0 24 1 m\n", {"ERROR: Unit conversion error", "  Card: WAVE_STATISTICS 0 24 1 m"}},
      {"SED_STATISTICS 0 one 1\n",
       {"ERROR: Invalid Card Specification:", "SED_STATISTICS 0 one 1", "  Card value is not a number: one",
        "  Line 1 of basin.tacards"}},
  };
  for (const Case& c : cases) {
    SetUp();
    Console con;
    EXPECT_THROW(read_stat_cards(c.deck), FatalError) << c.deck;
    const std::string out = con.text();
    for (const char* l : c.lines) EXPECT_TRUE(contains(out, std::string(l) + "\n")) << l << "\n" << out;
  }
}

// The set-up settles the periods: global values for groups without their own end, intervals of
// at least the card step, groups of modules that do not run switched off; then the summary.
TEST_F(StatCards, SetUpAndSummary) {
  struct Case {
    const char* deck;
    bool sed_on;
    int run_mode;
    std::vector<std::string> summary;  // expected console lines, in order
    std::vector<std::string> absent;
  };
  const std::string on = "Statistics:                ON";
  const Case cases[] = {
      {"FLOW_STATISTICS 0 24 0.5\n", false, 2,
       {"", "Flow " + on, "  Starting at:                      0.00 hrs",
        "  Ending at:                       24.00 hrs", "  Duration:                        24.00 hrs",
        "  Update Interval:                  0.50 hrs"},
       {"Sediment", "Waves"}},
      // GLOBAL_STATISTICS alone: Flow, Sediment (transport on) and Waves (coupled) with the
      // global values and an interval of at least the 600 s card step.
      {"GLOBAL_STATISTICS 1 13 0.01\n", true, 3,
       {"Flow " + on, "  Starting at:                      1.00 hrs", "  Ending at:                       13.00 hrs",
        "  Duration:                        12.00 hrs", "  Update Interval:                  0.17 hrs",
        "Sediment " + on, "  Update Interval:                  0.17 hrs", "Waves " + on},
       {"Salinity"}},
      // A wave group of its own keeps a positive interval below the step; without transport the
      // sediment card is switched off, without waves the wave card.
      {"WAVE_STATISTICS 0 6 0.05\nSED_STATISTICS 0 6 1\n", false, 3,
       {"Waves " + on, "  Update Interval:                  0.05 hrs"}, {"Sediment", "Flow"}},
      {"WAVE_STATISTICS 0 6 0.05\n", false, 2, {}, {"Waves"}},
      // No statistics cards: no summary lines.
      {"", false, 2, {}, {"Statistics"}},
  };
  for (const Case& c : cases) {
    SetUp();
    run.dtime_card = 600;
    run.run_mode = c.run_mode;
    sed.settings.on = c.sed_on;
    read_stat_cards(c.deck);
    Console con;
    stat_init();
    stat_print();
    const std::vector<std::string> out = con.lines();
    std::size_t at = 0;
    for (const std::string& l : c.summary) {
      while (at < out.size() && out[at] != l) ++at;
      EXPECT_LT(at, out.size()) << c.deck << " missing: " << l << "\n" << con.text();
    }
    for (const std::string& a : c.absent) EXPECT_FALSE(contains(con.text(), a)) << c.deck << con.text();
  }
}

TEST_F(StatCards, PeriodWithoutLengthStopsNamingTheCard) {
  struct Case {
    const char* deck;
    const char* card;
  };
  const Case cases[] = {{"FLOW_STATISTICS 5 5 1\n", "FLOW_STATISTICS"},
                        {"FLOW_STATISTICS 6 2 1\n", "FLOW_STATISTICS"},
                        {"GLOBAL_STATISTICS 3 3 1\n", "GLOBAL_STATISTICS"},
                        {"FLOW_STATISTICS\n", "GLOBAL_STATISTICS"}};
  for (const Case& c : cases) {
    SetUp();
    read_stat_cards(c.deck);
    Console con;
    EXPECT_THROW(stat_init(), FatalError) << c.deck;
    EXPECT_TRUE(contains(con.text(), std::string("ERROR: Statistics period ends before it starts: ") + c.card))
        << con.text();
  }
}

// --- Accumulation on a basin, with the fields prescribed by the test -------------------------

constexpr double kDx = 100.0;

class StatBasin : public ::testing::Test {
 protected:
  // A closed 3 x 3 basin 10 m deep; statistics cards added to the deck.
  void make(const std::string& cards, int ni = 3, int nj = 3) {
    basin = std::make_unique<flowtest::BasinRun>(ni, nj, kDx, [](int, int) { return 10.0; },
                                                 "HYDRO_TIMESTEP 600\nDURATION_RUN 100\n" + cards);
  }
  void TearDown() override {
    basin.reset();
    tavtest::reset_modules();
  }
  // Model time t [s] and one statistics call.
  static void at(double t, const StatInputs& in = {}) {
    run.timesec8 = t;
    run.timesec = static_cast<real>(t);
    run.timehrs = run.timesec / 3600.0f;
    stat_update(in);
  }
  // Step `step` of a scalar statistics dataset and its time.
  static Array1<real> step_of(const std::string& name, int step, real* time = nullptr, int* status = nullptr) {
    Array1<real> v(grid.ncellsD);
    real t = -1;
    int st = 0;
    read_scal_step(stats.settings.file, stats.settings.path + name, step, t, v, st);
    if (time) *time = t;
    if (status) *status = st;
    return v;
  }
  std::unique_ptr<flowtest::BasinRun> basin;
};

// Window 0-24 h, 600 s samples: writes at 0, 24 and 48 h; the 48 h write averages the 144
// samples after the 24 h write; times of extremes survive a write; a never-wet cell; nothing
// for the unfinished last period.
TEST_F(StatBasin, RepeatingPeriods) {
  make("FLOW_STATISTICS 0 24 0.5\n");
  FlowVars& f = flow;
  ASSERT_EQ(grid.ncells, 9);
  Console con;
  for (int k = 0; k <= 300; ++k) {  // 0 .. 50 h
    for (int i = 1; i <= grid.ncells; ++i) f.state.iwet(i) = 1;
    f.state.iwet(3) = 0;                            // cell 3 never wet
    f.state.eta(1) = 0.001f * static_cast<real>(k);  // rising level
    // Cell 2: its highest level at 10 h, below 0 from the 24 h write on.
    f.state.eta(2) = k == 60 ? 0.5f : (k > 144 ? -0.1f : 0.0f);
    at(600.0 * k);
  }
  real t0, t1, t2;
  int st = 0;
  step_of("Hydroperiod", 1, &t0);
  step_of("Hydroperiod", 2, &t1);
  const Array1<real> hyd = step_of("Hydroperiod", 3, &t2);
  EXPECT_FLOAT_EQ(t0, 0.0f);
  EXPECT_FLOAT_EQ(t1, 24.0f);
  EXPECT_FLOAT_EQ(t2, 48.0f);
  step_of("Hydroperiod", 4, nullptr, &st);
  EXPECT_EQ(st, 3) << "no write for the unfinished period after 48 h";

  const Array1<real> avg = step_of("Water_Elevation_Avg", 3);
  // Mean of 0.001 k over k = 145..288.
  EXPECT_NEAR(avg(1), 0.001 * (145 + 288) / 2.0, 1e-5);
  EXPECT_FLOAT_EQ(step_of("Water_Elevation_Max_Time", 3)(1), 48.0f);
  // Cell 2: the 10 h maximum is written at 24 h; at 48 h the maximum is 0 (levels below 0 do
  // not raise it) and its time still says 10 h.
  EXPECT_FLOAT_EQ(step_of("Water_Elevation_Max", 2)(2), 0.5f);
  EXPECT_FLOAT_EQ(step_of("Water_Elevation_Max", 3)(2), 0.0f);
  EXPECT_FLOAT_EQ(step_of("Water_Elevation_Max_Time", 3)(2), 10.0f);
  EXPECT_FLOAT_EQ(step_of("Water_Elevation_Min", 3)(2), -0.1f);
  // Cell 3 never wet.
  EXPECT_FLOAT_EQ(hyd(3), 0.0f);
  EXPECT_FLOAT_EQ(hyd(1), 1.0f);
  EXPECT_FLOAT_EQ(step_of("Water_Elevation_Min", 3)(3), 1.0e20f);
  EXPECT_FLOAT_EQ(step_of("Water_Elevation_Avg", 3)(3), 0.0f);

  EXPECT_TRUE(contains(con.text(), "\n\nWriting Flow Statistics at:   48.00 hrs\n\n")) << con.text();
}

// Result formulas against hand values, with the input fields set by the test: one period of six
// 600 s samples (600 .. 3600 s) of every group at once.
TEST_F(StatBasin, FormulasAgainstHandValues) {
  make("GLOBAL_STATISTICS 0 1 0.333333333\n");
  run.run_mode = kRunCoupled;
  sed.settings.on = true;
  stat_init();
  FlowVars& f = flow;
  const int nd = grid.ncellsD;
  // Solid-body rotation about the basin centre: u = -w y, v = w x, speed w r.
  const real w = 1e-3f, xc = 150.0f, yc = 150.0f;
  for (int i = 1; i <= grid.ncells; ++i) {
    const real x = grid.x(i) - xc, y = grid.y(i) - yc;
    f.state.u(i) = -w * y;
    f.state.v(i) = w * x;
    f.work.uv(i) = w * std::hypot(x, y);
    f.work.dux(i) = 0, f.work.duy(i) = -w, f.work.dvx(i) = w, f.work.dvy(i) = 0;
    f.state.h(i) = 5.0f;
    f.state.iwet(i) = 1;
  }
  // Waves H 1 m, L 50 m on 5 m depth; sediment transport series in x, steady in y.
  Array1<real> whgt(nd), wlen(nd), wper(nd), ux(nd), uy(nd), wdiss(nd), qx(nd), qy(nd), cres(nd);
  whgt.fill(1.0f), wlen.fill(50.0f), wper.fill(8.0f), ux.fill(0.6f), uy.fill(0.8f), wdiss.fill(0.0f);
  qy.fill(0.5f), cres.fill(0.0f);
  const real qseries[] = {1, 2, 3, -7, 4, 5};
  StatInputs in;
  in.wave = {whgt, wlen, wper, ux, uy, wdiss};
  in.sed = {qx, qy, cres};
  for (int k = 1; k <= 6; ++k) {
    qx.fill(qseries[k - 1]);
    if (k == 6) f.state.iwet(9) = 0;  // cell 9 dries for the last sample, the time of the write
    at(600.0 * k, in);
  }
  // Net transport: the sum of the samples times interval / period = 1200 / 3600.
  const double scale = 1200.0 / 3600.0;
  double gross = 0;
  for (real q : qseries) gross += std::hypot(q, 0.5);
  struct Check {
    const char* dataset;
    std::function<double(int)> expected;
  };
  const Check checks[] = {
      {"Ursell_Max", [](int) { return 1.0 * 50 * 50 / (5.0 * 5 * 5); }},
      {"Wave_Height_Mean", [](int) { return 1.0; }},
      {"Wave_Period_Mean", [](int) { return 8.0; }},
      {"Flow_Curvature",
       [&](int i) {
         const double r = std::hypot(grid.x(i) - xc, grid.y(i) - yc);
         return r > 0 ? 1.0 / r : 0.0;
       }},
      {"Sed_Transp_Net_Mag", [&](int) { return std::hypot(8.0 * scale, 3.0 * scale); }},
      {"Sed_Transp_Gross_Mag", [&](int) { return gross * scale; }},
      {"Sed_Transp_Max_Mag", [](int) { return std::hypot(7.0, 0.5); }},
      {"Froude_Max_X", [&](int i) { return std::max(0.0, -w * (grid.y(i) - yc) / std::sqrt(9.81 * 5.0)); }},
  };
  for (const Check& c : checks) {
    const Array1<real> v = step_of(c.dataset, 1);
    for (int i = 1; i <= 8; ++i) EXPECT_NEAR(v(i), c.expected(i), 1e-4 * (1 + std::fabs(c.expected(i)))) << c.dataset << " " << i;
  }
  // A cell dry at the write keeps its unscaled sums (five samples) and gets no magnitudes.
  EXPECT_FLOAT_EQ(step_of("Sed_Transp_Gross_Mag", 1)(9), static_cast<real>(gross - std::hypot(5.0, 0.5)));
  EXPECT_FLOAT_EQ(step_of("Sed_Transp_Net_Mag", 1)(9), 0.0f);
  EXPECT_FLOAT_EQ(step_of("Sed_Transp_Max_Mag", 1)(9), 0.0f);
  EXPECT_FLOAT_EQ(step_of("Wave_Height_Mean", 1)(9), 0.0f);
  // The signed extreme: -7 beats 5 in x.
  Array1<real> mx(nd), my(nd);
  int st = 0;
  read_vec_dataset(stats.settings.file, stats.settings.path + "Sed_Transp_Max", mx, my, st);
  EXPECT_FLOAT_EQ(mx(5), -7.0f);
  EXPECT_FLOAT_EQ(my(5), 0.5f);
}

// A continued run inside the global window seeds the listed accumulators from the file.
TEST_F(StatBasin, RestoreFromStatisticsFile) {
  make("GLOBAL_STATISTICS 0 1 1\n");
  for (int i = 1; i <= grid.ncells; ++i) flow.state.eta(i) = 0.25f, flow.work.uv(i) = 0.4f, flow.state.u(i) = 0.4f;
  at(0.0);  // one sample, written at once
  // A fresh period: accumulators cleared, then read back.
  stat_restore();
  EXPECT_FLOAT_EQ(stat_values("Water_Elevation_Max")(5), 0.25f);
  EXPECT_FLOAT_EQ(stat_values("Hydroperiod")(5), 1.0f);
  EXPECT_FLOAT_EQ(stat_values("Current_Velocity_Max_Mag")(5), 0.4f);
  EXPECT_FLOAT_EQ(stat_values("Current_Velocity_Max")(5), 0.4f);
  EXPECT_FLOAT_EQ(stat_values("Current_Residual")(5), 0.4f);
  EXPECT_FLOAT_EQ(stat_values("Water_Elevation_Avg")(5), 0.0f) << "not among the restored results";
  EXPECT_EQ(stats.state.count[kStatFlow], 0);

  std::remove(stats.settings.file.c_str());
  Console con;
  stat_restore();
  EXPECT_TRUE(contains(con.text(), "WARNING: Could not open simulation statistics file:\n" + stats.settings.file))
      << con.text();
}

// --- Whole run through tav ----------------------------------------------------------------

std::string shell(const std::string& cmd) {
  std::string text;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  char buf[4096];
  std::size_t n;
  while (p && (n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  if (p) pclose(p);
  return text;
}

// The Flow datasets in the order they are written; the Courant, Froude and grid-quality ones
// only on grids without polygonal cells.
struct FlowDataset {
  const char* name;
  bool structured_only;
};
constexpr FlowDataset kFlowDatasets[] = {
    {"Water_Elevation_Max", false}, {"Water_Elevation_Min", false}, {"Water_Elevation_Max_Time", false},
    {"Water_Elevation_Min_Time", false}, {"Water_Elevation_Avg", false}, {"Hydroperiod", false},
    {"Water_Elevation_Grad_Max_Mag", false}, {"Current_Velocity_Max", false}, {"Current_Velocity_Max_Mag", false},
    {"Current_Velocity_Max_Time", false}, {"Current_Residual", false}, {"Current_Residual_Mag", false},
    {"Flow_Curvature", false}, {"Cur_Grad_Max_Mag", false}, {"Grid_Qual_Smoothness", true},
    {"Grid_Qual_Courant_X", true}, {"Grid_Qual_Courant_Y", true}, {"Grid_Qual_Froude_X", true},
    {"Grid_Qual_Froude_Y", true}, {"Vx_Norm_Res_Avg", false}, {"Vy_Norm_Res_Avg", false},
    {"Pres_Norm_Res_Avg", false}, {"Vx_Norm_Res_Max", false}, {"Vy_Norm_Res_Max", false},
    {"Pres_Norm_Res_Max", false}, {"Courant_Max_X", true}, {"Courant_Max_Y", true}, {"Froude_Max_X", true},
    {"Froude_Max_Y", true}, {"dudx_Max", false}, {"dudy_Max", false}, {"dvdx_Max", false}, {"dvdy_Max", false}};

// Which Flow datasets a statistics file holds.
void expect_flow_datasets(const std::string& file, bool structured) {
  const std::string list = shell("h5dump -n " + file);
  for (const FlowDataset& d : kFlowDatasets)
    EXPECT_EQ(contains(list, std::string("group      /Simulation/") + d.name + "\n"), structured || !d.structured_only)
        << d.name << "\n" << list;
}

TEST(StatRun, MeshWritesNoStructuredGridDatasets) {
  tavtest::TempDir dir;
  dir.write("mesh.2dm", gridtest::mesh_text(gridtest::skewed_square()));
  dir.write("case.tacards",
            "GRID_FILE mesh.2dm\nHYDRO_TIMESTEP 60\nDURATION_RUN 0.1\nWATER_PONDING ON\nFLOW_STATISTICS 0 0.05 1\n"
            "END_PARAMETERS\n");
  const auto r = tavtest::run_tav("case.tacards", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(contains(r.output, "Writing Flow Statistics at:    0.05 hrs")) << r.output;
  expect_flow_datasets(dir.file("case_stat.h5"), false);
}

TEST(StatRun, StillBasinThroughTav) {
  tavtest::TempDir dir;
  std::string g =
      "GRID_TYPE REGULAR\nGRID_VERSION 1.0\nGRID_ANGLE 0.0 deg\nGRID_ORIGIN_X 0.0 m\nGRID_ORIGIN_Y 0.0 m\n"
      "GRID_NUMBER_CELLS_X 4\nGRID_NUMBER_CELLS_Y 3\nGRID_RESOLUTION_X 100.0 m\nGRID_RESOLUTION_Y 100.0 m\n"
      "GRID_DEPTHS_BEGIN\n";
  for (int i = 0; i < 12; ++i) g += "10.0\n";
  dir.write("still_grid.cart", g + "GRID_DEPTHS_END\n");
  dir.write("still.tacards",
            "GRID_FILE still_grid.cart\nSTARTING_DATE_TIME 2014-01-01 00:00:00\nHYDRO_TIMESTEP 60\n"
            "DURATION_RUN 2\nWATER_PONDING ON\nFLOW_STATISTICS 0 1 1\nEND_PARAMETERS\n");
  dir.write("still_stat.h5", "left by an earlier run");  // a cold start begins a new file
  const auto r = tavtest::run_tav("still.tacards", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string log = tavtest::read_file(dir.file("TAV_DIAG.txt"));
  for (const char* t : {"0.00", "1.00", "2.00"}) {
    const std::string block = std::string("\n\nWriting Flow Statistics at:    ") + t + " hrs\n\n";
    EXPECT_TRUE(contains(r.output, block)) << t << r.output;
    EXPECT_TRUE(contains(log, block)) << t;
  }
  expect_flow_datasets(dir.file("still_stat.h5"), true);
  auto dump = [&](const std::string& d) {
    return shell("h5dump -d /Simulation/" + d + "/Values " + dir.file("still_stat.h5"));
  };
  // Long-wave Courant number sqrt(g h) dt / dx = sqrt(9.81 * 10) * 60 / 100 in every cell of
  // every write; a basin at rest has no Froude number, stays wet and level, and is uniform.
  struct Expect {
    const char* dataset;
    const char* value;
  };
  for (const Expect& e : {Expect{"Courant_Max_X", "5.94273"}, Expect{"Courant_Max_Y", "5.94273"},
                          Expect{"Froude_Max_X", "0"}, Expect{"Hydroperiod", "1"}, Expect{"Water_Elevation_Avg", "0"},
                          Expect{"Grid_Qual_Smoothness", "0"}}) {
    const std::string d = dump(e.dataset);
    EXPECT_TRUE(contains(d, "DATASPACE  SIMPLE { ( 3, 12 )")) << d;
    std::string row;
    for (int c = 0; c < 12; ++c) row += std::string(c ? ", " : "") + e.value;
    if (std::string(e.value).size() > 1) {
      // Long values wrap: check the count of the value instead of one row.
      std::size_t n = 0;
      for (std::size_t p = d.find(e.value); p != std::string::npos; p = d.find(e.value, p + 1)) ++n;
      EXPECT_EQ(n, 36u) << d;
    } else {
      EXPECT_TRUE(contains(d, "(2,0): " + row)) << d;
    }
  }
}

}  // namespace
