// Plain-text outputs written from a model state in the test's hands: the Tecplot snapshot read
// back to the bit, super-file values (null values, rotation, one file per short name), the
// observation-cell card reading and long cell lists, the diagnostic dump of a failed step and
// the summary lines of the observation increments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "common/listread.hpp"
#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "flow/q3d_setup.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "grid/grid_vars.hpp"
#include "output/out_diag.hpp"
#include "output/out_obs.hpp"
#include "output/out_summary.hpp"
#include "output/out_super.hpp"
#include "output/out_tecplot.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

using namespace tav;
using flowtest::BasinRun;
using tavtest::contains;

namespace {

TEST(OutTextState, TecplotSnapshotReadsBackToTheBit) {
  BasinRun b(6, 4, 50.0, [](int, int) { return 3.0; }, "HYDRO_TIMESTEP 30\nDURATION_RUN 1\n");
  b.set_state([](double x, double) { return 0.05 * std::cos(3.14159265 * x / 300.0); });
  b.step(3);
  out_tecplot_dat();
  const std::string dat = tavtest::read_file(out.settings.tecplot_dat_file);
  const std::size_t p = dat.find(" i = ");
  ASSERT_NE(p, std::string::npos);
  const std::vector<double> v = tavtest::numbers_of(dat.substr(p + 5));
  const int n = grid.ncellsD;
  ASSERT_EQ(v[0], n);
  ASSERT_EQ(v.size(), 1u + 11u * n);
  const FlowVars& f = flow;
  for (int i = 1; i <= n; ++i) {
    EXPECT_EQ(static_cast<real>(v[i]), grid.x(i));
    EXPECT_EQ(static_cast<real>(v[2 * n + i]), f.state.u(i)) << i;
    EXPECT_EQ(static_cast<real>(v[3 * n + i]), f.state.v(i)) << i;
    EXPECT_EQ(static_cast<real>(v[4 * n + i]), f.work.uv(i)) << i;
    EXPECT_EQ(static_cast<real>(v[5 * n + i]), f.state.h(i)) << i;
    EXPECT_EQ(static_cast<real>(v[6 * n + i]), f.state.p(i) * f.settings.gravinv) << i;
    EXPECT_EQ(static_cast<real>(v[8 * n + i]), fric.work.taubm(i)) << i;
    EXPECT_EQ(static_cast<real>(v[9 * n + i]), f.work.vis(i)) << i;
    EXPECT_EQ(v[10 * n + i], f.state.iwet(i)) << i;
  }
  // A continued run that never sees step 0 appends its zones to the history file it finds.
  std::ofstream(out.settings.tecplot_his_file, std::ios::binary) << "earlier zones\n";
  run.timesec = 5400.0f;
  out_tecplot_his();
  out_tecplot_close();
  const std::string his = tavtest::read_file(out.settings.tecplot_his_file);
  EXPECT_EQ(his.rfind("earlier zones\n title= \"TAV2D Results\"\n", 0), 0u) << his.substr(0, 200);
  EXPECT_TRUE(contains(his, " zone t=\"1.5\",    f=block,\n"));
}

TEST(OutTextState, SuperFileValuesNullsAndRotation) {
  BasinRun b(3, 2, 10.0, [](int, int) { return 1.0; }, "HYDRO_TIMESTEP 30\nDURATION_RUN 1\n");
  const std::string prefix = b.dir().folder() + "basin";
  out_sup_init(prefix);
  const int n = grid.ncells;
  Array1<real> a(grid.ncellsD), x(grid.ncellsD), y(grid.ncellsD);
  a.fill(0.5f);
  a(5) = std::nanf("");
  x.fill(1.0f);
  y.fill(0.0f);
  x(2) = std::nanf("");
  run.timehrs = 0.0f;
  out_sup_scalar(prefix, "First_Name", "s", a);
  grid.settings.angle = 90.0f;
  out_sup_vector(prefix, "Vec", "w", x, y);
  run.timehrs = 1.5f;
  out_sup_scalar(prefix, "Second_Name", "s", a);

  const std::vector<std::string> s = tavtest::split_lines(tavtest::read_file(prefix + "_s.dat"));
  ASSERT_EQ(s.size(), 9u + 2u * (n + 1) + 1u);
  EXPECT_EQ(s[6], "NAME \"First_Name\"");
  EXPECT_EQ(s[9], "TS 0       0.0000");
  EXPECT_EQ(s[10], " 5.00000E-01");
  EXPECT_EQ(s[14], "       -999.");
  EXPECT_EQ(s[10 + n], "TS 0       1.5000");
  EXPECT_EQ(s.back(), "ENDDS");
  const std::vector<std::string> w = tavtest::split_lines(tavtest::read_file(prefix + "_w.dat"));
  EXPECT_EQ(w[2], "BEGVEC");
  EXPECT_EQ(w[11], "       -999.        -999.");
  const std::vector<double> r = tavtest::numbers_of(w[10]);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NEAR(r[0], 0.0, 1e-6);
  EXPECT_NEAR(r[1], 1.0, 1e-6);
  // Each dataset file is listed once.
  const std::string sup = tavtest::read_file(prefix + "_sol.sup");
  EXPECT_EQ(sup, "SUPER\nSCAT2D\t\"" + prefix + ".xy\"\nDATA    \"" + prefix + "_s.dat\"\nDATA    \"" + prefix +
                     "_w.dat\"\n");
  // A continued run recreates the super file and lists the dataset files it extends.
  out_sup_init(prefix);
  run.timehrs = 2.0f;
  out_sup_scalar(prefix, "First_Name", "s", a);
  EXPECT_EQ(tavtest::read_file(prefix + "_sol.sup"),
            "SUPER\nSCAT2D\t\"" + prefix + ".xy\"\nDATA    \"" + prefix + "_s.dat\"\n");
  const std::string ext = tavtest::read_file(prefix + "_s.dat");
  EXPECT_EQ(tavtest::count_of(ext, "\nTS 0 "), 3u);
  EXPECT_EQ(tavtest::count_of(ext, "ENDDS"), 1u);
}

struct ListCase {
  const char* name;
  std::string lines;
  int cells;
  const char* next;  // the line the card reader reads next
};

class ObsCellList : public ::testing::TestWithParam<ListCase> {
 protected:
  void SetUp() override { tavtest::reset_modules(); }
};

TEST_P(ObsCellList, EndsWhereTheCardReaderGoesOn) {
  const ListCase& c = GetParam();
  CardFile cards;
  cards.open_text("ELEV_OBS_CELLS_BEGIN\n" + c.lines + "NEXT_CARD 1\n");
  std::string line;
  cards.read_line(line);
  bool found = false;
  out_cards(cards, "ELEV_OBS_CELLS_BEGIN", found);
  EXPECT_TRUE(found);
  EXPECT_EQ(out.settings.obs(1).cell_count, c.cells);
  EXPECT_EQ(out.settings.obsts, c.cells > 0);
  ASSERT_TRUE(cards.read_line(line));
  EXPECT_EQ(line, c.next);
}

std::string ids(int from, int to) {
  std::string s;
  for (int k = from; k <= to; ++k) s += std::to_string(k) + "\n";
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    , ObsCellList,
    ::testing::Values(ListCase{"ClosingCardConsumed", "12\n\n57\nELEV_OBS_CELLS_END\n", 2, "NEXT_CARD 1"},
                      ListCase{"ZeroLeftToCards", "12\n0\n", 1, "0"},
                      ListCase{"AtMostThousand", ids(1, 1001), 1000, "1001"},
                      ListCase{"Empty", "ELEV_OBS_CELLS_END\n", 0, "NEXT_CARD 1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OutTextState, ObservationListOfThreeHundredCells) {
  BasinRun b(20, 15, 10.0, [](int, int) { return 1.0; }, "HYDRO_TIMESTEP 30\nDURATION_RUN 1\n");
  OutObsGroup& g = out.settings.obs(2);
  g.name = "Flow_Rate";
  g.var_names = {"Qx", "Qy"};
  g.on = true;
  g.cell_count = 300;
  g.cells_full.resize(300);
  for (int k = 1; k <= 300; ++k) g.cells_full(k) = 301 - k;
  out.settings.obsts = true;
  out_obs_init();
  for (int i = 1; i <= grid.ncellsD; ++i) {
    flow.state.h(i) = 2.0f;
    flow.state.u(i) = 0.001f * static_cast<real>(i);
  }
  run.timesec = 0.0f;
  run.timehrs = 0.0f;
  out_obs_write();
  const std::vector<std::string> l = tavtest::split_lines(tavtest::read_file(b.dir().file("basin_Qx.txt")));
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0].size(), 11u + 255u * 10u);
  EXPECT_EQ(l[1].size(), 11u + 45u * 10u);
  EXPECT_EQ(l[0].substr(0, 31), "% time(hrs)       300       299");
  EXPECT_EQ(l[1].substr(0, 21), "% time(hrs)        45");
  EXPECT_EQ(l[2].size(), 11u + 255u * 12u);
  EXPECT_EQ(l[3].size(), 45u * 12u);
  // Qx = h u at cell 300 first: 2 * 0.3.
  EXPECT_EQ(l[2].substr(0, 23), "     0.0000  6.0000E-01");
  EXPECT_EQ(l[3].substr(l[3].size() - 12), "  2.0000E-03");
}

TEST(OutTextState, DiagnosticDumpOfAFailedStep) {
  BasinRun b(4, 4, 50.0, [](int, int) { return 3.0; }, "HYDRO_TIMESTEP 60\nDURATION_RUN 1\n");
  b.set_state([](double, double) { return 0.0; });
  flow.state.u(6) = std::nanf("");
  EXPECT_THROW(b.step(), FatalError);
  const std::string file = out.settings.diag_file;
  const std::string list = tavtest::command_output("h5ls -r " + file);
  const char* names[] = {"Depth_Debug", "Wet_Debug", "Total_Depth_Debug", "Water_Elevation_Debug",
                         "Current_Velocity_Debug", "dux_Debug", "duy_Debug", "dvx_Debug", "dvy_Debug",
                         "Current_Magnitude_Debug", "Eddy_Viscosity_Debug", "Pressure_Debug", "dpx_Debug",
                         "dpy_Debug", "Pressure_Correction_Debug", "dppx_Debug", "dppy_Debug", "Vx_Norm_Res",
                         "Vy_Norm_Res", "Pres_Norm_Res"};
  for (const char* n : names) EXPECT_TRUE(contains(list, "/Simulation_diag/" + std::string(n) + " ")) << n << list;
  std::size_t groups = 0;
  for (const std::string& l : tavtest::split_lines(list))
    if (l.rfind("/Simulation_diag/", 0) == 0 && contains(l, " Group") && l.find('/', 17) == std::string::npos) ++groups;
  EXPECT_EQ(groups, 20u) << list;
  // Every diverging attempt of the halved steps dumped once more, and the final stop once: one
  // time per attempt in every dataset. A further dump from a finite state with one dry cell adds
  // one more.
  auto times = [&](const char* n) {
    return tavtest::command_output("h5dump -H -d /Simulation_diag/" + std::string(n) + "/Times " + file);
  };
  const std::string before = times(names[0]);
  for (int i = 1; i <= grid.ncellsD; ++i) flow.state.p(i) = flow.settings.grav * 0.25f;
  flow.state.iwet(3) = 0;
  out_diag_write();
  EXPECT_TRUE(contains(before, "( 9 )")) << before;
  for (const char* n : names) EXPECT_TRUE(contains(times(n), "( 10 )")) << n << times(n);
  // After a dump the level of every wet cell is p/g, of every dry one the null value.
  for (int i = 1; i <= grid.ncells; ++i)
    EXPECT_EQ(flow.state.eta(i), i == 3 ? -999.0f : flow.settings.grav * 0.25f * flow.settings.gravinv) << i;
}

TEST(OutTextState, SummaryOfObservationIncrements) {
  BasinRun b(3, 2, 10.0, [](int, int) { return 1.0; }, "HYDRO_TIMESTEP 5\nDURATION_RUN 1\n");
  tavtest::Console con;
  out.settings.obsts = true;
  out.settings.obs(1).on = true;
  out.settings.obs(1).interval = 9.5f;
  out.settings.obs(4).on = true;
  out.settings.obs(4).interval = 100000.0f;
  out_print();
  EXPECT_TRUE(contains(con.text(), "Observation Cells:              ON\n"
                                   "  Time series increment:         9.50 sec\n"
                                   "  Bed increment:             ******** sec\n"))
      << con.text();
}

}  // namespace

// In quasi-3D mode the time-series group writes the vertical profile of each listed cell: time,
// kind, depth, velocity, wave mass-flux velocity, twelve parameters and (u, v) at each height.
// A current along x over a flat bed has the depth-mean current as its first parameter and a
// finite profile that grows from the bed towards the surface.
TEST(OutTextState, VelocityProfileOfAnObservationCell) {
  BasinRun b(4, 3, 10.0, [](int, int) { return 2.0; },
             "HYDRO_TIMESTEP 30\nDURATION_RUN 1\nQUASI3D_MODE ON\nVERTICAL_GRID_NUMBER 5\n");
  OutObsGroup& g = out.settings.obs(1);
  g.name = "Time_Series";
  g.var_names = {"u", "v", "eta", "velpro"};
  g.on = true;
  g.cell_count = 1;
  g.cells_full.resize(1);
  g.cells_full(1) = 6;
  out.settings.obsts = true;
  out_obs_init();
  b.set_state([](double, double) { return 0.0; });
  b.step();  // friction of the state at rest
  for (int i = 1; i <= grid.ncellsD; ++i) {
    flow.state.u(i) = 0.5f;
    flow.work.uv(i) = 0.5f;
  }
  run.timesec = 0.0f;
  run.timehrs = 0.0f;
  out_obs_write();
  const std::vector<std::string> l = tavtest::split_lines(tavtest::read_file(b.dir().file("basin_velpro.txt")));
  ASSERT_GE(l.size(), 2u);  // the header, a line of the step, this line
  EXPECT_EQ(l[0], "% time(hrs)         6");
  const std::vector<double> x = tavtest::numbers_of(l.back());
  const int n = q3d.settings.nsig;
  ASSERT_EQ(x.size(), static_cast<std::size_t>(2 + 5 + 12 + 2 * n)) << l.back();
  EXPECT_EQ(x[1], 1.0);  // the current-only profile of a LOG streamwise profile
  EXPECT_NEAR(x[2], flow.state.h(grid.idact(6)), 1e-4);
  EXPECT_NEAR(x[3], 0.5, 1e-6);
  EXPECT_NEAR(x[7], 0.5, 1e-6);  // no wave mass flux: the current itself
  for (const double v : x) EXPECT_TRUE(std::isfinite(v)) << l.back();
  EXPECT_LT(x[19], x[19 + 2 * (n - 1)]) << l.back();  // u near the bed below u near the surface
}
