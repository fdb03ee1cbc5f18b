// Constituent, harmonic, station, parent and tidal-database sub-blocks of boundary blocks, and
// the legacy boundary cards, read through the card loop.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "boundary/bnd_vars.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_cards.hpp"
#include "grid/grid_vars.hpp"
#include "run/run_setup.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

namespace {
using namespace tav;
using tavtest::Console;
using tavtest::TempDir;
constexpr double kPi = std::numbers::pi;

using tavtest::contains;

// Each test starts from reset modules and a fresh folder that serves as flow path, holding a
// cell-string file and two station databases. The run start is pinned to 1 January 2000, since the
// nodal and equilibrium-argument values of the constituents depend on the date.
class BndTidal : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    diag.file = dir.file("TAV_DIAG.txt");
    run.flow_path = dir.folder();
    run.flow_name = dir.folder() + "t_mp.h5";
    flow.settings.start_year = 2000;
    flow.settings.start_month = 1;
    flow.settings.start_day = 1;
    dir.write("b.bid", "1\n2\n");
    // Three stations: name, id, latitude, longitude, then phase and amplitude of the 37
    // constituents; the second has only M2 above 1 mm.
    std::string db = "header 1\nheader 2\nheader 3\n";
    // Appends one station line. Constituent k gets phase 10k degrees, and the first one, M2, gets
    // 0.8 whatever amp is, so a station with a tiny amp still keeps M2. A name with a blank must
    // come already quoted.
    auto station = [&](const std::string& name, int id, double lat, double lon, double amp) {
      db += name + " " + std::to_string(id) + " " + std::to_string(lat) + " " + std::to_string(lon);
      for (int k = 1; k <= 37; ++k) db += " " + std::to_string(10.0 * k) + " " + std::to_string(k == 1 ? 0.8 : amp);
      db += "\n";
    };
    station("'Ocean Pier'", 5, 30.0, -80.0, 0.1);
    station("Inlet", 12, 31.0, -81.0, 0.0005);
    station("Bay", 7, 32.0, -82.0, 0.2);
    dir.write("station_database.txt", db);
    // One header line short of the three a station database needs, for the fault case below.
    dir.write("short_db.txt", "header 1\nheader 2\n");
  }
  // card_file is shared by the tests, so it must not stay open into the next one.
  void TearDown() override { card_file.close(); }
  std::string read(const std::string& text) {
    Console con;
    card_file.open_text(text, "t.tacards");
    run_read_cards(card_file);
    return con.text();
  }
  // The throw is checked with EXPECT_THROW, which lets the function go on and return the console
  // text for the message check.
  std::string fatal(const std::string& text) {
    Console con;
    card_file.open_text(text, "t.tacards");
    EXPECT_THROW(run_read_cards(card_file), FatalError) << text;
    return con.text();
  }
  TempDir dir;
};

std::string block(const std::string& body) { return "BOUNDARY_BEGIN\nCELLSTRING b.bid 1\n" + body + "BOUNDARY_END\n"; }

TEST_F(BndTidal, ConstituentAndHarmonicBlocks) {
  // Three ways to give a tide, one record each in card order: constituents in default units,
  // constituents in feet and radians, and plain harmonics given as speed, amplitude and phase.
  read(block("TIDAL_BEGIN\nCONSTITUENT M2 1.0 180\nCONSTITUENT XX9 2.0 0\nINCIDENT_ANGLE 0\nEND\n") +
       block("TIDAL_CONSTITUENTS_BEGIN\nAMPLITUDE_UNITS ft\nPHASE_UNITS rad\nCONSTITUENT K1 1.0 0.5\n"
             "INCIDENT_DIRECTION 135\nTIDAL_END\n") +
       block("HARMONIC_BEGIN\nHARMONIC 30 0.5 90\nEND\n"));
  ASSERT_EQ(bnd.ntide, 3);
  const BndTidalRec& a = bnd.tidal(1);
  ASSERT_EQ(a.tide_ncon, 1);  // the unknown name is passed over
  EXPECT_EQ(a.tide_name(1), "M2");
  EXPECT_NEAR(a.tide_speed(1), 28.9841042 * kPi / 180.0, 1e-6);
  // The same speed as a bare number, so the check does not rest on the conversion used above:
  // 28.9841042 degrees an hour is 0.505868 rad an hour.
  EXPECT_NEAR(a.tide_speed(1), 0.505868, 1e-6);
  EXPECT_NEAR(a.tide_phase(1), kPi, 1e-6);
  EXPECT_FLOAT_EQ(a.tide_nodal(1), 1.022f);
  EXPECT_NEAR(a.tide_eqarg(1), 2.351046, 1e-6);
  // Both angle cards fit 90 degrees minus the card value, brought into 0 to 360: 0 gives 90 here,
  // and 135 gives -45, hence 315 or 7 pi/4, in the second record.
  EXPECT_NEAR(a.tide_angle, kPi / 2, 1e-6);
  EXPECT_TRUE(a.tide_astro);
  const BndTidalRec& b = bnd.tidal(2);
  EXPECT_FLOAT_EQ(b.tide_amp(1), 0.3048f);
  // Already in radians through PHASE_UNITS, so 0.5 is stored as it stands, while the 180 of the
  // first block was taken as degrees.
  EXPECT_FLOAT_EQ(b.tide_phase(1), 0.5f);
  EXPECT_NEAR(b.tide_angle, 7 * kPi / 4, 1e-5);
  const BndTidalRec& h = bnd.tidal(3);
  ASSERT_EQ(h.tide_ncon, 1);
  EXPECT_NEAR(h.tide_speed(1), kPi / 6, 1e-6);
  EXPECT_FLOAT_EQ(h.tide_amp(1), 0.5f);
  EXPECT_NEAR(h.tide_phase(1), kPi / 2, 1e-6);
  EXPECT_FALSE(h.tide_astro);
  EXPECT_EQ(h.tide_name(1), "");  // harmonics have no names
}

// Ten lines end a constituent sub-block: the end line after them is the boundary block's.
TEST_F(BndTidal, TenthConstituentLineEndsTheSubBlock) {
  std::string nine;
  for (int i = 0; i < 9; ++i) nine += "CONSTITUENT S2 0.1 0\n";
  // In the first block nine lines leave the sub-block open, so END closes it. In the second the M2
  // line is the tenth: it is still stored, giving 10 constituents, and closes the sub-block before
  // END is read.
  read(block("TIDAL_BEGIN\n" + nine + "END\n") + block("TIDAL_BEGIN\n" + nine + "CONSTITUENT M2 0.1 0\nEND\n"));
  ASSERT_EQ(bnd.ntide, 2);
  EXPECT_EQ(bnd.tidal(1).tide_ncon, 9);
  EXPECT_EQ(bnd.tidal(2).tide_ncon, 10);
}

TEST_F(BndTidal, StationLookup) {
  struct Case {
    std::string body;
    std::string station;
    int ncon;
  };
  // The cases fix which card wins: the id beats both name and position, names match whatever their
  // case, and a position picks the nearest station. Point (31.6, -81.6) lies 0.4 degrees from Bay
  // and 0.6 from Inlet in each coordinate, so Bay is taken. The counts follow from the 1 mm limit
  // (37 or 1) or from the requested list.
  const std::vector<Case> cases{
      {"STATION_ID 12\nSTATION_NAME Bay\nLONGITUDE -80\nLATITUDE 30\n", "Inlet", 1},
      {"STATION_NAME 'ocean PIER'\n", "Ocean Pier", 37},
      {"LONGITUDE -81.6\nLATITUDE 31.6\n", "Bay", 37},
      {"LONGITUDE -81.5\nLATITUDE 31.5\n", "Inlet", 1},  // a tie keeps the first
      {"STATION_ID 7\nCONSTITUENTS 2 K1 M2\nCONSTITUENTS 1 O1\n", "Bay", 1},
  };
  for (const Case& c : cases) {
    // Only the boundary store is emptied, so tidal(1) is this case's record while the folder and
    // start date from SetUp stay in force.
    tavtest::reset_module("bnd");
    read(block("STATION_BEGIN\nDATABASE_PATH " + dir.folder() + "\n" + c.body + "END\n"));
    ASSERT_EQ(bnd.ntide, 1) << c.body;
    const BndTidalRec& r = bnd.tidal(1);
    EXPECT_EQ(r.tide_station, c.station) << c.body;
    EXPECT_EQ(r.tide_ncon, c.ncon) << c.body;
  }
  // Inlet: only M2 is at least 1 mm; its phase is 10 deg and its amplitude 0.8 m.
  tavtest::reset_module("bnd");
  // No DATABASE_PATH or DATABASE_NAME here: the lookup must find station_database.txt in the flow
  // folder by default.
  read(block("TIDAL_STATION_BEGIN\nSTATION_ID 12\nEND\n"));
  const BndTidalRec& r = bnd.tidal(1);
  EXPECT_EQ(r.tide_name(1), "M2");
  EXPECT_FLOAT_EQ(r.tide_amp(1), 0.8f);
  EXPECT_NEAR(r.tide_phase(1), 10.0 * kPi / 180.0, 1e-6);
  EXPECT_FLOAT_EQ(r.tide_nodal(1), 1.022f);
  // The second CONSTITUENTS line replaced the first.
  tavtest::reset_module("bnd");
  read(block("STATION_BEGIN\nSTATION_ID 7\nCONSTITUENTS 2 K1 M2\nCONSTITUENTS 1 O1\nEND\n"));
  // Had the second list been added to the first, K1 would stand here.
  EXPECT_EQ(bnd.tidal(1).tide_name(1), "O1");
}

TEST_F(BndTidal, FaultsStopTheRun) {
  struct Case {
    std::string cards;
    std::string message;
  };
  // One character over the limit of 100.
  const std::string long_name(101, 'a');
  const std::vector<Case> cases{
      {block("STATION_BEGIN\nLONGITUDE -80\nEND\n"), "ERROR: Problem reading Station Constituents\n"},
      {block("STATION_BEGIN\nSTATION_ID 99\nEND\n"), "ERROR: Problem reading Station Constituents\n"},
      {block("STATION_BEGIN\nDATABASE_NAME none.txt\nSTATION_ID 5\nEND\n"), "ERROR: Could not open station database:\n" + dir.file("none.txt") + "\n  Line 6 of t.tacards\n"},
      {block("STATION_BEGIN\nDATABASE_NAME short_db.txt\nSTATION_ID 5\nEND\n"),
       "ERROR: Station database ends within its three header lines:\n"},
      {block("STATION_BEGIN\nDATABASE_NAME " + long_name + "\nEND\n"), "  Text longer than 100 characters: "},
      {block("STATION_BEGIN\nSTATION_ID 5\nCONSTITUENTS 2 M2 LAMBDA2\nEND\n"),
       "  Constituent not in the constituent table: LAMBDA2\n  Line 5 of t.tacards\n"},
      {block("TIDAL_BEGIN\nCONSTITUENT M2 high 0\nEND\n"),
       "ERROR: Invalid Card Specification:\nCONSTITUENT M2 high 0\n  Card value is not a number: high\n"},
      {block("TIDAL_BEGIN\nAMPLITUDE_UNITS furlong\nEND\n"), "Unit conversion error"},
      {block("WSE_BEGIN\nWSE_NEST\nEND\nPARENT_BEGIN\nSTARTING_DATE_TIME 2000/01/02\nEND\n"), "ERROR: Could not read date:\nSTARTING_DATE_TIME 2000/01/02\n"},
      {"TIDAL_CORRECTIONS ON\n", "ERROR: No tidal boundary for card TIDAL_CORRECTIONS\n"},
      {"TIDAL_CONSTITUENTS_BEGIN\nTIDAL_CONSTITUENT_M2 0.5 x\n",
       "ERROR: Invalid Card Specification:\nTIDAL_CONSTITUENT_M2 0.5 x\n  Card value is not a number: x\n  Line 2"},
  };
  for (const Case& c : cases) {
    // The case before stopped in the middle of its cards, so its partly read records must go
    // first.
    tavtest::reset_module("bnd");
    const std::string out = fatal(c.cards);
    EXPECT_TRUE(contains(out, c.message)) << c.cards << "\n--- got:\n" << out;
  }
}

TEST_F(BndTidal, ParentAndDatabaseBlocks) {
  // A start off the full hour shows that the hours and minutes of the run start enter the parent's
  // times.
  flow.settings.start_hour = 10;
  flow.settings.start_min = 7;
  dir.write("p_grid.h5", "");
  dir.write("p_grid.tacards", "");
  const std::string pg = dir.file("p_grid.h5");
  const std::string wse = "WSE_BEGIN\nWSE_NEST\nORDER 1\nEND\n";
  // Both blocks name the same grid file and so share one parent record. Order 5 is held as 3, and
  // the later order 2 does not lower the parent's value. For the start time the later card wins:
  // the first block's date lies 36 hours after the run start, but RELATIVE_START_TIME 12 replaces
  // it.
  read(block(wse + "PARENT_BEGIN\nGRID_FILE " + pg + "\nSOL_FILE p_sol.h5\nSTARTING_DATE_TIME 2000-01-02 22:07:00\n"
                   "ORDER 5\nEND\n") +
       block(wse + "PARENT_BEGIN\nGRID_FILE " + pg + "\nRELATIVE_START_TIME 12\nVEL_FILE v.h5\nORDER 2\nEND\n"));
  ASSERT_EQ(bnd.npar, 1);
  ASSERT_EQ(bnd.nnestwse, 2);
  const NestParentRec& p = bnd.nest_parent(1);
  EXPECT_EQ(p.par_wse_order, 3);  // the larger of the two blocks' orders
  EXPECT_FLOAT_EQ(p.par_time_offset, 12.0f);
  const double start = 36526.0 + (10 * 60 + 7) / 1440.0;  // 1 January 2000 10:07 as a day number
  // 10:07 is 607 minutes, so the run starts at day 36526.4215 and the parent 12 hours later, at
  // 36526.9215.
  EXPECT_FLOAT_EQ(p.par_start_day, static_cast<float>(start + 0.5));
  EXPECT_EQ(bnd.nest_wse(1).parent_id, 1);
  EXPECT_EQ(bnd.nest_wse(2).parent_id, 1);
  EXPECT_EQ(bnd.nest_wse(1).wse_order, 3);

  // A start 1.5 days after the run start, to the second.
  tavtest::reset_module("bnd");
  read(block(wse + "PARENT_BEGIN\nGRID_FILE " + pg + "\nSOL_FILE s.h5\nSTARTING_DATE_TIME 2000-01-02 22:07:01\nEND\n"));
  const NestParentRec& q = bnd.nest_parent(1);
  EXPECT_EQ(q.par_wse_file, dir.file("s.h5"));  // beside the card file
  EXPECT_EQ(q.par_vel_file, "");  // a water-level boundary takes no velocity file
  // As a float, a day number near 36526 moves in steps of 1/256 day, about 5.6 minutes. The extra
  // second survives only if the offset is not taken from a day number rounded that way.
  EXPECT_NEAR(q.par_time_offset, 36.0 + 1.0 / 3600.0, 1e-5);

  // Output series names hold the whole Boundary ID, in the card file's folder.
  tavtest::reset_module("bnd");
  read("BOUNDARY_BEGIN\nCELLSTRING b.bid 3\nWSE_BEGIN\nWSE_NEST\nWSE_OUTPUT ON\nEND\nPARENT_BEGIN\nGRID_FILE g.h5\nEND\n"
       "BOUNDARY_END\n");
  EXPECT_EQ(bnd.nest_wse(1).wse_out_file, dir.folder() + "Nest_bnd_wse3.tsd");

  // Database blocks.
  tavtest::reset_module("bnd");
  // The second block has no WSE_BEGIN sub-block, yet its database block alone makes a water-level
  // record.
  read(block("WSE_BEGIN\nWSE_CONSTITUENTS TIDAL_DATABASE\nEND\nTIDAL_DATABASE_BEGIN\nDATABASE_PATH db\n"
             "NAME LEPROVOST\nCONSTITUENTS 2 M2 K1\nSPACE_SMOOTH_WIDTH 5\nEND\n") +
       block("DATABASE_BEGIN\nPATH db/\nEND\n"));
  ASSERT_EQ(bnd.ntdbwse, 2);
  const BndTdbWseRec& t = bnd.tdb_wse(1);
  // A path without a closing separator gets a backslash; the "db/" of the second block already
  // ends in one and is kept.
  EXPECT_EQ(t.tdb_path, "db\\");
  EXPECT_EQ(t.tdb_name, "LEPROVOST");
  ASSERT_EQ(t.tdb_nreq, 2);
  EXPECT_EQ(t.tdb_req(2), "K1");
  // The 5 on the card is stored as 6. Smoothing values without a card stay at -999, as the next
  // line and the second record show.
  EXPECT_EQ(t.tdb_smooth_width, 6);
  EXPECT_EQ(t.tdb_smooth_iter, -999);
  EXPECT_EQ(bnd.tdb_wse(2).tdb_path, "db/");
  EXPECT_EQ(bnd.tdb_wse(2).tdb_smooth_width, -999);
}

TEST_F(BndTidal, LegacyCards) {
  // Cell-string card and constituent block in either order: one record each, state back to rest.
  const std::string cblock = "TIDAL_CONSTITUENTS_BEGIN\nTIDAL_CONSTITUENT_M2 0.5 30.0\nTIDAL_CONSTITUENT_QQ 1 1\n"
                             "TIDAL_CONSTITUENTS_END\n";
  Console con;
  // The first pair has the cell string before its constituents, the second the other way round.
  // Whichever comes first has to wait for its partner.
  card_file.open_text("TIDAL_CELLSTRING b.bid 1\n" + cblock + cblock + "TIDAL_CELLSTRING b.bid 2\n", "t.tacards");
  run_read_cards(card_file);
  ASSERT_EQ(bnd.ntide, 2);
  // A flag left set would join the next card to a pair that is already complete.
  EXPECT_FALSE(bnd.work.tide_string_pending);
  EXPECT_FALSE(bnd.work.tide_const_pending);
  for (int i = 1; i <= 2; ++i) {
    const BndTidalRec& r = bnd.tidal(i);
    // Boundary IDs 1 and 2 in this order show that neither constituent block went to the wrong
    // string.
    EXPECT_EQ(r.bid, i);
    ASSERT_EQ(r.tide_ncon, 1);  // the unknown QQ is reported and passed over
    EXPECT_EQ(r.tide_name(1), "M2");
    EXPECT_FLOAT_EQ(r.tide_amp(1), 0.5f);
    EXPECT_NEAR(r.tide_phase(1), kPi / 6, 1e-6);
  }
  EXPECT_TRUE(contains(con.text(), " Tidal Constituents read\n"));
  EXPECT_TRUE(contains(con.text(), "WARNING: Tidal constituent not in the constituent table: QQ\n"));
  EXPECT_FALSE(contains(con.text(), "not found"));
  card_file.close();

  tavtest::reset_module("bnd");
  // The note between the two harmonic lines is skipped and not counted. COMPONENT gives speed,
  // amplitude and phase in that order; HARMONIC has another column order.
  read("HARMONIC_CELLSTRING b.bid 1\nHARMONIC_BEGIN\nHARMONIC 0.5 30.0 0.1\n! note\nCOMPONENT 15.0 0.5 30.0\n"
       "HARMONIC_END\n");
  ASSERT_EQ(bnd.ntide, 1);
  const BndTidalRec& h = bnd.tidal(1);
  ASSERT_EQ(h.tide_ncon, 2);
  EXPECT_NEAR(h.tide_speed(1), 18.0 * kPi / 180.0, 1e-6);
  EXPECT_NEAR(h.tide_speed(2), 15.0 * kPi / 180.0, 1e-6);
  EXPECT_FLOAT_EQ(h.tide_amp(2), 0.5f);
  EXPECT_FALSE(h.tide_astro);
  // The store is not reset before this read: the card acts on a tidal record that already exists,
  // and without one it stops the run.
  read("TIDAL_CORRECTIONS ON\n");
  EXPECT_TRUE(bnd.tidal(1).tide_astro);

  tavtest::reset_module("bnd");
  // Neither card names a data file, so the forcing is looked up in the cell-string file itself,
  // with the text after the file name, 1 or 2, as its path.
  read("HDRIVER_CELLSTRING b.bid 1\nMULTI_HVDRIVER_CELLSTRING b.bid 2\n");
  ASSERT_EQ(bnd.nwse, 1);
  EXPECT_EQ(bnd.wse(1).data_file, bnd.wse(1).str_file);
  EXPECT_EQ(bnd.wse(1).data_path, "1");
  EXPECT_EQ(bnd.mwsevel(1).vel_file, bnd.mwsevel(1).str_file);
  EXPECT_EQ(bnd.mwsevel(1).vel_path, "2");
}

}  // namespace
