// A run killed (SIGKILL) while it writes its output leaves the solution files readable by the
// HDF5 library with every output time written before the kill: the program is killed right
// after it announces an output step, at a few different steps, and the files are then opened
// and read whole (times and values) through the HDF5 C API.
#include <gtest/gtest.h>
#include <hdf5.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/testutil.hpp"

namespace {

// A 20 x 2 basin of 1 km cells, 10 m deep, with a tilted level, its level and velocity written
// every step of 5 minutes.
constexpr int kCells = 40;

std::string grid_text() {
  std::string g =
      "GRID_TYPE REGULAR\nGRID_VERSION 1.0\nGRID_ANGLE 0.0\nGRID_ORIGIN_X 0.0\nGRID_ORIGIN_Y 0.0\n"
      "GRID_NUMBER_CELLS_X 20\nGRID_NUMBER_CELLS_Y 2\nGRID_RESOLUTION_X 1000\nGRID_RESOLUTION_Y 1000\n"
      "GRID_DEPTHS_BEGIN\n";
  for (int n = 0; n < kCells; ++n) g += "10.0\n";
  return g + "GRID_DEPTHS_END\n";
}

std::string level_text() {
  std::string t = "DATASET\nOBJTYPE \"grid2d\"\nBEGSCL\nND 40\nNC 40\nNAME \"Water_Level\"\nTIMEUNITS seconds\nTS 0 0.0\n";
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 20; ++i) t += std::to_string(0.2 * (1.0 - 2.0 * (i + 0.5) / 20.0)) + "\n";
  return t + "ENDDS\n";
}

const char* const kCards =
    "TAV_VERSION 5.0\nGRID_FILE k_grid.cart\nSTARTING_DATE_TIME 2014-01-01 00:00:00\nHYDRO_TIMESTEP 300\n"
    "DURATION_RUN 24\nRAMP_DURATION 0\nTIME_LIST_1 1 0 100 0.0833333333\nWSE_OUT_TIMES_LIST 1\n"
    "VEL_OUT_TIMES_LIST 1\nINITIAL_CONDITION_FILE k_ic.dat\nEND_PARAMETERS\n";

// Occurrences of `what` in the file at `path`.
std::size_t count_in(const std::string& path, const std::string& what) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return tavtest::count(ss.str(), what);
}

// Starts tav on the card file in `dir` with its console going to `log`, waits until it has
// announced `steps` output steps and kills it at once with SIGKILL. False when the program ended
// before (or never got that far within a minute).
bool run_and_kill(const std::string& dir, const std::string& log, std::size_t steps) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0) _exit(127);
    dup2(out, 1);
    dup2(out, 2);
    dup2(in, 0);
    execl(TAV_EXE, TAV_EXE, "k.tacards", static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool killed = false;
  while (std::chrono::steady_clock::now() < until) {
    int st = 0;
    if (waitpid(pid, &st, WNOHANG) == pid) return false;  // ended on its own
    if (count_in(log, "WRITING GLOBAL OUTPUT") >= steps) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  if (!killed) kill(pid, SIGKILL);
  int st = 0;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  return killed && WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL;
}

// Every time and value of one dataset read whole with the HDF5 library; the file must open and
// the reads succeed.
struct Whole {
  std::vector<double> times;
  std::vector<float> values;
};
::testing::AssertionResult read_whole(const std::string& file, const std::string& path, int per_step, Whole& w) {
  const hid_t f = H5Fopen(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  if (f < 0) return ::testing::AssertionFailure() << "cannot open " << file;
  auto read = [&](const std::string& name, hid_t type, auto& out, int per) {
    const hid_t d = H5Dopen2(f, (path + "/" + name).c_str(), H5P_DEFAULT);
    if (d < 0) return false;
    const hid_t sp = H5Dget_space(d);
    hsize_t dims[3] = {0, 0, 0};
    H5Sget_simple_extent_dims(sp, dims, nullptr);
    out.resize(static_cast<std::size_t>(dims[0]) * static_cast<std::size_t>(per));
    const herr_t r = out.empty() ? 0 : H5Dread(d, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, out.data());
    H5Sclose(sp);
    H5Dclose(d);
    return r >= 0;
  };
  const bool ok = read("Times", H5T_NATIVE_DOUBLE, w.times, 1) && read("Values", H5T_NATIVE_FLOAT, w.values, per_step);
  H5Fclose(f);
  if (!ok) return ::testing::AssertionFailure() << "cannot read " << path << " of " << file;
  return ::testing::AssertionSuccess();
}

TEST(OutputKill, EarlierOutputTimesSurviveAKillDuringAnOutputStep) {
  // Killed at the announcement of the 2nd, 4th and 7th output steps: the first 1, 3 and 6
  // output times are complete in both files.
  for (std::size_t steps : {2u, 4u, 7u}) {
    SCOPED_TRACE("killed at output step " + std::to_string(steps));
    tavtest::TempDir d;
    d.write("k_grid.cart", grid_text());
    d.write("k_ic.dat", level_text());
    d.write("k.tacards", kCards);
    ASSERT_TRUE(run_and_kill(d.path().string(), d.file("console.txt"), steps));
    struct Item {
      const char* file;
      const char* path;
      int per_step;
    };
    for (const Item& it : {Item{"k_wse.h5", "/Simulation/Water_Elevation", kCells},
                           Item{"k_vel.h5", "/Simulation/Current_Velocity", 2 * kCells}}) {
      SCOPED_TRACE(it.file);
      Whole w;
      ASSERT_TRUE(read_whole(d.file(it.file), it.path, it.per_step, w));
      ASSERT_GE(w.times.size(), steps - 1);
      ASSERT_GE(w.values.size(), (steps - 1) * static_cast<std::size_t>(it.per_step));
      for (std::size_t k = 0; k + 1 < steps; ++k) EXPECT_NEAR(w.times[k], k * 0.0833333333, 1e-6) << k;
      for (std::size_t j = 0; j < (steps - 1) * static_cast<std::size_t>(it.per_step); ++j)
        ASSERT_TRUE(std::isfinite(w.values[j])) << j;
      // The first level written is the starting tilt: 0.19 m in the first cell.
      if (it.per_step == kCells) {
        EXPECT_NEAR(w.values[0], 0.19f, 1e-5);
      }
    }
  }
}

}  // namespace
