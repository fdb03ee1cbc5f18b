// Boundary initialisation: boundary strings from Boundary ID files, model data files and mesh
// nodestrings; forcing series from TSD, XYS and model data files; the set-up of kinds 1 to 6; the
// cell-string and wall-face lists; the summary and the Boundary ID file of a whole run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/fatal.hpp"
#include "boundary/bnd_init.hpp"
#include "boundary/bnd_print.hpp"
#include "boundary/bnd_series.hpp"
#include "boundary/bnd_strings.hpp"
#include "boundary/bnd_vars.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_vars.hpp"
#include "datafile/datafile.hpp"
#include "grid/grid_vars.hpp"
#include "run/run_setup.hpp"
#include "support/module_reset.hpp"
#include "support/test_grid.hpp"
#include "support/run_in_process.hpp"
#include "support/testutil.hpp"

namespace {
using namespace tav;
using tavtest::Console;
using tavtest::contains;
using tavtest::TempDir;

using Entries = std::vector<std::pair<int, int>>;  // (full-grid cell, direction code 1 N 2 E 3 S 4 W)

class BndInit : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    diag.file = dir.file("TAV_DIAG.txt");
    run.flow_path = dir.folder();
    bnd.work.start_day = bnd_start_day(kRun.start);
  }
  // The run of every test: gravity 9.81, start 1 January 2020 at midnight.
  static constexpr BndInitRun kRun{9.81f, {2020, 1, 1, 0, 0, 0}};
  static void init() { bnd_init(kRun); }
  void TearDown() override { card_file.close(); }
  // A 3 x 3 grid of 100 m cells, bed -10 m; full ids 1..3 on the south row, west to east.
  void grid33() { tavtest::cart_rows({"...", "...", "..."}, 100.0, -10.0); }
  void cards(const std::string& text) {
    Console con;
    card_file.open_text(text, "t.tacards");
    run_read_cards(card_file);
  }
  // The console text of a call that stops the run.
  std::string fatal(const std::function<void()>& f) {
    Console con;
    EXPECT_THROW(f(), FatalError);
    return con.text();
  }
  static Entries entries(const BndStringRec& r) {
    Entries e;
    for (int j = 1; j <= r.cs_ncells; ++j)
      e.emplace_back(grid.idfull(r.cs_cells(j)), grid.geom_idir(r.cs_faces(j), r.cs_cells(j)));
    return e;
  }
  static BndStringRec string_rec(const std::string& file, int id, const std::string& path = "", int type = 1) {
    BndStringRec r;
    r.str_file = file;
    r.bid = id;
    r.str_path = path.empty() ? std::to_string(id) : path;
    r.str_type = type;
    return r;
  }
  TempDir dir;
};

const std::string kStrings =
    "4 !# of strings\n3\n1\n4\n7\n5\n7 4 1 2 3\n1\n9, ignored\n2\n1 2 rest ignored\n";

// Cellstrings of a Boundary ID file: interior cells take every open face (a corner gives two
// entries), end cells the open faces in the directions their inner neighbour meets the edge, a
// single cell its own open faces.
TEST_F(BndInit, CellstringsOfABoundaryIdFile) {
  grid33();
  const std::string f = dir.write("s.bid", kStrings);
  const std::vector<std::pair<int, Entries>> cases{
      {1, {{1, 4}, {4, 4}, {7, 4}}},
      {2, {{7, 4}, {4, 4}, {1, 3}, {1, 4}, {2, 3}, {3, 3}}},
      {3, {{9, 1}, {9, 2}}},
      {4, {{1, 3}, {2, 3}}},
  };
  for (const auto& [id, want] : cases) {
    BndStringRec r = string_rec(f, id);
    bnd_read_cellstring(r, "  Boundary: test");
    EXPECT_EQ(entries(r), want) << "string " << id;
  }
  // Boundary ID 0 takes the number from the path.
  BndStringRec r = string_rec(f, 0, "3");
  bnd_read_cellstring(r, "");
  EXPECT_EQ(r.bid, 3);
  EXPECT_EQ(r.cs_ncells, 2);
}

// A string of one cell takes the open faces with the grid behind them: at the ends of a channel
// one cell wide only the end face, not the two faces along its sides.
TEST_F(BndInit, OneCellStringsOfNarrowGrids) {
  const std::string f = dir.write("s.bid", "2\n1\n1\n1\n3\n");
  tavtest::cart_rows({"..."}, 10.0, -2.0);
  const std::vector<std::pair<int, Entries>> cases{{1, {{1, 4}}}, {2, {{3, 2}}}};
  for (const auto& [id, want] : cases) {
    BndStringRec r = string_rec(f, id);
    bnd_read_cellstring(r, "");
    EXPECT_EQ(entries(r), want) << "string " << id;
  }
}

// A cellstring of a model data file: the full-grid ids of "Cells" in the group at the path.
TEST_F(BndInit, CellstringOfAModelDataFile) {
  grid33();
  const std::string f = dir.file("bc.h5");
  {
    xid fid = -1, g = -1, e = -1;
    ASSERT_GE(datafile_create(f, true, fid), 0);
    ASSERT_GE(group_create_generic(fid, "BC/Cellstring #2", g), 0);
    const std::vector<std::int32_t> cells{3, 6, 9};
    ASSERT_GE(prop_write_int(g, "Cells", 3, cells, -1), 0);
    ASSERT_GE(group_create_generic(fid, "BC/Empty #3", e), 0);
    group_close(e);
    group_close(g);
    datafile_close(fid);
  }
  BndStringRec r = string_rec(f, 2, "BC/Cellstring #2");
  bnd_read_cellstring(r, "");
  EXPECT_EQ(entries(r), (Entries{{3, 2}, {6, 2}, {9, 2}}));
  BndStringRec e = string_rec(f, 3, "BC/Empty #3");
  const std::string text = fatal([&] { bnd_read_cellstring(e, "  Boundary: flux 1"); });
  EXPECT_TRUE(contains(text, "ERROR: Could not read the cells of a cell string\n  No dataset \"Cells\" in the group\n"
                             "  File " + f + "\n  Path BC/Empty #3\n  Boundary: flux 1\n"))
      << text;
}

// Bad strings stop the run naming the file and the value.
TEST_F(BndInit, BadStringsStopTheRun) {
  grid33();
  const std::string s = dir.write("s.bid", kStrings);
  const std::string three = dir.write("three.bid", "3\n1\n1\n1\n2\n1\n3\n");
  const std::string bad = dir.write("bad.bid", "1\n2\n1 10\n");
  const std::string centre = dir.write("centre.bid", "1\n1\n5\n");
  const std::string caps = dir.write("S.BID", kStrings);
  const std::string shortf = dir.write("short.bid", "1\n3\n1 2\n");
  struct Case {
    BndStringRec r;
    std::string want;
  };
  const std::vector<Case> cases{
      {string_rec(three, 4), "ERROR: Boundary ID number is larger than the number of\n  strings in the Boundary ID File:\n" +
                                 three + "\n  Boundary ID: 4, strings: 3\n"},
      {string_rec(three, -1), "ERROR: Could not read Boundary ID File:\n" + three},
      {string_rec(bad, 1), "ERROR: Problem mapping cell from full grid to active\n  Cell: 10\n"},
      {string_rec(centre, 1), "ERROR: Boundary string has no boundary entries\n"},
      {string_rec(caps, 1), "ERROR: Unsupported boundary string file type:\n" + caps},
      {string_rec(shortf, 1), "ERROR: Could not read Boundary ID File:\n" + shortf + "\n  Id 3 of 3 missing"},
      {string_rec(dir.file("none.bid"), 1), "ERROR: Could not find the Boundary ID file:\n"},
      {string_rec(s, 1, "", 3), "ERROR: Invalid boundary string type\n"},
      {string_rec(s, 1, "", 2), "ERROR: Nodestrings are only supported on unstructured grids\n"},
  };
  for (Case c : cases) {
    const std::string text = fatal([&] { bnd_read_cellstring(c.r, "  Boundary: test 1"); });
    EXPECT_TRUE(contains(text, c.want)) << text;
  }
}

// Nodestrings of the mesh: m nodes give m - 1 entries, each the face joining its two nodes; an id
// beyond the mesh's nodestrings and a cross-shore boundary on a mesh stop the run.
TEST_F(BndInit, NodestringsOfAMesh) {
  tavtest::Mesh m;
  m.nodes = {{0, 0, 1}, {10, 0, 1}, {20, 0, 1}, {0, 10, 1}, {10, 10, 1}, {20, 10, 1}};
  m.elements = {{1, 2, 5}, {1, 5, 4}, {2, 3, 6}, {2, 6, 5}};
  m.strings = {{1, 2, 3}, {3, 6, 5}};
  tavtest::read_grid_text(tavtest::kMesh, tavtest::mesh_text(m), dir, true, "mesh.2dm");
  const std::string f = dir.file("mesh.2dm");
  for (int id : {1, 2}) {
    BndStringRec r = string_rec(f, id, "", 2);
    bnd_read_cellstring(r, "");
    ASSERT_EQ(r.cs_ncells, 2) << id;
    const auto& nodes = m.strings[static_cast<std::size_t>(id - 1)];
    for (int s = 1; s <= 2; ++s) {
      const int c = r.cs_cells(s), k = r.cs_faces(s);
      const int a = grid.cell2node(k, c), b = grid.cell2node(k == grid.ncface(c) ? 1 : k + 1, c);
      EXPECT_EQ(std::min(a, b), std::min(nodes[s - 1], nodes[s])) << id << " " << s;
      EXPECT_EQ(std::max(a, b), std::max(nodes[s - 1], nodes[s])) << id << " " << s;
      EXPECT_GT(grid.cell2cell(k, c), grid.ncells);
    }
  }
  // A nodestring of a Boundary ID file whose nodes 1 and 6 are not joined by a face.
  const std::string diag16 = dir.write("n.bid", "1\n2\n1 6\n");
  BndStringRec r3 = string_rec(diag16, 1, "", 2);
  EXPECT_TRUE(contains(fatal([&] { bnd_read_cellstring(r3, "  Boundary: test"); }),
                       "ERROR: Segment of a nodestring matches no face of an active cell\n  Nodes: 1 6\n  File: " +
                           diag16));
  BndStringRec r4 = string_rec(f, 3, "", 2);
  EXPECT_TRUE(contains(fatal([&] { bnd_read_cellstring(r4, ""); }), "ERROR: Boundary ID does not exist\n  Boundary ID: 3"));
  BndStringRec c1 = string_rec(f, 1, "", 1);
  EXPECT_TRUE(contains(fatal([&] { bnd_read_cellstring(c1, ""); }), "ERROR: Only nodestrings allowed in *.2dm files"));
  BndXshoreRec& x = bnd_xshore_grow();
  static_cast<BndStringRec&>(x) = string_rec(f, 1, "", 2);
  EXPECT_TRUE(contains(fatal(init), "ERROR: Cross-shore boundary condition not supported\n"));
}

// Forcing series: TSD times in hours from the run start, XMDF by an extension that begins "h5",
// XMDF velocities as means of the side datasets, and the faults of each reader.
TEST_F(BndInit, ForcingSeries) {
  grid33();
  auto tsd = [&](const std::string& date, const std::string& rows) {
    return dir.write("c.tsd", "TIME_SERIES\n'Q' 'Unassigned' 2 0 '" + date + "'\n" + rows);
  };
  int n = 0;
  Array1<real> t, q;
  bnd_read_flux_series(tsd("01/01/2020 00:00:00", "0 1\n7200 2\n"), "", "", false, n, t, q);
  ASSERT_EQ(n, 2);
  EXPECT_FLOAT_EQ(t(2), 2.0f);
  EXPECT_FLOAT_EQ(q(2), 2.0f);
  bnd_read_wse_series(tsd("12/31/2019 00:00:00", "0 1\n7200 2\n"), "", "", n, t, q);
  EXPECT_FLOAT_EQ(t(2), -22.0f);

  const std::string h5x = dir.file("c.h5x");
  {
    xid fid = -1, g = -1, sub = -1;
    ASSERT_GE(datafile_create(h5x, true, fid), 0);
    ASSERT_GE(group_create_generic(fid, "Q", g), 0);
    const std::vector<float> times{0, 1}, flow{5, 6};
    ASSERT_GE(prop_write_float(g, "Times", 2, times, -1), 0);
    ASSERT_GE(prop_write_float(g, "Flow", 2, flow, -1), 0);
    group_close(g);
    ASSERT_GE(group_create_generic(fid, "V", g), 0);
    ASSERT_GE(prop_write_float(g, "Times", 2, times, -1), 0);
    const std::pair<const char*, float> sides[] = {{"Left", 1.0f}, {"Right", 3.0f}, {"Top", -1.0f}, {"Bottom", 1.0f}};
    for (const auto& [side, value] : sides) {
      ASSERT_GE(group_create_generic(g, side, sub), 0);
      const std::vector<float> v{value, value};
      for (int id : {1, 4}) ASSERT_GE(prop_write_float(sub, "Velocity_" + std::to_string(id), 2, v, -1), 0);
      if (std::string(side) != "Right") {
        ASSERT_GE(prop_write_float(sub, "Velocity_7", 2, v, -1), 0);
      }
      group_close(sub);
    }
    group_close(g);
    datafile_close(fid);
  }
  bnd_read_flux_series(h5x, "Q", "", false, n, t, q);
  ASSERT_EQ(n, 2);
  EXPECT_FLOAT_EQ(q(1), 5.0f);

  Array1<int> cells(2);
  cells(1) = 1;
  cells(2) = 4;
  Array2<real> u, v;
  bnd_read_mwsevel_series(h5x, "V", "", 2, cells, n, t, u, v);
  ASSERT_EQ(n, 2);
  EXPECT_FLOAT_EQ(u(2, 2), 2.0f);
  EXPECT_FLOAT_EQ(v(2, 2), 0.0f);

  cells(2) = 2;  // no Velocity_2 anywhere
  EXPECT_TRUE(contains(fatal([&] { bnd_read_mwsevel_series(h5x, "V", "", 2, cells, n, t, u, v); }),
                       "ERROR: Dataset not found:\nVelocity_2\n   File:\n" + h5x + "\n Path:\nV\n"));
  cells(2) = 7;  // only Right lacks it
  EXPECT_TRUE(contains(fatal([&] { bnd_read_mwsevel_series(h5x, "V", "", 2, cells, n, t, u, v); }),
                       "ERROR: Problem reading Multiple WSE-Vel BC\n  Dataset: Right/Velocity_7\n"));

  const std::string caps = dir.write("C.TSD", "TIME_SERIES\n'Q' 'U' 2 0 '01/01/2020'\n0 1\n");
  const std::string back = tsd("01/01/2020", "0 1\n3600 2\n3600 3\n");
  const std::string xys = dir.write("w.xys", "XYS 1 2 \"w\"\n0 1\n1 2\n");
  struct Case {
    std::function<void()> call;
    std::string want;
  };
  const std::vector<Case> cases{
      {[&] { bnd_read_flux_series(caps, "", "  Boundary: flux 1", false, n, t, q); },
       "ERROR: Unsupported boundary forcing file type:\n" + caps + "\n  File must be *.h5, *.xys or *.tsd"},
      {[&] { bnd_read_mwse_series(xys, "", "  Boundary: multiple water level 1", 2, cells, n, t, u); },
       "ERROR: Unsupported boundary forcing file type:\n" + xys + "\n  File must be *.h5 or *.tsd"},
      {[&] { bnd_read_flux_series(back, "", "  Boundary: flux 1", false, n, t, q); },
       "ERROR: Boundary forcing times do not ascend\n  File: " + back + "\n  Path:\n  Point 3: 1.000000 after 1.000000"},
      {[&] { bnd_read_flux_series(back, "", "  Boundary: flux 1", true, n, t, q); },
       "ERROR: Boundary forcing rating-curve stages do not ascend\n"},
      {[&] { bnd_read_flux_series(h5x, "Nowhere", "  Boundary: flux 1", false, n, t, q); },
       "ERROR: Could not read boundary forcing data\n  File: " + h5x + "\n  Path: Nowhere\n  Dataset: Times\n"},
      {[&] { bnd_read_mwse_series(back, "", "  Boundary: multiple water level 1", 2, cells, n, t, u); },
       "ERROR: Problem reading multiple wse data\n"},
  };
  for (const Case& c : cases) {
    const std::string text = fatal(c.call);
    EXPECT_TRUE(contains(text, c.want)) << text;
    EXPECT_TRUE(contains(text, "  Boundary: ")) << text;
  }
}

// Set-up of kinds 1 to 6 from the cards: phase lags of a harmonic string under an incident
// angle, flux units and directions, smoothing widths written back, the removal of a multiple
// water-level boundary repeated by a water-level and velocity boundary.
TEST_F(BndInit, KindsOneToSix) {
  tavtest::cart_rows({"...", "...", "..."}, 100.0, -10.0);
  dir.write("s.bid", "4\n3\n1 2 3\n3\n3 6 9\n3\n7 8 9\n10\n1 2 3 1 2 3 1 2 3 1\n");
  dir.write("q.xys", "XYS 1 3 \"q\"\n0 1\n1 4\n2 1\n");
  cards("BOUNDARY_BEGIN\nCELLSTRING s.bid 1\nHARMONIC_BEGIN\nHARMONIC 28.984104 0.5 0\nINCIDENT_ANGLE 90\nEND\n"
        "BOUNDARY_END\n"
        "BOUNDARY_BEGIN\nCELLSTRING s.bid 2\nFLUX_BEGIN\nFLUX_VALUE 2.0 ft^3/s/boundary\nEND\nBOUNDARY_END\n"
        "BOUNDARY_BEGIN\nCELLSTRING s.bid 3\nFLUX_BEGIN\nFLUX_VALUE 2.0 m^3/s/cell\nINFLOW_DIRECTION 45\nEND\n"
        "BOUNDARY_END\n"
        "BOUNDARY_BEGIN\nCELLSTRING s.bid 1\nFLUX_BEGIN\nFLUX_CURVE q.xys\nTIME_SMOOTH_ITER 1\nTIME_SMOOTH_WIDTH 2\n"
        "ORDER 3\nEND\nBOUNDARY_END\n");
  ASSERT_EQ(bnd.ntide, 1);
  ASSERT_EQ(bnd.nflux, 3);
  init();

  const BndTidalRec& h = bnd.tidal(1);
  EXPECT_FLOAT_EQ(h.tide_angle, 0.0f);
  ASSERT_EQ(h.tide_lag.size(1), 3);
  const real lag2 = 100.0f / std::sqrt(9.81f * 10.0f) / 3600.0f;
  EXPECT_NEAR(lag2, 0.00280455f, 1e-8f);
  // Reference cell n/2 = 1: the lags grow from it along x.
  EXPECT_FLOAT_EQ(h.tide_lag(1, 1), 0.0f);
  EXPECT_NEAR(h.tide_lag(2, 1), 0.00141873f, 1e-7f);
  EXPECT_NEAR(h.tide_lag(3, 1) / h.tide_speed(1), 0.00560910f, 1e-7f);

  const BndFluxRec& f1 = bnd.flux(1);
  EXPECT_NEAR(f1.flux_const, 0.056633696f, 1e-8f);
  EXPECT_FLOAT_EQ(f1.flux_dir, 180.0f);  // east edge: direction code 2
  const BndFluxRec& f2 = bnd.flux(2);
  EXPECT_FLOAT_EQ(f2.flux_const, 6.0f);  // 2.0 per cell on 3 entries
  const BndFluxRec& f3 = bnd.flux(3);
  EXPECT_FLOAT_EQ(f3.flux_dir, 90.0f);  // south edge: direction code 3
  EXPECT_EQ(f3.ts_smooth_width, 3);
  EXPECT_EQ(f3.ts_order, 2);
  EXPECT_FLOAT_EQ(f3.ts_values(1), 3.0f);  // per cell, times 3 entries
  EXPECT_FLOAT_EQ(f3.ts_values(2), 6.0f);  // (1 + 4 + 1) / 3 per cell

  const std::vector<std::string> lines = bnd_print_lines();
  auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  EXPECT_TRUE(has("      Flux Value:                0.200E+01"));
  EXPECT_TRUE(has("      Flux Input Units:          ft^3/s/boundary"));
  EXPECT_TRUE(has("      Direction:                 270.000 deg")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(has("      Incident Direction:        90.000 deg"));
  EXPECT_TRUE(has("    Harmonic Boundary:          1"));

  // Ten entries: 2.0 m^3/s/cell becomes 20.0.
  SetUp();
  tavtest::cart_rows({"..........", ".........."}, 100.0, -10.0);
  dir.write("s.bid", "1\n10\n1 2 3 4 5 6 7 8 9 10\n");
  cards("BOUNDARY_BEGIN\nCELLSTRING s.bid 1\nFLUX_BEGIN\nFLUX_VALUE 2.0 m^3/s/cell\nEND\nBOUNDARY_END\n");
  init();
  EXPECT_EQ(bnd.flux(1).cs_ncells, 10);
  EXPECT_FLOAT_EQ(bnd.flux(1).flux_const, 20.0f);
  const std::vector<std::string> l2 = bnd_print_lines();
  EXPECT_NE(std::find(l2.begin(), l2.end(), "      Boundary Cells:               10"), l2.end());
  EXPECT_NE(std::find(l2.begin(), l2.end(), "      Flux Input Units:          m^3/s/cell"), l2.end());
}

// A multiple water-level boundary on the path of a water-level and velocity boundary is dropped.
TEST_F(BndInit, RepeatedMultipleWaterLevelIsDropped) {
  grid33();
  const std::string f = dir.file("m.h5");
  {
    xid fid = -1, g = -1, sub = -1;
    ASSERT_GE(datafile_create(f, true, fid), 0);
    ASSERT_GE(group_create_generic(fid, "B", g), 0);
    const std::vector<std::int32_t> cells{1, 2, 3};
    ASSERT_GE(prop_write_int(g, "Cells", 3, cells, -1), 0);
    const std::vector<float> times{0, 1}, v{0.5f, 0.5f};
    ASSERT_GE(prop_write_float(g, "Times", 2, times, -1), 0);
    for (const char* side : {"WSE", "Left", "Right", "Top", "Bottom"}) {
      ASSERT_GE(group_create_generic(g, side, sub), 0);
      for (int id : {1, 2, 3})
        ASSERT_GE(prop_write_float(sub, (std::string(side) == "WSE" ? "WaterLevel_" : "Velocity_") + std::to_string(id),
                                   2, v, -1),
                  0);
      group_close(sub);
    }
    group_close(g);
    datafile_close(fid);
  }
  cards("BOUNDARY_BEGIN\nCELLSTRING m.h5 B\nWSE_BEGIN\nWSE_DATA m.h5 B\nEND\nBOUNDARY_END\n"
        "BOUNDARY_BEGIN\nCELLSTRING m.h5 B\nWSE_BEGIN\nWSE_DATA m.h5 B\nEND\nVEL_BEGIN\nVEL_DATA m.h5 B\nEND\n"
        "BOUNDARY_END\n");
  ASSERT_EQ(bnd.nmwse, 1);
  ASSERT_EQ(bnd.nmwsevel, 1);
  init();
  EXPECT_EQ(bnd.nmwse, 0);
  EXPECT_EQ(bnd.mwse.size(), 0);
  EXPECT_EQ(bnd.nstr, 1);
  EXPECT_EQ(bnd.cellstring(1).kind, kBndMwsevel);
  EXPECT_FLOAT_EQ(bnd.mwsevel(1).vts_u(2, 3), 0.5f);
  const std::vector<std::string> lines = bnd_print_lines();
  const std::vector<std::string> want{"    Multiple Water Level and Velocity Boundary:  1",
                                      "      Boundary Cells:                3",
                                      "      WSE Data:",
                                      "        File:                   " + f,
                                      "        Path:                   B",
                                      "        Time Steps:                2"};
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 2), std::vector<std::string>(want.begin(), want.begin() + 1));
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.begin() + 9), std::vector<std::string>(want.begin() + 1, want.end()));
}

// Smoothing of multiple water levels along the string runs from a width of 3; a width of 2 leaves
// the levels (1, 4, 1 at every time of a TSD file) as read.
TEST_F(BndInit, MultipleLevelsSmoothedAlongTheString) {
  for (const auto& [width, middle] : std::vector<std::pair<int, real>>{{2, 4.0f}, {3, 2.0f}}) {
    SetUp();
    grid33();
    BndMwseRec& r = bnd_mwse_grow();
    static_cast<BndStringRec&>(r) = string_rec(dir.write("r.bid", "1\n3\n1 2 3\n"), 1);
    r.data_file = dir.write("m.tsd", "'L' 'U' 4 0 '01/01/2020'\n0 1 4 1\n3600 1 4 1\n");
    r.sp_smooth_iter = 1;
    r.sp_smooth_width = width;
    init();
    ASSERT_EQ(r.ts_npts, 2);
    EXPECT_FLOAT_EQ(r.ts_times(2), 1.0f);
    EXPECT_FLOAT_EQ(r.ts_values(2, 2), middle) << width;
    EXPECT_FLOAT_EQ(r.ts_values(2, 1), 1.0f) << width;
    EXPECT_EQ(r.sp_smooth_width, width);
  }
}

// Lists: on a 3 x 3 grid a string on one side leaves 9 wall faces, ordered by cell then face; no
// boundaries leave all 12 edge faces.
TEST_F(BndInit, CellStringAndWallFaceLists) {
  grid33();
  init();
  EXPECT_EQ(bnd.nstr, 0);
  EXPECT_EQ(bnd.ncell, 12);

  SetUp();
  grid33();
  dir.write("s.bid", kStrings);
  cards("BOUNDARY_BEGIN\nCELLSTRING s.bid 1\nWSE_BEGIN\nWSE_CONSTANT 0.5\nEND\nBOUNDARY_END\n");
  init();
  ASSERT_EQ(bnd.nstr, 1);
  EXPECT_EQ(bnd.cellstring(1).kind, kBndWse);
  EXPECT_EQ(bnd.cellstring(1).ncells, 3);
  ASSERT_EQ(bnd.ncell, 9);
  for (int m = 2; m <= bnd.ncell; ++m) {
    const int a = bnd.icell(m - 1), b = bnd.icell(m);
    EXPECT_TRUE(a < b || (a == b && bnd.kface(m - 1) < bnd.kface(m))) << m;
  }
  for (int m = 1; m <= bnd.ncell; ++m) EXPECT_NE(grid.geom_idir(bnd.kface(m), bnd.icell(m)), 4) << m;
  // A single water-level string of 3 entries keeps its correction switch.
  EXPECT_TRUE(bnd.wse(1).wse_corr_on);
}

// The legacy pairing of tidal cell strings and constituents, and the refusal of the kinds whose
// initialisation is not built yet.
TEST_F(BndInit, PairingChecksAndUnbuiltKinds) {
  grid33();
  dir.write("s.bid", kStrings);
  cards("TIDAL_CELLSTRING s.bid 1\n");
  std::string text = fatal(init);
  EXPECT_TRUE(contains(text, "ERROR: Missing tidal constituents for cell string\nTread= T  Tide_read=F\n")) << text;

  SetUp();
  grid33();
  cards("BOUNDARY_BEGIN\nCELLSTRING s.bid 1\nHARMONIC_BEGIN\nHARMONIC 30 0.5 90\nEND\nBOUNDARY_END\n"
        "TIDAL_CONSTITUENTS_BEGIN\nTIDAL_CONSTITUENT_M2 0.5 30.0\nTIDAL_CONSTITUENTS_END\n");
  ASSERT_EQ(bnd.ntide, 2);
  {
    Console con;
    init();
    EXPECT_TRUE(contains(con.text(), "WARNING: Missing cell string for tidal constituents\n"
                                     "  Tidal constituents will be ignored\n"))
        << con.text();
  }
  EXPECT_EQ(bnd.ntide, 0);
  EXPECT_EQ(bnd.nstr, 0);

  SetUp();
  grid33();
  nest_parent_grow().par_ctl_file = dir.file("parent.tacards");
  BndNestWseRec& t = bnd_nest_wse_grow();
  t.bid = 2;
  t.str_file = dir.file("s.bid");
  t.parent_id = 1;
  text = fatal(init);
  EXPECT_TRUE(contains(text, "ERROR: Could not find parent control file:\n" + dir.file("parent.tacards") + "\n"))
      << text;

  // A tidal-database boundary is set up: a record without a database name is refused by name.
  SetUp();
  grid33();
  BndTdbWseRec& d = bnd_tdb_wse_grow();
  d.bid = 2;
  d.str_type = 1;
  d.str_file = dir.file("s.bid");
  text = fatal(init);
  EXPECT_TRUE(contains(text, "ERROR: Invalid Tidal Database Name\n")) << text;
}

// A cross-shore string is turned to start at its deep end, cells and faces together.
TEST_F(BndInit, CrossShoreStringStartsDeep) {
  tavtest::read_grid_text(tavtest::kCartesian, tavtest::cart_text(3, 2, 100, 100, {1, 2, 5, 1, 2, 5}), dir);
  dir.write("x.bid", "2\n3\n1 2 3\n3\n4 5 6\n");
  cards("CROSS-SHORE_CELLSTRING x.bid 1\nCROSS_SHORE_CELLSTRING x.bid 2\n");
  ASSERT_EQ(bnd.nxshore, 2);
  init();
  EXPECT_EQ(entries(bnd.xshore(1)), (Entries{{3, 3}, {2, 3}, {1, 3}}));
  EXPECT_EQ(entries(bnd.xshore(2)), (Entries{{6, 1}, {5, 1}, {4, 1}}));
  EXPECT_EQ(bnd.xshore(2).xs_wse_cell.size(), 3);
  EXPECT_EQ(bnd.cellstring(1).kind, kBndXshore);
  EXPECT_EQ(bnd.cellstring(1).cells(1), bnd.xshore(1).cs_cells(1));
}

// A tidal string whose mean depth is not positive under an incident angle stops the run.
TEST_F(BndInit, TidalStringWithoutDepth) {
  tavtest::cart_rows({"..."}, 100.0, 1.0);
  dir.write("r.bid", "1\n3\n1 2 3\n");
  cards("BOUNDARY_BEGIN\nCELLSTRING r.bid 1\nHARMONIC_BEGIN\nHARMONIC 30 0.5 90\nINCIDENT_ANGLE 90\nEND\n"
        "BOUNDARY_END\n");
  const std::string text = fatal(init);
  EXPECT_TRUE(contains(text, "ERROR: Tidal boundary with an incident direction has no depth along its string\n"))
      << text;
  EXPECT_TRUE(contains(text, "  Boundary: tidal 1, Boundary ID 1 of ")) << text;
}

// Whole runs: flux, harmonic and single water-level boundaries on ".bid" strings print the same
// "  Boundaries" block on the console and in the log, and OUTPUT_ASCII_INPUT writes bay.bid,
// whose strings give the same entries when read back.
TEST(BndInitProgram, SummaryAndBoundaryIdFile) {
  TempDir dir;
  std::string depths;
  for (int k = 0; k < 12; ++k) depths += "10\n";
  dir.write("bay_grid.cart", "GRID_TYPE REGULAR\nGRID_NUMBER_CELLS_X 4\nGRID_NUMBER_CELLS_Y 3\nGRID_RESOLUTION_X 100\n"
                             "GRID_RESOLUTION_Y 100\nGRID_DEPTHS_BEGIN\n" + depths + "GRID_DEPTHS_END\n");
  // West side (cells 5 and 9), east side, south row.
  dir.write("strings.bid", "3\n2\n5 9\n3\n4 8 12\n3\n1 2 3\n");
  // Boundary IDs of the flux, harmonic and water-level strings in `file`.
  auto deck = [](const std::string& file, int q, int h, int w) {
    auto cs = [&](int id) { return "BOUNDARY_BEGIN\nCELLSTRING " + file + " " + std::to_string(id) + "\n"; };
    return "GRID_FILE bay_grid.cart\nHYDRO_TIMESTEP 60\nDURATION_RUN 0.05\nOUTPUT_ASCII_INPUT ON\n" + cs(q) +
           "FLUX_BEGIN\nFLUX_VALUE 2.0 ft^3/s/boundary\nEND\nBOUNDARY_END\n" + cs(h) +
           "HARMONIC_BEGIN\nHARMONIC 28.984104 0.05 0\nEND\nBOUNDARY_END\n" + cs(w) +
           "WSE_BEGIN\nWSE_CONSTANT 0.0\nEND\nBOUNDARY_END\nEND_PARAMETERS\n";
  };
  dir.write("bay.tacards", deck("strings.bid", 1, 3, 2));
  auto r = tavtest::run_in_process("bay.tacards", dir.path().string());
  EXPECT_EQ(r.status, 0) << r.output;
  const auto block = tavtest::boundary_summary;
  const std::vector<std::string> con = block(r.output);
  const std::vector<std::string> log = block(tavtest::read_file(dir.file("TAV_DIAG.txt")));
  ASSERT_GT(con.size(), 20u) << r.output;
  EXPECT_EQ(con, log);
  EXPECT_TRUE(contains(r.output, "      Flux Value:                0.200E+01\n")) << r.output;
  EXPECT_TRUE(contains(r.output, "    Harmonic Boundary:          1\n")) << r.output;
  EXPECT_TRUE(contains(r.output, "    Single Water Level Boundary:  1\n")) << r.output;

  const std::string bid = tavtest::read_file(dir.file("bay.bid"));
  EXPECT_EQ(bid.rfind(" 3    !# of cellstrings\n", 0), 0u) << bid;
  EXPECT_TRUE(contains(bid, " 2    \n 5      \n 9      \n")) << bid;

  // Read back: the same entries, and bay.bid, a string file of the run, is not written over.
  const std::string before = bid;
  // The file lists the strings in kind order: flux, tidal, single water level.
  dir.write("bay.tacards", deck("bay.bid", 1, 2, 3));
  r = tavtest::run_in_process("bay.tacards", dir.path().string());
  EXPECT_EQ(r.status, 0) << r.output;
  auto no_files = [](std::vector<std::string> b) {
    std::erase_if(b, [](const std::string& l) { return contains(l, "Cellstring File:") || contains(l, "Cellstring Path:"); });
    return b;
  };
  EXPECT_EQ(no_files(block(r.output)), no_files(con));
  EXPECT_TRUE(contains(r.output, "WARNING: Boundary ID file not written\n")) << r.output;
  EXPECT_EQ(tavtest::read_file(dir.file("bay.bid")), before);
}

// A one-row channel open at its east end, one-cell-wide channels kept wet: the wet/dry pass finds
// the ghost cells behind its walls dry, so the weighted least-squares fit of a wall cell has only its east and west neighbours, on
// one line through its centre, and falls back to Green-Gauss with the warning.
TEST(BndInitProgram, OneRowChannelWallsAreDry) {
  TempDir dir;
  dir.write("ch_grid.cart", "GRID_TYPE REGULAR\nGRID_NUMBER_CELLS_X 4\nGRID_NUMBER_CELLS_Y 1\nGRID_RESOLUTION_X 10\n"
                            "GRID_RESOLUTION_Y 10\nGRID_DEPTHS_BEGIN\n5\n5\n5\n5\nGRID_DEPTHS_END\n");
  dir.write("east.bid", "1\n1\n4\n");
  dir.write("ch.tacards", "GRID_FILE ch_grid.cart\nHYDRO_TIMESTEP 60\nDURATION_RUN 0.02\n"
                          "SPATIAL_DERIVATIVE_SCHEME CBWLSFS\nNARROW_CHANNELS ON\nBOUNDARY_BEGIN\nCELLSTRING east.bid 1\nWSE_BEGIN\n"
                          "WSE_CONSTANT 0.0\nEND\nBOUNDARY_END\nEND_PARAMETERS\n");
  const auto r = tavtest::run_in_process("ch.tacards", dir.path().string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(contains(r.output, "WARNING: Problem in Cell-based weighted least-squares method\n  Ill conditioned matrix\n"
                                 "  Cell: 1\n  Calculating using CBGG\n"))
      << r.output;
}

}  // namespace
