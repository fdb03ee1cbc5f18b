// Constant-wave and surface-roller settings: their cards, the summaries on the console and in the
// log, and the cards that stop the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "coupling/cwave.hpp"
#include "coupling/roller_vars.hpp"
#include "coupling/steer.hpp"
#include "flow/flow_card_deck.hpp"
#include "flow/flow_vars.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

namespace {
using namespace tav;

// Feeds wave, roller and steering cards as plain text to their readers and checks the settings
// they leave, the summaries printed from them and the messages of the stops. The readers and
// printers work on module-wide state (cwave, roller, flow, diag), so SetUp resets it before every
// test, and tests whose cases must start from the defaults reset their module again inside the
// loop. The usual path is feed, which runs a reader over each line, then summary, which returns
// what reached the console and the log for comparison with the same expected lines.
class WaveSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    // Set after the reset, so that the log of this test goes to its own temporary directory.
    diag.file = dir.file("log.txt");
  }
  // Runs before the fixture's members are destroyed, so the log is closed while its directory
  // still exists.
  void TearDown() override { diag_log_close(); }
  // Offers each card line to the reader; the names of the cards it did not take.
  std::vector<std::string> feed(const std::string& text, void (*reader)(CardFile&, const std::string&, bool&)) {
    CardFile f;
    f.open_text(text, "run.tacards");
    std::vector<std::string> refused;
    std::string line;
    while (f.read_line(line)) {
      std::string name;
      // Only the card name is taken here. The reader gets the name and the CardFile, and fetches
      // the value itself from the line just read.
      ListReader r(line);
      r(name, 37);
      // Starts false on each line, so a card the reader leaves alone counts as refused instead of
      // inheriting the answer for the line before.
      bool found = false;
      reader(f, name, found);
      if (!found) refused.push_back(name);
    }
    return refused;
  }
  // The lines written to the console and the log by one summary.
  void summary(void (*print)(), std::vector<std::string>& console, std::vector<std::string>& log) {
    tavtest::Console con;
    print();
    // The log has to be closed before it is read back, or lines still buffered would be lacking
    // from the comparison.
    diag_log_close();
    console = con.lines();
    log = tavtest::split_lines(tavtest::read_file(diag.file));
  }
  tavtest::TempDir dir;
};

TEST_F(WaveSettings, ConstantWaveSummary) {
  struct Case {
    const char* cards;
    std::vector<std::string> lines;
  };
  // One card is enough to turn constant waves on, and the rest keep their defaults: the first case
  // sets only the period and prints 0.08 m and 0 degrees, the second leaves the period at 1.50 s.
  // Without cards nothing is printed.
  const std::vector<Case> cases = {
      {"CONSTANT_WAVE_PERIOD 6\n",
       {"", "Constant Waves:", "  Significant wave height:       0.08 m", "  Peak wave period:              6.00 s",
        "  Mean wave direction:           0.00 deg"}},
      // A unit after the value converts to metres: 2 ft = 0.6096 m.
      {"CONSTANT_WAVE_HEIGHT 2 ft\nMEAN_WAVE_DIRECTION_CONSTANT 45\n",
       {"", "Constant Waves:", "  Significant wave height:       0.61 m", "  Peak wave period:              1.50 s",
        "  Mean wave direction:          45.00 deg"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cards);
    tavtest::reset_module("cwave");
    // Each case needs a fresh log. The last one prints nothing, so a file left from the case
    // before would be read as its output.
    std::filesystem::remove(diag.file);
    EXPECT_TRUE(feed(c.cards, cwave_cards).empty());
    // An empty list of expected lines marks the case in which the waves stay off.
    EXPECT_EQ(cwave.settings.on, !c.lines.empty());
    std::vector<std::string> console, log;
    summary(cwave_print, console, log);
    EXPECT_EQ(console, c.lines);
    EXPECT_EQ(log, c.lines);
  }
}

TEST_F(WaveSettings, ConstantWavePeriodOfZeroStopsNamingTheCard) {
  // Two spellings of the period card, one with zero and one with a negative value and a unit. The
  // message must repeat the spelling used, which is the text up to the first space.
  for (const char* card : {"CONSTANT_WAVE_PERIOD 0\n", "PEAK_WAVE_PERIOD_CONSTANT -2 s\n"}) {
    tavtest::Console con;
    EXPECT_THROW(feed(card, cwave_cards), FatalError) << card;
    const std::string out = con.text();
    EXPECT_NE(out.find(std::string(card).substr(0, std::string(card).find(' '))), std::string::npos) << out;
    EXPECT_NE(out.find("Line 1 of run.tacards"), std::string::npos) << out;
  }
}

// Wave-forcing values outside their physical range stop the run naming the card, the value, the
// range and the line: constant waves, the roller and the steering of a coupled run.
TEST_F(WaveSettings, ValuesOutsideTheirRangeStop) {
  using flowtest::CardReaderFn;
  // steer_cards has no flag for a card it does not know, so steer_is_card supplies the answer that
  // the common reader signature asks for.
  const CardReaderFn steering = [](CardFile& f, const std::string& card, bool& found) {
    found = steer_is_card(card);
    steer_cards(f, card);
  };
  struct Case {
    const char* text;
    CardReaderFn reader;
    // The value as the message shows it, then the rule. Values appear after conversion to the base
    // unit: STEERING_INTERVAL -1 has no unit, is taken as hours and shows as -3600 sec, and -1 km
    // shows as -1000 m.
    std::vector<std::string> lines;
  } const cases[] = {
      {"CONSTANT_WAVE_HEIGHT -1", cwave_cards, {"  -1.0000E+00 m", "  CONSTANT_WAVE_HEIGHT must be from 0 to 30 m"}},
      {"CONSTANT_WAVE_HEIGHT 100", cwave_cards, {"  1.0000E+02 m", "  CONSTANT_WAVE_HEIGHT must be from 0 to 30 m"}},
      {"WAVE_PERIOD_CONSTANT 0", cwave_cards, {"  0.0000E+00 s", "  WAVE_PERIOD_CONSTANT must be above 0 and up to 100 s"}},
      {"CONSTANT_WAVE_PERIOD 1e6", cwave_cards,
       {"  1.0000E+06 s", "  CONSTANT_WAVE_PERIOD must be above 0 and up to 100 s"}},
      {"MEAN_WAVE_DIRECTION_CONSTANT 720", cwave_cards,
       {"  7.2000E+02 deg", "  MEAN_WAVE_DIRECTION_CONSTANT must be from -360 to 360 deg"}},
      {"ROLLER_DISSIPATION_COEFFICIENT -0.1", roller_cards,
       {"  -1.0000E-01", "  ROLLER_DISSIPATION_COEFFICIENT must be 0 or more"}},
      {"ROLLER_EFFICIENCY_COEF 1.5", roller_cards, {"  1.5000E+00", "  ROLLER_EFFICIENCY_COEF must be from 0 to 1"}},
      {"ROLLER_NORM_TOLERANCE 0", roller_cards, {"  0.0000E+00", "  ROLLER_NORM_TOLERANCE must be above 0"}},
      {"STEERING_INTERVAL 0", steering, {"  0.0000E+00 sec", "  STEERING_INTERVAL must be above 0 sec"}},
      {"STEERING_INTERVAL -1", steering, {"  -3.6000E+03 sec", "  STEERING_INTERVAL must be above 0 sec"}},
      {"WAVE_EXTRAPOLATION_DISTANCE -5", steering,
       {"  -5.0000E+00 m", "  WAVE_EXTRAPOLATION_DISTANCE must be 0 or more m"}},
      {"FLOW_EXTRAPOLATION_DISTANCE -1 km", steering,
       {"  -1.0000E+03 m", "  FLOW_EXTRAPOLATION_DISTANCE must be 0 or more m"}},
  };
  for (const Case& c : cases) {
    // A stop may leave a module partly set by the refused card, so both start again from their
    // defaults.
    tavtest::reset_module("cwave");
    tavtest::reset_module("roller");
    flowtest::expect_range_stop(std::string("! waves\n") + c.text + "\n", c.reader, c.lines);
  }
}

TEST_F(WaveSettings, RollerCardsAndSummary) {
  std::vector<std::string> console, log;
  // With no cards read the roller is off, and its summary shrinks to one line without the
  // parameters.
  summary(roller_print, console, log);
  EXPECT_EQ(console, (std::vector<std::string>{"", "Roller Model:                   OFF"}));
  EXPECT_EQ(log, console);

  std::filesystem::remove(diag.file);
  // ROLLER_DISSIPATION is not a card name, so its 0.3 is refused and the dissipation coefficient
  // below stays at the default 0.10, while the cards around it are still taken.
  const std::vector<std::string> refused =
      feed("ROLLER ON\nROLLER_DISSIPATION 0.3\nROLLER_EFFICIENCY_COEF 0.5\n", roller_cards);
  EXPECT_EQ(refused, std::vector<std::string>{"ROLLER_DISSIPATION"});
  summary(roller_print, console, log);
  const std::vector<std::string> on = {"",
                                       "Roller Model:                   ON",
                                       "  Mass Flux:                    OFF",
                                       "  Dissipation Coefficient:       0.10",
                                       "  Wave Breaking Efficiency:      0.50",
                                       "  Courant Number:                0.50",
                                       "  Transport Scheme:             UPWIND1"};
  EXPECT_EQ(console, on);
  EXPECT_EQ(log, on);
}

TEST_F(WaveSettings, RollerCourantLimitsAndSchemeWords) {
  struct Case {
    const char* card;
    real courant;
    int scheme;
    const char* line;
  };
  // The Courant number is brought into the range 0.01 to 1 without a stop: 5 becomes 1, 0 becomes
  // 0.01 and 0.3 is kept. SOU is another word for UPWIND2. Scheme words are matched by case, so
  // "lax" leaves the default UPWIND1.
  const Case cases[] = {
      {"ROLLER_COURANT 5", 1.0f, kRollerUpwind1, "  Courant Number:                1.00"},
      {"ROLLER_COURANT 0", 0.01f, kRollerUpwind1, "  Courant Number:                0.01"},
      {"ROLLER_COURANT_NUMBER 0.3", 0.3f, kRollerUpwind1, "  Courant Number:                0.30"},
      {"ROLLER_SCHEME LAX_WENDROFF", 0.5f, kRollerLax, "  Transport Scheme:             LAX"},
      {"ROLLER_TRANSPORT_SCHEME SOU", 0.5f, kRollerUpwind2, "  Transport Scheme:             UPWIND2"},
      {"ROLLER_ADVECTION_SCHEME UPWIND2", 0.5f, kRollerUpwind2, "  Transport Scheme:             UPWIND2"},
      {"ROLLER_SCHEME lax", 0.5f, kRollerUpwind1, "  Transport Scheme:             UPWIND1"},
      {"ROLLER_SCHEME UPWIND1", 0.5f, kRollerUpwind1, "  Transport Scheme:             UPWIND1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card);
    tavtest::reset_module("roller");
    // The roller must be on, since the summary of a roller that is off has no Courant or scheme
    // line to look for.
    EXPECT_TRUE(feed(std::string("SURFACE_ROLLER ON\n") + c.card + "\n", roller_cards).empty());
    EXPECT_FLOAT_EQ(roller.settings.courant, c.courant);
    EXPECT_EQ(roller.settings.scheme, c.scheme);
    std::vector<std::string> console, log;
    summary(roller_print, console, log);
    EXPECT_NE(std::find(console.begin(), console.end(), c.line), console.end());
  }
}

TEST_F(WaveSettings, RollerCardWithoutAValueStopsNamingTheCard) {
  // A bare ROLLER does not take its value from the next line, even though another card follows
  // there. A word in place of a number stops the run as a missing value does.
  for (const char* card : {"ROLLER\nROLLER_COURANT 0.4\n", "ROLLER_COURANT\n", "ROLLER_DISSIPATION_COEF x\n",
                           "ROLLER_SCHEME\n"}) {
    SCOPED_TRACE(card);
    tavtest::Console con;
    EXPECT_THROW(feed(card, roller_cards), FatalError);
    const std::string out = con.text();
    // Some of these cards end without a value, so the name may end at a newline as well as at a
    // space.
    const std::string name = std::string(card).substr(0, std::string(card).find_first_of(" \n"));
    EXPECT_NE(out.find(name), std::string::npos) << out;
  }
}

// The spacings of a uniform wave grid of 10 m: centred 10 at both ends and 20 inside, forward 10.
TEST_F(WaveSettings, RollerCheckSpacingsAndMassFluxRule) {
  Array1<real> xc(4), yc(3), dx(4), dy(3);
  // Cell centres at 5, 15, 25 and 35 m. The centred spacing of cell 2 is 25 - 5 = 20, while cell 1
  // has a neighbour on one side only and gets 15 - 5 = 10.
  for (int i = 1; i <= 4; ++i) xc(i) = 5.0f + 10.0f * (i - 1);
  for (int j = 1; j <= 3; ++j) yc(j) = 5.0f + 10.0f * (j - 1);
  dx.fill(10.0f);
  dy.fill(10.0f);
  // Mass flux is asked for while the roller itself is still off, the combination that roller_check
  // must undo with a warning.
  flow.settings.roller_mass_flux = true;
  tavtest::Console con;
  roller_check(xc, yc, dx, dy);
  const RollerVars::Work& w = roller.work;
  EXPECT_EQ(std::vector<real>(w.dxc.begin(), w.dxc.end()), (std::vector<real>{10, 20, 20, 10}));
  EXPECT_EQ(std::vector<real>(w.dxf.begin(), w.dxf.end()), (std::vector<real>{10, 10, 10, 10}));
  EXPECT_EQ(std::vector<real>(w.dyc.begin(), w.dyc.end()), (std::vector<real>{10, 20, 10}));
  EXPECT_NE(con.text().find("Roller mass flux turned on but roller model turned off"), std::string::npos);
  EXPECT_FALSE(flow.settings.roller_mass_flux);
  // The spacings are worked out even with the roller off, but the state array is not allocated.
  EXPECT_FALSE(roller.state.en.allocated());

  // A second check on the same grid, now with the roller on, allocates the state array with one
  // entry per cell, 4 by 3 as in xc and yc.
  roller.settings.on = true;
  roller_check(xc, yc, dx, dy);
  ASSERT_TRUE(roller.state.en.allocated());
  EXPECT_EQ(roller.state.en.size(1), 4);
  EXPECT_EQ(roller.state.en.size(2), 3);
}

}  // namespace
