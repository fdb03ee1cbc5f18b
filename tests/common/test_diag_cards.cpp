#include <gtest/gtest.h>

#include <filesystem>

#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

using namespace tav;
using tavtest::Console;
using tavtest::TempDir;

namespace {
class DiagCards : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    diag.file = dir.file("TAV_DIAG.txt");
  }
  void TearDown() override { diag_log_close(); }
  // Offers the first card of the text as the card loop does and returns the found flag.
  bool offer(const std::string& text) {
    cards.open_text(text, "test.tacards");
    std::string line, name;
    EXPECT_TRUE(cards.read_line(line));
    ListReader rd(line);
    rd(name, 37);
    bool found = false;
    diag_cards(cards, name, found);
    return found;
  }
  std::string next_line() {
    std::string line;
    return cards.read_line(line) ? line : "<end>";
  }
  TempDir dir;
  CardFile cards;
};
}  // namespace

TEST_F(DiagCards, DebugModeCards) {
  EXPECT_TRUE(offer("DEBUG_MODE ON\nNEXT\n"));
  EXPECT_TRUE(diag.debug_mode);
  EXPECT_EQ(next_line(), "NEXT");
  EXPECT_TRUE(offer("DIAGNOSTIC_MODE off\n"));
  EXPECT_FALSE(diag.debug_mode);
  Console con;
  EXPECT_TRUE(offer("DEBUG_MODE maybe\n"));
  EXPECT_FALSE(diag.debug_mode);
  EXPECT_NE(con.text().find("WARNING: Invalid value for card:"), std::string::npos);
}

TEST_F(DiagCards, DiagnosticFileRedirectsLaterMessages) {
  Console con;
  diag_print_message("before");
  const std::string other = dir.file("other log.txt");
  EXPECT_TRUE(offer("DIAGNOSTIC_FILE '" + other + "'\nNEXT\n"));
  EXPECT_EQ(diag.file, other);
  EXPECT_EQ(next_line(), "NEXT");
  EXPECT_FALSE(std::filesystem::exists(other));
  diag_print_message("after");
  EXPECT_EQ(tavtest::read_file(other), "after\n");
  EXPECT_EQ(tavtest::read_file(dir.file("TAV_DIAG.txt")), "before\n");
  // Without a value the log name stays, and the next line is not taken for it.
  EXPECT_TRUE(offer("DIAGNOSTIC_FILE\nNEXT\n"));
  EXPECT_EQ(diag.file, other);
  EXPECT_EQ(next_line(), "NEXT");
}

TEST_F(DiagCards, DiagnosticLevelAndOtherCards) {
  EXPECT_TRUE(offer("DIAGNOSTIC_LEVEL 3\n"));
  EXPECT_EQ(diag.level, 3);
  EXPECT_TRUE(offer("DIAGNOSTIC_LEVEL high\n"));  // accepted as a card, level kept
  EXPECT_EQ(diag.level, 3);
  EXPECT_TRUE(offer("DIAGNOSTIC_LEVEL\n4\n"));    // read from its own line only
  EXPECT_EQ(diag.level, 3);
  EXPECT_EQ(next_line(), "4");
  EXPECT_FALSE(offer("DEBUG_MODES ON\n"));
  EXPECT_FALSE(offer("DIAGNOSTIC\n"));
  EXPECT_FALSE(diag.debug_mode);
  bool found = false;
  cards.open_text("DEBUG_MODE ON\n");
  std::string line;
  cards.read_line(line);
  diag_cards(cards, "DEBUG_MODE        ", found);  // trailing blanks of the name do not count
  EXPECT_TRUE(found);
  EXPECT_TRUE(diag.debug_mode);
}

TEST_F(DiagCards, SummaryLine) {
  {
    // Debug mode off: nothing written, but the log exists afterwards.
    Console con;
    diag_print();
    EXPECT_EQ(con.text(), "");
    EXPECT_TRUE(std::filesystem::exists(diag.file));
    EXPECT_EQ(tavtest::read_file(diag.file), "");
    EXPECT_FALSE(diag_log_is_open());
  }
  Console con;
  diag.debug_mode = true;
  diag_print();
  const std::string want = "\nDebug Mode:                     ON\n";
  EXPECT_EQ(con.text(), want);
  EXPECT_EQ(tavtest::read_file(diag.file), want);
  EXPECT_EQ(want.find("ON"), 1u + 32u);  // the value begins in column 33
  EXPECT_FALSE(diag_log_is_open());
}
