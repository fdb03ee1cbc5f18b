// Tidal-database boundaries (kinds 9 and 10): set-up from a mesh or a global database on the
// grid's own projection, the constituent table of the start year, the summary sections, the
// refusals, and a basin driven by the synthesised tide.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "boundary/bnd_init.hpp"
#include "boundary/bnd_print.hpp"
#include "boundary/bnd_vars.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_vars.hpp"
#include "grid/geom_cartesian.hpp"
#include "grid/grid_vars.hpp"
#include "run/run_setup.hpp"
#include "support/module_reset.hpp"
#include "support/test_grid.hpp"
#include "support/testutil.hpp"
#include "tide/tide_const.hpp"
#include "tide/tide_db_files.hpp"

namespace {
using namespace tav;
using namespace tidetest;
using tavtest::Console;
using tavtest::contains;
using tavtest::TempDir;

constexpr double kDeg = 180.0 / M_PI;

const std::string kUtm19 =
    "HORIZONTAL_PROJECTION_BEGIN\nDATUM NAD83\nSYSTEM UTM\nZONE 19\nUNITS METERS\nHORIZONTAL_PROJECTION_END\n";

// The block of a tidal-database boundary on the west column; `vel` adds the velocity sub-block.
std::string tdb_block(const std::string& db, bool vel = false, const std::string& extra = "",
                      const std::string& proj = kUtm19) {
  return "BOUNDARY_BEGIN\nCELLSTRING w.bid 1\nWSE_BEGIN\nWSE_CONSTITUENTS TIDAL_DATABASE\nEND\n" +
         std::string(vel ? "VEL_BEGIN\nVEL_CONSTITUENTS TIDAL_DATABASE\nEND\n" : "") +
         "TIDAL_DATABASE_BEGIN\nNAME " + db + "\nPATH db\n" + extra + proj + "END\nBOUNDARY_END\n";
}

class BndTdb : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    diag.file = dir.file("TAV_DIAG.txt");
    run.flow_path = dir.folder();
    std::filesystem::create_directories(dir.file("db"));
    bnd.work.start_day = bnd_start_day(kRun.start);
    // A 4 x 3 grid of 100 m cells on UTM zone 19 (NAD83, metres); the string is the west column,
    // cells at x = 50 m, y = 50, 150, 250 m.
    tavtest::cart_rows({"....", "....", "...."}, 100.0, -10.0);
    // The centres lie on whole metres; the turn of the unrotated grid (held as 360 deg) leaves
    // them some 1e-5 m off, rounded here so that the entry coordinates compare exactly.
    grid_global_centres();
    for (int i = 1; i <= grid.ncellsD; ++i) {
      grid.xglob(i) = std::round(grid.xglob(i));
      grid.yglob(i) = std::round(grid.yglob(i));
    }
    grid.settings.proj = utm19();
    dir.write("w.bid", "1\n3\n1 5 9\n");
    dir.write("db/ec2001.grd", grd_text());
    dir.write("db/ec2001.tdb", tdb_text(kM2K1, all_nodes(), m2k1));
  }
  void TearDown() override { card_file.close(); }
  static ProjRec utm19() {
    ProjRec p;
    p.hdatum = 1;
    p.hproj = 1;
    p.hzone = 19;
    p.hunits = 2;
    return p;
  }
  static constexpr BndInitRun kRun{9.81f, {2000, 1, 1, 0, 0, 0}};
  // Reads the cards and initialises the boundaries; returns the console.
  std::string setup(const std::string& text) {
    Console con;
    card_file.open_text(text, "t.tacards");
    run_read_cards(card_file);
    bnd_init(kRun);
    return con.text();
  }
  std::string fatal(const std::string& text) {
    Console con;
    card_file.open_text(text, "t.tacards");
    EXPECT_THROW(
        {
          run_read_cards(card_file);
          bnd_init(kRun);
        },
        FatalError);
    return con.text();
  }
  static std::string summary() {
    std::string s;
    for (const std::string& l : bnd_print_lines()) s += l + "\n";
    return s;
  }
  TempDir dir;
};

// The numbers of a table row after its name: speed, amplitude min/max/mean, phase min/max/mean,
// node factor, equilibrium argument.
std::vector<double> row_numbers(const std::string& text, const std::string& head) {
  const std::size_t at = text.find(head);
  if (at == std::string::npos) return {};
  std::istringstream s(text.substr(at + head.size(), text.find('\n', at) - at - head.size()));
  std::vector<double> v;
  for (double d; s >> d;) v.push_back(d);
  return v;
}

void expect_row(const std::vector<double>& got, const std::vector<double>& want, double eqarg_tol = 0.006) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k)
    EXPECT_NEAR(got[k], want[k], k == 8 ? eqarg_tol : 0.0006) << "item " << k;
}

// EC2001 on the grid's projection: the sub-mesh of the whole mesh (12 elements), M2 0.55..0.75 m at
// 30 deg with the 2000 row of the table (f 1.022, V0+u 134.705), K1 0.2 m at 120 deg (0.944,
// 2.060); speeds kept in rad/h, phases and arguments in radians.
TEST_F(BndTdb, MeshDatabaseWaterLevel) {
  const std::string con = setup(tdb_block("EC2001"));
  EXPECT_TRUE(contains(con, " Reading Tidal Database Grid ...\n")) << con;
  EXPECT_TRUE(contains(con, " Extracting Subgrid ...\n   Elements:           12 Nodes:           12\n")) << con;
  EXPECT_FALSE(contains(con, "WARNING")) << con;
  ASSERT_EQ(bnd.ntdbwse, 1);
  const BndTdbWseRec& r = bnd.tdb_wse(1);
  ASSERT_EQ(r.tdb_ncon, 2);
  EXPECT_NEAR(r.tdb_speed(1) * kDeg, 28.9841042, 1e-4);
  EXPECT_NEAR(r.tdb_phase(2, 1) * kDeg, 30.0, 1e-3);
  EXPECT_NEAR(r.tdb_amp(3, 1), 0.75, 1e-5);
  EXPECT_EQ(r.cs_x(2), 50.0f);
  EXPECT_EQ(r.cs_y(2), 150.0f);

  const std::string s = summary();
  EXPECT_TRUE(contains(s, "    Tidal Database Water Level Boundary:  1\n      Cellstring File:          ")) << s;
  EXPECT_TRUE(contains(s, "      Boundary Cells:                3\n      Number of Constituents:    2\n"
                          "      Summary of Water Level Constitients:\n"
                          "                             Amplitude            Phase         Nodal     Eq.\n"
                          "                  Speed         [m]               [deg]         Factor   Arg.\n"
                          "      ID  Name   [deg/hr]  Min   Max   Avg    Min   Max   Avg    [-]    [deg]\n"
                          "       1  M2     28.98410  0.550 0.750 0.650   30.0  30.0  30.0  1.022  134.7"))
      << s;
  expect_row(row_numbers(s, "       1  M2    "), {28.98410, 0.55, 0.75, 0.65, 30, 30, 30, 1.022, 134.705});
  expect_row(row_numbers(s, "       2  K1    "), {15.04107, 0.2, 0.2, 0.2, 120, 120, 120, 0.944, 2.06});
  EXPECT_TRUE(contains(s, "      WSE Forcing Correction:   ON\n        WSE Output:             OFF\n"
                          "      Tidal Database Horizontal Projection\n        Coordinate System:      UTM\n"
                          "        Datum:                  NAD83\n        Zone:                     19\n"
                          "        Units:                  METERS\n"))
      << s;
}

// Kind 10: the tables of the level, U and V velocities, the output switches and the turn of the
// currents onto the grid.
TEST_F(BndTdb, MeshDatabaseWithCurrents) {
  setup(tdb_block("EC2001", true));
  ASSERT_EQ(bnd.ntdbwsevel, 1);
  const BndTdbWsevelRec& r = bnd.tdb_wsevel(1);
  EXPECT_EQ(r.tdb_vel_angle, grid.settings.angle);
  EXPECT_NEAR(r.tdb_v_phase(1, 1) * kDeg, 90.0, 1e-3);
  const std::string s = summary();
  EXPECT_TRUE(contains(s, "    Tidal Database Water Level and Velocity Boundary:  1\n")) << s;
  const std::size_t u = s.find("      Summary of U-Velocity Constitients:\n"
                               "                             Amplitude            Phase         Nodal     Eq.\n"
                               "                  Speed        [m/s]              [deg]         Factor   Arg.\n");
  const std::size_t v = s.find("      Summary of V-Velocity Constitients:\n");
  ASSERT_NE(u, std::string::npos) << s;
  ASSERT_NE(v, std::string::npos) << s;
  expect_row(row_numbers(s.substr(u), "       1  M2    "), {28.98410, 0.1, 0.1, 0.1, 0, 0, 0, 1.022, 134.705});
  expect_row(row_numbers(s.substr(v), "       1  M2    "), {28.98410, 0.05, 0.05, 0.05, 90, 90, 90, 1.022, 134.705});
  expect_row(row_numbers(s.substr(v), "       2  K1    "), {15.04107, 0, 0, 0, 0, 0, 0, 0.944, 2.06});
  EXPECT_TRUE(contains(s, "        WSE Output:               OFF\n        Velocity Output:          OFF\n"
                          "      Tidal Database Horizontal Projection\n"))
      << s;
}

// FES95 M2 (10 + 2i + 4j cm at 45 deg on 100 m columns and rows, two corners undefined): 0.19,
// 0.25 and mean 0.223 m along the string, speed, node factor and argument from the table;
// inspection files in the working folder; TPXO reads nothing and carries no constituents.
TEST_F(BndTdb, GlobalDatabaseAndTpxo) {
  WorkingFolder wf(dir.path());
  dir.write("db/M2.fes95.2", global_text(10, 15, 45.0, {{1, 4}, {2, 4}}));
  setup(tdb_block("FES95", false, "CONSTITUENTS 1 M2\n"));
  const std::string s = summary();
  expect_row(row_numbers(s, "       1  M2    "), {28.98410, 0.19, 0.25, 0.22333, 45, 45, 45, 1.022, 134.705});
  const auto amp = tavtest::split_lines(tavtest::read_file(dir.file("FES95_M2_Amp.xyz")));
  ASSERT_EQ(amp.size(), 148u);
  EXPECT_EQ(amp[0], "    0.000    0.000   16.000");

  SetUp();
  setup(tdb_block("TPXO"));
  EXPECT_EQ(bnd.tdb_wse(1).tdb_ncon, 0);
  EXPECT_TRUE(contains(summary(), "      Number of Constituents:    0\n"));
}

// The basin follows the synthesised tide: from 2000-03-01 12:00 (1452 h after the start of the
// year), no ramp, M2 0.5 m at 30 deg and K1 0.2 m at 120 deg all along the string (global grid
// files); at each hour every cell holds 1.022 0.5 cos(w_M2 (t + 1452) + 134.705 - 30) + 0.944 0.2
// cos(w_K1 (t + 1452) + 2.060 - 120) [deg] within 3 mm.
TEST_F(BndTdb, BasinFollowsTheTide) {
  TempDir db;
  WorkingFolder wf(db.path());
  const std::string bid = db.write("w.bid", "1\n3\n1 5 9\n");
  auto flat = [](const char* amp, const char* phase) {
    std::string g = "0 200\n0 400\n100 100\n3 5\n99999 99999\n";
    const std::string row = std::string(amp) + " " + amp + " " + amp + "\n" + phase + " " + phase + " " + phase + "\n";
    for (int j = 1; j <= 5; ++j) g += row;
    return g;
  };
  db.write("M2.fes95.2", flat("50", "30"));
  db.write("K1.fes95.2", flat("20", "120"));
  auto level = [](double t) {
    const double a = 28.9841042 * (t + 1452.0) + 134.705 - 30.0, b = 15.0410686 * (t + 1452.0) + 2.060 - 120.0;
    return 1.022 * 0.5 * std::cos(a / kDeg) + 0.944 * 0.2 * std::cos(b / kDeg);
  };
  const std::string cards = kUtm19 +
                            "STARTING_DATE_TIME 2000-03-01 12:00:00\nHYDRO_TIMESTEP 300\nDURATION_RUN 24\n"
                            "DURATION_RAMP 0 hrs\nMANNINGS_N_CONSTANT 0.025\nUSE_ADVECTION_TERMS OFF\n"
                            "USE_MIXING_TERMS OFF\nUSE_WALL_FRICTION_TERMS OFF\nBOUNDARY_BEGIN\nCELLSTRING " + bid +
                            " 1\nWSE_BEGIN\nWSE_CONSTITUENTS TIDAL_DATABASE\nEND\nTIDAL_DATABASE_BEGIN\nNAME FES95\n"
                            "CONSTITUENTS 2 M2 K1\nPATH " + db.folder() + "\n" + kUtm19 + "END\nBOUNDARY_END\n";
  flowtest::BasinRun basin(4, 3, 100.0, [](int, int) { return 10.0; }, cards);
  ASSERT_EQ(bnd.tdb_wse(1).tdb_ncon, 2);
  basin.set_state([&](double, double) { return level(0.0); });
  for (int hour = 1; hour <= 24; ++hour) {
    while (run.timehrs < hour - 1e-4f) basin.step();
    ASSERT_NEAR(run.timehrs, hour, 1e-3);
    for (int i = 1; i <= grid.ncells; ++i) EXPECT_NEAR(flow.state.eta(i), level(hour), 0.003) << "hour " << hour;
  }
}

// Database speeds: within 1e-4 deg/h of the table's they stay as given; further off they stop
// the run. A name the table lacks keeps 1 and 0 with a warning, "STEADY" silently; 38
// constituents read with count 0 are all delivered.
TEST_F(BndTdb, ConstituentLookup) {
  dir.write("db/ec2001.tdb", tdb_text({{"M2", 28.98415}, {"XX1", 12.0}, {"STEADY", 0.0}}, all_nodes(), m2k1));
  const std::string con = setup(tdb_block("EC2001"));
  EXPECT_TRUE(contains(con, "WARNING: Tidal constituent not found\n  Name: XX1\n  Speed: 1")) << con;
  EXPECT_TRUE(contains(con, "\n  Setting nodal factor to 1.0\n  Setting equilibrium argument to 0.0\n")) << con;
  EXPECT_EQ(tavtest::count(con, "WARNING"), 1u) << con;
  const BndTdbWseRec& r = bnd.tdb_wse(1);
  ASSERT_EQ(r.tdb_ncon, 3);
  EXPECT_NEAR(r.tdb_speed(1) * kDeg, 28.98415, 2e-5);
  for (int j : {2, 3}) {
    EXPECT_EQ(r.tdb_nodal(j), 1.0f);
    EXPECT_EQ(r.tdb_eqarg(j), 0.0f);
  }
  EXPECT_NEAR(r.tdb_speed(2) * kDeg, 12.0, 1e-4);

  SetUp();
  dir.write("db/ec2001.tdb", tdb_text({{"M2", 28.9843}}, all_nodes(), m2k1));
  const std::string text = fatal(tdb_block("EC2001"));
  EXPECT_TRUE(contains(text, "ERROR: Invalid tidal constituent\n  speed found in tidal database\n  Name: M2\n"))
      << text;

  SetUp();
  TideTable t;
  tide_const_table(2000, t);
  std::vector<Con> all;
  for (int k = 1; k <= kTideNcon; ++k) all.push_back({t.name(k), t.speed(k)});
  all.push_back({"STEADY", 0.0});
  auto small = [](int, int, int) { return std::pair<double, double>{0.1, 0.0}; };
  dir.write("db/ec2001.tdb", tdb_text(all, all_nodes(), small));
  setup(tdb_block("EC2001"));
  ASSERT_EQ(bnd.tdb_wse(1).tdb_ncon, 38);
  EXPECT_EQ(bnd.tdb_wse(1).tdb_names(38), "STEADY");
  EXPECT_NEAR(bnd.tdb_wse(1).tdb_nodal(35), t.nodal(35), 1e-6);
}

// A global constituent the table lacks has no speed: the run stops naming it.
TEST_F(BndTdb, GlobalConstituentWithoutSpeed) {
  WorkingFolder wf(dir.path());
  dir.write("db/ZZ3.fes95.2", global_text(10, 15, 45.0));
  const std::string text = fatal(tdb_block("FES95", false, "CONSTITUENTS 1 ZZ3\n"));
  EXPECT_TRUE(contains(text, "ERROR: Tidal constituent not found\n  Name: ZZ3\n  Tidal Database: FES95\n")) << text;
}

// Smoothing along the string: a width of 4 becomes 5; phases 175, 185 and 195 deg (crossing
// +-180) are smoothed as vectors, without a jump, and come out between -pi and pi.
TEST_F(BndTdb, SmoothingAcrossTheDateLineOfPhases) {
  auto turning = [](int line, int c, int k) {
    return std::pair<double, double>{line == 1 && c == 0 ? 0.5 : 0.0, std::fmod(170.0 + 0.1 * node_y(k), 360.0)};
  };
  dir.write("db/ec2001.tdb", tdb_text({{"M2", 28.9841042}}, all_nodes(), turning));
  setup(tdb_block("EC2001", false, "SPACE_SMOOTH_ITER 2\nSPACE_SMOOTH_WIDTH 4\n"));
  const BndTdbWseRec& r = bnd.tdb_wse(1);
  EXPECT_EQ(r.tdb_smooth_width, 5);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_GE(r.tdb_phase(i, 1), -M_PI);
    EXPECT_LE(r.tdb_phase(i, 1), M_PI);
    EXPECT_NEAR(std::remainder(r.tdb_phase(i, 1) * kDeg - (165.0 + 10.0 * i), 360.0), 0.0, 0.5) << i;
    EXPECT_NEAR(r.tdb_amp(i, 1), 0.5, 0.02);
  }
}

// Refusals, each a fatal error: an unknown database name; a missing mesh file; a global database
// on a boundary with currents; a database without projection on a NAD27 grid. On a local grid
// the missing projection only warns and the conversion is skipped with its own warning.
TEST_F(BndTdb, BadInput) {
  struct Case {
    std::string cards;
    std::string says;
  };
  const std::vector<Case> cases{
      {tdb_block("OSU9"), "ERROR: Invalid Tidal Database Name\n  Name: OSU9\n"},
      {tdb_block("ENPAC2003"), "ERROR: Could not find ADCIRC grid file:\n"},
      {tdb_block("LEPROVOST", true),
       "ERROR: Invalid Boundary Specified\n  Cannot use the LEPROVOST, FES952 or FES2004 tidal databases\n"},
      {tdb_block("FES952", true), "ERROR: Invalid Boundary Specified\n"},
      {tdb_block("EC2001", false, "CONSTITUENTS -2\n"), "ERROR: Invalid number of tidal constituents: -2\n"},
  };
  for (const Case& c : cases) {
    SetUp();
    const std::string text = fatal(c.cards);
    EXPECT_TRUE(contains(text, c.says)) << c.cards << text;
  }
  // A database mesh 1 km away from the boundary: no element holds any of its cells; one triangle
  // in the south-west corner holds the southern cell only and leaves the two northern cells of
  // the string (y 150, 250 m) outside, with a warning.
  SetUp();
  dir.write("db/ec2001.grd", "far mesh\n1 3\n1 1000 1000 10\n2 1100 1000 10\n3 1000 1100 10\n1 3 1 2 3\n");
  std::string text = fatal(tdb_block("EC2001"));
  EXPECT_TRUE(contains(text, "ERROR: No tidal database element holds the boundary\n  Tidal Database: EC2001\n"
                             "  Database folder: db"))
      << text;
  EXPECT_TRUE(contains(text, "  Boundary: tidal database water level 1, Boundary ID 1 of ")) << text;
  EXPECT_TRUE(contains(text, "  Boundary cells: 3, none inside the database mesh\n")) << text;
  SetUp();
  dir.write("db/ec2001.grd", "south mesh\n1 3\n1 0 0 10\n2 150 0 10\n3 0 150 10\n1 3 1 2 3\n");
  text = setup(tdb_block("EC2001"));
  EXPECT_TRUE(contains(text, "WARNING: Tidal database does not cover the whole boundary\n  Tidal Database: EC2001\n"
                             "  Boundary: tidal database water level 1, Boundary ID 1 of "))
      << text;
  EXPECT_TRUE(contains(text, "  Boundary cells outside the database mesh: 2 of 3; they get no tide\n")) << text;

  SetUp();
  grid.settings.proj.hdatum = 0;  // NAD27
  text = fatal(tdb_block("EC2001", false, "", ""));
  EXPECT_TRUE(contains(text, "WARNING: Tidal Database Horizontal Projection not specified\n"
                             " Assuming Projection: Geographic, NAD83, degrees\n"))
      << text;
  EXPECT_TRUE(contains(text, "ERROR: Cannot convert between different Horizontal Projections")) << text;

  SetUp();
  proj_default(grid.settings.proj);
  text = setup(tdb_block("EC2001", false, "", ""));
  EXPECT_TRUE(contains(text, "WARNING: Tidal Database Horizontal Projection not specified\n")) << text;
  EXPECT_TRUE(contains(text, "Cannot convert from a local horizontal projection")) << text;
  EXPECT_EQ(bnd.tdb_wse(1).tdb_proj.hdatum, 1);
  EXPECT_EQ(bnd.tdb_wse(1).tdb_ncon, 2);
}

}  // namespace
