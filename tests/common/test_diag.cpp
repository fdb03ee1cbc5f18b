/*
 * Checks how messages, warnings and errors are framed, and that console and log get the same text.
 * A message opens the log for itself and closes it again unless a block writer already holds it
 * open; an error closes it in either case and throws FatalError.
 */
#include <gtest/gtest.h>

#include "base/fatal.hpp"
#include "common/diag.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

using namespace tav;
using tavtest::Console;
using tavtest::TempDir;

class DiagTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    diag.file = dir.file("TAV_DIAG.txt");
  }
  void TearDown() override { diag_log_close(); }
  std::string log() { return tavtest::read_file(diag.file); }
  TempDir dir;
};

TEST_F(DiagTest, MessageWarningErrorFraming) {
  Console con;
  // A blank message still gives an empty line, the first "\n" of the expected text.
  diag_print_message(" ");
  // Blanks around the further arguments are dropped, and each goes on its own line, indented by
  // two.
  diag_print_warning("Could not read times from", "  file.h5   ", "  path  ", "  x");
  EXPECT_THROW(diag_print_error("Could not open file: ", "  a.txt"), FatalError);
  const std::string want =
      "\n"
      "\nWARNING: Could not read times from\n  file.h5\n  path\n  x\n\n"
      "\nERROR: Could not open file:\n  a.txt\n";
  EXPECT_EQ(con.text(), want);
  EXPECT_EQ(log(), want);
  EXPECT_FALSE(diag_log_is_open());
}

TEST_F(DiagTest, BlockWriterHoldsLogOpenAndErrorClosesIt) {
  Console con;
  diag_log_create();
  diag_log_line("banner");
  diag_print_message("inside");
  EXPECT_TRUE(diag_log_is_open());
  EXPECT_THROW(diag_print_error("stop"), FatalError);
  EXPECT_FALSE(diag_log_is_open());
  EXPECT_EQ(log(), "banner\ninside\n\nERROR: stop\n");
  // A closed log is reopened for appending by the next message.
  diag_print_message("after");
  EXPECT_EQ(log(), "banner\ninside\n\nERROR: stop\nafter\n");
}

TEST_F(DiagTest, PauseReturnsAtEndOfInput) {
  // The empty input makes the pause meet the end of input at once instead of waiting for a key.
  Console con("");
  diag_pause();
  EXPECT_EQ(con.text(), "   Press any key to continue.\n");
}
