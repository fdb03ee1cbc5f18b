// The program's main routine run inside the test process gives what a start of the built program
// gives: the same exit status and console, and the same log, run after run in one process.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/run_in_process.hpp"
#include "support/testutil.hpp"

namespace {

using tavtest::RunResult;

// The text without the lines that carry the clock (the date and time of the start and the end,
// the clock and processor times and the computational speed), which differ from run to run; a
// row of the log's table of step phases keeps its phase name without its time and share.
std::string steady(const std::string& text) {
  static const std::regex stamp(R"(^\s*\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\s*$)");
  static const std::regex phase_row(R"(^(  \S.*?)\s+\d+\.\d+\s+\d+\.\d+\s*$)");
  std::string out;
  std::smatch m;
  for (const std::string& l : tavtest::split_lines(text)) {
    if (std::regex_match(l, stamp) || tavtest::contains(l, "  - Computational Speed:") ||
        tavtest::contains(l, "  - Clock time:") || tavtest::contains(l, "  - CPU time:"))
      continue;
    out += (std::regex_match(l, m, phase_row) ? m[1].str() : l) + "\n";
  }
  return out;
}

TEST(InProcessRun, MatchesTheProgramRunAfterRun) {
  struct Case {
    const char* what;
    std::string cards;
    int status;
  };
  const std::string head = "GRID_FILE b_grid.cart\nHYDRO_TIMESTEP 60.0 sec\nDURATION_RUN 120.0 sec\n";
  const Case cases[] = {
      {"flow alone", head, 0},
      {"sediment of two classes", head + "CALC_SEDIMENT_TRANSPORT ON\nMULTIPLE_GRAIN_SIZES 2 0.1 0.2\n"
                                         "SEDIMENT_SIZE_CLASS_FRACTIONS 2 0.5 0.5\n", 0},
      {"a card that stops the set-up", head + "CALC_SEDIMENT_TRANSPORT ON\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string depths;
    for (int i = 0; i < 12; ++i) depths += "2.0\n";
    std::vector<RunResult> runs;
    std::vector<std::string> logs;
    for (int k = 0; k < 3; ++k) {
      tavtest::TempDir dir;
      dir.write("b_grid.cart",
                "GRID_TYPE REGULAR\nGRID_VERSION 1.0\nGRID_ANGLE 0.0 deg\nGRID_ORIGIN_X 0.0 m\nGRID_ORIGIN_Y 0.0 m\n"
                "GRID_NUMBER_CELLS_X 4\nGRID_NUMBER_CELLS_Y 3\nGRID_RESOLUTION_X 20.0 m\nGRID_RESOLUTION_Y 20.0 m\n"
                "GRID_DEPTHS_BEGIN\n" + depths + "GRID_DEPTHS_END\n");
      dir.write("b.tacards", c.cards + "END_PARAMETERS\n");
      // The program first, then the same deck twice in this process.
      runs.push_back(k == 0 ? tavtest::run_tav("b.tacards", dir.path().string())
                            : tavtest::run_in_process("b.tacards", dir.path().string()));
      logs.push_back(tavtest::read_file(dir.file("TAV_DIAG.txt")));
    }
    for (int k = 1; k < 3; ++k) {
      EXPECT_EQ(runs[k].status, c.status) << runs[k].output;
      EXPECT_EQ(steady(runs[k].output), steady(runs[0].output)) << "in-process run " << k;
      EXPECT_EQ(steady(logs[k]), steady(logs[0])) << "in-process run " << k;
    }
  }
}

}  // namespace
