// The meteorological cards and blocks: values, units, clamps, the reference frame, the station
// block with its longitude rule, the block line limits and the switches a later card changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/out_vars.hpp"
#include "flow/flow_card_deck.hpp"
#include "met/met_cards.hpp"
#include "met/met_vars.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

namespace {
using namespace tav;

// Each test feeds card text to met_cards and then checks what the reader left in the globals:
// met.settings for switches and constants, met.work for the stations, and out for the output
// lists. Those globals outlive a read, so the order of reads within a test is part of what it
// checks. Input that must stop the run is checked by the FatalError and by the text on the
// console.
class MetCards : public ::testing::Test {
 protected:
  // The settings are global, so cards read by one test would otherwise reach the next, and the
  // test of the defaults would depend on the order of execution.
  void SetUp() override { tavtest::reset_modules(); }
  // Does not reset anything: a second call in the same test adds to the state the first one left,
  // which the tests of overriding cards rely on.
  static void read(const std::string& text) { flowtest::read_cards(text, met_cards); }
};

TEST_F(MetCards, DefaultsWithoutCards) {
  const MetVars::Settings& s = met.settings;
  EXPECT_FALSE(met_wind_on());
  EXPECT_FALSE(met_press_on());
  EXPECT_FALSE(s.rain_evap_on);
  EXPECT_FLOAT_EQ(s.wind_drag_kappa, 0.4f);
  EXPECT_FLOAT_EQ(s.patm_amb, 101325.0f);
  EXPECT_EQ(s.press_smooth_iter, 5);
  EXPECT_EQ(s.proj.hproj, 22);
}

TEST_F(MetCards, ConstantsAndUnits) {
  // Values without a unit are converted: 1013 becomes 101300 Pa and 3600 becomes 1 h. The scale
  // factor multiplies the default, 2 x 0.4 = 0.8, and the iteration counts are clamped, 250 to 100
  // and -3 to 0.
  read("WIND_DRAG_SCALE_FACTOR 2\nAMBIENT_ATM_PRESSURE 1013\nWIND_PRESSURE_TIME_INCREMENT 3600\n"
       "ATM_PRES_SPATIAL_SMOOTHING_ITERATIONS 250\nWIND_SPATIAL_SMOOTH_ITER -3\nRAIN_VALUE 0.01\n"
       "ANEMOMETER_HEIGHT 2 m\n");
  const MetVars::Settings& s = met.settings;
  EXPECT_FLOAT_EQ(s.wind_drag_kappa, 0.8f);
  EXPECT_FLOAT_EQ(s.patm_amb, 101300.0f);
  EXPECT_FLOAT_EQ(s.wind_time_inc, 1.0f);
  EXPECT_EQ(s.press_smooth_iter, 100);
  EXPECT_EQ(s.wind_smooth_iter, 0);
  EXPECT_TRUE(s.rain_evap_on);
  EXPECT_FLOAT_EQ(s.precip_rate, 0.01f);
  EXPECT_FLOAT_EQ(s.wind_anem_height, 2.0f);
  // The coefficient card sets the value itself instead of scaling it, so 0.5 replaces 0.8. A
  // pressure with an explicit Pa is stored unconverted.
  read("WIND_DRAG_COEFFICIENT 0.5\nAMB_ATM_PRES 101000 Pa\n");
  EXPECT_FLOAT_EQ(s.wind_drag_kappa, 0.5f);
  EXPECT_FLOAT_EQ(s.patm_amb, 101000.0f);
}

TEST_F(MetCards, ReferenceFrameByItsCapitals) {
  read("WIND_REFERENCE_FRAME LAGRANGIAN\n");
  EXPECT_EQ(met.settings.wind_lagrangian, MetWindFrame::kLagrangian);
  // The frame is Lagrangian from the read before, so this shows that a lower-case word actively
  // sets Eulerian and is not merely ignored.
  read("WIND_REFERENCE_FRAME lagrangian\n");
  EXPECT_EQ(met.settings.wind_lagrangian, MetWindFrame::kEulerian);
  read("WIND_RELATIVE_VELOCITY LAGR\n");
  EXPECT_EQ(met.settings.wind_lagrangian, MetWindFrame::kLagrangian);
  read("WIND_RELATIVE_VELOCITY EULERIAN\n");
  EXPECT_EQ(met.settings.wind_lagrangian, MetWindFrame::kEulerian);
}

TEST_F(MetCards, FleetFileTurnsThePressureFieldOff) {
  // The pressure card has to come first: the test is that the later fleet card clears a switch
  // that was already on.
  read("OCEANWEATHER_PRES_FILE p.pre\n");
  EXPECT_TRUE(met.settings.press_field_on);
  read("WIND_FLEET_FILE w.txt\n");
  EXPECT_FALSE(met.settings.press_field_on);
  EXPECT_TRUE(met.settings.wind_field_on);
  EXPECT_EQ(met.settings.wind_field_fmt, MetFieldFormat::kFleet);
}

TEST_F(MetCards, CurvePairOfXysFiles) {
  // With a pair of files there is no path inside a file to store, so wind_path holds the name of
  // the direction file.
  read("WIND_SPEED_CURVE spd.xys\nWIND_DIRECTION_CURVE dir.xys\nWIND_OUT_TIMES_LIST 2\n");
  EXPECT_TRUE(met.settings.wind_curve_on);
  EXPECT_EQ(met.settings.wind_file, "spd.xys");
  EXPECT_EQ(met.settings.wind_path, "dir.xys");
  EXPECT_EQ(out.work.group(kOutMet).list_id, 2);
}

// The single-file block takes four lines; the two after them reach the card loop, which no
// meteorological card reader accepts.
TEST_F(MetCards, SingleBlockEndsAfterFourLines) {
  // The card file is opened here instead of through read(), because the test must see which line
  // the block reader leaves unread.
  CardFile cf;
  cf.open_text("WIND_PRESSURE_SINGLE_BEGIN\nFILE wp.txt\nGRID_PARAMETERS 3 4 30.0 -80.0 0.5 0.25\n"
               "TIME_INCREMENT 1800\nXY_FILE xy.txt\nUNDEFINED_VELOCITY -1\nWIND_PRESSURE_SINGLE_END\n",
               "m.tacards");
  std::string line;
  // Consumes the begin card, since met_cards is handed its name and goes on from the line after
  // it.
  cf.read_line(line);
  bool found = false;
  met_cards(cf, "WIND_PRESSURE_SINGLE_BEGIN", found);
  EXPECT_TRUE(found);
  const MetVars::Settings& s = met.settings;
  EXPECT_EQ(s.wind_field_fmt, MetFieldFormat::kSingle);
  EXPECT_EQ(s.wind_file, "wp.txt");
  EXPECT_EQ(s.wind_grid_nrow, 3);
  // The last of the six grid parameters is the column spacing; the first is the row count.
  EXPECT_FLOAT_EQ(s.wind_grid_dx, 0.25f);
  EXPECT_FLOAT_EQ(s.wind_time_inc, 0.5f);
  EXPECT_TRUE(s.wind_xy_on);
  // The undefined velocity stands on the fifth line of the block, past the limit, so -1 is not
  // taken and the value stays -9999.
  EXPECT_FLOAT_EQ(s.wind_undef, -9999.0f);
  ASSERT_TRUE(cf.read_line(line));
  EXPECT_EQ(line, "UNDEFINED_VELOCITY -1");
}

TEST_F(MetCards, OceanweatherBlockIsGeographicByDefault) {
  read("OCEANWEATHER_BEGIN\nWIND_FILE /data/ow/storm.win\nPRESSURE_FILE /data/ow/storm.pre\nEND\n");
  const MetVars::Settings& s = met.settings;
  EXPECT_TRUE(s.wind_field_on && s.press_field_on);
  EXPECT_EQ(s.wind_path, "/data/ow/");
  // The block gives no projection, yet hproj changes from its default of 22 to 0.
  EXPECT_EQ(s.proj.hproj, 0);
  EXPECT_EQ(s.proj.hdatum, 1);
  EXPECT_EQ(s.proj.hunits, 4);
}

// A longitude as written on the card and as stored. 75 is stored as -75, the same meridian as 285,
// which is kept as it is; -75 changes sign too and becomes 75.
struct LonCase {
  const char* value;
  real stored;
};

TEST_F(MetCards, StationBlock) {
  // The two blocks use different spellings of the begin, name, width and end cards. The power is
  // limited at both ends, 0.5 to 1 and 8 to 5, and an even smoothing width of 4 is raised to 5
  // while 5 stays.
  read("MET_STATION_BEGIN\nNAME A\nCOORDINATES -1000 150\nPOWER_PARAMETER 0.5\nTIME_SMOOTH_WIDTH 4\n"
       "ANEMOMETER_HEIGHT 2\nWIND_FACTOR 1.5\nEND\n"
       "MET_STA_BEGIN\nSTATION_NAME B\nPOWER_PARAMETER 8\nSMOOTHING_WIDTH 5\nWIND_CURVE b.h5 /Wind\nMET_STA_END\n");
  const MetVars::Work& w = met.work;
  // Asserted, not just expected, because the checks below index both stations.
  ASSERT_EQ(w.nsta, 2);
  EXPECT_TRUE(met.settings.sta_on);
  EXPECT_EQ(w.sta[0].name, "A");
  EXPECT_FLOAT_EQ(w.sta[0].x, -1000.0f);
  EXPECT_FLOAT_EQ(w.sta[0].y, 150.0f);
  EXPECT_FLOAT_EQ(w.sta[0].power, 1.0f);
  EXPECT_EQ(w.sta[0].smooth_width, 5);
  EXPECT_FLOAT_EQ(w.sta[0].zanem, 2.0f);
  EXPECT_FLOAT_EQ(w.sta[0].wfac, 1.5f);
  EXPECT_FLOAT_EQ(w.sta[1].power, 5.0f);
  EXPECT_EQ(w.sta[1].smooth_width, 5);
  EXPECT_EQ(w.sta[1].file, "b.h5");
  EXPECT_EQ(w.sta[1].path, "/Wind");
  const LonCase lons[] = {{"75", -75.0f}, {"285", 285.0f}, {"-75", 75.0f}};
  for (const LonCase& c : lons) {
    read(std::string("MET_STATION_BEGIN\nLONGITUDE ") + c.value + "\nEND\n");
    // Each block read appends a station to those already there, so the newest one is at the back.
    EXPECT_FLOAT_EQ(met.work.sta.back().lon, c.stored) << c.value;
  }
  EXPECT_EQ(met.settings.proj.hproj, 0);
}

// Unreadable values, and blocks the card file ends in (named with the line they begin on), stop
// the run.
TEST_F(MetCards, UnreadableValueStops) {
  struct Case {
    const char* text;
    // Only a part of the console text, so a bare "ERROR" accepts whatever wording follows it.
    const char* says;
  };
  const Case bad[] = {
      {"WIND_DRAG_SCALE_FACTOR two\n", "ERROR"},
      {"MET_STATION_BEGIN\nCOORDINATES 10 north\nEND\n", "ERROR"},
      {"AMBIENT_ATM_PRESSURE\n", "ERROR"},
      {"MET_STATION_BEGIN\nNAME A\nCOORDINATES 10 20\n",
       "ERROR: Block without its end card: MET_STATION_BEGIN\n  The card file ends before MET_STATION_END\n  Line 1"},
      {"! wind\nWIND_CURVE_BEGIN\n", "ERROR: Block without its end card: WIND_CURVE_BEGIN\n"
                                     "  The card file ends before WIND_CURVE_END\n  Line 2"},
      {"OCEANWEATHER_BEGIN\nWIND_FILE storm.win\n", "ERROR: Block without its end card: OCEANWEATHER_BEGIN"},
      {"WIND_PRESSURE_SINGLE_BEGIN\nFILE wp.txt\n", "ERROR: Block without its end card: WIND_PRESSURE_SINGLE_BEGIN"},
  };
  for (const Case& c : bad) {
    // A new console for each case, so that the message of an earlier case cannot satisfy the check
    // of this one.
    tavtest::Console con;
    EXPECT_THROW(read(c.text), FatalError) << c.text;
    EXPECT_TRUE(tavtest::contains(con.text(), c.says)) << con.text();
  }
}

// Values outside their physical range stop the run naming the card, the value, the range and the
// line, at the top level and inside the blocks.
TEST_F(MetCards, ValuesOutsideTheirRangeStop) {
  struct Case {
    const char* text;
    // Values appear here in the stored unit, not as typed: -1013 is reported as -1.0130E+05 Pa and
    // an increment of -3600 as -1 hrs.
    std::vector<std::string> lines;
  } const cases[] = {
      {"WIND_DRAG_COEFFICIENT -0.4", {"  -4.0000E-01", "  WIND_DRAG_COEFFICIENT must be 0 or more"}},
      {"WIND_DRAG_SCALE_FACTOR -1", {"  -1.0000E+00", "  WIND_DRAG_SCALE_FACTOR must be 0 or more"}},
      {"WIND_VELOCITY_FACTOR -2", {"  -2.0000E+00", "  WIND_VELOCITY_FACTOR must be 0 or more"}},
      {"ANEMOMETER_HEIGHT 0", {"  0.0000E+00 m", "  ANEMOMETER_HEIGHT must be above 0 m"}},
      {"AMBIENT_ATM_PRESSURE -1013", {"  -1.0130E+05 Pa", "  AMBIENT_ATM_PRESSURE must be above 0 Pa"}},
      {"WIND_TIME_INCREMENT 0", {"  0.0000E+00 hrs", "  WIND_TIME_INCREMENT must be above 0 hrs"}},
      {"RAIN_VALUE -0.01", {"  -1.0000E-02 m/hr", "  RAIN_VALUE must be 0 or more m/hr"}},
      {"EVAPORATION -1 m/hr", {"  -1.0000E+00 m/hr", "  EVAPORATION must be 0 or more m/hr"}},
      {"WIND_CURVE_BEGIN\nANEMOMETER_HEIGHT -10\nEND", {"  -1.0000E+01 m", "  ANEMOMETER_HEIGHT must be above 0 m"}},
      {"WIND_PRESSURE_SINGLE_BEGIN\nTIME_INCREMENT -3600\nEND",
       {"  -1.0000E+00 hrs", "  TIME_INCREMENT must be above 0 hrs"}},
      {"MET_STATION_BEGIN\nLATITUDE 95\nEND", {"  9.5000E+01 deg", "  LATITUDE must be from -90 to 90 deg"}},
      {"MET_STATION_BEGIN\nLONGITUDE 400\nEND", {"  4.0000E+02 deg", "  LONGITUDE must be from -180 to 360 deg"}},
      {"MET_STATION_BEGIN\nLATITUDE_LONGITUDE -91 80\nEND",
       {"  -9.1000E+01 deg", "  LATITUDE_LONGITUDE must be from -90 to 90 deg"}},
      {"MET_STATION_BEGIN\nWIND_FACTOR -1\nEND", {"  -1.0000E+00", "  WIND_FACTOR must be 0 or more"}},
      {"MET_STATION_BEGIN\nANEMOMETER_HEIGHT 0\nEND", {"  0.0000E+00 m", "  ANEMOMETER_HEIGHT must be above 0 m"}},
  };
  for (const Case& c : cases) {
    // The cases share one test, so SetUp does not run between them; this drops what a stopped read
    // has already stored.
    tavtest::reset_module("met");
    flowtest::expect_range_stop(std::string("! met\n") + c.text + "\n", met_cards, c.lines);
  }
}

}  // namespace
