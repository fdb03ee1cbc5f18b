// The dredging cards: defaults, the operation, source and placement blocks with their 20-line
// limit, the trigger cards and their method word, the time periods with their unit, and the
// refusal of bad words and values.
#include <gtest/gtest.h>

#include <string>

#include "base/fatal.hpp"
#include "common/listread.hpp"
#include "dredging/dredge_vars.hpp"
#include "run/run_setup.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

namespace {

using namespace tav;
using tavtest::contains;

class DredgeCards : public ::testing::Test {
 protected:
  void SetUp() override { tavtest::reset_modules(); }
  void TearDown() override { tavtest::reset_modules(); }
  // Reads the card text through the card loop; the console lines it wrote.
  std::string read(const std::string& text) {
    CardFile cf;
    cf.open_text(text, "dredge.tacards");
    run_read_cards(cf);
    return fresh();
  }
  // Reads text that must stop the run; the console lines, message included.
  std::string refused(const std::string& text) {
    CardFile cf;
    cf.open_text(text, "dredge.tacards");
    EXPECT_THROW(run_read_cards(cf), FatalError) << text;
    return fresh();
  }
  // The console text written since the last call.
  std::string fresh() {
    const std::string all = console.text();
    const std::string out = all.substr(seen);
    seen = all.size();
    return out;
  }
  const DredgeOpRec& op(int k) const { return dredge.settings.op(k); }
  tavtest::Console console;
  std::size_t seen = 0;
};

TEST_F(DredgeCards, DefaultsWithoutDredgingCards) {
  const std::string out = read("DURATION_RUN 1.0\n");
  EXPECT_FALSE(dredge.settings.on);
  EXPECT_EQ(dredge.settings.nops, 0);
  EXPECT_FLOAT_EQ(dredge.settings.update_interval, 5.0f);
  EXPECT_FALSE(contains(out, "not recognized")) << out;
}

TEST_F(DredgeCards, IntervalIgnoresUnit) {
  read("DREDGE_UPDATE_INTERVAL 10 hrs\n");
  EXPECT_FLOAT_EQ(dredge.settings.update_interval, 10.0f);
  EXPECT_FALSE(dredge.settings.on);
}

// An operation with only a name keeps every default of a new record.
TEST_F(DredgeCards, OperationDefaults) {
  const std::string out = read("DREDGE_OPERATION_BEGIN\nNAME Inlet\nDREDGE_OPERATION_END\n");
  ASSERT_EQ(dredge.settings.nops, 1);
  EXPECT_TRUE(dredge.settings.on);
  EXPECT_EQ(op(1).name, "Inlet");
  EXPECT_EQ(op(1).trigger_method, DredgeTrigger::kDepth);
  EXPECT_FLOAT_EQ(op(1).trigger_depth, 0.0f);
  EXPECT_EQ(op(1).start_method, DredgeStart::kShallow);
  EXPECT_FLOAT_EQ(op(1).dredge_rate, 0.0f);
  EXPECT_EQ(op(1).distribution, DredgeDistribution::kSequential);
  EXPECT_EQ(op(1).npa, 0);
  EXPECT_EQ(op(1).pa.size(), 1);
  EXPECT_FLOAT_EQ(op(1).pa(1).depth_limit, kDredgeUnset);
  EXPECT_TRUE(contains(out, " ndredge_operations =            1\n")) << out;
}

TEST_F(DredgeCards, FullOperation) {
  const std::string out = read(
      "DREDGE_OPERATION_BEGIN\n"
      "NAME ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD\n"
      "DREDGE_BEGIN\n"
      "  DEPTH_DATASET areas.h5 \"Datasets/Source\"\n"
      "  START_METHOD CELL\n"
      "  START_CELL 11\n"
      "  DREDGE_RATE 8640\n"
      "  TRIGGER_METHOD VOLUME\n"
      "  TRIGGER_VOLUME 250 m^3\n"
      "  DISTRIBUTION PERCENT\n"
      "DREDGE_END\n"
      "PLACEMENT_BEGIN\n"
      "  AREA areas.h5 Datasets/Area1\n"
      "  PLACEMENT_METHOD CELL\n"
      "  START_CELL 14\n"
      "  DISTRIBUTION_PERCENTAGE 60\n"
      "  DEPTH_LIMIT 1.5\n"
      "  THICKNESS_LIMIT 50 cm\n"
      "PLACEMENT_END\n"
      "PLACEMENT_BEGIN\n"
      "  AREA areas.h5 Datasets/Area2\n"
      "  DISTRIBUTION_PERCENTAGE 40\n"
      "PLACEMENT_END\n"
      "DREDGE_OPERATION_END\n");
  const DredgeOpRec& o = op(1);
  EXPECT_EQ(o.name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");  // 32 characters kept
  EXPECT_EQ(o.src_file, "areas.h5");
  EXPECT_EQ(o.src_path, "Datasets/Source");
  EXPECT_EQ(o.start_method, DredgeStart::kCell);
  EXPECT_EQ(o.start_cell, 11);
  EXPECT_FLOAT_EQ(o.dredge_rate, 8640.0f);
  EXPECT_EQ(o.trigger_method, DredgeTrigger::kVolume);
  EXPECT_FLOAT_EQ(o.trigger_volume, 250.0f);
  EXPECT_EQ(o.distribution, DredgeDistribution::kPercent);
  ASSERT_EQ(o.npa, 2);
  EXPECT_EQ(o.pa(1).path, "Datasets/Area1");
  EXPECT_EQ(o.pa(1).method, DredgePlacement::kCell);
  EXPECT_EQ(o.pa(1).start_cell, 14);
  EXPECT_FLOAT_EQ(o.pa(1).percent, 60.0f);
  EXPECT_FLOAT_EQ(o.pa(1).depth_limit, 1.5f);
  EXPECT_FLOAT_EQ(o.pa(1).thickness_limit, 0.5f);
  EXPECT_EQ(o.pa(2).path, "Datasets/Area2");
  EXPECT_EQ(o.pa(2).method, DredgePlacement::kUniform);
  EXPECT_FLOAT_EQ(o.pa(2).percent, 40.0f);
  EXPECT_FLOAT_EQ(o.pa(2).depth_limit, kDredgeUnset);
  EXPECT_FLOAT_EQ(o.pa(2).thickness_limit, kDredgeUnset);
  EXPECT_TRUE(contains(out, "   Dredge file: areas.h5\n   Dredge path: Datasets/Source\n")) << out;
  EXPECT_TRUE(contains(out, " IN placement block num areas =            1\n"
                            " and updated to num areas =            2\n"
                            " num ar set to:            2\n"))
      << out;
}

// Trigger periods in hours, in a unit, or followed by a comment.
TEST_F(DredgeCards, TimePeriods) {
  struct Case {
    const char* tail;
    float s2, e2;
  };
  const Case cases[] = {{"", 24.0f, 30.0f}, {" days", 576.0f, 720.0f}, {" ! in hours", 24.0f, 30.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    tavtest::reset_modules();
    read(std::string("DREDGE_OPERATION_BEGIN\nDREDGE_BEGIN\nTRIGGER_METHOD TIME_PERIODS\n"
                     "TRIGGER_TIME_PERIODS 2 0 6 24 30") +
         c.tail + "\nDREDGE_END\nDREDGE_OPERATION_END\n");
    const DredgeOpRec& o = op(1);
    EXPECT_EQ(o.trigger_method, DredgeTrigger::kTimePeriods);
    ASSERT_EQ(o.ntrigger_periods, 2);
    EXPECT_FLOAT_EQ(o.trigger_start(1), 0.0f);
    EXPECT_FLOAT_EQ(o.trigger_end(1), c.s2 / 4.0f);
    EXPECT_FLOAT_EQ(o.trigger_start(2), c.s2);
    EXPECT_FLOAT_EQ(o.trigger_end(2), c.e2);
  }
}

// The PERCENT trigger needs its TRIGGER_PERCENT after TRIGGER_DEPTH: the depth card sets DEPTH.
TEST_F(DredgeCards, PercentTriggerOrder) {
  read("DREDGE_OPERATION_BEGIN\nDREDGE_BEGIN\nTRIGGER_METHOD PERCENT\nTRIGGER_PERCENT 50\nTRIGGER_DEPTH 3\n"
       "DREDGE_END\nDREDGE_OPERATION_END\n"
       "DREDGE_OPERATION_BEGIN\nDREDGE_BEGIN\nTRIGGER_METHOD PERCENT\nTRIGGER_DEPTH 3\nTRIGGER_PERCENT 50\n"
       "DREDGE_END\nDREDGE_OPERATION_END\n");
  EXPECT_EQ(op(1).trigger_method, DredgeTrigger::kDepth);
  EXPECT_EQ(op(2).trigger_method, DredgeTrigger::kPercent);
  EXPECT_FLOAT_EQ(op(2).trigger_depth, 3.0f);
  EXPECT_FLOAT_EQ(op(2).trigger_percent, 50.0f);
}

// A block ends after 20 lines (comments count, blank lines do not): the rest of an operation
// block goes back to the card loop; the rest of a source block to its operation block.
TEST_F(DredgeCards, TwentyLineBlocks) {
  std::string lines;
  for (int i = 0; i < 17; ++i) lines += (i % 2 ? "! comment\n" : "\nNAME n" + std::to_string(i) + "\n");
  // 17 counted lines (names and comments between blank lines), then three more: the 20th is
  // "NAME last", and "NAME late" is the card loop's.
  const std::string out = read("DREDGE_OPERATION_BEGIN\n" + lines + "NAME a\nNAME b\nNAME last\nNAME late\n"
                               "DREDGE_OPERATION_END\nDURATION_RUN 2\n");
  EXPECT_EQ(op(1).name, "last");
  EXPECT_TRUE(contains(out, " NAME not found\n DREDGE_OPERATION_END not found\n")) << out;

  tavtest::reset_modules();
  std::string src;
  for (int i = 0; i < 20; ++i) src += "DREDGE_RATE " + std::to_string(i + 1) + "\n";
  const std::string out2 = read("DREDGE_OPERATION_BEGIN\nDREDGE_BEGIN\n" + src +
                                "DREDGE_RATE 99\nDREDGE_END\nNAME kept\nDREDGE_OPERATION_END\nDURATION_RUN 2\n");
  EXPECT_FLOAT_EQ(op(1).dredge_rate, 20.0f);
  EXPECT_EQ(op(1).name, "kept");
  EXPECT_TRUE(contains(out2, " DREDGE_RATE not recognized\n DREDGE_END not recognized\n")) << out2;
  EXPECT_FALSE(contains(out2, "not found")) << out2;
}

TEST_F(DredgeCards, UnknownCards) {
  const std::string out = read(
      "DREDGE_OPERATION_BEGIN\nFOO 1\nDREDGE_BEGIN\nBAR 2\nDREDGE_END\nPLACEMENT_BEGIN\nBAZ 3\nPLACEMENT_END\n"
      "DREDGE_OPERATION_END\n");
  EXPECT_TRUE(contains(out, " FOO not recognized\n")) << out;
  EXPECT_TRUE(contains(out, "WARNING:  BAR not recognized\n")) << out;
  EXPECT_TRUE(contains(out, " BAZ not recognized\n")) << out;
  EXPECT_EQ(op(1).npa, 1);
}

// Bad words and values stop the run with a message naming them.
TEST_F(DredgeCards, BadInputStops) {
  struct Case {
    const char* name;
    std::string source;  // cards of the source block
    std::string place;   // cards of a placement block
    std::vector<std::string> lines;
    std::string text = {};  // the whole card text, when the blocks are not the usual ones
    std::string top = "";   // cards before the operation
  };
  const Case cases[] = {
      // A card file that ends inside a block: the innermost open block is named.
      {"file ends in the operation block", "", "",
       {"ERROR: Block without its end card: DREDGE_OPERATION_BEGIN", "  The card file ends before DREDGE_OPERATION_END",
        "  Line 1 of dredge.tacards"},
       "DREDGE_OPERATION_BEGIN\nNAME cut\n"},
      {"file ends in the source block", "", "",
       {"ERROR: Block without its end card: DREDGE_BEGIN", "  The card file ends before DREDGE_END",
        "  Line 2 of dredge.tacards"},
       "DREDGE_OPERATION_BEGIN\nDREDGE_BEGIN\nDREDGE_RATE 5\n"},
      {"file ends in a placement block", "", "",
       {"ERROR: Block without its end card: PLACEMENT_BEGIN", "  Line 4 of dredge.tacards"},
       "DREDGE_OPERATION_BEGIN\nDREDGE_BEGIN\nDREDGE_END\nPLACEMENT_BEGIN\n"},
      {"start method in lower case", "START_METHOD cell\n", "", {"DREDGING_METHOD CARD INPUT NOT RECOGNIZED", "cell"}},
      {"placement method", "", "PLACEMENT_METHOD EVEN\n", {"PLACEMENT_METHOD CARD INPUT NOT RECOGNIZED", "EVEN"}},
      {"distribution", "DISTRIBUTION RANDOM\n", "", {"DISTRIBUTION CARD INPUT NOT RECOGNIZED", "RANDOM"}},
      {"volume under DEPTH", "TRIGGER_METHOD DEPTH\nTRIGGER_VOLUME 10\n", "",
       {"Incorrect Card entered for Trigger method: DEPTH"}},
      {"volume after DISTRIBUTION", "TRIGGER_METHOD VOLUME\nDISTRIBUTION PERCENT\nTRIGGER_VOLUME 10\n", "",
       {"Incorrect Card entered for Trigger method: PERCENT"}},
      {"depth without value", "TRIGGER_METHOD DEPTH\nTRIGGER_DEPTH\n", "",
       {"Invalid Card Specification:", "  Missing Card Value"}},
      {"limit without value", "", "DEPTH_LIMIT\n", {"Invalid Card Specification:", "  Missing Card Value"}},
      {"unknown unit", "TRIGGER_METHOD DEPTH\nTRIGGER_DEPTH 3 furlongs\n", "", {"Unit conversion error"}},
      {"period unit", "TRIGGER_METHOD TIME_PERIODS\nTRIGGER_TIME_PERIODS 1 0 6 fortnights\n", "",
       {"Unit conversion error"}},
      {"too few period times", "TRIGGER_METHOD TIME_PERIODS\nTRIGGER_TIME_PERIODS 2 0 6 24\n", "",
       {"Invalid Card Specification:", "pairs of start and end times"}},
      {"negative rate", "DREDGE_RATE -5\n", "", {"Invalid Card Specification:", "must not be negative"}},
      {"rate not a number", "DREDGE_RATE fast\n", "", {"Invalid Card Specification:", "fast"}},
      {"dataset without path", "DEPTH_DATASET areas.h5\n", "", {"Invalid Card Specification:", "Missing Card Value"}},
      // Depths count positive down: an elevation given as a trigger depth or depth limit.
      {"trigger depth negative", "TRIGGER_METHOD DEPTH\nTRIGGER_DEPTH -3.5\n", "",
       {"Invalid value for card: TRIGGER_DEPTH (a depth, positive down)", "  -3.5000E+00 m",
        "  TRIGGER_DEPTH must be 0 or more m", "  Line 4 of dredge.tacards"}},
      {"trigger depth in cm negative", "TRIGGER_METHOD PERCENT\nTRIGGER_DEPTH -50 cm\n", "", {"  -5.0000E-01 m"}},
      {"depth limit negative", "", "AREA areas.h5 A\nDEPTH_LIMIT -2\n",
       {"Invalid value for card: DEPTH_LIMIT (a depth, positive down)", "  -2.0000E+00 m",
        "  Line 6 of dredge.tacards"}},
      {"update interval zero", "", "", {"Invalid value for card: DREDGE_UPDATE_INTERVAL", "  0.0000E+00 min",
        "  DREDGE_UPDATE_INTERVAL must be above 0 min", "  Line 1 of dredge.tacards"}, "DREDGE_UPDATE_INTERVAL 0\n"},
      {"update interval negative", "", "", {"  -5.0000E+00 min"}, "DREDGE_UPDATE_INTERVAL -5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tavtest::reset_modules();
    std::string text = c.top + "DREDGE_OPERATION_BEGIN\nDREDGE_BEGIN\n" + c.source + "DREDGE_END\n";
    if (!c.place.empty()) text += "PLACEMENT_BEGIN\n" + c.place + "PLACEMENT_END\n";
    text += "DREDGE_OPERATION_END\n";
    const std::string out = refused(c.text.empty() ? text : c.text);
    EXPECT_TRUE(contains(out, "ERROR: ")) << out;
    for (const std::string& l : c.lines) EXPECT_TRUE(contains(out, l)) << out;
  }
}

}  // namespace
