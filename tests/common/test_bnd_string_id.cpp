/*
 * Checks how a Boundary ID is taken from the end of a path: a readable number is returned, a path
 * without one gives 1, and text that is no integer stops the run.
 */
#include <gtest/gtest.h>

#include <array>

#include "base/fatal.hpp"
#include "common/bnd_string_id.hpp"
#include "common/diag.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

using namespace tav;

TEST(BndStringId, NumberAtTheEndOfTheLastPathComponent) {
  struct IdCase {
    const char* path;
    int id;
  };
  const std::array<IdCase, 10> cases{{
      {"Boundary Conditions/Cellstring #4", 4},
      {"BC/Strings (12)", 12},
      {"BC/Strings ( 7 )   ", 7},
      {"a (7)/b", 1},  // the "/" is met before the number
      {"a/b()", 1},    // empty parentheses hold no number
      {"(3) a/b()", 1},
      {"BC/12", 1},
      {"Cells", 1},
      {"", 1},
      {"Strings #2 (15)", 15},  // scanned from the end: the parentheses come first
  }};
  for (const auto& c : cases) {
    // Preset to a value no case expects, so a result of 1 must have been written by the call.
    int id = -7;
    bnd_string_id(c.path, id);
    EXPECT_EQ(id, c.id) << "'" << c.path << "'";
  }
}

TEST(BndStringId, TextThatIsNoIntegerStops) {
  tavtest::TempDir dir;
  tavtest::reset_modules();
  diag.file = dir.file("TAV_DIAG.txt");
  // A word, nothing at all and a decimal number. A bare "#" stops, unlike the empty parentheses
  // above, which give 1.
  for (const char* path : {"BC/Cellstring #four", "BC/Cellstring #", "BC/Strings (1.5)"}) {
    tavtest::Console con;
    int id = 0;
    EXPECT_THROW(bnd_string_id(path, id), FatalError) << path;
    EXPECT_EQ(con.text(), "\nERROR: Could not read Boundary ID from path:\n  " + std::string(path) +
                              "\n  The number after \"#\" or between \"(\" and \")\" must be an integer\n");
  }
  diag_log_close();
}
