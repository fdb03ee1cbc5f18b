// Whole runs through the built program against faults of the disk and of the output settings: a
// write that fails stops the run with a message naming the file and a non-zero exit, and what
// was written before stays readable; output folders keep their separator and must exist; the
// current's magnitude is that of the current written beside it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "output/series_util.hpp"
#include "support/testutil.hpp"

namespace {

using tavtest::Series;

// A closed 40 x 40 basin of 1 km cells, 5 m deep, with a tilted starting level so the current is
// not zero; the explicit step keeps the runs short.
constexpr int kNi = 40, kNj = 40;

std::string grid_text() {
  std::string g = "GRID_TYPE REGULAR\nGRID_VERSION 1.0\nGRID_ANGLE 0.0\nGRID_ORIGIN_X 0.0\nGRID_ORIGIN_Y 0.0\n"
                  "GRID_NUMBER_CELLS_X " + std::to_string(kNi) + "\nGRID_NUMBER_CELLS_Y " + std::to_string(kNj) +
                  "\nGRID_RESOLUTION_X 1000\nGRID_RESOLUTION_Y 1000\nGRID_DEPTHS_BEGIN\n";
  for (int n = 0; n < kNi * kNj; ++n) g += "5.0\n";
  return g + "GRID_DEPTHS_END\n";
}

std::string tilted_level() {
  const std::string n = std::to_string(kNi * kNj);
  std::string t = "DATASET\nOBJTYPE \"grid2d\"\nBEGSCL\nND " + n + "\nNC " + n +
                  "\nNAME \"Water_Level\"\nTIMEUNITS seconds\nTS 0 0.0\n";
  for (int j = 0; j < kNj; ++j)
    for (int i = 0; i < kNi; ++i) t += std::to_string(0.1 * (1.0 - 2.0 * (i + 0.5) / kNi)) + "\n";
  return t + "ENDDS\n";
}

// Levels and currents every 2 minutes of a 1-hour run at steps of 60 s.
std::string deck(const std::string& extra, const std::string& scheme = "EXPLICIT") {
  return "TAV_VERSION 5.0\nGRID_FILE basin_grid.cart\nSTARTING_DATE_TIME 2014-01-01 00:00:00\n"
         "HYDRO_TIMESTEP 60\nDURATION_RUN 1\nRAMP_DURATION 0\nINITIAL_CONDITION_FILE basin_ic.dat\n"
         "SOLUTION_SCHEME " + scheme + "\nTIME_LIST_1 1 0 1 0.0333333333\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n" +
         extra + "END_PARAMETERS\n";
}

// Runs tav in the folder; `shell_prefix` runs first in the same shell (limits, signals).
tavtest::RunResult run_in(const tavtest::TempDir& d, const std::string& cards, const std::string& shell_prefix = "") {
  d.write("basin_grid.cart", grid_text());
  d.write("basin_ic.dat", tilted_level());
  d.write("basin.tacards", cards);
  const std::string cmd = "cd '" + d.path().string() + "' && " + shell_prefix + " '" + std::string(TAV_EXE) +
                          "' basin.tacards < /dev/null 2>&1";
  tavtest::RunResult r{0, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {-1, {}};
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

Series series(const std::string& file, const std::string& path, int ncomp) {
  return tavtest::read_series(file, path, kNi * kNj, ncomp);
}

}  // namespace

// A file-size limit makes the writes fail part-way as a full disk does (the limit's signal is
// ignored, so the write itself returns the error). The run stops at once, names the file and the
// reason and exits non-zero, without a crash in the data file library's shutdown; the levels
// file keeps the times it completed, and a failed hot-start file leaves no half file behind.
TEST(RunFaults, FailedWriteStopsTheRunNamingTheFile) {
  struct Case {
    const char* name;
    std::string extra;
    const char* file;  // the file named in the message
  };
  // 30 output times of 6400 bytes per dataset pass the 100 KiB limit (200 blocks of 512 bytes)
  // part-way; one hot-start file of nine datasets of 1600 cells passes it too.
  const Case cases[] = {
      {"levels and currents", "", "basin_"},
      {"hot start", "HOT_START_INTERVAL 0.1\nWSE_OUT_TIMES_LIST 0\nVEL_OUT_TIMES_LIST 0\n", "Hot_Start.h5.part"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tavtest::TempDir d;
    const auto r = run_in(d, deck(c.extra), "ulimit -f 200 && trap '' XFSZ &&");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(tavtest::contains(r.output, "ERROR: Could not")) << r.output;
    EXPECT_TRUE(tavtest::contains(r.output, "  File: " + std::string(c.file))) << r.output;
    EXPECT_TRUE(tavtest::contains(r.output, "  Reason: File too large")) << r.output;
    EXPECT_FALSE(tavtest::contains(r.output, "Sanitizer")) << r.output;
    EXPECT_FALSE(tavtest::contains(r.output, "Computational Speed")) << r.output;
    EXPECT_FALSE(std::filesystem::exists(d.file("Hot_Start.h5.part")));
    if (c.extra.empty()) {
      // What was completed before the failure is there.
      const Series s = series(d.file("basin_wse.h5"), "Simulation/Water_Elevation", 1);
      EXPECT_GE(s.times.size(), 2u);
    }
  }
}

// A log that cannot be written stops the run too, saying so on the console.
TEST(RunFaults, LogThatCannotBeWrittenStopsTheRun) {
  tavtest::TempDir d;
  d.write("basin_grid.cart", grid_text());
  // The log goes into the card file's folder; a log that is a link to the full device fails.
  std::filesystem::create_symlink("/dev/full", d.file("TAV_DIAG.txt"));
  const auto r = run_in(d, deck(""));
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_TRUE(tavtest::contains(r.output, "ERROR: Could not write the log file")) << r.output;
  EXPECT_TRUE(tavtest::contains(r.output, "No space left on device")) << r.output;
}

// OUTPUT_PATH names a folder: written without quotes its word ends at the slash and it keeps its
// separator; a folder that does not exist stops at the card, and nothing is written elsewhere.
TEST(RunFaults, OutputFolderKeepsItsSeparatorAndMustExist) {
  tavtest::TempDir d;
  std::filesystem::create_directory(d.file("out"));
  const auto a = run_in(d, deck("OUTPUT_PATH out/\n"));
  ASSERT_EQ(a.status, 0) << a.output;
  EXPECT_TRUE(std::filesystem::exists(d.file("out/basin_wse.h5")));
  EXPECT_FALSE(std::filesystem::exists(d.file("outbasin_wse.h5")));

  tavtest::TempDir e;
  const auto b = run_in(e, deck("OUTPUT_PATH missing/\n"));
  EXPECT_EQ(b.status, 1) << b.output;
  EXPECT_TRUE(tavtest::contains(b.output, "OUTPUT_PATH")) << b.output;
  EXPECT_TRUE(tavtest::contains(b.output, "Output folder does not exist: missing/")) << b.output;
  EXPECT_FALSE(std::filesystem::exists(e.file("missingbasin_wse.h5")));
  EXPECT_FALSE(std::filesystem::exists(e.file("basin_wse.h5")));
}

// "Current_Magnitude" is the speed of "Current_Velocity" at the same time, under each scheme.
TEST(RunFaults, CurrentMagnitudeIsTheSpeedOfTheWrittenCurrent) {
  for (const char* scheme : {"IMPLICIT", "EXPLICIT"}) {
    SCOPED_TRACE(scheme);
    tavtest::TempDir d;
    const auto r = run_in(d, deck("DURATION_RUN 0.07\n", scheme));
    ASSERT_EQ(r.status, 0) << r.output;
    const Series m = series(d.file("basin_vel.h5"), "Simulation/Current_Magnitude", 1);
    const Series v = series(d.file("basin_vel.h5"), "Simulation/Current_Velocity", 2);
    ASSERT_EQ(m.times.size(), v.times.size());
    ASSERT_GE(m.times.size(), 2u);
    double largest = 0;
    for (std::size_t k = 0; k < m.times.size(); ++k)
      for (int c = 0; c < kNi * kNj; ++c) {
        const double u = v.steps[k][2 * c], w = v.steps[k][2 * c + 1];
        largest = std::fmax(largest, m.steps[k][c]);
        EXPECT_NEAR(m.steps[k][c], std::hypot(u, w), 1e-6 * (1 + std::hypot(u, w))) << k << " " << c;
      }
    EXPECT_GT(largest, 1e-3);
  }
}

// Only regular files are read: a grid file that is a link to a device that never ends, or a pipe
// that never starts, stops at once naming the file; a boundary-ID file declaring more ids than it
// holds stops before making room for them.
TEST(RunFaults, InputsThatAreNotFilesOrCountsBeyondTheFileStop) {
  for (const char* kind : {"device", "pipe"}) {
    SCOPED_TRACE(kind);
    tavtest::TempDir d;
    d.write("basin_ic.dat", tilted_level());
    d.write("basin.tacards", deck(""));
    if (std::string(kind) == "device") std::filesystem::create_symlink("/dev/zero", d.file("basin_grid.cart"));
    else ASSERT_EQ(mkfifo(d.file("basin_grid.cart").c_str(), 0600), 0);
    const auto r = tavtest::run_tav("basin.tacards", d.path().string());
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(tavtest::contains(r.output, "Not a regular file")) << r.output;
    EXPECT_TRUE(tavtest::contains(r.output, "basin_grid.cart")) << r.output;
  }
  tavtest::TempDir d;
  d.write("basin.bid", "1\n2000000000\n1 41\n");
  const auto r = run_in(d, deck("BOUNDARY_BEGIN\nCELLSTRING basin.bid 1\nWSE_BEGIN\nWSE_CONSTANT 0.0\nEND\nBOUNDARY_END\n"));
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_TRUE(tavtest::contains(r.output, "Count of string 1 is 2000000000, more ids than the rest of the file holds"))
      << r.output;
}
