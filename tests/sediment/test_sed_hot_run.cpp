// A sediment run continued from a hot-start file, through the built program: the sediment
// channel example run straight through and run in two parts joined by the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "output/series_util.hpp"
#include "support/testutil.hpp"

namespace {

// The example channel (10 x 3 cells) with sediment output every 0.05 h and the capacity; extra
// cards in front of END_PARAMETERS.
tavtest::RunResult channel_run(const tavtest::TempDir& d, const std::string& extra) {
  std::filesystem::copy(std::string(TAV_SOURCE_DIR) + "/examples/sed_channel", d.path(),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  std::string deck = tavtest::read_file(d.file("sed_channel.tacards"));
  deck.insert(deck.find("END_PARAMETERS"),
              "TIME_LIST_1 1 0 1 0.05\nSED_OUT_TIMES_LIST 1\nCAPACITY_OUTPUT ON\n" + extra);
  d.write("sed_channel.tacards", deck);
  return tavtest::run_tav("sed_channel.tacards", d.path().string());
}

constexpr int kCells = 30;

// The first record of the continued run, at the time of the hot-start file, holds the total
// concentration, capacity and transport of the state it continues from: those the straight run
// wrote at that time (the concentration is the state itself; capacity and transport are derived
// from it again, as the last step derived them from the flow of that step).
TEST(SedHotRun, FirstRecordFromTheContinuedState) {
  tavtest::TempDir straight, cont;
  const tavtest::RunResult a = channel_run(straight, "HOT_START_TIME 0.25\n");
  ASSERT_EQ(a.status, 0) << a.output;
  std::filesystem::copy_file(straight.file("Hot_Start.h5"), cont.file("ic.h5"));
  const tavtest::RunResult b = channel_run(cont, "INITIAL_CONDITION_FILE ic.h5\n");
  ASSERT_EQ(b.status, 0) << b.output;
  struct Item {
    const char* name;
    int ncomp;
    double tol;  // relative to the largest value
  };
  for (const Item& it : {Item{"Concentration", 1, 1e-6}, Item{"Capacity", 1, 2e-3},
                         Item{"Total_Sediment_Transport", 2, 1e-3}}) {
    SCOPED_TRACE(it.name);
    const std::string path = std::string("Simulation/") + it.name;
    const tavtest::Series s = tavtest::read_series(straight.file("sed_channel_sol.h5"), path, kCells, it.ncomp);
    const tavtest::Series r = tavtest::read_series(cont.file("sed_channel_sol.h5"), path, kCells, it.ncomp);
    ASSERT_EQ(s.times.size(), 11u);
    ASSERT_EQ(r.times.size(), 6u);
    EXPECT_NEAR(r.times[0], 0.25, 1e-6);
    EXPECT_NEAR(s.times[5], 0.25, 1e-6);
    double top = 0.0;
    for (float v : s.steps[5]) top = std::max(top, std::fabs(static_cast<double>(v)));
    ASSERT_GT(top, 0.0);
    for (std::size_t j = 0; j < s.steps[5].size(); ++j)
      EXPECT_NEAR(r.steps[0][j], s.steps[5][j], it.tol * top) << "value " << j;
  }
}

}  // namespace
