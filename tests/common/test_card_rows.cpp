#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>

#include "base/fatal.hpp"
#include "common/card_rows.hpp"
#include "common/diag.hpp"
#include "support/fatal_text.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

using namespace tav;
using tavtest::fatal_text;
using tavtest::Console;
using tavtest::TempDir;

namespace {

// A small settings struct with one member of every kind a row sets.
enum class Shape { Round = 1, Square = 2, Flat = 3 };
struct Settings {
  real depth = 0;     // [m]
  real duration = 0;  // [hours]
  real factor = 0;
  real theta = 0;
  int iterations = 0;
  bool on = false;
  bool constant = false;
  Shape shape = Shape::Round;
};
using S = Settings;

constexpr CardWord kShapes[] = {{"ROUND", 1}, {"SQUARE", 2}, {"FLAT", 3}};

constexpr CardRow<S> kRows[] = {
    card_real({"DEPTH", "WATER_DEPTH"}, &S::depth, 0.5f)
        .in("length", "m")
        .within(kCardNonNegative)
        .shown("    Depth:        ", 'f', 8, 3, " m")
        .says("depth of the test"),
    card_real({"DURATION"}, &S::duration, 1.0f).in("time", "days", "hours").above_zero(),
    card_real({"FACTOR"}, &S::factor, 1.0f).within(CardRange{0.0f, 10.0f}).sets(&S::constant, true),
    card_real({"THETA"}, &S::theta, -1.0f).clamped(CardRange{0.0f, 1.0f}),
    card_int({"ITERATIONS"}, &S::iterations, 5).within(CardRange{CardRange{}.lo, 100.0f}).clamped(CardRange{0.0f})
        .shown("    Iterations: ", 'i', 4),
    card_switch({"SWITCH"}, &S::on, true).shown("    Switch:       ", 'o'),
    card_word<&S::shape>({"SHAPE"}, kShapes, 2, 2).shown("    Shape:        "),
};

class CardRows : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    diag.file = dir.file("TAV_DIAG.txt");
  }
  void TearDown() override { diag_log_close(); }
  // Offers the first line of `text` as the card loop does and reads it through its row.
  void read(const std::string& text) {
    cards = CardFile();
    cards.open_text(text + "\nNEXT 1\n", "rows.tacards");
    std::string line;
    ASSERT_TRUE(cards.read_line(line));
    const std::string name = line.substr(0, line.find(' '));
    const CardRow<S>* row = card_find<kRows>(name);
    ASSERT_NE(row, nullptr) << name;
    card_row_read(cards, *row, name, s);
  }
  TempDir dir;
  CardFile cards;
  S s;
};

}  // namespace

TEST_F(CardRows, DefaultsComeFromTheRows) {
  s.shape = Shape::Flat;
  card_rows_default(kRows, s);
  EXPECT_EQ(s.depth, 0.5f);
  EXPECT_EQ(s.duration, 1.0f);
  EXPECT_EQ(s.theta, -1.0f);
  EXPECT_EQ(s.iterations, 5);
  EXPECT_TRUE(s.on);
  EXPECT_FALSE(s.constant);  // only reading FACTOR sets it
  EXPECT_EQ(s.shape, Shape::Square);
}

TEST_F(CardRows, ValuesAreReadConvertedAndBroughtIntoRange) {
  struct Case {
    const char* line;
    real S::*member;
    double want;
  };
  const std::array<Case, 8> cases{{
      {"DEPTH 2.5", &S::depth, 2.5},
      {"WATER_DEPTH 100 cm", &S::depth, 1.0},      // alias, unit converted
      {"DURATION 2", &S::duration, 48.0},          // default unit days, held in hours
      {"DURATION 3 hrs", &S::duration, 3.0},
      {"THETA 1.7", &S::theta, 1.0},               // lowered into the range
      {"THETA -0.2", &S::theta, 0.0},              // raised into the range
      {"THETA 0.6", &S::theta, 0.6},
      {"FACTOR 10", &S::factor, 10.0},             // the bound itself is allowed
  }};
  for (const Case& c : cases) {
    read(c.line);
    EXPECT_NEAR(s.*c.member, c.want, 1e-5) << c.line;
    // The card file is left after the card line.
    std::string next;
    ASSERT_TRUE(cards.read_line(next)) << c.line;
    EXPECT_EQ(next, "NEXT 1") << c.line;
  }
  EXPECT_TRUE(s.constant);  // FACTOR switched it on

  read("ITERATIONS -4");
  EXPECT_EQ(s.iterations, 0);
  read("ITERATIONS 100");
  EXPECT_EQ(s.iterations, 100);
  read("SWITCH OFF");
  EXPECT_FALSE(s.on);
  read("SHAPE FLATTENED");  // the first two letters count
  EXPECT_EQ(s.shape, Shape::Flat);
}

TEST_F(CardRows, ValuesOutsideTheAllowedRangeStopNamingCardValueAndLine) {
  struct Case {
    const char* line;
    const char* want;
  };
  const std::array<Case, 4> cases{{
      {"DEPTH -1", "ERROR: Invalid value for card: DEPTH\n  -1.0000E+00 m\n  DEPTH must be 0 or more m\n"
                   "  Line 1 of rows.tacards\n"},
      {"FACTOR 11", "  FACTOR must be from 0 to 10\n"},
      {"DURATION 0", "  DURATION must be above 0 hours\n"},
      {"ITERATIONS 101", "  ITERATIONS must be 100 or less\n"},
  }};
  for (const Case& c : cases) {
    s = S();
    const std::string out = fatal_text([&] { read(c.line); });
    EXPECT_NE(out.find(c.want), std::string::npos) << c.line << "\n" << out;
  }
  // A refused value leaves the setting and the switch the card would set as they were.
  s = S();
  fatal_text([&] { read("FACTOR 11"); });
  EXPECT_EQ(s.factor, 0.0f);
  EXPECT_FALSE(s.constant);
}

TEST_F(CardRows, MissingOrUnreadableValuesStopWithTheCommonMessages) {
  const std::string missing = fatal_text([&] { read("DEPTH"); });
  EXPECT_NE(missing.find("Invalid Card Specification:\nDEPTH\n  Missing Card Value"), std::string::npos) << missing;
  const std::string text = fatal_text([&] { read("ITERATIONS many"); });
  EXPECT_NE(text.find("  Card value is not a number: many\n  Line 1 of rows.tacards"), std::string::npos) << text;
}

TEST_F(CardRows, AnUnknownWordKeepsTheSettingAndWarns) {
  s.shape = Shape::Round;
  Console con;
  read("SHAPE OVAL");
  EXPECT_EQ(s.shape, Shape::Round);
  EXPECT_NE(con.text().find("Value not recognised: OVAL"), std::string::npos) << con.text();
}

TEST_F(CardRows, ModuleReadersReplaceTheCommonOnes) {
  // A module with its own check of values that must be above zero.
  CardReaders rd = kCardReaders;
  rd.positive = [](CardFile&, real v) {
    if (!(v > 0.0f)) diag_print_error("own check " + std::to_string(static_cast<int>(v)));
  };
  cards.open_text("DURATION -2\n", "rows.tacards");
  std::string line;
  ASSERT_TRUE(cards.read_line(line));
  const std::string out = fatal_text([&] { card_row_read(cards, *card_find<kRows>("DURATION"), "DURATION", s, rd); });
  EXPECT_NE(out.find("own check -48"), std::string::npos) << out;
}

TEST_F(CardRows, AReaderThatPassesOverAnUnreadableValueKeepsTheSetting) {
  // A module that stores a value only when it reads (the diagnostic level does so): a value that
  // is no number leaves what the setting held, not zero.
  CardReaders rd = kCardReaders;
  rd.count = [](CardFile& c, int& v) {
    std::string skip;
    ListReader(card_reread_line(c))(skip, 37)(v);
  };
  rd.number = [](CardFile& c, real& v) {
    std::string skip;
    ListReader(card_reread_line(c))(skip, 37)(v);
  };
  struct Case {
    const char* line;
    int iterations;  // held after the card
    real factor;
  };
  const Case cases[] = {{"ITERATIONS many", 7, 3.0f}, {"ITERATIONS 9", 9, 3.0f}, {"FACTOR x", 7, 3.0f},
                        {"FACTOR 4", 7, 4.0f}};
  for (const Case& c : cases) {
    s.iterations = 7;
    s.factor = 3.0f;
    cards.open_text(std::string(c.line) + "\n", "rows.tacards");
    std::string line;
    ASSERT_TRUE(cards.read_line(line));
    const std::string name = line.substr(0, line.find(' '));
    card_row_read(cards, *card_find<kRows>(name), name, s, rd);
    EXPECT_EQ(s.iterations, c.iterations) << c.line;
    EXPECT_EQ(s.factor, c.factor) << c.line;
  }
}

TEST_F(CardRows, WhatElseACardDoesRunsAfterItsValueIsStored) {
  // A factor that switches an effect on above a threshold, as the wave-current factor does.
  static constexpr CardRow<S> row = card_real({"FACTOR"}, &S::factor, 0.0f).then([](const CardFile&, S& st) {
    st.on = st.factor > 1e-6f;
  });
  for (const auto& [line, on] : {std::pair{"FACTOR 0.5", true}, std::pair{"FACTOR 0", false}}) {
    cards.open_text(std::string(line) + "\n", "rows.tacards");
    std::string l;
    ASSERT_TRUE(cards.read_line(l));
    s.on = !on;
    card_row_read(cards, row, "FACTOR", s);
    EXPECT_EQ(s.on, on) << line;
  }
}

TEST_F(CardRows, SummaryLinesComeFromTheRows) {
  card_rows_default(kRows, s);
  EXPECT_EQ(card_row_summary(*card_find<kRows>("DEPTH"), s), "    Depth:           0.500 m");
  EXPECT_EQ(card_row_summary(*card_find<kRows>("ITERATIONS"), s), "    Iterations:    5");
  EXPECT_EQ(card_row_summary(*card_find<kRows>("SWITCH"), s), "    Switch:       ON");
  EXPECT_EQ(card_row_summary(*card_find<kRows>("SHAPE"), s), "    Shape:        SQUARE");
}

TEST_F(CardRows, ReferenceEntriesSayValueDefaultAndRange) {
  const std::vector<CardDoc> d = card_rows_doc(kRows);
  ASSERT_EQ(d.size(), std::size(kRows));
  EXPECT_EQ(d[0].names, (std::vector<std::string>{"DEPTH", "WATER_DEPTH"}));
  EXPECT_EQ(d[0].value, "number, length [m]");
  EXPECT_EQ(d[0].dflt, "0.5 m");
  EXPECT_EQ(d[0].range, "must be 0 or more [m]");
  EXPECT_EQ(d[0].what, "depth of the test");
  EXPECT_EQ(d[1].dflt, "1 hours");
  EXPECT_EQ(d[1].range, "must be above 0");
  EXPECT_EQ(d[3].range, "brought into 0 to 1");
  EXPECT_EQ(d[4].range, "must be 100 or less; raised to 0 when below");
  EXPECT_EQ(d[5].value, "ON or OFF");
  EXPECT_EQ(d[6].value, "word: ROUND, SQUARE, FLAT");
  EXPECT_EQ(d[6].dflt, "SQUARE");

  // Special rows: a row without a description is one more name of the row before.
  struct Special {
    std::string_view name;
    int card;
    std::string_view what;
  };
  constexpr Special specials[] = {{"BLOCK_BEGIN", 1, "a block"}, {"BEGIN_BLOCK", 1, {}}, {"LIST", 2, "a list"}};
  const std::vector<CardDoc> sd = card_specials_doc(specials);
  ASSERT_EQ(sd.size(), 2u);
  EXPECT_EQ(sd[0].names, (std::vector<std::string>{"BLOCK_BEGIN", "BEGIN_BLOCK"}));
  EXPECT_EQ(sd[1].what, "a list");
}

namespace {
// Tables of cards read by code, with a list of names and with one name.
enum class Tag { Block, List };
constexpr CardSpecial<Tag> kSpecials[] = {{{"BLOCK_BEGIN", "BEGIN_BLOCK"}, Tag::Block, "a block"},
                                          {{"LIST"}, Tag::List, "a list"}};
struct Named {
  std::string_view name;
  int card;
};
constexpr Named kNamed[] = {{"FIRST", 1}, {"SECOND", 2}, {"", 3}};
}  // namespace

TEST(CardLookup, EveryNameAndAliasLeadsToItsRowAndNoOtherNameDoes) {
  struct Case {
    std::string_view name;
    const void* row;  // the row the name leads to; null: none
  };
  const Case cases[] = {
      {"DEPTH", &kRows[0]},      {"WATER_DEPTH", &kRows[0]},    {"SHAPE", &kRows[6]},
      {"BEGIN_BLOCK", nullptr},  {"depth", nullptr},            {"DEPTH ", nullptr},
      {"", nullptr},             {"WATER", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(static_cast<const void*>(card_find<kRows>(c.name)), c.row) << c.name;
  EXPECT_EQ(card_find<kSpecials>("BEGIN_BLOCK"), &kSpecials[0]);
  EXPECT_EQ(card_find<kSpecials>("LIST"), &kSpecials[1]);
  EXPECT_EQ(card_find<kNamed>("SECOND"), &kNamed[1]);
  EXPECT_EQ(card_find<kNamed>(""), nullptr);  // an empty name is no card

  // Over a module's two tables: the plain row, or else the row read by code.
  const auto plain = card_find<kRows, kSpecials>("ITERATIONS");
  EXPECT_EQ(plain.plain, &kRows[4]);
  EXPECT_EQ(plain.special, nullptr);
  const auto special = card_find<kRows, kSpecials>("BLOCK_BEGIN");
  EXPECT_EQ(special.plain, nullptr);
  ASSERT_NE(special.special, nullptr);
  EXPECT_EQ(special.special->card, Tag::Block);
  EXPECT_FALSE((card_find<kRows, kSpecials>("NONE")));

  // A name is read only when it is a row of the table.
  Settings s;
  CardFile cards;
  cards.open_text("ITERATIONS 12\n", "rows.tacards");
  std::string line;
  ASSERT_TRUE(cards.read_line(line));
  EXPECT_FALSE(card_rows_take<kRows>(cards, "BLOCK_BEGIN", s));
  EXPECT_EQ(s.iterations, 0);
  EXPECT_TRUE(card_rows_take<kRows>(cards, "ITERATIONS", s));
  EXPECT_EQ(s.iterations, 12);
  EXPECT_EQ(card_rows_summary<kRows>("ITERATIONS", s), "    Iterations:   12");
  EXPECT_EQ(card_rows_summary<kRows>("BLOCK_BEGIN", s), "");
}
