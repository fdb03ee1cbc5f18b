// Nested boundaries (kinds 7 and 8): the parent card file and grids, the parent solution windows,
// the interpolation to the string in space and time, and whole runs of the program driven by a
// parent of this model (XMDF or telescoping grid) or of ADCIRC whose fields are linear in x, y
// and t, so that the interpolated boundary values are known exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "boundary/bnd_nest.hpp"
#include "boundary/bnd_vars.hpp"
#include "common/run_vars.hpp"
#include "common/time.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "nest_test_files.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

namespace {
using namespace tav;
using nesttest::ParentGrid;
using tavtest::Console;
using tavtest::contains;
using tavtest::TempDir;

class BndNest : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    diag.file = dir.file("TAV_DIAG.txt");
  }
  // Runs f, which must stop the run; returns the console.
  template <class F>
  std::string fatal(F f) {
    Console con;
    EXPECT_THROW(f(), FatalError);
    return con.text();
  }
  TempDir dir;
};

// --- Parent card file -----------------------------------------------------------------------

TEST_F(BndNest, ParentCardFile) {
  dir.write("par_sol.h5", "");
  NestParentRec p;
  p.par_ctl_file = dir.write("par.tacards",
                             "GRID_FILE p_grid.h5\nTELESCOPING p.tel\nGRID_FILE g2.h5\nGRID_ANGLE 30\n"
                             "GRID_ORIGIN_X -500\nGRID_ORIGIN_Y 250 m\nUNKNOWN_CARD 3\nSTARTING_JDATE 13045\n"
                             "STARTING_JDATE_HOUR 6\n");
  double start = -999.0;
  nest_read_parent_cards(p, start);
  EXPECT_TRUE(p.par_telescoping);  // kept by the later GRID_FILE, whose file is taken
  EXPECT_EQ(p.par_grid_file, dir.file("g2.h5"));
  EXPECT_FLOAT_EQ(p.par_angle, 330.0f);
  EXPECT_FLOAT_EQ(p.par_x0, -500.0f);
  EXPECT_FLOAT_EQ(p.par_y0, 250.0f);
  int y, mo, d, h, mi, s;
  time_julian2cal(start, y, mo, d, h, mi, s);
  EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s}), std::vector<int>({2013, 2, 14, 6, 0, 0}));
  // Only "<base>_sol.h5" exists: both solutions come from it, under the default label.
  EXPECT_EQ(p.par_wse_file, dir.file("par_sol.h5"));
  EXPECT_EQ(p.par_vel_file, dir.file("par_sol.h5"));
  EXPECT_EQ(p.par_wse_path, "Simulation/Water_Elevation");
  EXPECT_EQ(p.par_vel_path, "Simulation/Current_Velocity");

  // Year digits 95 are 1995; years 00-49 this century; a label; named output files; no angle card.
  NestParentRec q;
  q.par_ctl_file = dir.write("q.tacards",
                             "SIMULATION_LABEL Bay\nSTARTING_JDATE 95001\nSTARTING_JDATE_HOUR 0\n"
                             "GLOBAL_WATER_LEVEL_OUTPUT w.h5\nVEL_OUT_FILE sub/v.h5\n");
  nest_read_parent_cards(q, start);
  time_julian2cal(start, y, mo, d, h, mi, s);
  EXPECT_EQ(std::vector<int>({y, mo, d}), std::vector<int>({1995, 1, 1}));
  EXPECT_FLOAT_EQ(q.par_angle, 0.0f);
  EXPECT_EQ(q.par_wse_file, dir.file("w.h5"));
  // A name with a folder of its own lies in that folder beside the parent card file.
  EXPECT_EQ(q.par_vel_file, dir.file("sub/v.h5"));
  EXPECT_EQ(q.par_wse_path, "Bay/Water_Elevation");
  dir.write("r.tacards", "STARTING_JDATE 21031\nSTARTING_JDATE_HOUR 22\nWSE_OUT_FILE a.h5\nVEL_OUT_FILE a.h5\n");
  NestParentRec r;
  r.par_ctl_file = dir.file("r.tacards");
  nest_read_parent_cards(r, start);
  time_julian2cal(start, y, mo, d, h, mi, s);
  EXPECT_EQ(std::vector<int>({y, mo, d, h}), std::vector<int>({2021, 1, 31, 22}));
}

// Each bad parent card file stops the run naming the file or the card and the value.
TEST_F(BndNest, ParentCardFileRefusals) {
  struct Case {
    std::string cards, message;
    bool child_utm = false;
  };
  const std::string utm =
      "HORIZONTAL_PROJECTION_BEGIN\nDATUM NAD83\nSYSTEM UTM\nZONE 19\nUNITS METERS\nHORIZONTAL_PROJECTION_END\n";
  const std::string geo_local =
      "HORIZONTAL_PROJECTION_BEGIN\nDATUM LOCAL\nSYSTEM GEOGRAPHIC\nUNITS DEGREES\nHORIZONTAL_PROJECTION_END\n";
  const std::vector<Case> cases = {
      {"STARTING_JDATE_HOUR 6\nWSE_OUT_FILE a.h5\nVEL_OUT_FILE a.h5\n", "STARTING_JDATE_HOUR needs a STARTING_JDATE"},
      {"STARTING_JDATE 21031\nSTARTING_JDATE_HOUR six\nWSE_OUT_FILE a.h5\nVEL_OUT_FILE a.h5\n", "six"},
      {"STARTING_JDATE 21400\nWSE_OUT_FILE a.h5\nVEL_OUT_FILE a.h5\n", "21400"},
      {"WSE_OUT_FILE a.h5\nVEL_OUT_FILE a.h5\n" + geo_local,
       "If the child TAV-Flow simulation has a local projection\n"
       "  then the Parent TAV-Flow Simulatation must also have a local projection\n"
       "  either in the parent or child TAV-Flow card files.\n"},
      {"WSE_OUT_FILE a.h5\nVEL_OUT_FILE a.h5\n",
       "If the child TAV-Flow simulation does not have a local projection\n"
       "  then the parent TAV-Flow simulation must also have a non-local projection.\n",
       true},
      {"VEL_OUT_FILE a.h5\n", "Could not find parent wse solution file:\n" + dir.file("bad_sol.h5") + "\n"},
      {"WSE_OUT_FILE a.h5\n" + utm, "Could not find parent velocity solution file:\n", true},
  };
  for (const Case& c : cases) {
    grid.settings.proj = ProjRec();
    if (c.child_utm) grid.settings.proj = ProjRec{1, 1, 19, 2, 9, 2, 0.0f};
    NestParentRec p;
    p.par_ctl_file = dir.write("bad.tacards", c.cards);
    double start = -999.0;
    const std::string text = fatal([&] { nest_read_parent_cards(p, start); });
    EXPECT_TRUE(contains(text, c.message)) << c.cards << "\n--- got:\n" << text;
  }
  NestParentRec p;
  p.par_ctl_file = dir.file("none.tacards");
  double start = -999.0;
  EXPECT_TRUE(contains(fatal([&] { nest_read_parent_cards(p, start); }),
                       "ERROR: Could not find parent control file:\n" + dir.file("none.tacards") + "\n"));
}

// --- Parent grids ---------------------------------------------------------------------------

TEST_F(BndNest, XmdfParentGrid) {
  const std::string file = dir.file("g.h5");
  // A 3 x 2 grid: columns of 10, 20, 30 m edges, rows of 10, 20 m.
  {
    xid f = -1, grp = -1, props = -1;
    ASSERT_GE(datafile_create(file, true, f), 0);
    ASSERT_GE(group_create_grid(f, "Grid", grp), 0);
    ASSERT_GE(props_group_create(grp, props), 0);
    const std::vector<std::int32_t> types{1, 1, 0, 1, 2, 1};
    const std::vector<float> ci{10, 20, 30}, cj{10, 30};
    ASSERT_GE(prop_write_int(props, "CellTypes", 6, types, 0), 0);
    ASSERT_GE(prop_write_float(grp, "CoordsI", 3, ci, 0), 0);
    ASSERT_GE(prop_write_float(grp, "CoordsJ", 2, cj, 0), 0);
    group_close(props);
    group_close(grp);
    datafile_close(f);
  }
  NestParentRec p;
  nest_read_parent_grid(file, "Grid/PROPERTIES/CellTypes", p);
  ASSERT_EQ(p.par_npts, 6);
  EXPECT_EQ(p.par_nactive, 5);
  auto nbr = [&](int n) { return std::vector<int>{p.par_nbr(1, n), p.par_nbr(2, n), p.par_nbr(3, n), p.par_nbr(4, n)}; };
  EXPECT_EQ(nbr(3), std::vector<int>({6, 0, 0, 2}));
  EXPECT_EQ(nbr(4), std::vector<int>({0, 5, 1, 0}));
  EXPECT_EQ(p.par_celltypes(5), 1);  // a type above 1 counts as active
  EXPECT_FLOAT_EQ(p.par_x(5), 15.0f);
  EXPECT_FLOAT_EQ(p.par_y(5), 20.0f);
  EXPECT_FLOAT_EQ(p.par_dy(5), 20.0f);

  // A cell count that is not ni x nj, and a group that is not there, stop naming the file.
  EXPECT_TRUE(contains(fatal([&] { nest_read_parent_grid(file, "Grid/Nothing/CellTypes", p); }),
                       "  Path: Grid/Nothing/"));
  const std::string bad = dir.file("bad.h5");
  {
    xid f = -1, grp = -1, props = -1;
    ASSERT_GE(datafile_create(bad, true, f), 0);
    ASSERT_GE(group_create_grid(f, "Grid", grp), 0);
    ASSERT_GE(props_group_create(grp, props), 0);
    const std::vector<std::int32_t> types(5, 1);
    const std::vector<float> ci{10, 20, 30}, cj{10, 30};
    prop_write_int(props, "CellTypes", 5, types, 0);
    prop_write_float(grp, "CoordsI", 3, ci, 0);
    prop_write_float(grp, "CoordsJ", 2, cj, 0);
    group_close(props);
    group_close(grp);
    datafile_close(f);
  }
  const std::string text = fatal([&] { nest_read_parent_grid(bad, "Grid/PROPERTIES/CellTypes", p); });
  EXPECT_TRUE(contains(text, "Parent grid structure is not understood\n  Grid file: " + bad)) << text;
  EXPECT_TRUE(contains(text, "  CellTypes: 5")) << text;
}

TEST_F(BndNest, TelescopingParentGrid) {
  std::string text = "Telescoping\n0 0 0 14\n";
  for (int n = 1; n <= 14; ++n)
    text += std::to_string(n) + " " + std::to_string(10 * n) + " 5 10 10 " +
            (n == 1 ? std::string("12 0 13 14 0 0 9 0") : std::string("0 0 0 0 0 0 0 0")) + (n == 2 ? " -999\n" : " 3\n");
  NestParentRec p;
  nest_read_parent_tel(dir.write("p.tel", text), p);
  ASSERT_EQ(p.par_npts, 14);
  EXPECT_EQ(p.par_nactive, 13);  // depth -999 marks an inactive cell
  EXPECT_EQ(p.par_nfaces(1), 4);
  std::vector<int> nbr, side;
  for (int k = 1; k <= 4; ++k) {
    nbr.push_back(p.par_nbr(k, 1));
    side.push_back(p.par_facedir(k, 1));
  }
  EXPECT_EQ(nbr, std::vector<int>({12, 13, 14, 9}));
  EXPECT_EQ(side, std::vector<int>({1, 2, 2, 4}));
  EXPECT_FLOAT_EQ(p.par_x(3), 30.0f);

  struct Case {
    std::string text, message;
  };
  const std::vector<Case> cases = {
      {"T\n0 0 0 2\n1 5 5 10 10 2 2 2 2 2 2 2 0 3\n2 5 5 10 10 1 0 0 0 0 0 0 0 3\n",
       "Parent telescoping grid cell has more than six neighbours\n  Grid file: "},
      {"T\n0 0 0 3\n1 5 5 10 10 2 0 0 0 0 0 0 0 3\n", "the file ends after 1 cells"},
      {"T\n0 0 0 1\n1 5 5 10 ten 0 0 0 0 0 0 0 0 3\n", "  Cell 1 (line 3)"},
      {"T\n0 0 0 1\n1 5 5 10 10 4 0 0 0 0 0 0 0 3\n", "Parent telescoping grid has a neighbour outside the grid"},
  };
  for (const Case& c : cases) {
    const std::string out = fatal([&] { nest_read_parent_tel(dir.write("bad.tel", c.text), p); });
    EXPECT_TRUE(contains(out, c.message)) << c.text << "\n--- got:\n" << out;
  }
  EXPECT_TRUE(contains(fatal([&] { nest_read_parent_tel(dir.file("none.tel"), p); }),
                       "ERROR: Could not find parent grid:\n" + dir.file("none.tel") +
                           "\n   Make sure path is assigned to parent grid.\n"));
}

// --- Parent solution windows ----------------------------------------------------------------

TEST_F(BndNest, SolutionWindowSlides) {
  ParentGrid g;
  g.ni = 2;
  const std::string sol = dir.file("s_sol.h5");
  nesttest::write_xmdf_solution(sol, g, 4, 0.0, 1.0, [](double, double, double t) { return 10.0 * t; });
  // A parent of order 1 on that solution, its time zero at child time offset [h].
  auto parent = [&](NestParentRec& r, const std::string& file, double offset) {
    r.par_npts = 4;
    r.par_wse_file = file;
    r.par_wse_path = "Simulation/Water_Elevation";
    r.par_time_scale = 1.0f;
    r.par_time_offset = offset;
    r.par_times = Array1<real>(2);
    r.par_wse = Array2<real>(4, 2);
  };
  NestParentRec p;
  parent(p, sol, 0.0);
  nest_read_wse(p, 0.5f);
  EXPECT_EQ(p.par_wse_step, 2);
  EXPECT_FLOAT_EQ(p.par_times(1), 0.0f);
  EXPECT_FLOAT_EQ(p.par_times(2), 1.0f);
  EXPECT_FLOAT_EQ(p.par_wse(3, 2), 10.0f);
  nest_read_wse(p, 1.0f);
  EXPECT_EQ(p.par_wse_step, 3);
  EXPECT_FLOAT_EQ(p.par_times(1), 1.0f);
  EXPECT_FLOAT_EQ(p.par_wse(1, 2), 20.0f);
  // Past the last parent step the dataset is missing.
  const std::string text = fatal([&] { nest_read_wse(p, 3.0f); });
  EXPECT_TRUE(contains(text, "ERROR: Dataset not found:\nWater Elevation\n")) << text;

  // A parent started a day after the child: its 1 h is the child's 25 h.
  NestParentRec q;
  parent(q, sol, 24.0);
  nest_read_wse(q, 0.0f);
  EXPECT_FLOAT_EQ(q.par_times(2), 25.0f);

  // Extensions: 64 is no water-level file; H5 in capitals is not a model data file.
  for (const char* name : {"p.64", "P_SOL.H5"}) {
    NestParentRec r;
    parent(r, dir.write(name, "x\n"), 0.0);
    const std::string out = fatal([&] { nest_read_wse(r, 0.0f); });
    EXPECT_TRUE(contains(out, "ERROR: Format not understood for file:\n" + dir.file(name) + "\n")) << out;
  }
}

// --- Interpolation to the string ------------------------------------------------------------

// One parent point per entry with weight 1: the parent window passes through unchanged in space.
struct OneToOne {
  explicit OneToOne(int n) : idx(5, n), wgt(4, n) {
    idx.fill(0);
    wgt.fill(0.0f);
    for (int j = 1; j <= n; ++j) {
      idx(1, j) = 1;
      idx(2, j) = j;
      wgt(1, j) = 1.0f;
    }
  }
  NestStencil stencil() { return {idx.size(2), idx, wgt}; }
  Array2<int> idx;
  Array2<real> wgt;
};

Array1<real> values(std::initializer_list<real> v) {
  Array1<real> a(static_cast<int>(v.size()));
  int i = 1;
  for (real x : v) a(i++) = x;
  return a;
}

TEST_F(BndNest, LevelsInTime) {
  OneToOne st(2);
  Array1<real> ptimes = values({0.0f, 1.0f}), times(2), wse(2);
  Array2<real> par(2, 2), lev(2, 2);
  par(1, 1) = 1.0f;
  par(1, 2) = 2.0f;
  par(2, 1) = -999.0f;  // no parent value: the entry is a gap
  par(2, 2) = 3.0f;
  Array1<int> cells = Array1<int>(2), iwet(2);
  cells(1) = 1;
  cells(2) = 2;
  iwet.fill(0);
  bool filled = false;
  nest_wse_interp(ptimes, par, st.stencil(), 1, times, lev, filled, {}, cells, iwet, 0.25f, wse);
  EXPECT_FLOAT_EQ(wse(1), 1.25f);
  // The -999 level is left out and the remaining weight renormalised: the later level alone.
  EXPECT_FLOAT_EQ(wse(2), 3.0f);
  EXPECT_TRUE(filled);

  // Velocity: levels used as stored, no tolerance at the first time.
  Array2<real> pu(2, 2), pv(2, 2), ul(2, 2), vl(2, 2);
  pu.fill(1.0f);
  pu(2, 2) = 6.0f;  // 3.5 m/s half way
  pv.fill(0.0f);
  Array1<real> vt(2), u(2), v(2);
  bool vfilled = false;
  Console con;
  nest_vel_interp(ptimes, pu, pv, st.stencil(), 1, vt, ul, vl, vfilled, {}, 0.5f, u, v);
  EXPECT_FLOAT_EQ(u(2), 3.5f);
  const std::string text = con.text();
  EXPECT_EQ(tavtest::count(text, "WARNING: Large forcing velocities found\n"), 1u) << text;
  EXPECT_TRUE(contains(text, "\n   Cell: 2\n   Velocities: ")) << text;
  EXPECT_TRUE(contains(text, "   Interpolation Index:  1 2 0 0 0\n")) << text;
}

// The boundary's window advances one parent step per pass, in order, and writes a row for each.
TEST_F(BndNest, LevelsAdvanceAndSeries) {
  OneToOne st(1);
  Array1<real> ptimes = values({0.0f, 1.0f, 2.0f, 3.0f}), times(2), wse(1);
  Array2<real> par(1, 4), lev(1, 2);
  for (int k = 1; k <= 4; ++k) par(1, k) = static_cast<real>(k);
  Array1<int> cells(1), iwet(1);
  cells(1) = 1;
  iwet(1) = 1;
  bool filled = false;
  const NestSeriesOut out{true, dir.file("s.tsd"), static_cast<double>(time_julian_day(2021, 2, 1))};
  nest_wse_interp(ptimes, par, st.stencil(), 1, times, lev, filled, out, cells, iwet, 0.5f, wse);
  nest_wse_interp(ptimes, par, st.stencil(), 1, times, lev, filled, out, cells, iwet, 2.5f, wse);
  EXPECT_FLOAT_EQ(wse(1), 3.5f);
  const std::vector<std::string> lines = tavtest::split_lines(tavtest::read_file(out.file));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], "\"Boundary WSE\"  \"Unassigned\"       2       0  \"02/01/2021 00:00:00\"");
  for (int r = 0; r < 4; ++r) {
    const std::vector<double> v = tavtest::numbers_of(lines[static_cast<std::size_t>(r + 2)]);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_DOUBLE_EQ(v[0], 3600.0 * r);
    EXPECT_DOUBLE_EQ(v[1], r + 1.0);
  }
}

TEST_F(BndNest, GapFill) {
  Array1<int> gap(5);
  gap.fill(0);
  gap(2) = gap(3) = gap(5) = 1;
  Array1<real> v = values({1.0f, -999.0f, -999.0f, 4.0f, -999.0f});
  nest_gap_fill(5, gap, v);
  const std::vector<real> got(v.begin(), v.end());
  EXPECT_EQ(got, std::vector<real>({1.0f, 2.0f, 3.0f, 4.0f, 4.0f}));

  // Through the level interpolation: wet entries whose stencil finds no parent value.
  gap.fill(1);
  Array1<real> w = values({-999.0f, -999.0f, -999.0f});
  Console con;
  nest_gap_fill(3, gap, w);
  EXPECT_EQ(tavtest::count(con.text(), "WARNING: Could not fill-in gap\n  Boundary String Cell:"), 3u) << con.text();
  EXPECT_FLOAT_EQ(w(2), -999.0f);
}

// --- Parent set-ups outside a boundary ------------------------------------------------------

TEST_F(BndNest, StandAloneParentSetups) {
  const ParentGrid g;
  const std::string mesh = dir.write("p.grd", nesttest::adcirc_mesh_text(g));
  Array1<real> x = values({25.0f, 320.0f}), y = values({75.0f, -460.0f});
  dir.write("p.63", "records\n");
  dir.write("p.h5", "");
  std::string wse = dir.file("p.63"), wse_path = "ignored", vel = dir.file("p.h5"), vel_path;
  NestSetupOut out;
  {
    Console con;
    ProjRec local;
    nest_adcirc_parent_setup(mesh, local, 2, x, y, wse, wse_path, &vel, &vel_path, out);
    const std::string text = con.text();
    EXPECT_TRUE(contains(text, "WARNING: No horizontal projection defined for ADCIRC grid\n"
                               "   Assuming Geographic, NAD83, Degrees\n"))
        << text;
    EXPECT_TRUE(contains(text, "WARNING: Path not specified for depth-averaged current velocity in XMDF file\n"
                               "  Setting path to default: Datasets/Depth-averaged Velocity (64)\n"))
        << text;
  }
  EXPECT_EQ(out.npts, 144);
  EXPECT_EQ(out.idx(1, 1), 3);  // inside a triangle of nodes
  EXPECT_NEAR(out.wgt(1, 1) + out.wgt(2, 1) + out.wgt(3, 1), 1.0f, 1e-6f);
  EXPECT_EQ(wse_path, "");
  EXPECT_EQ(vel_path, "Datasets/Depth-averaged Velocity (64)");
  std::string none = dir.file("none.63"), np;
  ProjRec local;
  EXPECT_TRUE(contains(fatal([&] { nest_adcirc_parent_setup(mesh, local, 2, x, y, none, np, nullptr, nullptr, out); }),
                       "ERROR: Could not find parent water level solution file:\n" + none + "\n"));

  // A parent of this model: its card file and XMDF grid; a point on a cell centre is that cell.
  nesttest::write_xmdf_grid(dir.file("p_grid.h5"), g);
  dir.write("parent_sol.h5", "");
  NestParentRec p;
  p.par_ctl_file = dir.write("parent.tacards", "GRID_ORIGIN_X -500\nGRID_ORIGIN_Y -500\nGRID_FILE p_grid.h5\n"
                                               "GRID_CELL_TYPES Grid/PROPERTIES/CellTypes\nGRID_ANGLE 30\n");
  Array1<real> cx = values({static_cast<real>(g.xc(14))}), cy = values({static_cast<real>(g.yc(14))});
  nest_parent_setup(p, false, 1, cx, cy, out);
  EXPECT_EQ(out.npts, 144);
  EXPECT_FLOAT_EQ(out.angle, (grid.settings.angle - 330.0f) * static_cast<real>(M_PI / 180.0));
  EXPECT_EQ(p.par_vel_file, "");  // no velocity file looked for
}

// --- Whole runs -----------------------------------------------------------------------------

double level(double x, double y, double t) { return 0.02 + 2e-5 * x - 1e-5 * y + 0.003 * t; }
double vel_u(double x, double, double t) { return 0.05 + 1e-4 * x - 0.002 * t; }
double vel_v(double, double y, double t) { return 0.02 - 1e-4 * y + 0.005 * t; }

// The child: 6 x 4 cells of 50 m from 2021-02-01 00:00; west (ID 1) a level and velocity
// boundary, east (ID 2) a level boundary, both on one parent, each writing its series.
std::string child_deck(const std::string& parent_block, double hours = 2.0, const std::string& extra = "") {
  const std::string both = "WSE_BEGIN\nWSE_NEST\nWSE_OUTPUT ON\nEND\n";
  return "GRID_FILE c_grid.cart\nSTARTING_DATE_TIME 2021-02-01 00:00:00\nHYDRO_TIMESTEP 600\nDURATION_RUN " +
         std::to_string(hours) + "\nDURATION_RAMP 0 hrs\nMANNINGS_N_CONSTANT 0.025\n" + extra +
         "BOUNDARY_BEGIN\nCELLSTRING c.bid 1\n" + both + "VEL_BEGIN\nVEL_NEST\nVEL_OUTPUT ON\nEND\n" + parent_block +
         "BOUNDARY_END\nBOUNDARY_BEGIN\nCELLSTRING c.bid 2\n" + both + parent_block + "BOUNDARY_END\nEND_PARAMETERS\n";
}

std::string child_grid() {
  std::string s = "GRID_TYPE REGULAR\nGRID_NUMBER_CELLS_X 6\nGRID_NUMBER_CELLS_Y 4\nGRID_RESOLUTION_X 50\n"
                  "GRID_RESOLUTION_Y 50\nGRID_DEPTHS_BEGIN\n";
  for (int k = 0; k < 24; ++k) s += "5\n";
  return s + "GRID_DEPTHS_END\n";
}

// Parent kinds of the runs: the parent block of the child's boundaries, the files it needs, and
// the child time [h] of parent time 0.
struct ParentKind {
  const char* name;
  double t0;  // child time of the parent's time zero [h]
};

class NestRuns : public BndNest, public ::testing::WithParamInterface<ParentKind> {
 protected:
  // Writes the child and the parent of the run's kind; returns the parent block.
  std::string write_case(int nsteps = 8) {
    dir.write("c_grid.cart", child_grid());
    dir.write("c.bid", "2\n2\n7 13\n2\n12 18\n");
    const ParentGrid g;
    const std::string kind = GetParam().name;
    if (kind == "adcirc") {
      dir.write("p.grd", nesttest::adcirc_mesh_text(g));
      dir.write("p.15", "ADCIRC control\n");
      dir.write("p.63", nesttest::fort63_text(g, nsteps, 0.0, 1.0, level));
      dir.write("p.64", nesttest::fort64_text(g, nsteps, 0.0, 1.0, vel_u, vel_v));
      return "PARENT_BEGIN\nCONTROL_FILE p.15\nGRID_FILE p.grd\nWSE_FILE p.63\nVEL_FILE p.64\n"
             "RELATIVE_START_TIME 0\nHORIZONTAL_PROJECTION_BEGIN\nDATUM LOCAL\nSYSTEM LOCAL\nUNITS METERS\n"
             "HORIZONTAL_PROJECTION_END\nEND\n";
    }
    nesttest::write_xmdf_solution(dir.file("parent_sol.h5"), g, nsteps, 0.0, 1.0, level, vel_u, vel_v);
    std::string cards = "GRID_ORIGIN_X -500\nGRID_ORIGIN_Y -500\n";
    if (kind == "xmdf") {
      nesttest::write_xmdf_grid(dir.file("p_grid.h5"), g);
      cards += "GRID_FILE p_grid.h5\nGRID_CELL_TYPES Grid/PROPERTIES/CellTypes\nSTARTING_DATE_TIME 2021-01-31 23:07:00\n";
    } else {
      dir.write("p_grid.h5", "");  // the block's grid file: the card file names the telescoping one
      dir.write("p.tel", nesttest::tel_grid_text(g));
      cards += "TELESCOPING p.tel\nSTARTING_JDATE 21031\nSTARTING_JDATE_HOUR 22\n";
    }
    dir.write("parent.tacards", cards);
    return "PARENT_BEGIN\nCONTROL_FILE parent.tacards\nGRID_FILE p_grid.h5\nEND\n";
  }
};

// Every row of a series is one parent step, in order from some step k0, at its child time in
// seconds, with the field at the string cells (x, y) to 1.5e-4.
void check_series(const std::string& file, double t0, const std::vector<std::pair<double, double>>& xy,
                  bool velocity) {
  const std::vector<std::string> lines = tavtest::split_lines(tavtest::read_file(file));
  ASSERT_GE(lines.size(), 5u) << file;
  EXPECT_EQ(lines[0], "TIME_SERIES");
  EXPECT_TRUE(contains(lines[1], "\"02/01/2021 00:00:00\"")) << lines[1];
  const double k0 = std::round(tavtest::numbers_of(lines[2])[0] / 3600.0 - t0);
  for (std::size_t r = 2; r < lines.size(); ++r) {
    const std::vector<double> v = tavtest::numbers_of(lines[r]);
    ASSERT_EQ(v.size(), 1 + xy.size() * (velocity ? 2 : 1)) << lines[r];
    const double k = k0 + static_cast<double>(r - 2);
    EXPECT_NEAR(v[0], 3600.0 * (k + t0), 0.5) << file << " row " << r;
    for (std::size_t c = 0; c < xy.size(); ++c) {
      const auto [x, y] = xy[c];
      if (velocity) {
        EXPECT_NEAR(v[1 + 2 * c], vel_u(x, y, k), 1.5e-4) << file << " row " << r;
        EXPECT_NEAR(v[2 + 2 * c], vel_v(x, y, k), 1.5e-4) << file << " row " << r;
      } else {
        EXPECT_NEAR(v[1 + c], level(x, y, k), 1.5e-4) << file << " row " << r;
      }
    }
  }
}

TEST_P(NestRuns, BoundariesFollowTheParent) {
  const std::string block = write_case();
  dir.write("c.tacards", child_deck(block));
  const auto r = tavtest::run_tav("c.tacards", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  const double t0 = GetParam().t0;
  const std::vector<std::pair<double, double>> west{{25, 75}, {25, 125}}, east{{275, 75}, {275, 125}};
  check_series(dir.file("Nest_bnd_wse1.tsd"), t0, west, false);
  check_series(dir.file("Nest_bnd_vel1.tsd"), t0, west, true);
  check_series(dir.file("Nest_bnd_wse2.tsd"), t0, east, false);
  EXPECT_FALSE(contains(r.output, "WARNING")) << r.output;
}

const ParentKind kKinds[] = {
    {"xmdf", -53.0 / 60.0},  // parent from 2021-01-31 23:07
    {"telescoping", -2.0},   // from 2021-01-31 22:00
    {"adcirc", 0.0},         // relative start 0
};
INSTANTIATE_TEST_SUITE_P(Parents, NestRuns, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// The summary sections of kinds 7 and 8, the same on console and log.
TEST_F(BndNest, SummarySections) {
  dir.write("c_grid.cart", child_grid());
  dir.write("c.bid", "2\n2\n7 13\n2\n12 18\n");
  const ParentGrid g;
  nesttest::write_xmdf_solution(dir.file("parent_sol.h5"), g, 6, 0.0, 1.0, level, vel_u, vel_v);
  nesttest::write_xmdf_grid(dir.file("p_grid.h5"), g);
  dir.write("parent.tacards", "GRID_ORIGIN_X -500\nGRID_ORIGIN_Y -500\nGRID_FILE p_grid.h5\n"
                              "GRID_CELL_TYPES Grid/PROPERTIES/CellTypes\nSTARTING_DATE_TIME 2021-01-31 23:07:00\n");
  dir.write("c.tacards", child_deck("PARENT_BEGIN\nCONTROL_FILE parent.tacards\nGRID_FILE p_grid.h5\nEND\n", 0.2));
  const auto r = tavtest::run_tav("c.tacards", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  const auto block = tavtest::boundary_summary;
  const std::vector<std::string> con = block(r.output);
  EXPECT_EQ(con, block(tavtest::read_file(dir.file("TAV_DIAG.txt"))));
  std::string text;
  for (const std::string& l : con) text += l + "\n";
  for (const std::string& want :
       {std::string("    Nested Water Level and Velocity Boundary:  1\n"), std::string("    Nested Water Level Boundary:  1\n"),
        std::string("      Parent Simulation:        1\n        Control File:           parent.tacards\n"
                    "        Grid File:              p_grid.h5\n"),
        std::string("        WSE Iput:\n          File:                 parent_sol.h5\n"
                    "          Path:                 Simulation/Water_Elevation\n"),
        std::string("        Vel Input:\n          File:                 parent_sol.h5\n"
                    "          Path:                 Simulation/Current_Velocity\n"),
        std::string("        WSE Input:\n"),
        std::string("        WSE Output:             ON\n          File:                 Nest_bnd_wse2.tsd\n"),
        std::string("        Velocity Output:        ON\n          File:                 Nest_bnd_vel1.tsd\n"),
        std::string("        Start Date and Time:    2021-01-31 23:07:00 UTC\n        Horizontal Projection\n"
                    "          Coordinate System:    LOCAL\n          Units:                ")})
    EXPECT_TRUE(contains(text, want)) << want << "\n--- got:\n" << text;
}

// A 400 m x 300 m basin whose west edge follows a parent level 0.1 sin(2 pi t / 12 h), given
// every half hour: the whole basin follows it within 2 mm at every hour of the 12.
// Own suites for the longer runs, so that each ctest entry stays short.
class BndNestBasin : public BndNest {};
class BndNestRefusals : public BndNest {};

TEST_F(BndNestBasin, FollowsTheParentLevel) {
  const ParentGrid g;
  auto eta = [](double, double, double t) { return 0.1 * std::sin(2.0 * M_PI * t / 12.0); };
  nesttest::write_xmdf_solution(dir.file("parent_sol.h5"), g, 28, 0.0, 0.5, eta);
  nesttest::write_xmdf_grid(dir.file("p_grid.h5"), g);
  dir.write("parent.tacards", "GRID_ORIGIN_X -500\nGRID_ORIGIN_Y -500\nGRID_FILE p_grid.h5\n"
                              "GRID_CELL_TYPES Grid/PROPERTIES/CellTypes\nSTARTING_DATE_TIME 2021-02-01 00:00:00\n"
                              "VEL_OUT_FILE parent_sol.h5\n");
  const std::string bid = dir.write("w.bid", "1\n4\n9 17 25 33\n");
  const std::string cards = "STARTING_DATE_TIME 2021-02-01 00:00:00\nHYDRO_TIMESTEP 600\nDURATION_RUN 12\n"
                            "DURATION_RAMP 0 hrs\nMANNINGS_N_CONSTANT 0.025\nBOUNDARY_BEGIN\nCELLSTRING " + bid +
                            " 1\nWSE_BEGIN\nWSE_NEST\nEND\nPARENT_BEGIN\nCONTROL_FILE " + dir.file("parent.tacards") +
                            "\nGRID_FILE " + dir.file("p_grid.h5") + "\nEND\nBOUNDARY_END\n";
  flowtest::BasinRun basin(8, 6, 50.0, [](int, int) { return 10.0; }, cards);
  ASSERT_EQ(bnd.nnestwse, 1);
  basin.set_state([](double, double) { return 0.0; });
  for (int hour = 1; hour <= 12; ++hour) {
    while (run.timehrs < hour - 1e-4f) basin.step();
    const double want = 0.1 * std::sin(2.0 * M_PI * hour / 12.0);
    for (int i = 1; i <= grid.ncells; ++i) EXPECT_NEAR(flow.state.eta(i), want, 0.002) << "hour " << hour;
  }
}

// ADCIRC water-level records of the parent grid's cells at the given times [h], under a header
// that declares `nodes` nodes.
std::string fort63_at(const ParentGrid& g, long long nodes, const std::vector<double>& hours) {
  std::string s = "parent run\n" + std::to_string(hours.size()) + " " + std::to_string(nodes) + " 3600 1 1\n";
  for (double t : hours) {
    s += std::to_string(t * 3600.0) + " 1\n";
    for (int n = 1; n <= g.ncells(); ++n) s += std::to_string(n) + " " + std::to_string(level(g.xc(n), g.yc(n), t)) + "\n";
  }
  return s;
}

// Bad input in a whole run stops it with a message naming the file.
TEST_F(BndNestRefusals, WholeRuns) {
  struct Case {
    std::string parent_cards, block, message;
    double hours = 0.2;
    std::string records = "";  // the ADCIRC water-level file p.63 of the case
  };
  const std::string xmdf = "GRID_ORIGIN_X -500\nGRID_ORIGIN_Y -500\nGRID_FILE p_grid.h5\n"
                           "GRID_CELL_TYPES Grid/PROPERTIES/CellTypes\nSTARTING_DATE_TIME 2021-01-31 23:07:00\n";
  const std::string block = "PARENT_BEGIN\nCONTROL_FILE parent.tacards\nGRID_FILE p_grid.h5\nEND\n";
  // An ADCIRC parent whose time zero is `start` hours after the model start.
  auto adcirc = [](int start) {
    return "PARENT_BEGIN\nCONTROL_FILE p.15\nGRID_FILE p.grd\nWSE_FILE p.63\nRELATIVE_START_TIME " +
           std::to_string(start) + "\nHORIZONTAL_PROJECTION_BEGIN\nDATUM LOCAL\nSYSTEM LOCAL\nUNITS METERS\n"
           "HORIZONTAL_PROJECTION_END\nEND\n";
  };
  const ParentGrid g;
  const std::vector<Case> cases = {
      {xmdf, block, "ERROR: Dataset not found:\nWater Elevation\n", 8.0},
      {xmdf + "WSE_OUT_FILE parent_sol.H5\n", block, "ERROR: Format not understood for file:\nparent_sol.H5\n"},
      {xmdf, "PARENT_BEGIN\nCONTROL_FILE none.tacards\nGRID_FILE p_grid.h5\nEND\n",
       "ERROR: Could not find parent control file:\nnone.tacards\n"},
      {"TELESCOPING none.tel\nSTARTING_JDATE 21031\nSTARTING_JDATE_HOUR 22\n", block,
       "ERROR: Could not find parent grid:\nnone.tel\n   Make sure path is assigned to parent grid.\n"},
      {"GRID_FILE p_grid.h5\nGRID_CELL_TYPES Grid/PROPERTIES/CellTypes\n", block,
       "ERROR: Parent simulation has no start date\n  Parent control file: parent.tacards\n"},
      {"", "PARENT_BEGIN\nCONTROL_FILE p.15\nGRID_FILE p.grd\nWSE_FILE p.63\nEND\n",
       "ERROR: ADCIRC parent simulation has no start time\n  Parent control file: p.15\n"},
      // A record file whose header does not count the mesh's nodes: the values would be taken
      // from the wrong nodes, or read far past the records.
      {"", adcirc(0), "ERROR: Parent solution file does not fit the parent mesh:\np.63\n"
       "  Nodes of each record (file header, line 2): 2000000000\n  Nodes of the parent mesh: 144\n", 0.2,
       fort63_at(g, 2000000000, {0, 1, 2})},
      {"", adcirc(0), "ERROR: Invalid header of parent solution file:\np.63\n  ADCIRC fort.63 file\n"
       "  Number of nodes: -144", 0.2, fort63_at(g, -144, {0, 1, 2})},
      // Records out of time order, from a record file and from a model data file.
      {"", adcirc(0), "ERROR: Parent solution records out of time order\n  File: p.63\n"
       "  Record 3: 0.5 h after the model start\n  Record 2 before it: 1 h after the model start\n", 0.2,
       fort63_at(g, 144, {0, 1, 0.5, 3})},
      {xmdf + "WSE_OUT_FILE back_sol.h5\n", block,
       "ERROR: Parent solution records out of time order\n  File: back_sol.h5\n  Record 2: "},
      // A parent start that puts the whole run before the first record, or past the last.
      {"", adcirc(100), "ERROR: Parent solution starts after the end of the run\n  File: p.63\n"
       "  First parent record: 100 h after the model start\n  End of the run: 0.2 h after the model start\n"
       "  Parent start (RELATIVE_START_TIME or STARTING_DATE_TIME): 100 h after the model start\n"},
      {"", adcirc(-100), "ERROR: Parent solution ends before the model time\n  File: p.63\n  Records read: 6\n"
       "  Last parent record: -95 h after the model start\n"},
      {xmdf, block, "ERROR: Dataset not found:\nWater Elevation\n   File:\nparent_sol.h5\n Path:\n"
       "Simulation/Water_Elevation\n  The parent solution ends before the model time\n  Steps in the dataset: 6\n", 8.0},
  };
  nesttest::write_xmdf_grid(dir.file("p_grid.h5"), g);
  nesttest::write_xmdf_solution(dir.file("parent_sol.h5"), g, 6, 0.0, 1.0, level, vel_u, vel_v);
  nesttest::write_xmdf_solution(dir.file("back_sol.h5"), g, 6, 5.0, -1.0, level, vel_u, vel_v);
  dir.write("c_grid.cart", child_grid());
  dir.write("c.bid", "2\n2\n7 13\n2\n12 18\n");
  dir.write("p.grd", nesttest::adcirc_mesh_text(g));
  dir.write("p.15", "ADCIRC control\n");
  for (const Case& c : cases) {
    dir.write("parent.tacards", c.parent_cards);
    dir.write("p.63", c.records.empty() ? fort63_at(g, 144, {0, 1, 2, 3, 4, 5}) : c.records);
    dir.write("c.tacards", child_deck(c.block, c.hours));
    const auto r = tavtest::run_tav("c.tacards", dir.path().string());
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_TRUE(contains(r.output, c.message)) << c.message << "\n--- got:\n" << r.output;
  }
}

// The example deck: a bay driven by the water levels of a parent ADCIRC run. Its series lists
// the parent steps every half hour with the parent level at the boundary cells (x = 25 m).
TEST(BndNestExample, NestedBayRuns) {
  TempDir dir;
  std::filesystem::copy(std::string(TAV_SOURCE_DIR) + "/examples/nested", dir.path(),
                        std::filesystem::copy_options::recursive);
  const auto r = tavtest::run_tav("nested.tacards", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  const std::vector<std::string> lines = tavtest::split_lines(tavtest::read_file(dir.file("Nest_bnd_wse1.tsd")));
  ASSERT_GE(lines.size(), 6u);
  for (std::size_t k = 2; k < lines.size(); ++k) {
    const std::vector<double> v = tavtest::numbers_of(lines[k]);
    ASSERT_EQ(v.size(), 3u) << lines[k];
    const double t = v[0] / 3600.0;
    EXPECT_NEAR(t, 0.5 * static_cast<double>(k - 2), 1e-6);
    for (int c = 1; c <= 2; ++c) EXPECT_NEAR(v[c], 0.2 * std::sin(2.0 * M_PI * t / 12.0) + 25e-5, 1e-4) << lines[k];
  }
}

}  // namespace
