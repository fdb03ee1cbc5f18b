// Tidal-database readers: the mesh database (sub-mesh, constants file, phasor interpolation) and
// the global grids (bilinear phasor interpolation with undefined corners, inspection files, the
// rows of 30 columns, points off the grid), on small files the tests write.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "common/diag.hpp"
#include "common/run_vars.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"
#include "tide/tide_db.hpp"
#include "tide/tide_db_files.hpp"

namespace {
using namespace tav;
using namespace tidetest;
using tavtest::Console;
using tavtest::contains;
using tavtest::TempDir;

class TideDb : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    diag.file = dir.file("TAV_DIAG.txt");
    run.flow_path = dir.folder();
    std::filesystem::create_directories(dir.file("db"));
  }
  std::string fatal(const std::function<void()>& f) {
    Console con;
    EXPECT_THROW(f(), FatalError);
    return con.text();
  }
  static Array1<real> vals(const std::vector<real>& v) {
    Array1<real> a(static_cast<int>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<int>(i) + 1) = v[i];
    return a;
  }
  static Array1<std::string> names(const std::vector<std::string>& v) {
    Array1<std::string> a(static_cast<int>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<int>(i) + 1) = v[i];
    return a;
  }
  TempDir dir;
};

double wrap_deg(double d) { return std::fabs(std::remainder(d, 360.0)); }

// Two nodes of equal weight, equal amplitudes and phases 350 and 10 deg average to 0 deg, not
// 180; a point without contributing nodes gets 0 and 0.
TEST_F(TideDb, PhasorInterpolation) {
  Array2<int> idx(4, 2);
  Array2<real> wgt(3, 2);
  idx(1, 1) = 3;
  idx(2, 1) = 1, idx(3, 1) = 2, idx(4, 1) = 3;
  wgt(1, 1) = 0.5f, wgt(2, 1) = 0.5f, wgt(3, 1) = 0.0f;
  idx(1, 2) = 0;
  idx(2, 2) = 1;
  wgt(1, 2) = 1.0f;
  Array2<real> na(3, 1), np(3, 1), amp(2, 1), ph(2, 1);
  na.fill(2.0f);
  np(1, 1) = 350.0f, np(2, 1) = 10.0f, np(3, 1) = 180.0f;
  tide_harmonic_interp(2, idx, wgt, 1, na, np, amp, ph);
  EXPECT_NEAR(amp(1, 1), 2.0 * std::cos(10.0 * M_PI / 180.0), 1e-5);
  EXPECT_LT(wrap_deg(ph(1, 1)), 1e-3) << ph(1, 1);
  EXPECT_EQ(amp(2, 1), 0.0f);
  EXPECT_EQ(ph(2, 1), 0.0f);
}

// Rounding can make c / sqrt(c^2 + s^2) exceed 1 for tiny phasors (subnormal squares); the phase
// stays a number in [0, 360].
TEST_F(TideDb, PhasorOfTinyValues) {
  for (real c = 1e-22f; c < 1e-15f; c *= 1.37f)
    for (real sign : {1.0f, -1.0f}) {
      real a = 0, p = 0;
      tide_phasor_polar(sign * c, 0.0f, 0.0f, a, p);
      EXPECT_TRUE(std::isfinite(p) && p >= 0.0f && p <= 360.0f) << c << " " << p;
    }
}

// The mesh database at three points on x = 50: the sub-mesh of the elements with a node in the
// box of the points widened by the elements that reach it (here the whole mesh), the constants
// of those nodes and linear interpolation: amplitudes 0.55, 0.65, 0.75 m at 30 deg; currents as
// given. A point off the mesh gets 0.
TEST_F(TideDb, MeshDatabase) {
  dir.write("ec2001.grd", grd_text());
  dir.write("ec2001.tdb", tdb_text(kM2K1, all_nodes(), m2k1));
  const Array1<real> x = vals({50, 50, 50}), y = vals({50, 150, 250});
  Console con;
  TideDbOut o;
  tide_db_adcirc("EC2001", "", 3, x, y, 0, names({}), true, o);
  const std::string text = con.text();
  EXPECT_TRUE(contains(text, " Reading Tidal Database Grid ...\n   Elements:           12 Nodes:           12\n"
                             " Extracting Subgrid ...\n   Elements:           12 Nodes:           12\n"))
      << text;
  EXPECT_TRUE(contains(text, " Reading Tidal Database: " + dir.file("ec2001.tdb") + "\n")) << text;
  EXPECT_TRUE(contains(text, " Percent Read:  25.0\n")) << text;
  ASSERT_EQ(o.ncon, 2);
  EXPECT_EQ(o.names(1), "M2");
  EXPECT_EQ(o.names(2), "K1");
  EXPECT_NEAR(o.speed(1), 28.9841042, 1e-5);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(o.amp(i, 1), 0.5 + 0.001 * y(i), 1e-5);
    EXPECT_NEAR(o.phase(i, 1), 30.0, 1e-3);
    EXPECT_NEAR(o.amp(i, 2), 0.2, 1e-6);
    EXPECT_NEAR(o.phase(i, 2), 120.0, 1e-3);
    EXPECT_NEAR(o.u_amp(i, 1), 0.1, 1e-6);
    EXPECT_LT(wrap_deg(o.u_phase(i, 1)), 1e-3);
    EXPECT_NEAR(o.v_amp(i, 1), 0.05, 1e-6);
    EXPECT_NEAR(o.v_phase(i, 1), 90.0, 1e-3);
    EXPECT_EQ(o.u_amp(i, 2), 0.0f);
  }

  EXPECT_EQ(o.ncovered, 3);

  // A point in a triangle whose nodes all lie outside the points' box still finds it; one off
  // the mesh gets 0.
  TideDbOut q;
  const Array1<real> qx = vals({50, 10, 500}), qy = vals({150, 5, 150});
  tide_db_adcirc("EC2001xx", "", 3, qx, qy, 0, names({}), false, q);
  EXPECT_NEAR(q.amp(1, 1), 0.65, 1e-5);
  EXPECT_NEAR(q.amp(2, 1), 0.505, 1e-5);
  EXPECT_NEAR(q.phase(2, 1), 30.0, 1e-3);
  for (int j : {1, 2}) {
    EXPECT_EQ(q.amp(3, j), 0.0f);
    EXPECT_EQ(q.phase(3, j), 0.0f);
  }
  EXPECT_EQ(q.ncovered, 2);
  EXPECT_EQ(q.u_amp.size(), 0);  // currents neither read nor interpolated
}

// A straight boundary, as an unrotated grid gives, whose points lie between the mesh nodes (a
// box of no width that holds no node) or a rounding off a line of nodes: every point finds its
// triangle and the linear M2 amplitude 0.5 + 0.001 y at 30 deg.
TEST_F(TideDb, StraightBoundaryBetweenNodes) {
  dir.write("ec2001.grd", grd_text());
  dir.write("ec2001.tdb", tdb_text(kM2K1, all_nodes(), m2k1));
  struct Line {
    std::vector<real> x, y;
  };
  const Line lines[] = {
      {{10, 30, 70, 90}, {150, 150, 150, 150}},        // along y = 150, between node rows
      {{50.00001f, 50.00001f}, {120, 280}},             // just east of the nodes' line x = 50
      {{99.99999f, 99.99999f, 99.99999f}, {40, 160, 299.99999f}},  // just inside the mesh's east edge
  };
  for (const Line& l : lines) {
    const int n = static_cast<int>(l.x.size());
    const Array1<real> x = vals(l.x), y = vals(l.y);
    Console con;
    TideDbOut o;
    tide_db_adcirc("EC2001", "", n, x, y, 1, names({"M2"}), false, o);
    ASSERT_EQ(o.ncon, 1);
    EXPECT_EQ(o.ncovered, n) << l.x[0];
    for (int i = 1; i <= n; ++i) {
      EXPECT_NEAR(o.amp(i, 1), 0.5 + 0.001 * y(i), 1e-5) << x(i) << " " << y(i);
      EXPECT_NEAR(o.phase(i, 1), 30.0, 1e-3) << x(i) << " " << y(i);
    }
  }
}

// The requested constituents, in the requested order; a name missing from the file is skipped
// with a warning; count 0 takes all, in file order.
TEST_F(TideDb, ConstituentSelection) {
  std::vector<Con> cons;
  for (int c = 1; c <= 38; ++c) cons.push_back({"C" + std::to_string(c), 1.0 * c});
  auto flat = [](int, int c, int) { return std::pair<double, double>{0.01 * (c + 1), 0.0}; };
  const std::vector<int> kept{2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  Array1<int> nodelist(10);
  for (int k = 1; k <= 10; ++k) nodelist(k) = kept[static_cast<std::size_t>(k - 1)];
  const std::string f = dir.write("a.tdb", tdb_text(cons, all_nodes(), flat));
  {
    Console con;
    TideDbOut o;
    tide_tdb_read(f, 10, nodelist, 0, names({}), false, o);
    ASSERT_EQ(o.ncon, 38);
    EXPECT_EQ(o.names(38), "C38");
    EXPECT_NEAR(o.speed(38), 38.0, 1e-4);
    EXPECT_NEAR(o.amp(10, 38), 0.38, 1e-6);
  }
  {
    Console con;
    TideDbOut o;
    tide_tdb_read(f, 10, nodelist, 3, names({"C7", "XX9", "C2"}), false, o);
    EXPECT_TRUE(contains(con.text(), " WARNING: Constituent XX9    missing\n   Skipping constinutent\n")) << con.text();
    ASSERT_EQ(o.ncon, 2);
    EXPECT_EQ(o.names(1), "C7");
    EXPECT_EQ(o.names(2), "C2");
    EXPECT_NEAR(o.amp(4, 1), 0.07, 1e-6);
    EXPECT_NEAR(o.amp(4, 2), 0.02, 1e-6);
  }
  cons.push_back({"C39", 39.0});
  const std::string g = dir.write("b.tdb", tdb_text(cons, all_nodes(), flat));
  const std::string text = fatal([&] {
    TideDbOut o;
    tide_tdb_read(g, 10, nodelist, 0, names({}), false, o);
  });
  EXPECT_TRUE(contains(text, "ERROR: Maximum number of constituents exceeded in\nTidal Database File: " + g)) << text;
}

// A constants file that ends early, lacks a kept node or lists nodes out of order stops the run
// naming the file and the node.
TEST_F(TideDb, ConstantsFileFaults) {
  Array1<int> nodelist(3);
  nodelist(1) = 2, nodelist(2) = 5, nodelist(3) = 8;
  auto m2 = [](int, int, int) { return std::pair<double, double>{0.5, 30.0}; };
  const std::vector<Con> one{{"M2", 28.9841042}};
  struct Case {
    std::string body;
    std::string says;
  };
  std::string cut = tdb_text(one, {1, 2, 3, 4, 5, 6}, m2);
  cut.replace(cut.find("\n6\n"), 3, "\n9\n");  // nine blocks announced, six there
  std::string head = tdb_text(one, {1, 2, 3}, m2);
  head = head.substr(0, head.find("1 0.5 30\n") + 9);  // ends after the water levels of node 1
  const std::vector<Case> cases{
      {cut, "Could not read node block 7 while looking for node 8"},
      {tdb_text(one, {1, 2, 3, 4, 6, 7, 8}, m2), "Node 5 of the database mesh is not listed in ascending order"},
      {tdb_text(one, {1, 2, 5, 4, 8}, m2), "Node 8 of the database mesh is not listed in ascending order"},
      {head, "The file ends"},
  };
  for (const Case& c : cases) {
    const std::string f = dir.write("c.tdb", c.body);
    const std::string text = fatal([&] {
      TideDbOut o;
      tide_tdb_read(f, 3, nodelist, 0, names({}), true, o);
    });
    EXPECT_TRUE(contains(text, "ERROR: Problem reading tidal database file:\n" + f + "\n")) << text;
    EXPECT_TRUE(contains(text, c.says)) << c.body << text;
  }
  const std::string text = fatal([&] {
    TideDbOut o;
    tide_tdb_read(dir.file("none.tdb"), 3, nodelist, 0, names({}), true, o);
  });
  EXPECT_TRUE(contains(text, "ERROR: Could not find tidal database file:\n" + dir.file("none.tdb"))) << text;
}

// FES95 M2 on a 10 x 15 grid of 100 units, 10 + 2i + 4j cm at 45 deg, corners (1,4) and (2,4)
// undefined: 0.19, 0.23 and 0.25 m at (50, 50), (50, 150), (50, 250), the last from the two
// defined corners alone. The inspection files list the 148 defined points. The same with 31
// columns (one column in a second group of each row), where a point in the last column takes its
// eastern corners from the first.
TEST_F(TideDb, GlobalDatabase) {
  WorkingFolder wf(dir.path());
  const std::vector<std::pair<int, int>> undef{{1, 4}, {2, 4}};
  const Array1<real> x = vals({50, 50, 50}), y = vals({50, 150, 250});
  // Without requested constituents FES95 reads its own eight.
  for (const char* c : {"M2", "S2", "N2", "K1", "O1", "2N2", "Q1", "K2"})
    dir.write(std::string("db/") + c + ".fes95.2", global_text(10, 15, 45.0, undef));
  {
    Console con;
    TideDbOut o;
    tide_db_global("FES952", "db\\", 3, x, y, 0, names({}), o);
    ASSERT_EQ(o.ncon, 8);
    EXPECT_EQ(o.names(6), "2N2");
    EXPECT_EQ(o.speed.size(), 0);  // a global database gives no speeds
    EXPECT_NEAR(o.amp(3, 8), 0.25, 1e-6);
    EXPECT_TRUE(std::filesystem::exists(dir.file("FES952_2N2_Pha.xyz")));
  }
  for (int nlon : {10, 31}) {
    dir.write("db/M2.fes95.2", global_text(nlon, 15, 45.0, undef));
    Console con;
    TideDbOut o;
    const Array1<real> xs = vals({50, 50, 50, 100.0f * nlon - 50.0f}), ys = vals({50, 150, 250, 50});
    tide_db_global("FES95", "db/", 4, xs, ys, 1, names({"M2"}), o);
    // The database folder lies beside the card file.
    EXPECT_TRUE(contains(con.text(), " Reading in Tidal Database File(s):\n   " + dir.file("db/M2.fes95.2") + "\n"))
        << con.text();
    ASSERT_EQ(o.ncon, 1);
    EXPECT_NEAR(o.amp(1, 1), 0.19, 1e-6);
    EXPECT_NEAR(o.amp(2, 1), 0.23, 1e-6);
    EXPECT_NEAR(o.amp(3, 1), 0.25, 1e-6);
    for (int i = 1; i <= 4; ++i) EXPECT_NEAR(o.phase(i, 1), 45.0, 1e-3);
    // Last column: corners (nlon, 1), (1, 1), (1, 2), (nlon, 2) at weights 1/4.
    const double east = (10 + 2 * nlon + 4 + 10 + 2 + 4 + 10 + 2 + 8 + 10 + 2 * nlon + 8) / 4.0;
    EXPECT_NEAR(o.amp(4, 1), east / 100.0, 1e-6) << nlon;
    const auto amp = tavtest::split_lines(tavtest::read_file(dir.file("FES95_M2_Amp.xyz")));
    const auto pha = tavtest::split_lines(tavtest::read_file(dir.file("FES95_M2_Pha.xyz")));
    EXPECT_EQ(amp.size(), static_cast<std::size_t>(nlon * 15 - 2));
    EXPECT_EQ(pha.size(), amp.size());
    ASSERT_FALSE(amp.empty());
    EXPECT_EQ(amp[0], "    0.000    0.000   16.000");
    EXPECT_EQ(pha[0], "    0.000    0.000   45.000");
  }
}

// Points off the grid (west of it by less than a turn, east of its columns, below the first row,
// in or above the last row) get 0 and 0; all four corners undefined gives 0 and 0. A FES2004 grid
// written from longitude 0 runs over western longitudes: a point at -70 reads the column written
// at 290, and one at +10 the column written at 10.
TEST_F(TideDb, GlobalPointsOffTheGrid) {
  WorkingFolder wf(dir.path());
  dir.write("M2.legi", global_text(5, 4, 10.0, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}, 10.0, false, nullptr, 1.0));
  const Array1<real> x = vals({5, 15.5f, 11.5f, 11.5f, 11.5f, 12.5f, 10.5f});
  const Array1<real> y = vals({1.5f, 1.5f, -0.5f, 3, 3.5f, 1.5f, 0.5f});
  TideDbOut o;
  {
    Console con;
    tide_db_global("LEPROVOST", "", 7, x, y, 1, names({"M2"}), o);
  }
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(o.amp(i, 1), 0.0f) << i;
    EXPECT_EQ(o.phase(i, 1), 0.0f) << i;
  }
  EXPECT_NEAR(o.amp(6, 1), (24 + 26 + 30 + 28) / 400.0, 1e-6);
  EXPECT_NEAR(o.phase(6, 1), 10.0, 1e-3);
  EXPECT_EQ(o.amp(7, 1), 0.0f);  // four undefined corners
  EXPECT_EQ(o.phase(7, 1), 0.0f);

  // FES2004: 360 columns of 1 degree written from 0, amplitude i cm in column i; 3 rows.
  std::string g = "0 359\n0 2\n1 1\n360 3\n-9 -9\n";
  for (int j = 1; j <= 3; ++j) {
    for (int i0 = 1; i0 <= 360; i0 += 30) {
      for (int i = i0; i < i0 + 30; ++i) g += std::to_string(i) + (i < i0 + 29 ? " " : "\n");
      for (int i = i0; i < i0 + 30; ++i) g += std::string("20") + (i < i0 + 29 ? " " : "\n");
    }
    g += "end of row\nend of row\n";
  }
  dir.write("K1_fes2004.asc", g);
  TideDbOut f;
  {
    Console con;
    const Array1<real> fx = vals({-70.0f, 10.0f}), fy = vals({0.5f, 0.5f});
    tide_db_global("FES2004", "", 2, fx, fy, 1, names({"K1"}), f);
  }
  EXPECT_NEAR(f.amp(1, 1), 291.0 / 100.0, 1e-5);  // column written at 290 holds 291 cm
  EXPECT_NEAR(f.amp(2, 1), 11.0 / 100.0, 1e-5);
  EXPECT_NEAR(f.phase(1, 1), 20.0, 1e-3);
}

// Phases 350 and 10 deg (amplitudes 16 and 18 cm) at equal weights: the phasor mean, just east
// of north, not a phase near 180.
TEST_F(TideDb, GlobalPhasesAcrossNorth) {
  WorkingFolder wf(dir.path());
  dir.write("M2.legi", global_text(3, 3, 0.0, {}, 0.0, false, [](int i, int) { return i == 1 ? 350.0 : 10.0; }));
  TideDbOut o;
  Console con;
  const Array1<real> x = vals({50}), y = vals({0});
  tide_db_global("LEPROVOST", "", 1, x, y, 1, names({"M2"}), o);
  const double d = M_PI / 18.0;  // 10 deg
  EXPECT_NEAR(o.phase(1, 1), std::atan2(std::sin(d), 17.0 * std::cos(d)) * 180.0 / M_PI, 1e-3);
  EXPECT_NEAR(o.amp(1, 1), std::hypot(std::sin(d), 17.0 * std::cos(d)) / 100.0, 1e-6);
}

// Refusals: a FES name that is neither FES95 nor FES2004 without constituents; a missing file;
// different undefined values.
TEST_F(TideDb, GlobalBadInput) {
  WorkingFolder wf(dir.path());
  const Array1<real> x = vals({50}), y = vals({50});
  std::string text = fatal([&] {
    TideDbOut o;
    tide_db_global("FES99", "", 1, x, y, 0, names({}), o);
  });
  EXPECT_TRUE(contains(text, "ERROR: Invalid Tidal Database Name\n")) << text;
  text = fatal([&] {
    TideDbOut o;
    tide_db_global("LEPROVOST", "db/", 1, x, y, 1, names({"LDA2"}), o);
  });
  EXPECT_TRUE(contains(text, "ERROR: Could not find tidal database file:\n" + dir.file("db/LDA.legi") + "\n")) << text;
  dir.write("M2.legi", "0 100\n0 100\n100 100\n2 2\n99999 -99999\n");
  text = fatal([&] {
    TideDbOut o;
    tide_db_global("LEPROVOST", "", 1, x, y, 1, names({"M2"}), o);
  });
  EXPECT_TRUE(contains(text, "ERROR: UNDEFa <> UNDEFp\n")) << text;
  dir.write("M2.legi", "0 100\n0 100\n100 100\n2000000000 2000000000\n99999 99999\n1 2\n");
  text = fatal([&] {
    TideDbOut o;
    tide_db_global("LEPROVOST", "", 1, x, y, 1, names({"M2"}), o);
  });
  EXPECT_TRUE(contains(text, "Could not read the amplitudes of columns 1 to 30 of row 1")) << text;
}

}  // namespace
