// The program's entry: command line and prompts, run modes, default names, the banner and log,
// the wave-only frame, and the failures before the log exists.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "coupling/steer.hpp"
#include "output/hotstart.hpp"
#include "common/diag.hpp"
#include "run/run_main.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

namespace {
using namespace tav;
using tavtest::read_file;
using tavtest::run_tav;
using tavtest::TempDir;

using tavtest::contains;

// --- The command line in-process -------------------------------------------------------------

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    dir.write("a.tacards", "TAV_VERSION 4.1\nHYDRO_TIMESTEP 60\nEND_PARAMETERS\n");
    dir.write("b.sim", "sim\n");
  }
  void TearDown() override { diag_log_close(); }
  std::string f(const std::string& name) { return dir.file(name); }
  void parse(const std::vector<std::string>& args, const std::string& input = "") {
    tavtest::Console con(input);
    run_command_line(args);
    console = con.text();
  }
  TempDir dir;
  std::string console;
};

TEST_F(CommandLine, ArgumentsSetModeIntervalAndMethods) {
  struct Case {
    std::vector<std::string> args;  // names relative to the test folder
    int mode;
    real interval;  // s
    int wse, vel, zb;
  };
  const std::vector<Case> cases{
      {{"a.tacards"}, 2, -1, 3, 1, 1},
      {{"b.sim"}, 1, -1, 3, 1, 1},
      {{"a.tacards", "b.sim"}, 3, 10800, 3, 1, 1},
      {{"b.sim", "a.tacards"}, 3, 10800, 3, 1, 1},
      {{"a.tacards", "b.sim", "1.5", "1", "0", "0"}, 3, 5400, 1, 0, 0},
      {{"a.tacards", "b.sim", "2", "3", "1", "3"}, 3, 7200, 3, 1, 3},  // the last method of each list
      {{"a.tacards", "b.sim", "0.25", "2"}, 3, 900, 2, 1, 1},
  };
  for (const auto& c : cases) {
    SetUp();
    std::vector<std::string> args = c.args;
    for (std::size_t i = 0; i < args.size() && i < 2; ++i) args[i] = f(args[i]);
    parse(args);
    std::string label = c.args[0];
    EXPECT_EQ(run.run_mode, c.mode) << label;
    EXPECT_EQ(steer.steer_interval, c.interval) << label;
    EXPECT_EQ(steer.steer_wse_mode, c.wse) << label;
    EXPECT_EQ(steer.steer_vel_mode, c.vel) << label;
    EXPECT_EQ(steer.steer_zb_mode, c.zb) << label;
    EXPECT_TRUE(console.empty()) << console;  // no prompts with arguments
  }
}

TEST_F(CommandLine, FlowRunNamesEverythingFromTheCardFile) {
  parse({f("a.tacards")});
  EXPECT_TRUE(run.flow_on);
  EXPECT_FALSE(steer.steer_on);
  EXPECT_EQ(run.flow_path, dir.folder());
  EXPECT_EQ(run.out_label, "a");
  EXPECT_EQ(run.flow_card_file, dir.folder() + "a.tacards");
  EXPECT_EQ(run.grid_file, dir.folder() + "a_grid.h5");
  EXPECT_EQ(run.flow_name, dir.folder() + "a_mp.h5");
  EXPECT_EQ(run.grid_tel_file, dir.folder() + "a.tel");
  EXPECT_EQ(diag.file, dir.folder() + "TAV_DIAG.txt");
  EXPECT_EQ(diag.unit, 9);
  EXPECT_EQ(steer.wave_path, dir.folder());  // a wave file would lie beside the card file
}

TEST_F(CommandLine, WaveOnlyRunIsLabelledByTheSimFile) {
  std::filesystem::create_directory(dir.path() / "w");
  dir.write("w/x.sim", "sim\n");
  parse({f("w/x.sim")});
  EXPECT_EQ(run.run_mode, kRunWaveOnly);
  EXPECT_EQ(run.out_label, "x");
  EXPECT_EQ(steer.wave_sim_name, "x.sim");
  EXPECT_EQ(steer.steer_sim_file, "x");
  EXPECT_EQ(steer.wave_path, dir.folder() + "w/");
  EXPECT_EQ(diag.file, dir.folder() + "w/TAV_DIAG.txt");
  EXPECT_TRUE(run.flow_card_file.empty());  // no flow names in a wave-only run
  EXPECT_TRUE(run.grid_file.empty());
}

TEST_F(CommandLine, SteeringCardsOfTheCardFileCount) {
  // The wave file and interval come from the cards, one of them after END_PARAMETERS and beyond
  // the first thousand lines; the card file alone then starts a coupled run.
  std::string text = "WAVE_SIM_FILE waves.sim\nEND_PARAMETERS\n";
  for (int i = 0; i < 1200; ++i) text += "! filler line\n";
  text += "STEERING_INTERVAL 2\nWAVE_WATER_LEVEL 0\n";
  dir.write("c.tacards", text);
  parse({f("c.tacards")});
  EXPECT_TRUE(steer.steer_on);
  EXPECT_EQ(run.run_mode, kRunCoupled);
  EXPECT_EQ(steer.steer_interval, 7200.0f);
  EXPECT_EQ(steer.steer_wse_mode, 0);
  EXPECT_EQ(steer.wave_sim_name, "waves.sim");
  EXPECT_EQ(steer.wave_path, dir.folder());  // beside the card file

  // A wave dataset card makes it a dataset-driven run, which keeps its mode.
  dir.write("d.tacards", "WAVE_HEIGHT_DATASET d_grid.h5 Waves/Height\n");
  SetUp();
  parse({f("d.tacards")});
  EXPECT_EQ(run.run_mode, kRunCoupledDatasets);
}

TEST_F(CommandLine, PromptsForFlowOnly) {
  parse({}, f("a.tacards") + "\n0\n");
  EXPECT_EQ(run.run_mode, kRunFlowOnly);
  EXPECT_EQ(diag.file, dir.folder() + "TAV_DIAG.txt");
  EXPECT_EQ(console,
            " Type name of TAV-Flow Card File or\n"
            " TAV-Wave Sim File and Press <RETURN>\n"
            " Type name of TAV-Wave Sim File\n"
            " or type 0 for none and Press <RETURN>\n");
}

TEST_F(CommandLine, PromptsForWaveOnly) {
  // "none.sim" at the card-file prompt means no card file; blank lines are passed over.
  parse({}, "\n" + f("b.sim") + "\n\nnone.sim\n");
  EXPECT_EQ(run.run_mode, kRunWaveOnly);
  EXPECT_EQ(run.out_label, "b");
  EXPECT_TRUE(contains(console, " Type name of TAV-Flow Card File\n or type 0 for none and Press <RETURN>\n"));
}

TEST_F(CommandLine, PromptsForACoupledRunClampMethods) {
  // Quoted names may hold blanks.
  dir.write("my waves.sim", "sim\n");
  parse({}, f("a.tacards") + "\n'" + f("my waves.sim") + "'\n1.5\n7\n-2\n1\n");
  EXPECT_EQ(run.run_mode, kRunCoupled);
  EXPECT_EQ(steer.wave_sim_name, "my waves.sim");
  EXPECT_EQ(steer.steer_interval, 5400.0f);
  EXPECT_EQ(steer.steer_wse_mode, 3);  // 7 clamped
  EXPECT_EQ(steer.steer_vel_mode, 0);  // -2 clamped
  EXPECT_EQ(steer.steer_zb_mode, 1);
  EXPECT_TRUE(contains(console, " Type the steering interval\n in hours and Press <RETURN>\n"));
  EXPECT_TRUE(contains(console, " Select the method for estimating the wave\n water levels from below and Press <RETURN>\n"
                                "   0 - wse(wave_time,wave_grid)=0.0\n"));
  EXPECT_TRUE(contains(console, "         +tide(wave_time)-tide(flow_time)\n"));
  EXPECT_TRUE(contains(console, "   1 - zb(wave_time,wave_grid)=zb(flow_time,flow_grid)\n"));
}

TEST_F(CommandLine, FailuresStopBeforeTheLogExists) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string message;
  };
  dir.write("A.TACARDS", "END_PARAMETERS\n");
  dir.write("m.flp", "x\n");
  dir.write("i.tacards", "STEERING_INTERVAL 1\n");
  const std::vector<Case> cases{
      {{f("nothere.tacards")}, "", " ERROR: " + f("nothere.tacards") + " does not exist"},
      {{f("nothere.sim")}, "", " ERROR: " + f("nothere.sim") + " does not exist"},
      {{f("A.TACARDS")}, "", " File not found: " + f("A.TACARDS")},
      {{f("a.tacards"), f("b.txt")}, "", " File not found: " + f("b.txt")},
      {{f("m.flp")}, "", "cannot start a run"},
      {{f("i.tacards")}, "", "A coupled run needs a TAV-Wave Sim File"},  // interval card, no wave file
      {{f("a.tacards"), f("a.tacards")}, "", "A coupled run needs a TAV-Wave Sim File"},
      {{f("a.tacards"), f("b.sim"), "two"}, "", " ERROR: Invalid steering interval: two"},
      {{f("a.tacards"), f("b.sim"), "2", "1.5"}, "", " ERROR: Invalid water level method: 1.5"},
      // An interval that is not positive, and methods outside their lists, name the argument.
      {{f("a.tacards"), f("b.sim"), "0"}, "", " ERROR: Invalid steering interval (argument 3): 0 hours; it must be positive"},
      {{f("a.tacards"), f("b.sim"), "-3"}, "", " ERROR: Invalid steering interval (argument 3): -3 hours"},
      {{f("a.tacards"), f("b.sim"), "1e38"}, "", " ERROR: Invalid steering interval (argument 3): 1e38 hours"},
      {{f("a.tacards"), f("b.sim"), "1", "9"}, "", " ERROR: Invalid water level method (argument 4): 9; the methods are 0 to 3"},
      {{f("a.tacards"), f("b.sim"), "1", "-1"}, "", " ERROR: Invalid water level method (argument 4): -1"},
      {{f("a.tacards"), f("b.sim"), "1", "1", "2"}, "", " ERROR: Invalid current method (argument 5): 2; the methods are 0 to 1"},
      {{f("a.tacards"), f("b.sim"), "1", "1", "-4"}, "", " ERROR: Invalid current method (argument 5): -4"},
      {{f("a.tacards"), f("b.sim"), "1", "1", "1", "4"}, "", " ERROR: Invalid bed elevation method (argument 6): 4; the methods are 0 to 3"},
      {{f("a.tacards"), f("b.sim"), "1", "1", "1", "7"}, "", " ERROR: Invalid bed elevation method (argument 6): 7"},
      {{}, "", "console input ended"},
      {{}, f("a.tacards") + "\n", "console input ended"},
      {{}, f("a.tacards") + "\n" + f("gone.sim") + "\n", " ERROR: " + f("gone.sim") + " does not exist"},
      {{}, f("a.tacards") + "\n" + f("b.sim") + "\nsoon\n", " ERROR: Invalid steering interval: soon"},
  };
  for (const auto& c : cases) {
    SetUp();
    tavtest::Console con(c.input);
    EXPECT_THROW(run_command_line(c.args), FatalError) << c.message;
    EXPECT_TRUE(contains(con.text(), c.message)) << con.text();
  }
}

// --- The program --------------------------------------------------------------------------------

TEST(Program, WaveOnlyRunWritesBannerAndFrameToConsoleAndLog) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "d");
  dir.write("d/x.sim", "TAV-WAVE  0 0 0\n");
  dir.write("d/options.std", "0 0 0 0 0\n");
  dir.write("d/dep.in", "2 1 10\n 5 5\n");
  dir.write("d/spec.in", "2 1\n 0.1 0.2\n1 0 0 0 0\n 0\n 0\n");
  dir.write("d/TAV_DIAG.txt", "an old log\n");
  auto r = run_tav("d/x.sim", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  std::string log = read_file(dir.file("d/TAV_DIAG.txt"));
  auto lines = tavtest::split_lines(r.output);
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], " " + std::string(58, '*'));
  EXPECT_EQ(lines[5], "           TAV2D, Version  4.10.51 BETA");
  EXPECT_EQ(lines[6], "          This version is for testing purposes only!");
  EXPECT_EQ(lines[7], "               Last updated - 02/19/2014");
  // The log, replacing the old one, holds the banner and the frame; the wave model's own lines
  // go to the console only.
  EXPECT_EQ(log.rfind(r.output.substr(0, r.output.find("START OF SIMULATION")), 0), 0u) << log;
  for (const std::string& text : {r.output, log}) {
    EXPECT_TRUE(contains(text, "\n  START OF SIMULATION\n"));
    EXPECT_TRUE(contains(text, "\n  END OF SIMULATION\n"));
    EXPECT_TRUE(contains(text, "  - Clock time: "));
    EXPECT_TRUE(contains(text, "  - CPU time:   "));
    EXPECT_FALSE(contains(text, "Computational Speed"));
  }
  EXPECT_FALSE(contains(log, "Wave Input Index"));
  EXPECT_LT(r.output.find("START OF SIMULATION"), r.output.find("Wave Input Index =       1"));
  EXPECT_LT(r.output.find("end of file encountered reading boundary spectrum"), r.output.find("END OF SIMULATION"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("TAV_DIAG.txt")));  // nothing in the current folder
}

TEST(Program, FlowRunEndsWithTheSpeedLine) {
  TempDir dir;
  dir.write("a_grid.cart",
            "GRID_TYPE REGULAR\nGRID_NUMBER_CELLS_X 2\nGRID_NUMBER_CELLS_Y 1\nGRID_RESOLUTION_X 10\n"
            "GRID_RESOLUTION_Y 10\nGRID_DEPTHS_BEGIN\n1\n1\nGRID_DEPTHS_END\n");
  dir.write("a.tacards", "GRID_FILE a_grid.cart\nHYDRO_TIMESTEP 60\nEND_PARAMETERS\n");
  auto r = run_tav("a.tacards", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(contains(r.output, "  - Computational Speed: "));
  // The end block reaches the log as it reached the console.
  const std::string out = r.output.substr(r.output.find("*\n  END OF SIMULATION"));
  EXPECT_TRUE(contains(read_file(dir.file("TAV_DIAG.txt")), out));
}

TEST(Program, FailuresPauseAndExitNonZero) {
  TempDir dir;
  dir.write("A.TACARDS", "END_PARAMETERS\n");
  struct Case {
    const char* args;
    const char* message;
  };
  const Case cases[] = {{"missing.tacards", " ERROR: missing.tacards does not exist\n"},
                        {"A.TACARDS", " File not found: A.TACARDS\n"},
                        {"", "console input ended"}};  // no arguments and no console input
  for (const auto& c : cases) {
    auto r = run_tav(c.args, dir.path().string());
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(contains(r.output, c.message)) << r.output;
    EXPECT_TRUE(contains(r.output, "  Press any key to continue.\n")) << r.output;
    EXPECT_FALSE(std::filesystem::exists(dir.file("TAV_DIAG.txt"))) << c.args;
  }
}

// Any failure that is not one of the model's own fatal errors still ends with its message on the
// console and in the log, the pause and status 1.
TEST(Program, UnexpectedExceptionsAreReportedLikeFatalErrors) {
  TempDir dir;
  tavtest::reset_modules();
  struct Case {
    std::function<int()> body;
    const char* message;
  };
  const Case cases[] = {
      {[]() -> int { throw std::runtime_error("zone number too long"); }, "  zone number too long"},
      {[]() -> int { throw std::bad_alloc(); }, "  Not enough memory for the run"},
      {[]() -> int { throw 42; }, "  An unknown error"},
  };
  for (const Case& c : cases) {
    diag.file = dir.file("TAV_DIAG.txt");
    diag_log_create();
    tavtest::Console con;
    EXPECT_EQ(run_protected(c.body), 1);
    const std::string text = con.text();
    EXPECT_TRUE(contains(text, "ERROR: The run stopped on an unexpected error:\n")) << text;
    EXPECT_TRUE(contains(text, std::string(c.message) + "\n")) << text;
    EXPECT_TRUE(contains(text, "  Press any key to continue.")) << text;
    EXPECT_TRUE(contains(read_file(dir.file("TAV_DIAG.txt")), c.message));
    EXPECT_FALSE(diag_log_is_open());
  }
}

// A number that single precision cannot hold, on a card, in the grid file or after its unit
// conversion, stops the run naming the line and the value instead of running with an infinity;
// a grid file that declares far more cells than it holds stops at its first missing value
// without allocating for the declared grid.
TEST(Program, NumbersOutOfRangeAndOversizedCountsStopTheRun) {
  TempDir dir;
  const std::string grid =
      "GRID_TYPE REGULAR\nGRID_NUMBER_CELLS_X 2\nGRID_NUMBER_CELLS_Y 1\nGRID_RESOLUTION_X 10\n"
      "GRID_RESOLUTION_Y 10\nGRID_DEPTHS_BEGIN\n1\n1\nGRID_DEPTHS_END\n";
  std::string depths50;
  for (int k = 0; k < 50; ++k) depths50 += "1\n";
  struct Case {
    std::string cards, grid;
    const char* message;
  };
  const Case cases[] = {
      {"HYDRO_TIMESTEP 1e39 sec\n", grid, "  Card value is out of range: 1e39"},
      {"HYDRO_TIMESTEP 60\nDURATION_RUN 1e38 days\n", grid, "Value out of range after conversion:"},
      {"HYDRO_TIMESTEP 60\n", "GRID_RESOLUTION_X 1e400\n" + grid, "  Card value is out of range: 1e400"},
      {"HYDRO_TIMESTEP 60\n", "GRID_NUMBER_CELLS_X 99999999999\n" + grid, "Invalid number of grid cells"},
      {"HYDRO_TIMESTEP 60\n",
       "GRID_TYPE REGULAR\nGRID_NUMBER_CELLS_X 60000\nGRID_NUMBER_CELLS_Y 35000\nGRID_RESOLUTION_X 10\n"
       "GRID_RESOLUTION_Y 10\nGRID_DEPTHS_BEGIN\n" + depths50 + "GRID_DEPTHS_END\n",
       "  Could not read value 51 of 2100000000"},
  };
  for (const Case& c : cases) {
    dir.write("a_grid.cart", c.grid);
    dir.write("a.tacards", "GRID_FILE a_grid.cart\n" + c.cards + "END_PARAMETERS\n");
    const auto start = std::chrono::steady_clock::now();
    auto r = run_tav("a.tacards", dir.path().string());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(contains(r.output, c.message)) << r.output;
    EXPECT_FALSE(contains(r.output, "Infinity")) << r.output;
    EXPECT_FALSE(contains(r.output, "END OF SIMULATION")) << r.output;
    EXPECT_LT(seconds, 10.0) << c.message;  // no allocation for the declared 2.1e9 cells
  }
}

// A grid with nothing to compute stops naming its file; a grid whose every cell starts dry runs,
// but says so, and a wet one runs without that warning.
TEST(Program, EmptyOrDryGridsAreReported) {
  TempDir dir;
  struct Case {
    const char* depth;  // of every cell of a 3 x 2 grid [m]
    int status;
    const char* message;  // expected, or nullptr for none of either message
  };
  const Case cases[] = {
      {"-999", 1, "ERROR: Grid has no active cell"},
      {"-2", 0, "WARNING: Every active cell is dry at the start of the run"},
      {"2", 0, nullptr},
  };
  for (const Case& c : cases) {
    std::string grid = "GRID_NUMBER_CELLS_X 3\nGRID_NUMBER_CELLS_Y 2\nGRID_RESOLUTION_X 10\n"
                       "GRID_RESOLUTION_Y 10\nGRID_DEPTHS_BEGIN\n";
    for (int k = 0; k < 6; ++k) grid += std::string(c.depth) + "\n";
    dir.write("a_grid.cart", grid + "GRID_DEPTHS_END\n");
    dir.write("a.tacards", "GRID_FILE a_grid.cart\nHYDRO_TIMESTEP 60\nDURATION_RUN 0.05 hrs\nEND_PARAMETERS\n");
    auto r = run_tav("a.tacards", dir.path().string());
    EXPECT_EQ(r.status, c.status) << c.depth << "\n" << r.output;
    if (c.message) {
      EXPECT_TRUE(contains(r.output, c.message)) << r.output;
      EXPECT_TRUE(contains(r.output, "a_grid.cart")) << r.output;
    } else {
      EXPECT_FALSE(contains(r.output, "Grid has no active cell")) << r.output;
      EXPECT_FALSE(contains(r.output, "dry at the start")) << r.output;
    }
  }
}

// The bundled example runs to its end, as a user's first `scripts/run` does.
TEST(Program, BundledExampleRuns) {
  TempDir dir;
  std::filesystem::copy(std::string(TAV_SOURCE_DIR) + "/examples/basin", dir.path(),
                        std::filesystem::copy_options::recursive);
  auto r = run_tav("basin.tacards", dir.path().string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(contains(r.output, "END OF SIMULATION")) << r.output;
  EXPECT_TRUE(contains(read_file(dir.file("TAV_DIAG.txt")), "END OF SIMULATION"));
}

TEST(Program, BadSteeringCardIsReportedInTheRunLog) {
  TempDir dir;
  dir.write("a.tacards", "STEERING_INTERVAL\nEND_PARAMETERS\n");
  auto r = run_tav("a.tacards", dir.path().string());
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.output, "ERROR: Invalid Card Specification:")) << r.output;
  EXPECT_TRUE(contains(read_file(dir.file("TAV_DIAG.txt")), "ERROR: Invalid Card Specification:"));
}

}  // namespace

// Asking for help or the version prints it and ends with status 0, starting no run: no log, no
// lock, no prompt.
TEST(Program, HelpAndVersionStartNoRun) {
  TempDir dir;
  const auto help = run_tav("--help", dir.path().string());
  EXPECT_EQ(help.status, 0) << help.output;
  EXPECT_EQ(help.output.rfind("Usage: tav [CARDFILE] [SIMFILE] [HOURS WSE VEL ZB]\n", 0), 0u) << help.output;
  EXPECT_TRUE(contains(help.output, "  tav run.tacards waves.sim HOURS WSE VEL ZB")) << help.output;
  const auto h = run_tav("-h", dir.path().string());
  EXPECT_EQ(h.status, 0);
  EXPECT_EQ(h.output, help.output);
  const auto version = run_tav("--version", dir.path().string());
  EXPECT_EQ(version.status, 0) << version.output;
  EXPECT_EQ(version.output, "TAV 4.10.51 (BETA, 02/19/2014)\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("TAV_DIAG.txt")));
  // Any other word that names no control file still stops as before.
  const auto other = run_tav("--helpme", dir.path().string());
  EXPECT_EQ(other.status, 1);
  EXPECT_TRUE(contains(other.output, "File not found: --helpme")) << other.output;
}
