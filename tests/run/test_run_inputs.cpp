// Card files and grids that a new user gets wrong, runs that would never end, and two runs in
// one folder: each stops at set-up with a message that names the cause.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "run/run_lock.hpp"
#include "support/run_in_process.hpp"
#include "support/testutil.hpp"

namespace {

// A closed basin of 4 x 3 cells of 100 m, 5 m deep.
std::string basin_grid(const std::string& nx = "4", int cells = 12) {
  std::string g = "GRID_TYPE REGULAR\nGRID_NUMBER_CELLS_X " + nx +
                  "\nGRID_NUMBER_CELLS_Y 3\nGRID_RESOLUTION_X 100.0\nGRID_RESOLUTION_Y 100.0\nGRID_DEPTHS_BEGIN\n";
  for (int k = 0; k < cells; ++k) g += "5.0\n";
  return g + "GRID_DEPTHS_END\n";
}

const std::string kRun = "HYDRO_TIMESTEP 60\nDURATION_RUN 0.1\n";

struct BadDeck {
  const char* what;
  std::string cards;   // the card file b.tacards
  std::string grid;    // the grid file g.cart ("" none)
  const char* message; // a line the stop must print
};

class RunInputs : public ::testing::TestWithParam<BadDeck> {};

TEST_P(RunInputs, StopsNamingTheCause) {
  const BadDeck& c = GetParam();
  tavtest::TempDir dir;
  dir.write("b.tacards", c.cards);
  if (!c.grid.empty()) dir.write("g.cart", c.grid);
  dir.write("speed.xys", "2 0 0 0\n0 5\n10 5\n");
  dir.write("dir.xys", "2 0 0 0\n0 90\n10 90\n");
  const auto r = tavtest::run_in_process("b.tacards", dir.path().string());
  EXPECT_EQ(r.status, 1) << c.what << "\n" << r.output;
  EXPECT_NE(r.output.find(c.message), std::string::npos) << c.what << "\n" << r.output;
  EXPECT_EQ(r.output.find("Status: -4001"), std::string::npos) << c.what << "\n" << r.output;
}

const std::string kLongName(245, 'g');

INSTANTIATE_TEST_SUITE_P(
    Cases, RunInputs,
    ::testing::Values(
        BadDeck{"empty card file", "", "", "The card file holds no cards"},
        BadDeck{"random bytes", std::string("\x8f\x01\xfe\xaa\x13 \x99\x07\n\xff\xfe", 11), "",
                "Its first card could not be read: \\x8F\\x01\\xFE\\xAA\\x13"},
        BadDeck{"no grid card", kRun, "", "The card file names no grid"},
        BadDeck{"cell count not whole", "GRID_FILE g.cart\n" + kRun, basin_grid("10.7"),
                "the count must be a whole number"},
        BadDeck{"one closed cell", "GRID_FILE g.cart\n" + kRun,
                "GRID_TYPE REGULAR\nGRID_NUMBER_CELLS_X 1\nGRID_NUMBER_CELLS_Y 1\nGRID_RESOLUTION_X 100.0\n"
                "GRID_RESOLUTION_Y 100.0\nGRID_DEPTHS_BEGIN\n5.0\nGRID_DEPTHS_END\n",
                "The grid has a single active cell"},
        BadDeck{"grid file name over 200 characters", "GRID_FILE " + kLongName + ".cart\n" + kRun, "",
                "File name too long on card: GRID_FILE"},
        BadDeck{"time step of 1e-5 s", "GRID_FILE g.cart\nHYDRO_TIMESTEP 1e-5 sec\nDURATION_RUN 0.5\n", basin_grid(),
                "The run would take 1.800E+08 time steps"},
        BadDeck{"duration of 1e30 hours", "GRID_FILE g.cart\nHYDRO_TIMESTEP 60\nDURATION_RUN 1e30 hours\n",
                basin_grid(), "HYDRO_TIMESTEP"},
        BadDeck{"outer iterations 2e9", "GRID_FILE g.cart\n" + kRun + "HYDRO_MAX_ITERATIONS 2000000000\n",
                basin_grid(), "HYDRO_MAX_ITERATIONS"},
        BadDeck{"pressure iterations 2e9", "GRID_FILE g.cart\n" + kRun + "PRESSURE_ITERATIONS 2000000000\n",
                basin_grid(), "PRESSURE_ITERATIONS"},
        BadDeck{"spin-up iterations 2e9", "GRID_FILE g.cart\n" + kRun + "SPIN_UP_ITERATIONS 2000000000\n",
                basin_grid(), "SPIN_UP_ITERATIONS"},
        BadDeck{"wind curve card with two xys files", "GRID_FILE g.cart\n" + kRun + "WIND_INPUT_CURVE speed.xys dir.xys\n",
                basin_grid(), "WIND_INPUT_CURVE takes one file of speed and direction"},
        BadDeck{"wind speed curve without directions", "GRID_FILE g.cart\n" + kRun + "WIND_SPEED_CURVE speed.xys\n",
                basin_grid(), "No wind direction curve for the wind speed curve"}));

// A byte-order mark before the first card is no part of it: the run reads GRID_FILE and goes on.
TEST(RunInputsBom, ByteOrderMarkBeforeTheFirstCard) {
  tavtest::TempDir dir;
  dir.write("b.tacards", "\xEF\xBB\xBFGRID_FILE g.cart\n" + kRun);
  dir.write("g.cart", basin_grid());
  const auto r = tavtest::run_in_process("b.tacards", dir.path().string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("not found"), std::string::npos) << r.output;
}

// A second run in a folder that a running one holds stops at once, naming the lock file and the
// holder; the first run's log is untouched. A lock left by a killed process blocks nothing.
TEST(RunLock, SecondRunInOneFolderStops) {
  tavtest::TempDir dir;
  dir.write("b.tacards", "GRID_FILE g.cart\n" + kRun);
  dir.write("g.cart", basin_grid());
  dir.write("TAV_DIAG.txt", "the log of the running case\n");

  // This process stands for a run in progress.
  tav::run_lock_folder(dir.folder(), "first.tacards");
  const auto second = tavtest::run_tav("b.tacards", dir.path().string());
  EXPECT_EQ(second.status, 1) << second.output;
  const std::string folder = std::filesystem::weakly_canonical(dir.path()).string();
  EXPECT_NE(second.output.find("Another TAV run is using the folder " + folder), std::string::npos)
      << second.output;
  EXPECT_NE(second.output.find("process " + std::to_string(getpid()) + " (first.tacards)"), std::string::npos)
      << second.output;
  EXPECT_EQ(tavtest::read_file(dir.file("TAV_DIAG.txt")), "the log of the running case\n");
  tav::run_unlock_folders();

  // A run killed while it holds the lock.
  const pid_t child = fork();
  if (child == 0) {
    tav::run_lock_folder(dir.folder(), "killed.tacards");
    for (;;) pause();
  }
  ASSERT_GT(child, 0);
  for (int k = 0; k < 200 && tavtest::read_file(dir.file(tav::kRunLockName)).find("killed") == std::string::npos; ++k)
    usleep(10000);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  const auto next = tavtest::run_tav("b.tacards", dir.path().string());
  EXPECT_EQ(next.status, 0) << next.output;
}

}  // namespace
