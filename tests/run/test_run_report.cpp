// Run start and end blocks and the run-control summary, on the console and in the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "coupling/steer.hpp"
#include "run/run_report.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "common/time.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

namespace {
using namespace tav;
using tavtest::split_lines;

// Checks the text that the run start, run end and settings summary print, comparing captured
// console output with fixed lines. Each test starts from reset global state in `run`, `steer` and
// `diag`, sets the fields that matter, calls the print functions and reads back what the console
// received. The log goes to a file in a temporary folder, and two tests require it to hold the
// same lines as the console. Because the settings are globals, values set early in a test stay in
// force until that test overwrites them.
class RunReport : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes before the log path is set, so it cannot undo that path.
    tavtest::reset_modules();
    diag.file = dir.file("TAV_DIAG.txt");
  }
  // GoogleTest runs this before the fixture's members are destroyed, so the log is closed while
  // `dir` still exists.
  void TearDown() override { diag_log_close(); }
  // Reads the file by path while the test is still running, before `TearDown` closes the log, so
  // lines must have reached the file by then.
  std::vector<std::string> log_lines() { return split_lines(tavtest::read_file(diag.file)); }
  // A coupled run's settings, with the card file and wave file in their folders.
  void coupled() {
    run.run_mode = kRunCoupled;
    run.flow_on = true;
    run.flow_path = "/runs/bay/";
    // The card file carries its folder here, yet the summary is expected to show only
    // `Bay.tacards`.
    run.flow_card_file = "/runs/bay/Bay.tacards";
    run.card_version = 4.1f;
    steer.steer_on = true;
    steer.wave_path = "/runs/bay/";
    steer.wave_sim_name = "BayWaves.sim";
    // In seconds: 10800 / 3600 gives the `3.000 hrs` of the summary.
    steer.steer_interval = 10800;
  }
  tavtest::TempDir dir;
};

// Matches whole lines, leading blanks included; a line that merely contains the text does not
// count.
bool has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

TEST_F(RunReport, StartAndEndBlocksOfAFlowRun) {
  tavtest::Console con;
  run.flow_on = true;
  run.stimet = 36000;  // ten hours of model time
  run.timesec = 120;
  run_print_start();
  EXPECT_EQ(run.timesec_last, 120.0f);
  EXPECT_EQ(run.run_clock_last, run.run_clock_start);
  // Pretend the run started 100 s of wall clock ago: the speed is then 360 model seconds per
  // clock second.
  run.run_clock_start -= 100.0;
  run_print_end();
  auto out = con.lines();
  EXPECT_EQ(out, log_lines());  // the log receives the same lines
  // Six lines from the start block and seven from the end block; the assertion stops the test
  // before the indexing below could run past the end.
  ASSERT_EQ(out.size(), 13u);
  EXPECT_EQ(out[0], "");
  EXPECT_EQ(out[1], std::string(25, '*'));
  EXPECT_EQ(out[2], "  START OF SIMULATION");
  EXPECT_EQ(out[3].substr(0, 4), "    ");
  EXPECT_EQ(out[3].size(), 4u + 19u);  // "YYYY-MM-DD hh:mm:ss"
  EXPECT_EQ(out[4], std::string(25, '*'));
  EXPECT_EQ(out[5], "");
  EXPECT_EQ(out[6], std::string(33, '*'));
  EXPECT_EQ(out[7], "  END OF SIMULATION");
  // Only the prefix is compared, because the real time between the two calls adds a fraction to
  // the 40 seconds.
  EXPECT_EQ(out[9].rfind("  - Clock time:  1 min,  40.", 0), 0u) << out[9];
  ASSERT_EQ(out[10].rfind("  - Computational Speed: ", 0), 0u) << out[10];
  std::string speed = out[10].substr(25);
  EXPECT_EQ(speed.size(), 8u);
  // 36000 s / 100 s = 360; the 120 s in `timesec` is not subtracted, which would give 358.8. The
  // tolerance leaves about 0.14 s of real time between the two calls.
  EXPECT_NEAR(std::atof(speed.c_str()), 360.0, 0.5);
  EXPECT_EQ(out[11].rfind("  - CPU time:   ", 0), 0u);
  EXPECT_EQ(out[12], std::string(33, '*'));
}

TEST_F(RunReport, EndBlockWithoutFlowHasNoSpeedLine) {
  tavtest::Console con;
  run_print_start();
  run_print_end();
  for (const auto& l : con.lines()) EXPECT_EQ(l.find("Computational Speed"), std::string::npos);
  // One fewer than the 13 lines of a flow run, the speed line being the one dropped.
  EXPECT_EQ(con.lines().size(), 12u);
}

TEST_F(RunReport, SummaryOfACoupledRun) {
  tavtest::Console con;
  coupled();
  // Modes 3, 0 and 2 select the tide-corrected level, the zero current and the bed change since
  // the start; the first and last take two lines each.
  steer.steer_wse_mode = 3;
  steer.steer_vel_mode = 0;
  steer.steer_zb_mode = 2;
  run_print();
  const std::vector<std::string> expect{
      "",
      "TAV-Flow Path:                  /runs/bay/",
      "TAV-Flow Card File:             Bay.tacards",
      "Input Version:                  4.10",
      "",
      "TAV-Wave Path:                  /runs/bay/",
      "TAV-Wave Sim File:              BayWaves.sim",
      "",
      "Steering Mode:                  ON",
      "Steering Interval:              3.000 hrs",
      "Wave-to-Flow Coupling:",
      "  Temporal Interpolation:       LINEAR",
      "",
      "Wave-to-Flow Coupling:",
      "  Temporal Extrapolation:",
      "    Water Level:",
      "      wse(wave_time,wave_grid) = wse(flow_time,flow_grid)",
      "             + tide(wave_time) - tide(flow_time)",
      "    Current Velocities:",
      "      vel(wave_time,wave_grid) = 0.0",
      "    Bed Elevation:",
      "      zb(wave_time,wave_grid) = zb(start_time,wave_grid)",
      "           + zb(flow_time,flow_grid) - zb(start_time,flow_grid)"};
  EXPECT_EQ(con.lines(), expect);
  EXPECT_EQ(log_lines(), expect);
}

TEST_F(RunReport, SummaryMethodLinesByValue) {
  struct Case {
    int wse, vel, zb;
    const char* present;
    const char* absent;
  };
  const Case cases[] = {
      {0, 1, 0, "      wse(wave_time,wave_grid) = 0.0", "             + tide(wave_time) - tide(flow_time)"},
      {1, 1, 1, "      wse(wave_time,wave_grid) = wse(flow_time,flow_grid)", "      vel(wave_time,wave_grid) = 0.0"},
      {2, 1, 0, "      wse(wave_time,wave_grid) = tide(wave_time,flow_grid)", "      zb(wave_time,wave_grid) = zb(flow_time,flow_grid)"},
      {5, 7, 9, "    Bed Elevation:", "      wse("},  // unknown values print no method line
  };
  for (const auto& c : cases) {
    tavtest::Console con;
    coupled();
    steer.steer_wse_mode = c.wse;
    steer.steer_vel_mode = c.vel;
    steer.steer_zb_mode = c.zb;
    run_print();
    auto out = con.lines();
    EXPECT_TRUE(has(out, c.present)) << c.wse << c.vel << c.zb;
    // `rfind` from position 0 tests for a prefix only, so `      wse(` in the last case rules out
    // every water level formula at once.
    for (const auto& l : out) EXPECT_EQ(l.rfind(c.absent, 0), std::string::npos) << c.wse << " " << l;
    if (c.wse == 5) {
      // Nothing between the headings of the water level and the currents, nor after the bed.
      auto wl = std::find(out.begin(), out.end(), "    Water Level:");
      ASSERT_NE(wl, out.end());
      EXPECT_EQ(*(wl + 1), "    Current Velocities:");
      EXPECT_EQ(*(wl + 2), "    Bed Elevation:");
      EXPECT_EQ(wl + 3, out.end());
    }
  }
}

TEST_F(RunReport, SummaryOfFlowOnlyDatasetAndConstantWaveRuns) {
  {
    // This block must come first: `coupled()` below sets the card version to 4.1, and nothing
    // resets it within the test.
    tavtest::Console con;
    run.run_mode = kRunFlowOnly;
    run.flow_path = "";
    run.flow_card_file = "Bay.tacards";
    run_print();
    // No TAV_VERSION card: 0.00.
    EXPECT_EQ(con.lines(), (std::vector<std::string>{"", "TAV-Flow Path:", "TAV-Flow Card File:             Bay.tacards",
                                                      "Input Version:                  0.00"}));
  }
  {
    tavtest::Console con;
    coupled();
    // Set after `coupled()`, which would otherwise put the mode back to `kRunCoupled`.
    run.run_mode = kRunCoupledDatasets;
    steer.steer_whgt_dset = "Waves/Height";
    steer.steer_wper_dset = "Waves/Period";
    steer.steer_wdir_dset = "Waves/Dir";
    steer.steer_wdiss_dset = "Waves/Diss";
    steer.steer_rstress_dset = "Waves/Rs";
    run_print();
    auto out = con.lines();
    // Four lines of flow block, then five dataset lines with no blank line between.
    ASSERT_EQ(out.size(), 9u);
    EXPECT_EQ(out[3], "Input Version:                  4.10");
    EXPECT_EQ(out[4], "Wave Height Dataset:            Waves/Height");
    EXPECT_EQ(out[5], "Wave Period Dataset:            Waves/Period");
    EXPECT_EQ(out[6], "Wave Direction Dataset:         Waves/Dir");
    EXPECT_EQ(out[7], "Wave Dissipation Dataset:       Waves/Diss");
    EXPECT_EQ(out[8], "Radiation Stress Dataset:       Waves/Rs");
  }
  {
    tavtest::Console con;
    coupled();
    run.run_mode = kRunFlowConstantWaves;
    run_print();
    // The wave paths, steering switch and dataset names are all still set, so the run mode alone
    // keeps them out.
    EXPECT_EQ(con.lines().size(), 4u);  // the flow block only
  }
}

}  // namespace
