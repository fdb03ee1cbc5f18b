// Boundary cards and blocks read through the card loop: the kind each block gives, the values
// its sub-blocks store, the faults that stop the run, the line limits of blocks and sub-blocks,
// and whole runs of the program on decks with boundary blocks.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "boundary/bnd_init.hpp"
#include "boundary/bnd_vars.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/run_vars.hpp"
#include "grid/grid_cards.hpp"
#include "grid/grid_vars.hpp"
#include "run/run_setup.hpp"
#include "support/module_reset.hpp"
#include "support/run_in_process.hpp"
#include "support/testutil.hpp"

namespace {
using namespace tav;
using tavtest::Console;
using tavtest::TempDir;

using tavtest::contains;

class BndCards : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    diag.file = dir.file("TAV_DIAG.txt");
    run.flow_path = dir.folder();
    run.flow_name = dir.folder() + "t_mp.h5";
    dir.write("b.bid", "1\n2\n");
  }
  void TearDown() override { card_file.close(); }
  // Reads a card file through the card loop; returns the console text.
  std::string read(const std::string& text) {
    Console con;
    card_file.open_text(text, "t.tacards");
    run_read_cards(card_file);
    return con.text();
  }
  // The console text of a run stopped while reading the card file.
  std::string fatal(const std::string& text) {
    Console con;
    card_file.open_text(text, "t.tacards");
    EXPECT_THROW(run_read_cards(card_file), FatalError) << text;
    return con.text();
  }
  // Number of records of each kind 1..10.
  static std::array<int, 10> counts() {
    return {bnd.nflux, bnd.ntide, bnd.nwse, bnd.nmwse, bnd.nmwsevel,
            bnd.nxshore, bnd.nnestwse, bnd.nnestwsevel, bnd.ntdbwse, bnd.ntdbwsevel};
  }
  TempDir dir;
};

std::string block(const std::string& body) { return "BOUNDARY_BEGIN\nCELLSTRING b.bid 1\n" + body + "BOUNDARY_END\n"; }

// The kind of a block follows from its sub-blocks; the last sub-block's kind wins, and a block
// whose sub-blocks give no forcing appends nothing. None of this prints anything.
TEST_F(BndCards, BlocksGiveTheirKinds) {
  struct Case {
    std::string body;
    int kind;  // 0: no record
  };
  const std::vector<Case> cases{
      {"WSE_BEGIN\nWSE_DATA Bnd/WSE\nEND\nVEL_BEGIN\nVEL_DATA Bnd/Vel\nEND\n", 5},
      {"VEL_BEGIN\nVEL_DATA Bnd/Vel\nEND\nWSE_BEGIN\nWSE_DATA Bnd/WSE\nEND\n", 4},
      {"WSE_BEGIN\nWSE_NEST\nEND\n", 7},
      {"", 0},
      {"WSE_BEGIN\nWSE_OUTPUT ON\nEND\n", 0},
      {"FLUX_BOUNDARY_BEGIN\nFLUX_CURVE Bnd/Q\nFLUX_END\n", 1},
      {"WSE_FORCING_BEGIN\nWSE_CONSTANT 1.5\nWSE_FORCING_END\n", 3},
      {"WSE_BEGIN\nWSE_CURVE Bnd/H\nEND\n", 3},
      {"WSE_BEGIN\nWSE_CONSTITUENTS HARMONIC\nEND\n", 2},
      {"WSE_BEGIN\nWSE_CONSTITUENTS TIDAL_DATABASE\nEND\n", 9},
      {"NAME Inlet\nWSE_BEGIN\nWSE_NEST\nEND\nSALINITY_BLOCK\nVEL_BEGIN\nVEL_NEST\nVEL_END\n", 8},
  };
  for (const Case& c : cases) {
    SetUp();
    const std::string out = read(block(c.body) + "END_PARAMETERS\n");
    EXPECT_TRUE(out.empty()) << c.body << out;
    std::array<int, 10> want{};
    if (c.kind > 0) want[c.kind - 1] = 1;
    EXPECT_EQ(counts(), want) << c.body;
  }
  // The nested boundary of WSE_NEST alone names no parent simulation yet.
  SetUp();
  read(block("WSE_BEGIN\nWSE_NEST\nEND\n"));
  EXPECT_EQ(bnd.nest_wse(1).parent_id, 0);
  EXPECT_EQ(bnd.nest_wse(1).bid, 1);
  EXPECT_EQ(bnd.nest_wse(1).str_file, dir.folder() + "b.bid");
  EXPECT_EQ(bnd.nest_wse(1).str_type, 1);
}

// Values of the cards inside the sub-blocks as the records keep them: ranges, odd widths,
// directions turned into the grid's axes.
TEST_F(BndCards, SubBlockValuesAreBroughtIntoRange) {
  const std::string flux = "FLUX_BEGIN\nFLUX_VALUE 1\n";
  const std::string wse = "WSE_BEGIN\nWSE_DATA Bnd/WSE\n";
  const std::string curve = "WSE_BEGIN\nWSE_CURVE Bnd/H\n";
  const std::string vel = "WSE_BEGIN\nWSE_DATA Bnd/WSE\nEND\nVEL_BEGIN\nVEL_DATA Bnd/Vel\n";
  struct Case {
    std::string cards;  // whole card file
    real angle;         // grid orientation [deg]
    std::function<double()> got;
    double want;
  };
  auto F = [] { return bnd.flux(1); };
  const std::vector<Case> cases{
      {"BOUNDARY_VELOCITY_DAMPING 150\n", 0, [] { return bnd.settings.vel_damping; }, 100},
      {"VELOCITY_DAMPING -5\n", 0, [] { return bnd.settings.vel_damping; }, 0},
      {block(flux + "CONVEYANCE 0.3\nEND\n"), 0, [&] { return F().flux_conv; }, 0.5},
      {block(flux + "CONVEYANCE_COEF 2\nEND\n"), 0, [&] { return F().flux_conv; }, 1.0},
      {block(flux + "ORDER 7\nEND\n"), 0, [&] { return F().ts_order; }, 3},
      {block(flux + "ORDER_INTERP 0\nEND\n"), 0, [&] { return F().ts_order; }, 1},
      {block(flux + "TIME_SMOOTH_ITER 5\nEND\n"), 0, [&] { return F().ts_smooth_iter; }, 3},
      {block(flux + "TIME_SMOOTH_WIDTH 12\nEND\n"), 0, [&] { return F().ts_smooth_width; }, 9},
      {block(flux + "INFLOW_DIRECTION 270\nEND\n"), 0, [&] { return F().flux_dir; }, 180},
      {block(flux + "DIRECTION 100\nEND\n"), 0, [&] { return F().flux_dir; }, 350},
      {block(flux + "INFLOW_ANGLE 180\nEND\n"), 300, [&] { return F().flux_dir; }, -30},
      {block(wse + "TIME_SMOOTH_ITER 5\nEND\n"), 0, [] { return bnd.mwse(1).ts_smooth_iter; }, 5},
      {block(wse + "TIME_SMOOTH_WIDTH 12\nEND\n"), 0, [] { return bnd.mwse(1).ts_smooth_width; }, 9},
      {block(wse + "SPACE_SMOOTH_WIDTH 3\nEND\n"), 0, [] { return bnd.mwse(1).sp_smooth_width; }, 4},
      {block(wse + "SMOOTH_WIDTH 4\nEND\n"), 0, [] { return bnd.mwse(1).sp_smooth_width; }, 4},
      {block(wse + "SMOOTHING_WIDTH -3\nEND\n"), 0, [] { return bnd.mwse(1).sp_smooth_width; }, -2},
      {block(wse + "SMOOTH_ITERATIONS -7\nEND\n"), 0, [] { return bnd.mwse(1).sp_smooth_iter; }, -7},
      {block(wse + "WSE_OFFSET 2 ft\nEND\n"), 0, [] { return bnd.mwse(1).wse_offset; }, 0.6096},
      {block(vel + "TIME_SMOOTH_ITER 5\nEND\n"), 0, [] { return bnd.mwsevel(1).vts_smooth_iter; }, 5},
      {block(vel + "SPACE_SMOOTH_WIDTH 5\nEND\n"), 0, [] { return bnd.mwsevel(1).vsp_smooth_width; }, 6},
      {block(curve + "WSE_GRADIENTS 1 0\nEND\n"), 90, [] { return bnd.wse(1).wse_gradx; }, 0},
      {block(curve + "WSE_GRADIENTS 1 0\nEND\n"), 90, [] { return bnd.wse(1).wse_grady; }, -1},
      {block("WSE_BEGIN\nTIME_INTERP_ORDER 3\nWSE_CONSTANT 1\nEND\n"), 0, [] { return bnd.wse(1).ts_order; }, 0},
      {block("WSE_BEGIN\nWSE_CONSTANT 1\nTIME_INTERP_ORDER 3\nEND\n"), 0, [] { return bnd.wse(1).ts_order; }, 3},
      {block("WSE_BEGIN\nINTERPOLATION_METHOD CS\nWSE_CONSTANT 1\nEND\n"), 0, [] { return bnd.wse(1).wse_method; }, 2},
      {block("WSE_BEGIN\nWSE_CONSTANT 1\nWIND_WAVE_CORRECTION OFF\nEND\n"), 0, [] { return bnd.wse(1).wse_corr_on; }, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    grid.settings.angle = c.angle;
    const std::string out = read(c.cards);
    EXPECT_TRUE(out.empty()) << c.cards << out;
    EXPECT_NEAR(c.got(), c.want, 1e-5) << c.cards;
  }
}

// A constant discharge keeps its value and the units code of the word after it; a comment after
// the number leaves the units per cell. A curve block that names no file takes the string's.
TEST_F(BndCards, FluxRecordsKeepTheirInput) {
  struct Case {
    std::string body;
    int kind;
    real value;
    int units;
    std::string data_file;
  };
  const std::vector<Case> cases{
      {"FLUX_VALUE 25.0 CUBIC_FEET_PER_SECOND_PER_BOUNDARY\n", 1, 25.0f, 2, ""},
      {"FLUX_VALUE 25.0 ! cfs\n", 1, 25.0f, 0, ""},
      {"UNITS m^3/sec/boundary\nVALUE 7\n", 1, 7.0f, 1, ""},
      {"FLUX_VALUE 3 ft^3/sec/cell\n", 1, 3.0f, 3, ""},
      {"FLUX_TIMESERIES Bnd/Q\n", 2, 0.0f, 0, "t_mp.h5"},
      {"STAGE_FLOW_CURVE Bnd/R\n", 3, 0.0f, 0, "t_mp.h5"},
  };
  for (const Case& c : cases) {
    SetUp();
    read(block("FLUX_BEGIN\n" + c.body + "END\n"));
    ASSERT_EQ(bnd.nflux, 1) << c.body;
    const BndFluxRec& f = bnd.flux(1);
    EXPECT_EQ(f.flux_kind, c.kind) << c.body;
    EXPECT_EQ(f.flux_const, c.value) << c.body;
    EXPECT_EQ(f.flux_units, c.units) << c.body;
    EXPECT_EQ(f.data_file, c.data_file.empty() ? "" : dir.folder() + c.data_file) << c.body;
  }
  // A water-level dataset keeps the file it names; the path alone reads from the default file.
  SetUp();
  dir.write("w.h5", "");
  read(block("WSE_BEGIN\nWSE_DATA w.h5 Bnd/WSE\nEND\n") + block("WSE_BEGIN\nWSE_DATA Bnd/WSE\nEND\n"));
  ASSERT_EQ(bnd.nmwse, 2);
  EXPECT_EQ(bnd.mwse(1).data_file, dir.folder() + "w.h5");
  EXPECT_EQ(bnd.mwse(1).data_path, "Bnd/WSE");
  EXPECT_EQ(bnd.mwse(2).data_file, dir.folder() + "t_mp.h5");
}

// Faulty blocks and unreadable values stop the run with lines that name the fault, the card and
// the line.
TEST_F(BndCards, FaultsStopTheRun) {
  const std::string units =
      "ERROR: Unrecognized Flux Units\n Optional units are:\n  CUBIC_METERS_PER_SECOND_PER_CELL\n"
      "  CUBIC_METERS_PER_SECOND_PER_BOUNDARY\n  CUBIC_FEET_PER_SECOND_PER_BOUNDARY\n  Units given: gal/day\n"
      "  Line 5 of t.tacards\n";
  struct Case {
    std::string cards;
    std::string want;
  };
  const std::vector<Case> cases{
      {block("FLUX_BEGIN\nFLUX_VALUE 1\nEND\nWSE_BEGIN\nWSE_CONSTANT 1\nEND\n"),
       "ERROR: Invalid boundary specification\n  Cannot specify both flux and wse/vel conditions\n"
       "  at the same boundary\n  Line 9 of t.tacards\n"},
      {"BOUNDARY_BEGIN\nWSE_BEGIN\nWSE_CONSTANT 1\nEND\nBOUNDARY_END\n",
       "ERROR: Missing Boundary ID file\n  Line 5 of t.tacards\n"},
      {block("FLUX_BEGIN\nFLUX_UNITS ft^3/s\nEND\n"),
       "ERROR: Input flux data must be specified for flux block\n  Line 5 of t.tacards\n"},
      {block("FLUX_BEGIN\nFLUX_VALUE 1\nFLUX_UNITS gal/day\nEND\n"), units},
      {block("WSE_BEGIN\nWSE_DATA Bnd/WSE\nWSE_GRADIENTS 1 0\nEND\n"),
       "ERROR: Cannot specify wse gradients for\n   nested boundary conditions\n  Line 5 of t.tacards\n"},
      {block("WSE_BEGIN\nWSE_CONSTITUENTS LUNAR\nEND\n"),
       "ERROR: Invalid value for card WSE_CONSTITUENTS\n  Valid options are:\n    TIDAL_CONSTITUENTS\n"
       "    HARMONIC_CONSTITUENTS\n    TIDAL_DATABASE\n  Value given: LUNAR\n  Line 4 of t.tacards\n"},
      {block("VEL_BEGIN\nVEL_CONSTITUENTS TIDAL\nEND\n"),
       "ERROR: Invalid value for card VEL_CONSTITUENTS\n  Only valid options is:\n    TIDAL_DATABASE\n"
       "  Value given: TIDAL\n  Line 4 of t.tacards\n"},
      {"BOUNDARY_BEGIN\nCELLSTRING none.bid 1\n", "ERROR: Could not find Boundary ID file:\n"},
      // The card file ends inside the block, or inside one of its forcing blocks.
      {"BOUNDARY_BEGIN\nNAME river\n",
       "ERROR: Block without its end card: BOUNDARY_BEGIN\n  The card file ends before BOUNDARY_END\n"},
      {"! a comment\nBOUNDARY_BEGIN\nFLUX_BEGIN\nFLUX_VALUE 1\n", "Block without its end card: BOUNDARY_BEGIN\n"},
      {"BOUNDARY_BEGIN\nCELLSTRING t_mp.h5x 1\n", "ERROR: Unsupported Boundary ID File type:\n"},
      {block("PARENT_BEGIN\n"),
       "ERROR: Found conflicing boundary specifications\n  Parent block specification conflicts with the boundary type\n"
       "  Line 3 of t.tacards\n"},
      {block("FLUX_BEGIN\nFLUX_VALUE 1\nINFLOW_DIRECTION north\nEND\n"),
       "ERROR: Invalid Card Specification:\nINFLOW_DIRECTION north\n  Card value is not a number: north\n"
       "  Line 5 of t.tacards\n"},
      {block("FLUX_BEGIN\nFLUX_VALUE 1\nCONVEYANCE\nEND\n"),
       "ERROR: Invalid Card Specification:\nCONVEYANCE\n  Missing Card Value\n  Line 5 of t.tacards\n"},
      {block("FLUX_BEGIN\nFLUX_VALUE 1\nORDER 2.5\nEND\n"), "  Card value is not a number: 2.5\n"},
      {block("WSE_BEGIN\nWSE_CURVE Bnd/H\nTIME_SMOOTH_WIDTH wide\nEND\n"), "  Card value is not a number: wide\n"},
      {block("WSE_BEGIN\nWSE_CURVE Bnd/H\nWSE_GRADIENTS 1\nEND\n"),
       "ERROR: Invalid Card Specification:\nWSE_GRADIENTS 1\n  Missing Card Value\n  Line 5 of t.tacards\n"},
      {block("VEL_BEGIN\nVEL_DATA Bnd/V\nORDER 99999999999\nEND\n"), "  Card value is out of range: 99999999999\n"},
      {"BOUNDARY_VELOCITY_DAMPING\n",
       "ERROR: Invalid Card Specification:\nBOUNDARY_VELOCITY_DAMPING\n  Missing Card Value\n  Line 1 of t.tacards\n"},
      {block("FLUX_BEGIN\nFLUX_VALUE\nEND\n"),
       "ERROR: Invalid Card Specification:\nFLUX_VALUE\n  Missing Card Value\n  Line 4 of t.tacards\n"},
      {block("FLUX_BEGIN\nFLUX_VALUE lots m^3/s\nEND\n"), "  Card value is not a number: lots\n  Line 4"},
      {block("WSE_BEGIN\nWSE_OUTPUT_FILE\nEND\n"), "ERROR: Could not read file name of card:\nWSE_OUTPUT_FILE\n"},
      // A constant level beyond 10 km of the datum is no water level.
      {block("WSE_BEGIN\nWSE_CONSTANT 1e6\nEND\n"),
       "ERROR: Invalid value for card: WSE_CONSTANT\n  1.0000E+06 m\n  WSE_CONSTANT must be from -10000 to 10000 m\n"
       "  Line 4 of t.tacards\n"},
      {block("WSE_BEGIN\nWSE_VALUE -20 km\nEND\n"),
       "ERROR: Invalid value for card: WSE_VALUE\n  -2.0000E+04 m\n  WSE_VALUE must be from -10000 to 10000 m\n"
       "  Line 4 of t.tacards\n"},
  };
  for (const Case& c : cases) {
    SetUp();
    dir.write("t_mp.h5x", "");
    const std::string out = fatal(c.cards);
    EXPECT_TRUE(contains(out, c.want)) << c.cards << "\n---\n" << out;
  }
}

// A block reads at most 60 lines of its own (sub-block lines not counted); a flux sub-block at
// most 10, after which its lines go back to the block. The rest reach the card loop.
TEST_F(BndCards, LineLimitsHandLinesOn) {
  auto fill = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "! filler\n";
    return s;
  };
  struct Case {
    std::string cards;
    bool after_in_loop;  // MARKER_AFTER reaches the card loop
  };
  const std::vector<Case> cases{
      // CELLSTRING, FLUX_BEGIN, 57 fillers, MARKER_IN as line 60 of the block.
      {"BOUNDARY_BEGIN\nCELLSTRING b.bid 1\nFLUX_BEGIN\nFLUX_VALUE 1\nEND\n" + fill(57) + "MARKER_IN\nMARKER_AFTER\n",
       true},
      {"BOUNDARY_BEGIN\nCELLSTRING b.bid 1\nFLUX_BEGIN\nFLUX_VALUE 1\nEND\n" + fill(56) + "MARKER_IN\nMARKER_AFTER\n"
       "BOUNDARY_END\n",
       false},
      // FLUX_VALUE and nine fillers fill the flux sub-block; its END then ends the whole block.
      {"BOUNDARY_BEGIN\nCELLSTRING b.bid 1\nFLUX_BEGIN\nFLUX_VALUE 1\n" + fill(9) + "END\nMARKER_AFTER\nBOUNDARY_END\n",
       true},
      {"BOUNDARY_BEGIN\nCELLSTRING b.bid 1\nFLUX_BEGIN\nFLUX_VALUE 1\n" + fill(8) + "END\nMARKER_AFTER\nBOUNDARY_END\n",
       false},
  };
  for (const Case& c : cases) {
    SetUp();
    const std::string out = read(c.cards);
    EXPECT_EQ(bnd.nflux, 1) << c.cards;
    EXPECT_FALSE(contains(out, "MARKER_IN")) << out;
    EXPECT_EQ(contains(out, " MARKER_AFTER not found"), c.after_in_loop) << c.cards << out;
  }
  // The end of the file inside a block stops the run (FaultsStopTheRun names the block).
  SetUp();
  EXPECT_THROW(read("BOUNDARY_BEGIN\nCELLSTRING b.bid 1\nWSE_BEGIN\nWSE_CONSTANT 1\n"), FatalError);
}

// A nested boundary left without a parent simulation is refused when the boundaries are
// initialised, before any boundary value is evaluated.
TEST_F(BndCards, NestedBoundaryWithoutParentIsRefused) {
  read(block("WSE_BEGIN\nWSE_NEST\nEND\n"));
  Console con;
  EXPECT_THROW(bnd_init(), FatalError);
  EXPECT_TRUE(contains(con.text(), "ERROR: Nested boundary without a parent simulation\n  Boundary ID: 1\n"
                                   "  Boundary ID file: " + dir.folder() + "b.bid\n"))
      << con.text();
}

// Whole runs: a deck with flux and water-level blocks sets up and runs without a card left
// unread (the datasets of multiple water-level and velocity blocks are read at initialisation,
// test_bnd_init.cpp); a faulty block ends the run with its message and status 1.
TEST(BndProgram, DecksWithBoundaryBlocks) {
  TempDir dir;
  dir.write("t_grid.cart",
            "GRID_TYPE REGULAR\nGRID_NUMBER_CELLS_X 3\nGRID_NUMBER_CELLS_Y 2\nGRID_RESOLUTION_X 10\n"
            "GRID_RESOLUTION_Y 10\nGRID_DEPTHS_BEGIN\n1\n1\n1\n1\n1\n1\nGRID_DEPTHS_END\n");
  dir.write("west.bid", "1\n2\n1 4\n");
  dir.write("east.bid", "2\n1\n3\n2\n3 6\n");
  const std::string head = "GRID_FILE t_grid.cart\nHYDRO_TIMESTEP 60\nDURATION_RUN 0.05\nBOUNDARY_VELOCITY_DAMPING 5\n";
  const std::string good = head +
                           "BOUNDARY_BEGIN\n  NAME River\n  CELLSTRING west.bid 1\n  FLUX_BEGIN\n"
                           "    FLUX_VALUE 2.5 m^3/s/boundary\n    INFLOW_DIRECTION 90\n    CONVEYANCE 0.8\n"
                           "  FLUX_END\nBOUNDARY_END\n"
                           "BOUNDARY_BEGIN\n  NAME Sea\n  CELLSTRING east.bid 2\n  WSE_BEGIN\n"
                           "    WSE_CONSTANT 0.2\n    WSE_OFFSET 0.1 m\n    TIME_SMOOTH_ITER 2\n  WSE_END\n"
                           "BOUNDARY_END\n"
                           "END_PARAMETERS\n";
  dir.write("t.tacards", good);
  auto r = tavtest::run_in_process("t.tacards", dir.path().string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_FALSE(contains(r.output, " not found")) << r.output;
  EXPECT_TRUE(contains(r.output, "END OF SIMULATION")) << r.output;

  dir.write("t.tacards", head + "BOUNDARY_BEGIN\nCELLSTRING west.bid 1\nFLUX_BEGIN\nFLUX_VALUE 1\nEND\n"
                                "WSE_BEGIN\nWSE_CONSTANT 1\nEND\nBOUNDARY_END\nEND_PARAMETERS\n");
  r = tavtest::run_in_process("t.tacards", dir.path().string());
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_TRUE(contains(r.output, "ERROR: Invalid boundary specification\n  Cannot specify both flux and wse/vel "
                                 "conditions\n  at the same boundary\n"))
      << r.output;

  dir.write("t.tacards", head + "BOUNDARY_BEGIN\nCELLSTRING west.bid 1\nWSE_BEGIN\nWSE_NEST\nEND\nBOUNDARY_END\n"
                                "END_PARAMETERS\n");
  r = tavtest::run_in_process("t.tacards", dir.path().string());
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_TRUE(contains(r.output, "ERROR: Nested boundary without a parent simulation\n")) << r.output;
}

}  // namespace
