// The wave options file: fixed and free forms, stations, "std.dat", the range checks and the
// summary; bad input stops naming the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "wave/wave_fixture.hpp"
#include "wave/wave_opts.hpp"
#include "wave/wave_vars.hpp"

namespace {
using namespace tav;
using tavtest::TempDir;
using wavetest::contains;

class WaveOpts : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    tav::run.run_mode = tav::kRunWaveOnly;  // the wave model on its own
    wave_size(20, 20);
    // The depth grid the output points must lie in.
    wave_grid.state.ni = 20;
    wave_grid.state.nj = 20;
    std::filesystem::remove(dir.file("std.dat"));
  }
  void TearDown() override { tavtest::reset_modules(); }
  // Reads the options (and, in the fixed form, the station lists) from the text; returns the console.
  std::string read(const std::string& text) {
    dir.write("options.std", text);
    wave.work.opts_file.open(dir.file("options.std"));
    tavtest::Console con;
    wave_read_options();
    wave_read_stations();
    return con.text();
  }
  TempDir dir;
  wavetest::InFolder here{dir.path()};
};

TEST_F(WaveOpts, FixedFormSetsTheLeadingOptionsAndReadsTheStations) {
  const WaveVars::Settings& s = wave.settings;
  read("2 1 1 0 -2\n 5 6\n 7 8\n 1\n 9 10\n");
  EXPECT_EQ(s.iprp, 2);
  EXPECT_EQ(s.icur, 1);
  EXPECT_EQ(s.ibk, 1);
  EXPECT_EQ(s.kout, -2);
  EXPECT_EQ(s.ibnd, 0);
  EXPECT_EQ(s.akap, 1.0f);
  EXPECT_EQ(s.ark, 0.5f);
  EXPECT_EQ(s.iproc, 1);
  EXPECT_EQ(wave_grid.state.wave_kout_ij(1, 2), 7);
  EXPECT_EQ(wave_grid.state.wave_kout_ij(2, 2), 8);
  EXPECT_EQ(wave_grid.state.inest, 1);
  EXPECT_EQ(wave_grid.state.wave_nest_j(1), 10);
}

TEST_F(WaveOpts, FreeFormKeywordsStationsAndTheEndingTextLine) {
  const WaveVars::Settings& s = wave.settings;
  read("2 !iview\n0.8 !ark\n1 !iarkr\n3 !kout\n10 20 30 40\n50 60\n\n1.5 !bf\nthe end\n4 !iprp\n");
  EXPECT_EQ(s.iview, 2);
  EXPECT_EQ(s.ark, 0.8f);
  EXPECT_EQ(s.arkr, 0.3f);  // "!ark" is not "!arkr"
  EXPECT_EQ(s.iarkr, 1);
  EXPECT_EQ(s.iark, 0);     // "!iarkr" is not "!iark"
  EXPECT_EQ(s.kout, 3);
  EXPECT_EQ(wave_grid.state.wave_kout_ij(1, 3), 50);
  EXPECT_EQ(wave_grid.state.wave_kout_ij(2, 3), 60);
  EXPECT_EQ(s.bf, 0.0f);    // ibf 0 switches bed friction off
  EXPECT_EQ(s.iprp, 1);     // after the text line nothing is read
}

TEST_F(WaveOpts, StdDatAndRangeResets) {
  const WaveVars::Settings& s = wave.settings;
  dir.write("std.dat", "9 9 2 9 9 9 1 1 0 0 6 0.5\n");
  std::string out = read("1 0 0 0 0 0 0 0 0 0 6.0 0.0 1.5 2.0 3\n");
  EXPECT_EQ(s.ibk, 2);
  EXPECT_EQ(s.kout, 0);     // only a full line of 25 values sets the stations
  EXPECT_EQ(s.iprp, 1);     // value 1 is not taken
  EXPECT_EQ(s.wave_iwet, 1);
  EXPECT_EQ(s.ibf, 1);
  EXPECT_EQ(s.bf, 0.5f);
  EXPECT_EQ(s.akap, 4.0f);
  EXPECT_EQ(s.ark, 1.0f);
  EXPECT_EQ(s.arkr, 1.0f);
  EXPECT_TRUE(contains(out, " *** Reset dissipation index to 2 ***\n")) << out;
  EXPECT_TRUE(contains(out, " *** diffraction coef akap > 4, reset to 4 ***\n")) << out;
  EXPECT_TRUE(contains(out, " *** norm reflect index ark > 1, reset to 1 ***\n")) << out;
  EXPECT_TRUE(contains(out, " *** sea reflect index arkr > 1, reset to 1 ***\n")) << out;

  // The summary prints the values after the resets; iwvbk 3 runs as 2 (set at the loop head).
  wave.settings.iwvbk = 2;
  tavtest::Console con;
  wave_print_options();
  EXPECT_TRUE(contains(con.text(), "\n 4.0000  0.5000  1.0000  1.0000   2       0       0       0       0       0\n"))
      << con.text();
}

TEST_F(WaveOpts, BadInputStopsNamingFileAndLine) {
  struct Case {
    std::string options, std_dat, expect;
  };
  std::string many = "4001 !kout\n";
  const std::vector<Case> cases{
      {"", "", "Could not read the options from file: "},
      {"x !iprp\n", "", "Could not read option !iprp from file: "},
      {"2 !kout\n1 2 3\n", "", "Could not read stations from file: "},
      {"0 0 0 0 2\n1 2\n", "", "Could not read stations from file: "},
      {many, "", "Too many stations in options file: "},
      {"0 0 0 0 0\n", "\n", ""},  // a blank first line of "std.dat" sets nothing
      {"0 0 0 0 0\n", "EMPTY", "Could not read the override values from file: std.dat"},
  };
  for (const Case& c : cases) {
    SetUp();
    if (c.std_dat == "EMPTY") dir.write("std.dat", "");
    else if (!c.std_dat.empty()) dir.write("std.dat", c.std_dat);
    if (c.expect.empty()) {
      EXPECT_NO_THROW(read(c.options)) << c.options;
      continue;
    }
    tavtest::Console con;
    dir.write("options.std", c.options);
    wave.work.opts_file.open(dir.file("options.std"));
    EXPECT_THROW({
      wave_read_options();
      wave_read_stations();
    }, FatalError) << c.options;
    EXPECT_TRUE(contains(con.text(), c.expect)) << c.options << "\n" << con.text();
    diag_log_close();
    std::filesystem::remove(dir.file("std.dat"));
  }
}

}  // namespace

namespace {
// Codes of the options file and the named settings they must give once read: the partition
// outputs, the stresses and set-up, the station forms, the column solver and the breaking law.
struct NamedCase {
  const char* line;
  bool partitions, parts_files, total_file, parts, setup, stresses, heights_only, solver_known, erf;
  WaveProp prop;
};
class WaveOptsNamed : public WaveOpts, public ::testing::WithParamInterface<NamedCase> {};

TEST_P(WaveOptsNamed, CodesBecomeNamedSettingsWhenRead) {
  const NamedCase& c = GetParam();
  read(c.line);
  const WaveSwitches& w = wave.settings.sw;
  EXPECT_EQ(w.partitions, c.partitions);
  EXPECT_EQ(w.partition_parts_files, c.parts_files);
  EXPECT_EQ(w.partition_total_file, c.total_file);
  EXPECT_EQ(w.partition_parts, c.parts);
  EXPECT_EQ(w.setup, c.setup);
  EXPECT_EQ(w.stresses, c.stresses);
  EXPECT_EQ(w.station_heights_only, c.heights_only);
  EXPECT_EQ(w.col_solver_known, c.solver_known);
  EXPECT_EQ(w.break_erf, c.erf);
  EXPECT_EQ(w.prop, c.prop);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, WaveOptsNamed,
    ::testing::Values(
        //        iprp icur ibk irs kout ibnd iwet ibf iark iarkr akap bf ark arkr iwvbk nonln igrav irunup imud iwnd isolv
        NamedCase{" 1 0 0 0 0 0 0 0 0 0 1.0 0.0 0.5 0.3 2 0 0 0 0 0 0\n 0\n", false, false, false, false, false, false, false,
                  true, false, WaveProp::kNoWind},
        NamedCase{" 0 0 2 2 -1 0 -1 0 0 0 1.0 0.0 0.5 0.3 4 0 0 0 0 0 1\n 3 3\n 0\n", true, true, false, true, true, true,
                  true, true, true, WaveProp::kWind},
        NamedCase{" -2 0 1 1 0 0 -2 0 0 0 1.0 0.0 0.5 0.3 3 0 0 0 0 0 2\n 0\n", true, false, true, false, false, true, false,
                  true, false, WaveProp::kNoWindFast},
        NamedCase{" 2 0 0 3 0 0 -3 0 0 0 1.0 0.0 0.5 0.3 2 0 0 0 0 0 5\n 0\n", true, true, true, true, true, true, false,
                  false, false, WaveProp::kWindSea}));

// A code the model resets later is named anew: ibf 1 turns to friction by depth for strong waves.
TEST_F(WaveOpts, ResetCodesAreNamedAgain) {
  read(" 1 0 0 0 0 0 0 1 0 0 1.0 0.2 0.5 0.3 2\n");
  EXPECT_TRUE(wave.settings.sw.friction_constant);
  EXPECT_FALSE(wave.settings.sw.friction_by_depth);
  wave_options_friction_by_depth();
  EXPECT_EQ(wave.settings.ibf, 3);
  EXPECT_TRUE(wave.settings.sw.friction_by_depth);
  wave_options_cycle(true);  // a coupled run: stresses always, breaking law 2
  EXPECT_TRUE(wave.settings.sw.stresses);
  EXPECT_TRUE(wave.settings.sw.break_law_known);
}
}  // namespace
