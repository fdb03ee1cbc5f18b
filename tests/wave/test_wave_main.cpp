// Whole wave runs through the tav program and the coupled entry in-process: the set-up, the
// options summary at every spectrum, the record stamps, calm cycles and the end of the spectrum
// file; missing files and limits stop with a message and a non-zero exit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "coupling/steer.hpp"
#include "output/hotstart.hpp"
#include "wave/wave_deck.hpp"
#include "wave/wave_fixture.hpp"
#include "wave/wave_main.hpp"

namespace {
using namespace tav;
using tavtest::run_tav;
using tavtest::TempDir;
using wavetest::contains;

// The values are read in a fixed order: the fault cases below show iprp as the first and ibre as
// the third.
const char* const kOptions = "0 0 0 0 0\n";

// The search resumes one character after each match, not behind it, so overlapping matches count.
// The patterns here that begin and end with a line break need this: two equal lines in a row share
// the break between them.
int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

// Writes a complete deck for a 4 x 3 grid with cells of 10 m by 5 m. Tests that need another depth
// or option file write it again after this call and before the run.
void write_deck(const TempDir& dir, const std::string& spec) {
  dir.write("options.std", kOptions);
  dir.write("dep.in", wavetest::depth_file(4, 3, 10, 5, "5"));
  dir.write("spec.in", spec);
  dir.write("x.sim", "TAV-WAVE  0.0 0.0 0.0\n");
}

// Three records give four passes of the time loop: the fourth prints the option summary and then
// meets the end of the file. Hence 4 summaries but 12 height lines, and a calm record still
// reports 0.0100 in each column.
TEST(WaveRun, CalmRecordsRunToTheEndOfTheSpectrumFile) {
  TempDir dir;
  write_deck(dir, wavetest::spectrum_file(3, 35, {"57", "58", "59"}));
  auto r = run_tav("x.sim", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string& out = r.output;
  EXPECT_EQ(count(out, "iprp    icur    ibk     irs    kout     ibnd     iwet    ibf     iark    iarkr\n"), 4);
  EXPECT_EQ(count(out, "\n  0       0       0       0       0       0       0       0       0       0\n"), 4);
  EXPECT_EQ(count(out, "\n 1.0000  0.0000  0.0000  0.0000   2       0       0       0       1       0\n"), 4);
  EXPECT_EQ(count(out, "\n  0       0       1       0       0\n"), 4);
  EXPECT_EQ(count(out, "Average wave height =     0.0100\n"), 12);  // 4 columns x 3 records
  // Holds the position of each text found so far. Every search starts at the last one, so the loop
  // proves the order of the output and not just its presence.
  std::vector<std::size_t> at;
  for (const char* s :
       {"inside time loop, itms = 1\n", "Wave Input Index =      57\n", "Column 1\nAverage wave height =     0.0100\n",
        "Column 4\nAverage wave height =     0.0100\n", "inside time loop, itms = 2\n", "Wave Input Index =      58\n",
        "inside time loop, itms = 3\n", "Wave Input Index =      59\n", "inside time loop, itms = 4\n",
        "end of file encountered reading boundary spectrum\n", "END OF SIMULATION"}) {
    std::size_t p = out.find(s, at.empty() ? 0 : at.back());
    // Stops at the first missing text; npos as the start of the next search would make all later
    // texts fail too.
    ASSERT_NE(p, std::string::npos) << s << "\n" << out;
    at.push_back(p);
  }
  EXPECT_TRUE(contains(out, "Constant dx= 10\n Constant dy= 5\n"));
  EXPECT_FALSE(contains(out, "not part of this build"));
}

// The twelve-digit stamp is larger than a 32-bit integer can hold, and the ten-digit ones have
// more digits than a float keeps, so the echo shows that no digit is lost on the way.
TEST(WaveRun, StampsEchoTheirIndexAndDateParts) {
  TempDir dir;
  write_deck(dir, wavetest::spectrum_file(3, 5, {"2008010100", "2008100100", "201001100000"}));
  auto r = run_tav("x.sim", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(contains(r.output, "Wave Input Index =   2008010100\n"));
  EXPECT_TRUE(contains(r.output, "Wave Input Index =   2008100100\n"));
  EXPECT_TRUE(contains(r.output, "Wave Input Index = 201001100000\n"));
}

// The program starts in the parent folder and gets the path runs/bay.sim. The first run lacks
// options.std on purpose: its message must name runs/options.std, which shows where inputs are
// looked for.
TEST(WaveRun, SimulationFileFolderHoldsTheInputs) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "runs");
  // The DEP card names data/bay.dep, yet no data folder exists and the file lies beside bay.sim.
  // The second run must find it there all the same.
  dir.write("runs/bay.sim", "TAV-WAVE  1000.0 2000.0 30.0\nDEP   data/bay.dep\nSPEC  bay.eng\n");
  dir.write("runs/bay.dep", wavetest::depth_file(2, 2, 10, 5));
  dir.write("runs/bay.eng", wavetest::spectrum_file(2, 3, {"1"}));
  auto r = run_tav("runs/bay.sim", dir.path().string());
  EXPECT_NE(r.status, 0);
  EXPECT_TRUE(contains(r.output, "ERROR: Could not find file: runs/options.std\n")) << r.output;
  dir.write("runs/options.std", kOptions);
  r = run_tav("runs/bay.sim", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(contains(r.output, "Wave Input Index =       1\n"));
  EXPECT_TRUE(contains(r.output, "end of file encountered reading boundary spectrum\n"));
}

// Each case spoils either the spectrum or the depth file and keeps the other valid, so the message
// can come from one cause only.
TEST(WaveRun, FaultsStopWithTheirMessageAndNonZeroExit) {
  struct Case {
    std::string spec, dep, expect;
  };
  const std::string dep = wavetest::depth_file(4, 3, 10, 5);
  // Announces and lists 51 frequencies, one more than the limit of 50.
  std::string many = "51 3\n";
  for (int k = 1; k <= 51; ++k) many += " 0.1";
  // The grid of 2501 columns has no depth rows, so its size must be refused from the header alone.
  // In the last case the short second row is J = 1, because depth rows are listed from the highest
  // J down.
  const std::vector<Case> cases{
      {many + "\n", dep, "ERROR: Number of input frequencies 51\n  is larger than then maximum value of 50\n"},
      {"1 3\n 0.1\n", dep, "Spectrum file needs at least 2 frequencies"},
      {"3 3\n 0.1 0.2 x\n", dep, "Could not read the frequency list from file: spec.in\n  Line 2:  0.1 0.2 x\n"},
      {"3 3\n 0.1 0.2 0.3\n1 0 0 0 0\n 0 0 0\n 0 zero 0\n", dep,
       "Could not read the energies of a spectrum record from file: spec.in\n  Line 5:  0 zero 0\n"},
      {wavetest::spectrum_file(3, 3, {"1"}), "2501 10 5\n", "and has a limit of NI = 2500, NJ = 2500\n"},
      {wavetest::spectrum_file(3, 3, {"1"}), "0 3 10\n", "Wave grid without cells in depth file: dep.in\n  NI = 0, NJ = 3"},
      {wavetest::spectrum_file(3, 3, {"1"}), "2 2 10\n 5 5\n 5\n", "Could not read depth row J = 1 from file: dep.in"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    write_deck(dir, c.spec);
    // Replaces the dep.in that write_deck has just written, so it has to come after that call.
    dir.write("dep.in", c.dep);
    auto r = run_tav("x.sim", dir.path().string());  // no console input: the pause must not wait
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(contains(r.output, c.expect)) << c.expect << "\n---\n" << r.output;
    EXPECT_TRUE(contains(r.output, "  Press any key to continue")) << r.output;
  }
}

// Inputs that read as numbers but make no sense, and a file that ends inside a record, stop
// naming the file and the line; a grid of land only runs with a warning.
TEST(WaveRun, InputsThatMakeNoSenseStopNamingFileAndLine) {
  // Unlike the table above, each case gives all three input files and its exit status, since the
  // land-only grid must end with 0.
  struct Case {
    std::string options, dep, spec;
    int status;
    std::string expect;
  };
  const std::string dep = wavetest::depth_file(4, 3, 10, 5);
  const std::string spec = wavetest::spectrum_file(3, 3, {"1"}, 0.5);
  std::string rows;  // the three depth rows of a 4 x 3 grid
  for (int j = 0; j < 3; ++j) rows += " 5 5 5 5\n";
  const std::string cut = "3 3\n 0.05 0.1 0.15\n1 0 0 0.1 0\n 0.5 0.5 0.5\n 0.5 0.5 0.5\n";  // a third row short
  const std::vector<Case> cases{
      {kOptions, "4 3 0\n" + rows, spec, 1, "ERROR: Wave cell size not positive in depth file: dep.in\n  Line 1: cell size = 0\n"},
      {kOptions, "4 3 -10\n" + rows, spec, 1, "ERROR: Wave cell size not positive in depth file: dep.in\n  Line 1: cell size = -10\n"},
      {kOptions, "4 3 10 -5\n" + rows, spec, 1, "Line 1: cell size along J = -5\n"},
      {kOptions, "4 3 10 999\n" + rows + " 10 0 10 10\n 10 10 10\n", spec, 1,
       "ERROR: Wave cell size not positive in depth file: dep.in\n  Line 5: cell size along I of column 2 = 0\n"},
      {kOptions, dep, "3 3\n 0.1 -0.2 0.3\n", 1,
       "ERROR: Spectrum frequency not positive in file: spec.in\n  Line 2: frequency 2 = -0.2"},
      {kOptions, dep, "3 3\n 0.1 0.2\n 0\n", 1, "ERROR: Spectrum frequency not positive in file: spec.in\n  Line 3: frequency 3 = 0\n"},
      {"these are no options\n", dep, spec, 1,
       "ERROR: Could not read option iprp from file: options.std\n  Line 1: these are no options\n"},
      {"0 0 zero 0 0\n", dep, spec, 1, "ERROR: Could not read option ibre from file: options.std\n  Line 1: 0 0 zero 0 0\n"},
      {kOptions, dep, cut, 1,
       "ERROR: Could not read the energies of a spectrum record from file: spec.in\n  The file ends after line 5\n"},
      {kOptions, wavetest::depth_file(4, 3, 10, -2), spec, 0,
       "WARNING: No wet cell in the wave grid of depth file: dep.in\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    write_deck(dir, c.spec);
    dir.write("options.std", c.options);
    dir.write("dep.in", c.dep);
    auto r = run_tav("x.sim", dir.path().string());
    EXPECT_EQ(r.status, c.status) << c.expect << "\n---\n" << r.output;
    EXPECT_TRUE(contains(r.output, c.expect)) << c.expect << "\n---\n" << r.output;
    // A warning must not cut the run short, so the case with status 0 also has to reach the
    // closing line.
    if (c.status == 0) EXPECT_TRUE(contains(r.output, "END OF SIMULATION")) << r.output;
  }
}

// --- Coupled entry -------------------------------------------------------------------------------

class WaveCoupled : public wavetest::WaveHarness {
 protected:
  // Gives every coupled test five records to draw on. The hot start test calls it a second time to
  // begin again with a new deck.
  void SetUp() override {
    WaveHarness::SetUp();
    write_deck(dir, wavetest::spectrum_file(3, 5, {"1", "2", "3", "4", "5"}));
  }
};

// The position in the spectrum file and the grid outlast a call: call k must take record k, and
// only the first one reads the depths. Each call prints one option summary, while the log file
// gathers those of all three.
TEST_F(WaveCoupled, EachCallRunsOneRecordAfterOneSetUp) {
  for (int k = 1; k <= 3; ++k) {
    std::string out = call(k);
    EXPECT_EQ(count(out, "iprp    icur    ibk     irs    kout"), 1) << out;
    EXPECT_TRUE(contains(out, "Wave Input Index =       " + std::to_string(k) + "\n")) << out;
    // Comparing the two truth values checks both sides at once: the line must appear in the first
    // call and be absent from the later ones.
    EXPECT_EQ(contains(out, "Constant dx= 10"), k == 1) << out;  // the depth file is read once
    EXPECT_FALSE(contains(out, "TAV-Wave, Version")) << out;     // no banner in a coupled run
  }
  std::string log = tavtest::read_file(dir.file("TAV_DIAG.txt"));
  EXPECT_EQ(count(log, "iprp    icur    ibk     irs    kout"), 3);
  // The fourth value, irs, is 1 here, although the same options.std gives 0 there in a run through
  // the tav program.
  EXPECT_EQ(count(log, "\n  0       0       0       1       0       0       0       0       0       0\n"), 3);
  EXPECT_TRUE(contains(log, "inside time loop, itms = 3"));
}

// A hot start passes over the spectra that lie before the model time, one for each steering
// interval. At three intervals, records 1 to 3 are skipped and the first call runs record 4.
TEST_F(WaveCoupled, HotStartSkipsTheSpectraBeforeTheModelTime) {
  hot.settings.cold_start = false;
  run.timesec = 3 * steer.steer_interval;
  std::string out = call(1);
  EXPECT_TRUE(contains(out, "\n\n Skipping 3 spectra\n")) << out;
  EXPECT_TRUE(contains(out, "Wave Input Index =       4\n")) << out;
  EXPECT_TRUE(contains(tavtest::read_file(dir.file("TAV_DIAG.txt")), "Skipping 3 spectra"));

  // Without a steering interval nothing lies before the model time.
  SetUp();
  hot.settings.cold_start = false;
  run.timesec = 7200;
  // The number of intervals in 7200 s has no value for a length of zero, so the expected result is
  // that nothing is skipped and record 1 runs.
  steer.steer_interval = 0;
  out = call(1);
  EXPECT_TRUE(contains(out, "Skipping 0 spectra")) << out;
  EXPECT_TRUE(contains(out, "Wave Input Index =       1\n")) << out;
}

}  // namespace
