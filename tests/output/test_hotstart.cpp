// Initial-condition and hot-start cards and summary, the due test of the hot-start file, the
// reading of initial-condition files and the continuation from them, in-process on a small basin.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "base/fixfmt.hpp"
#include "boundary/bnd_vars.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "datafile/datafile.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "output/hotstart.hpp"
#include "output/out_dataset.hpp"
#include "run/run_setup.hpp"
#include "salinity/sal_vars.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

namespace {

using namespace tav;
using tavtest::contains;

std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// ---------------------------------------------------------------------------------------------
// Cards and summary.

class HotCards : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    run.flow_path = dir.folder();
    diag.file = dir.file("TAV_DIAG.txt");  // the log of a fatal card stays in the test's folder
    tavtest::reset_module("hot");  // the hot-start file name in the run's folder
  }
  void TearDown() override { tavtest::reset_modules(); }
  void read(const std::string& text) {
    CardFile cards;
    cards.open_text(text, "hot.tacards");
    run_read_cards(cards);
  }
  std::string summary() {
    tavtest::Console con;
    hot_print();
    return con.text();
  }
  tavtest::TempDir dir;
};

TEST_F(HotCards, StartModeFilesAndOutput) {
  dir.write("ic.dat", "");
  const std::string ic_default = "Initial_Cond_File.h5", out_default = dir.folder() + "Hot_Start.h5";
  struct Case {
    std::string cards;
    bool cold;
    std::string ic_file;
    real ic_time;
    bool out_on;
    std::string out_file;
    std::vector<std::string> lines;  // summary lines expected besides the start mode
  };
  const Case cases[] = {
      {"INITIAL_CONDITION_FILE none\n", true, "NONE", -999.0f, false, out_default, {}},
      {"INITIAL_CONDITION_FILE None\n", true, "NONE", -999.0f, false, out_default, {}},
      {"INITIAL_STARTUP_FILE DEFAULTS\n", true, "NONE", -999.0f, false, out_default, {}},
      {"INITIAL_CONDITION_FILE ic.dat\n", false, dir.folder() + "ic.dat", -999.0f, false, out_default, {}},
      // A time alone ends the cold start; the file keeps its default name.
      {"INITIAL_CONDITION_TIME 90 min\n", false, ic_default, 1.5f, false, out_default, {}},
      // The hot-start file alone switches nothing on.
      {"HOT_START_OUTPUT_FILE hs.h5\n", true, ic_default, -999.0f, false, dir.folder() + "hs.h5", {}},
      {"HOT_START_TIME 720 min\n", true, ic_default, -999.0f, true, out_default, {"  Time:" + sp(27) + "12.00 hrs"}},
      {"HOT_START_INTERVAL 6\nHOT_START_TIME 3\nHOT_START_FILE /elsewhere/hs.h5\n", true, ic_default, -999.0f, true,
       "/elsewhere/hs.h5",
       {"Hot Start Output:", "  File:" + sp(25) + "/elsewhere/hs.h5", "  Time:" + sp(28) + "3.00 hrs",
        "  Recurring Interval:" + sp(12) + "6.00 hrs"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cards);
    SetUp();
    read(c.cards);
    EXPECT_EQ(hot.settings.cold_start, c.cold);
    EXPECT_EQ(hot.settings.hot_ic_file, c.ic_file);
    EXPECT_FLOAT_EQ(hot.work.hot_ic_time, c.ic_time);
    EXPECT_EQ(hot.settings.hot_out_on, c.out_on);
    EXPECT_EQ(hot.settings.hot_out_file, c.out_file);
    const std::string s = summary();
    EXPECT_TRUE(contains(s, "Start Mode:" + sp(21) + (c.cold ? "COLD" : "HOT"))) << s;
    EXPECT_EQ(contains(s, "Hot Start Output"), c.out_on) << s;
    for (const std::string& l : c.lines) EXPECT_TRUE(contains(s, l + "\n")) << l << "\n" << s;
  }
}

TEST_F(HotCards, BadValuesStopAtTheCard) {
  struct Case {
    std::string cards;
    std::vector<std::string> message;
  };
  const Case cases[] = {
      {"INITIAL_CONDITION_FILE missing.h5 Datasets/\n", {"Could not find file:", "missing.h5"}},
      {"HOT_START_INTERVAL 0\n", {"Invalid hot-start interval on card:", "HOT_START_INTERVAL", "Interval: 0 hrs"}},
      {"HOT_START_INTERVAL -3\n", {"Invalid hot-start interval on card:", "Interval: -3 hrs"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cards);
    SetUp();
    tavtest::Console con;
    EXPECT_THROW(read(c.cards), FatalError);
    for (const std::string& m : c.message) EXPECT_TRUE(contains(con.text(), m)) << con.text();
  }
}

// ---------------------------------------------------------------------------------------------
// Due test of the hot-start file.

// Model times (hours) of the steps at which a hot-start file is written over a run of n steps.
std::vector<double> due_times(double dt_s, int nsteps) {
  std::vector<double> out;
  double t = 0;
  for (int k = 0; k < nsteps; ++k) {
    t += dt_s;
    if (hot_write_due(t / 3600.0, dt_s / 3600.0)) out.push_back(t / 3600.0);
  }
  return out;
}

TEST(HotWriteDue, NearestStepToEachHotStartTime) {
  struct Case {
    const char* what;
    bool time_on;
    real time;
    bool interval_on;
    real interval;
    double dt;  // [s]
    int nsteps;
    std::vector<double> due;  // [h]
  };
  const Case cases[] = {
      {"single time on a step", true, 6.0f, false, 0, 900, 40, {6.0}},
      {"recurring on steps", false, 0, true, 3.0f, 600, 60, {3.0, 6.0, 9.0}},
      // 1 h in steps of 0.35 h: the steps nearest to 1, 2 and 3 h are 1.05, 2.1 and 3.15 h.
      {"recurring between steps", false, 0, true, 1.0f, 1260, 9, {1.05, 2.1, 3.15}},
      // A single time between two steps: the nearer one, once.
      {"single time between steps", true, 0.1f, false, 0, 420, 10, {7.0 / 60.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tavtest::reset_module("hot");
    hot.settings.hot_out_time_on = c.time_on;
    hot.settings.hot_out_time = c.time;
    hot.settings.hot_out_interval_on = c.interval_on;
    hot.settings.hot_out_interval = c.interval;
    const std::vector<double> got = due_times(c.dt, c.nsteps);
    ASSERT_EQ(got.size(), c.due.size());
    for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], c.due[k], 1e-9);
  }
}

// ---------------------------------------------------------------------------------------------
// Initial-condition files and the continuation, on a closed 3 x 2 basin 2 m deep.

class HotRead : public ::testing::Test {
 protected:
  HotRead() : basin(3, 2, 10.0, [](int, int) { return 2.0; }, "HYDRO_TIMESTEP 60\nDURATION_RUN 6\n") {}
  ~HotRead() override { tavtest::reset_modules(); }

  // A model data file in the basin's folder with the datasets the case writes through f.
  std::string h5(const std::string& name) const { return dir().file(name); }
  const tavtest::TempDir& dir() const { return basin_dir; }
  void read_ic(const std::string& file) {
    hot.settings.hot_ic_file = file;
    hot.settings.hot_ic_path = "Datasets/";
    hot_ic_read();
  }
  static Array1<real> cells(real v) {
    Array1<real> a(grid.ncellsD);
    a.fill(v);
    return a;
  }

  flowtest::BasinRun basin;
  tavtest::TempDir basin_dir;
  tavtest::Console con;  // after the set-up, which sets up the console of its own
};

TEST_F(HotRead, FallbacksForMissingDatasets) {
  const real g = flow.settings.grav;
  const Array1<real> level = cells(0.25f), pres = cells(0.5f * g), vel = cells(0.1f), one = cells(1.0f);
  struct Case {
    const char* what;
    void (*write)(const std::string&, const Array1<real>&, const Array1<real>&, const Array1<real>&,
                  const Array1<real>&);
    real eta, u;
    bool wse, pres, vel, flux;
    std::vector<std::string> lines;
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {"level only",
       [](const std::string& f, const Array1<real>& l, const Array1<real>&, const Array1<real>&, const Array1<real>&) {
         out_write_scalar(f, "Datasets/", "Water_Surface_Elevation", l, "m", 2.0f, 1);
       },
       0.25f, 0.0f, true, false, false, false,
       {"Read water level: Datasets/Water_Surface_Elevation", "WARNING: Unable to find current velocities", "    Use one of the following paths and names:",
        "      \"Datasets\\Current_Velocity\"", "      \"Datasets\\u\"", "      \"Datasets\\v\"",
        "   Setting current velocities to zero"},
       {"Found multiple time steps in:"}},
      {"pressure only",
       [](const std::string& f, const Array1<real>&, const Array1<real>& p, const Array1<real>&, const Array1<real>&) {
         out_write_scalar(f, "Datasets/", "Water_Pressure", p, "m^2/s^2", 2.0f, 1);
       },
       0.5f, 0.0f, false, true, false, false, {"   Water level calculated from water pressure"}, {}},
      {"level of three steps, velocity, no Flux3",
       [](const std::string& f, const Array1<real>& l, const Array1<real>&, const Array1<real>& v,
          const Array1<real>& one) {
         Array1<real> a = l;
         for (int k = 1; k <= 3; ++k) {
           a.fill(0.1f * static_cast<real>(k));
           out_write_scalar(f, "Datasets/", "Water_Elevation", a, "m", static_cast<real>(k), 1);
         }
         out_write_vector(f, "Datasets/", "Current_Velocity", v, v, "m/s", 2.0f, 1);
         out_write_scalar(f, "Datasets/", "Flux1", one, "m^3/s", 2.0f, 1);
         out_write_scalar(f, "Datasets/", "Flux2", one, "m^3/s", 2.0f, 1);
         out_write_scalar(f, "Datasets/", "Flux4", one, "m^3/s", 2.0f, 1);
       },
       0.3f, 0.1f, true, false, true, false,
       {"Found multiple time steps in:", "  Using last time step", "  Read cell-face fluxes: Datasets/Flux2"},
       {"Datasets/Flux4", "Unable to find current velocities"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = h5("case" + std::to_string(++n) + ".h5");
    c.write(file, level, pres, vel, one);
    flow.state.flux.fill(0.0f);
    const std::size_t from = con.text().size();
    read_ic(file);
    const std::string log = con.text().substr(from);
    EXPECT_EQ(hot.work.hot_wse_read, c.wse);
    EXPECT_EQ(hot.work.hot_pres_read, c.pres);
    EXPECT_EQ(hot.work.hot_vel_read, c.vel);
    EXPECT_EQ(hot.work.hot_flux_read, c.flux);
    for (int i = 1; i <= grid.ncells; ++i) {
      EXPECT_NEAR(flow.state.eta(i), c.eta, 1e-6);
      EXPECT_NEAR(flow.state.p(i), c.eta * g, 1e-5);
      EXPECT_FLOAT_EQ(flow.state.u(i), c.u);
    }
    for (const std::string& l : c.lines) EXPECT_TRUE(contains(log, l)) << l << "\n" << log;
    for (const std::string& l : c.absent) EXPECT_FALSE(contains(log, l)) << l;
    // No water-level output file of this run yet.
    EXPECT_TRUE(contains(log, " Solution file is missing\n"));
    EXPECT_FLOAT_EQ(hot.work.hot_time, -1.0f);
  }
  // Without Flux3 the faces before it come from the file, and the set-up recomputes them all.
  EXPECT_FLOAT_EQ(flow.state.flux(2, 1), 1.0f);
  EXPECT_FLOAT_EQ(flow.state.flux(4, 1), 0.0f);
  EXPECT_FLOAT_EQ(hot.work.hot_ic_time, 2.0f);
}

TEST_F(HotRead, LastOutputTimeAndUserFilesLeftAlone) {
  // An earlier run's water-level output up to 5 h, and a file of the user's beside the start file.
  const Array1<real> level = cells(0.0f);
  const std::string wse_file = out.work.group(kOutWse).file;
  for (real t : {4.0f, 5.0f}) out_write_scalar(wse_file, rtrim(out.settings.sim_label) + "/", "Water_Elevation", level, "m", t, 1);
  const std::string start = h5("start.h5");
  out_write_scalar(start, "Datasets/", "Water_Elevation", level, "m", 5.0f, 1);
  dir().write("temp.h5", "the user's own");
  read_ic(start);
  EXPECT_FLOAT_EQ(hot.work.hot_time, 5.0f);
  EXPECT_EQ(tavtest::read_file(dir().file("temp.h5")), "the user's own");
  EXPECT_TRUE(std::filesystem::exists(start));
}

TEST_F(HotRead, BadInitialFilesStop) {
  const Array1<real> vel = cells(0.0f);
  const std::string no_level = h5("nolevel.h5");
  out_write_vector(no_level, "Datasets/", "Current_Velocity", vel, vel, "m/s", 1.0f, 1);
  const std::string garbage = dir().write("cut.h5", "\x89HDF\r\n\x1a\n not a whole file");
  struct Case {
    std::string file;
    std::vector<std::string> message;
  };
  const Case cases[] = {
      {h5("absent.h5"), {"Unable to find Initial Condition File:", "absent.h5"}},
      {garbage, {"Could not open file:", "cut.h5"}},
      {no_level, {"No water level in initial condition file:", "nolevel.h5", "Datasets/Water_Elevation"}},
      {dir().write("small.dat", "BEGSCL\nND 4\nNAME Water_Level\nTS 0 0\n1\n2\n3\n4\nENDDS\n"),
       {"Invalid initial conditions size", "  Size of dataset does not match grid.", "small.dat"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::size_t from = con.text().size();
    EXPECT_THROW(read_ic(c.file), FatalError);
    const std::string log = con.text().substr(from);
    for (const std::string& m : c.message) EXPECT_TRUE(contains(log, m)) << m << "\n" << log;
  }
}

// Datasets written as stored: full-grid values of one step (components interleaved), whatever
// their number, at the time given.
struct RawDataset {
  std::string name;
  int components;
  std::vector<float> values;
  double time;
};
void write_raw(const std::string& file, const std::vector<RawDataset>& sets) {
  xid f = -1;
  ASSERT_GE(datafile_create(file, true, f), 0);
  for (const RawDataset& d : sets) {
    xid g = -1;
    const int points = static_cast<int>(d.values.size()) / d.components;
    if (d.components == 1) {
      ASSERT_GE(dset_create_scalar(f, "Datasets/" + d.name, "m", "hours", 0, g), 0);
      ASSERT_GE(dset_write_scalar_step(g, d.time, points, d.values), 0);
    } else {
      ASSERT_GE(dset_create_vector(f, "Datasets/" + d.name, "m/s", "hours", 0, g), 0);
      ASSERT_GE(dset_write_vector_step(g, d.time, points, 2, d.values), 0);
    }
    group_close(g);
  }
  ASSERT_GE(datafile_close(f), 0);
}

// A state that does not belong to the run stops it, naming the file, the dataset and the fault.
TEST_F(HotRead, StateNotOfTheRunStops) {
  flow.settings.duration_hrs = 1.5f;
  const float nan = std::nanf("");
  const std::vector<float> level(6, 0.5f);
  const RawDataset good_level{"Water_Elevation", 1, level, 1.0};
  std::vector<float> nan_level = level, huge_pres(6, 1.0f), wet(6, 1.0f), vel(12, 0.1f);
  nan_level[1] = nan;
  huge_pres[0] = 1e30f;
  wet[2] = 7.5f;
  vel[6] = 1e30f;  // u of cell 4
  std::vector<float> neg_sal(6, 30.0f);
  neg_sal[3] = -40.0f;
  // The dataset readers refuse datasets of another grid and values that are not numbers (or out
  // of the quantity's range) with their own message; the hot-start checks follow them.
  const std::string reader_grid = "ERROR: Dataset does not match the grid";
  const std::string reader_value = "ERROR: Invalid value in dataset";
  struct Case {
    const char* what;
    std::vector<RawDataset> sets;
    std::vector<std::string> message;
    std::string title = "Invalid initial condition file:";
    bool salinity = false;  // salinity transport on
  };
  const Case cases[] = {
      {"pressure of another grid",
       {good_level, {"Water_Pressure", 1, std::vector<float>(60, 5.0f), 1.0}},
       {"Path: Datasets/Water_Pressure", "Values: 60, expected: 6"},
       reader_grid},
      {"salinity below zero",
       {good_level, {"Salinity", 1, neg_sal, 1.0}},
       {"Path: Datasets/Salinity", "  Cell 4: -4.000000E+01", "  Salinity must be from 0 to 1000 ppt"},
       reader_value,
       true},
      {"times not numbers",
       {{"Water_Elevation", 1, level, static_cast<double>(nan)}},
       {"Dataset: Datasets/Water_Elevation", "Time of step 1 is not a number: nan"}},
      {"level not a number",
       {{"Water_Elevation", 1, nan_level, 1.0}},
       {"Path: Datasets/Water_Elevation", "  Cell 2: NaN"},
       reader_value},
      {"pressure of 1e30",
       {good_level, {"Water_Pressure", 1, huge_pres, 1.0}},
       {"Dataset: Datasets/Water_Pressure", "Value of cell 1 is beyond +-", "m^2/s^2: 1e+30"}},
      {"velocity of 1e30",
       {good_level, {"Current_Velocity", 2, vel, 1.0}},
       {"Dataset: Datasets/Current_Velocity", "Value of cell 4 is beyond +-1000 m/s: 1e+30"}},
      {"wet flag of 7.5",
       {good_level, {"Wet", 1, wet, 1.0}},
       {"Dataset: Datasets/Wet", "Wet flag of cell 3 is not 0 or 1: 7.5"}},
      {"time after the end of the run",
       {{"Water_Elevation", 1, level, 5.0}},
       {"Dataset: Datasets/Water_Elevation", "Time of the state: 5 hrs, not before the end of the run at 1.5 hrs"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = h5("bad" + std::to_string(++n) + ".h5");
    write_raw(file, c.sets);
    const std::size_t from = con.text().size();
    sal.settings.on = c.salinity;
    sal.state.sal = cells(0.0f);
    EXPECT_THROW(read_ic(file), FatalError);
    sal.settings.on = false;
    const std::string log = con.text().substr(from);
    EXPECT_TRUE(contains(log, c.title)) << log;
    EXPECT_TRUE(contains(log, "File: " + file)) << log;
    for (const std::string& m : c.message) EXPECT_TRUE(contains(log, m)) << m << "\n" << log;
  }
  // The same datasets of this grid, in time and in range, are taken.
  const std::string file = h5("good.h5");
  write_raw(file, {good_level, {"Water_Pressure", 1, std::vector<float>(6, 5.0f), 1.0}, {"Wet", 1, std::vector<float>(6, 1.0f), 1.0}});
  read_ic(file);
  EXPECT_FLOAT_EQ(hot.work.hot_ic_time, 1.0f);
  EXPECT_FLOAT_EQ(flow.state.p(1), 5.0f);
}

TEST_F(HotRead, AsciiInitialCondition) {
  // "eta" is not a level name; "Water_Level" has two steps, the last at 90 minutes. The velocity
  // carries activity flags: cell 2 is dry.
  const std::string text =
      "BEGSCL\nND 6\nNAME eta\nTS 0 0\n6*9.0\nENDDS\n"
      "BEGSCL\nND 6\nNAME Water_Level\nTIMEUNITS minutes\nTS 0 30\n6*0.1\nTS 0 90\n0.1 0.2 0.3 0.4 0.5 0.6\nENDDS\n"
      "BEGVEC\nND 6\nNAME Current_Velocity\nTS 1 0\n1 0 1 1 1 1\n0.5 0.25 0.5 0.25 0.5 0.25 0.5 0.25 0.5 0.25 0.5 0.25\nENDDS\n";
  read_ic(dir().write("ic.txt", text));
  EXPECT_FLOAT_EQ(run.timehrs, 0.0f);  // the velocity's step time is the last one read
  for (int i = 1; i <= 6; ++i) {
    EXPECT_NEAR(flow.state.eta(i), 0.1f * static_cast<real>(i), 1e-6) << i;
    EXPECT_NEAR(flow.state.p(i), flow.state.eta(i) * flow.settings.grav, 1e-5);
    EXPECT_EQ(flow.state.iwet(i), i == 2 ? 0 : 1);
    EXPECT_FLOAT_EQ(flow.state.u(i), i == 2 ? 0.0f : 0.5f);
  }
  read_ic(dir().write("ic2.txt", text.substr(0, text.find("BEGVEC"))));
  EXPECT_FLOAT_EQ(run.timehrs, 1.5f);
}

TEST_F(HotRead, ContinuationFromTheStateRead) {
  FlowVars& f = flow;
  const real g = f.settings.grav, hmin = f.settings.hmin;
  // Cell 1 just below the wet limit: depth hmin + 5e-6.
  for (int i = 1; i <= grid.ncells; ++i) {
    f.state.p(i) = g * 0.3f;
    f.state.u(i) = 0.2f;
    f.state.v(i) = -0.1f;
  }
  f.state.p(1) = (grid.state.zb(1) + hmin + 5e-6f) * g;
  // A water-level boundary on cells 2 and 3, one with velocity on cell 6.
  BndWseRec& w = bnd.wse.append();
  w.cs_ncells = 2;
  w.cs_cells = Array1<int>(2);
  w.cs_cells(1) = 2;
  w.cs_cells(2) = 3;
  BndMwsevelRec& mv = bnd.mwsevel.append();
  mv.cs_ncells = 1;
  mv.cs_cells = Array1<int>(1);
  mv.cs_cells(1) = 6;
  // A boundary string on the west face of cell 4: its ghost cell restarts from the cell.
  const int ghost = grid.cell2cell(4, 4);
  ASSERT_GT(ghost, grid.ncells);
  bnd.nstr = 1;
  bnd.cellstring = Array1<BndCellStringRec>(1);
  BndCellStringRec& cs = bnd.cellstring(1);
  cs.ncells = 1;
  cs.cells = Array1<int>(1);
  cs.faces = Array1<int>(1);
  cs.cells(1) = 4;
  cs.faces(1) = 4;
  grid.state.zb(4) = -1.5f;
  hot.work.hot_ic_time = 6.0f;
  hot.work.hot_time = 5.0f;
  hot.work.hot_pres_read = false;
  hot_init();

  EXPECT_EQ(f.state.iwet(1), 0);
  EXPECT_FLOAT_EQ(f.state.eta(1), -999.0f);
  EXPECT_FLOAT_EQ(f.state.h(1), hmin);
  EXPECT_FLOAT_EQ(f.state.u(1), 0.0f);
  EXPECT_FLOAT_EQ(f.state.v(1), 0.0f);
  EXPECT_NEAR(f.state.p(1), g * (grid.state.zb(1) + hmin - 1e-4f), 1e-5);
  EXPECT_EQ(f.state.iwet(2), 1);
  EXPECT_NEAR(f.state.h(2), 0.3f - grid.state.zb(2), 1e-5);
  EXPECT_NEAR(f.work.uv(2), std::sqrt(0.05f), 1e-6);
  EXPECT_FLOAT_EQ(f.state.h1(2), f.state.h(2));
  EXPECT_FLOAT_EQ(f.state.u1(2), 0.2f);
  // The clock continues at the time of the state read.
  EXPECT_FLOAT_EQ(run.timehrs, 6.0f);
  EXPECT_DOUBLE_EQ(run.timesec8, 21600.0);
  EXPECT_TRUE(contains(con.text(), "   Hot Start Time:" + sp(8) + "6.000 hours\n   Last Output Time:" + sp(6) + "5.000 hours\n"));
  EXPECT_TRUE(contains(con.text(), "*** Hot Start Initialization Complete ***"));
  EXPECT_FLOAT_EQ(f.state.p(ghost), f.state.p(4));
  EXPECT_FLOAT_EQ(f.state.eta(ghost), 0.3f);
  EXPECT_FLOAT_EQ(f.state.u(ghost), 0.2f);
  EXPECT_FLOAT_EQ(f.state.v(ghost), -0.1f);
  EXPECT_FLOAT_EQ(grid.state.zb(ghost), -1.5f);
  EXPECT_NEAR(f.state.h(ghost), 1.8f, 1e-5);
  EXPECT_NEAR(f.state.h(4), 1.8f, 1e-5);
  for (int j = 1; j <= 2; ++j) EXPECT_FLOAT_EQ(w.wse_init(j), f.state.eta(w.cs_cells(j)));
  EXPECT_FLOAT_EQ(mv.wse_init(1), f.state.eta(6));
  EXPECT_FLOAT_EQ(mv.vel_u_init(1), 0.2f);
  EXPECT_FLOAT_EQ(mv.vel_v_init(1), -0.1f);
}

}  // namespace

namespace {

// A hot-start file that cannot be written stops the run naming the file and the dataset; the
// previous hot-start file is left whole.
TEST_F(HotRead, HotStartFileThatCannotBeWritten) {
  hot.settings.hot_out_on = true;
  hot.settings.hot_out_time_on = true;
  hot.settings.hot_out_time = run.timehrs;
  struct Case {
    std::string file;
    std::vector<std::string> message;
  };
  // The new file cannot be put in place of a folder full of files.
  std::filesystem::create_directories(dir().file("busy.h5.part/inner"));
  dir().write("busy.h5", "previous state");
  const Case cases[] = {
      {dir().file("no/such/folder/hs.h5"), {"Could not create scalar dataset:", "no/such/folder/hs.h5.part", "Datasets/Water_Pressure"}},
      {dir().file("busy.h5"), {"Could not write hot-start file:", "busy.h5.part"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    hot.settings.hot_out_file = c.file;
    const std::size_t from = con.text().size();
    EXPECT_THROW(hot_write(), FatalError);
    const std::string log = con.text().substr(from);
    for (const std::string& m : c.message) EXPECT_TRUE(contains(log, m)) << m << "\n" << log;
  }
  EXPECT_EQ(tavtest::read_file(dir().file("busy.h5")), "previous state");
}

}  // namespace
