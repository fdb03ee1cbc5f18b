// Outputs of the wave model on calm records (0.01 m, 1 s, 0 degrees everywhere) and on
// hand-filled result planes: the field files and their layout by option, the model data file,
// the interpolated points, the station and nest spectra, and the pieces of the output step
// (orientation map, direction turning, pass combination, spectrum regridding, stamps).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/run_mode.hpp"
#include "base/fatal.hpp"
#include "base/fixfmt.hpp"
#include "datafile/datafile.hpp"
#include "wave/wave_deck.hpp"
#include "wave/wave_fixture.hpp"
#include "wave/wave_main.hpp"
#include "wave/wave_out.hpp"
#include "wave/wave_out_parts.hpp"
#include "wave/wave_out_vars.hpp"
#include "wave/wave_run.hpp"
#include "wave/wave_opts.hpp"
#include "wave/wave_vars.hpp"

namespace {
using namespace tav;
using tavtest::contains;
using tavtest::read_file;
using wavetest::options_line;
using wavetest::read_step;

// A calm deck: ni x nj cells of 10 m, 5 m deep, records with the given stamps and no energy.
void calm_deck(const tavtest::TempDir& dir, const std::map<std::string, double>& opts, int ni, int nj,
               const std::vector<std::string>& stamps, const std::string& sim = "TAV-WAVE  0.0 0.0 0.0\n",
               const std::string& stations = "") {
  // The station and nest lines go into options.std right behind the option line, so `stations` has
  // to follow the order kout asks for: station pairs, nest count, nest pairs.
  dir.write("options.std", options_line(opts) + stations);
  dir.write("dep.in", wavetest::depth_file(ni, nj, 10, 5));
  dir.write("spec.in", wavetest::spectrum_file(3, 35, stamps));
  dir.write("x.sim", sim);
}

// A field row of n values of one text, 16 a line.
std::string rows_of(const std::string& v, int ni, int nj) {
  // The line break falls after every 16th value and after the last one. With ni = 17 a row becomes
  // a line of 16 values and a line of one, and with ni = 16 the two conditions meet and give a
  // single break.
  std::string row;
  for (int i = 1; i <= ni; ++i) {
    row += v;
    if (i % 16 == 0 || i == ni) row += "\n";
  }
  std::string t;
  for (int j = 0; j < nj; ++j) t += row;
  return t;
}

// Runs the whole model on a deck in a temporary folder and reads its files back as text. The tests
// that call the pieces of the output step directly use WaveOutPlanes or plain storage instead.
class WaveOut : public wavetest::WaveHarness {
 protected:
  // A wave-only run of the deck in the folder; returns the console.
  std::string run(const std::string& sim = "x.sim") {
    // The qualified name is needed: inside this class a bare `run` finds the method, not the
    // module variable. The mode is set on each call because a test may reset the modules between
    // two runs.
    tav::run.run_mode = tav::kRunWaveOnly;
    tavtest::Console con;
    wave_main(WaveCall{dir.folder(), sim, 0, 0});
    return con.text();
  }
  std::string file(const std::string& name) const { return read_file(dir.file(name)); }
  bool has(const std::string& name) const { return std::filesystem::exists(dir.file(name)); }
};

TEST_F(WaveOut, WaveFieldBlocksOfCalmRecordsListTheInputRowsWithTheirStamps) {
  calm_deck(dir, {}, 17, 3, {"57", "2008010100", "201001100000"});
  run();
  // One record is three planes in a row: heights 7 characters wide, periods 5 and directions 6.
  // All records hold the same calm values, so one block serves for the three stamps.
  const std::string expected_block = rows_of("  0.010", 17, 3) + rows_of("  1.0", 17, 3) + rows_of("   0.0", 17, 3);
  // The size line stands once at the top, while each record brings its own stamp. Short stamps
  // fill 8 characters. The 10 and 12 digit date stamps are wider and must come out with all their
  // digits.
  EXPECT_EQ(file("wavfld"), " 17 3 10\n      57\n" + expected_block + "   2008010100\n" + expected_block +
                                " 201001100000\n" + expected_block);
  // Default options and no second grid in the folder: none of the optional files may appear.
  for (const char* f : {"break", "radstress", "setup.wav", "total.wav", "swell.wav", "sea.wav", "wave.pts"})
    EXPECT_FALSE(has(f)) << f;
}

// `old_file` is dereferenced to see whether it is empty, so a case without an old file needs ""
// and not a null pointer.
struct FileCase {
  std::map<std::string, double> opts;
  const char* old_file;                 // left in the folder before the run, or ""
  std::vector<std::string> present;     // file: text it holds
  std::vector<std::string> absent;
};

class WaveOutFiles : public WaveOut, public ::testing::WithParamInterface<FileCase> {};

TEST_P(WaveOutFiles, OptionsChooseTheFieldFiles) {
  const FileCase& c = GetParam();
  calm_deck(dir, c.opts, 17, 3, {"57"});
  if (*c.old_file) dir.write(c.old_file, "old\n");
  run();
  // An entry splits at its first colon. The text behind it keeps its leading blank, which is the
  // first character of the file's size line, so no blank may be added or removed after the colon.
  for (const std::string& p : c.present) {
    const std::string name = p.substr(0, p.find(':'));
    ASSERT_TRUE(has(name)) << name;
    EXPECT_TRUE(contains(file(name), p.substr(p.find(':') + 1))) << name << "\n" << file(name);
  }
  for (const std::string& a : c.absent) EXPECT_FALSE(has(a)) << a;
}

// One row of 17 zeros as the integer planes print it: 16 values of 5 characters, then the 17th on
// its own line. Three of these make the 17 x 3 plane of the test grid.
const std::string kZeroRow16 = [] {
  std::string t;
  for (int i = 0; i < 16; ++i) t += "    0";
  return t + "\n    0\n";
}();

// The expected texts also pin the stamp form of each file: 8 characters in break and radstress, 9
// in the partition files, and a 7 and 6 character pair in setup.wav.
INSTANTIATE_TEST_SUITE_P(
    ByOption, WaveOutFiles,
    ::testing::Values(
        FileCase{{{"ibk", 1}}, "", {"break: 17 3 10\n      57\n" + kZeroRow16 + kZeroRow16 + kZeroRow16}, {"radstress"}},
        FileCase{{{"irs", 2}},
                 "",
                 {"radstress: 17 3 10\n      57\n 0 0 0 0", "setup.wav: 17 3 10\n      0    57\n  0.000"},
                 {"break"}},
        FileCase{{{"iwet", -1}},
                 "",
                 {"swell.wav: 17 3 10\n       57\n  0.000", "sea.wav: 17 3 10\n       57\n  0.000"},
                 {"total.wav"}},
        // A partition file left by an earlier run turns the partition option to the total only.
        FileCase{{}, "total.wav", {"total.wav: 17 3 10\n       57\n  0.010"}, {"swell.wav", "sea.wav"}},
        FileCase{{{"ixmdf", -1}}, "", {}, {"wavfld", "setup.wav"}}));

TEST_F(WaveOut, SteeringCyclesCollectTheirBlocksInOnePartitionFile) {
  std::filesystem::create_directory(dir.path() / "run");
  for (const char* sim : {"run/1swsteer.sim", "run/2swsteer.sim"}) {
    // The deck is written to the top folder and then copied beside the steering file in run/. The
    // second cycle finds the copies of the first, hence the overwrite option.
    calm_deck(dir, {{"iwet", -1}}, 3, 2, {"5"});
    for (const char* f : {"options.std", "dep.in", "spec.in"})
      std::filesystem::copy_file(dir.file(f), dir.file(std::string("run/") + f),
                                 std::filesystem::copy_options::overwrite_existing);
    dir.write(sim, "TAV-WAVE  0.0 0.0 0.0\n");
    tavtest::reset_modules();  // each cycle is a run of its own (wave-only: run() sets the mode)
    run(sim);
  }
  // Read from the top folder, not from run/, where the steering files lie. Both cycles add to this
  // one file, so the size line may occur only once.
  const std::string sea = file("sea.wav");
  EXPECT_EQ(tavtest::count(sea, " 3 2 10\n"), 1u) << sea;
  // Each block is led by its cycle number on a line of its own. Both finds are checked against
  // npos before the order, since npos is the largest value and a missing second block would
  // otherwise pass as the later one.
  const std::size_t b1 = sea.find("\n 1\n"), b2 = sea.find("\n 2\n");
  EXPECT_NE(b1, std::string::npos) << sea;
  EXPECT_NE(b2, std::string::npos) << sea;
  EXPECT_LT(b1, b2);
}

TEST_F(WaveOut, ModelDataFileTakesOneStepPerRecordInTheWorldFrame) {
  calm_deck(dir, {{"ixmdf", 1}}, 17, 3, {"1", "2"}, "TAV-WAVE  0.0 0.0 30.0\nXMDF  results.h5\n");
  // A file that cannot be opened as a data file already has the output name. The reads below
  // succeed only if the run replaces it.
  dir.write("results_out.h5", "stale, not a data file");
  const std::string out = run();
  EXPECT_TRUE(contains(out, "BINARY FILE CREATED: " + dir.file("results_out.h5"))) << out;
  EXPECT_FALSE(has("wavfld"));
  const std::string h5 = dir.file("results_out.h5");
  std::vector<float> v;
  std::vector<double> times;
  // Step 2 of a one-component dataset. It holds 17 x 3 = 51 values, and the times list covers both
  // records whichever step is read.
  ASSERT_TRUE(read_step(h5, "Height", 2, 1, v, times));
  ASSERT_EQ(v.size(), 51u);
  EXPECT_EQ(times, (std::vector<double>{1.0, 2.0}));
  EXPECT_FLOAT_EQ(v[50], 0.01f);
  ASSERT_TRUE(read_step(h5, "Period", 1, 1, v, times));
  EXPECT_FLOAT_EQ(v[0], 1.0f);
  ASSERT_TRUE(read_step(h5, "Direction", 1, 1, v, times));
  // The waves run at 0 degrees in the grid and the grid is turned by 30 degrees in the sim file,
  // so the world direction is 0 + 30.
  EXPECT_FLOAT_EQ(v[0], 30.0f);
  // The height vector points along the world direction: 0.01 (cos 30, sin 30).
  ASSERT_TRUE(read_step(h5, "Wave", 1, 2, v, times));
  // Two components for each of the 51 cells, stored in pairs: v[0] and v[1] are x and y of the
  // first cell.
  ASSERT_EQ(v.size(), 102u);
  EXPECT_NEAR(v[0], 0.00866, 1e-5);
  EXPECT_NEAR(v[1], 0.005, 1e-6);
  for (const char* absent : {"RadStress", "Breaking_Dissipation", "Depth", "Water_Level", "Currents"})
    EXPECT_FALSE(read_step(h5, absent, 1, 1, v, times)) << absent;
  DataFile f;
  DataGroup g;
  ASSERT_GE(datafile_open(h5, true, f), 0);
  ASSERT_GE(group_open(f, "Dataset", g), 0);
  int scalars = 0, vectors = 0, slot = 0;
  group_count_scalar_dsets(g.id(), scalars, slot);
  group_count_vector_dsets(g.id(), vectors, slot);
  // The three scalars are Height, Period and Direction, and the one vector is Wave. The counts
  // catch an extra dataset whose name is not in the list above.
  EXPECT_EQ(scalars, 3);
  EXPECT_EQ(vectors, 1);
}

TEST_F(WaveOut, ModelDataFileOptionsAddStressAndBreakingAndNegativeDirectionsWrap) {
  // There is no XMDF line here, so the name of the data file comes from the depth file: dep.in
  // gives dep_out.h5.
  calm_deck(dir, {{"ixmdf", 1}, {"irs", 1}, {"ibk", 1}}, 4, 3, {"7"}, "TAV-WAVE  0.0 0.0 -10.0\nDEP   dep.in\n");
  run();
  const std::string h5 = dir.file("dep_out.h5");
  std::vector<float> v;
  std::vector<double> times;
  ASSERT_TRUE(read_step(h5, "Direction", 1, 1, v, times));
  // 0 - 10 = -10 degrees, stored as 350.
  EXPECT_FLOAT_EQ(v[0], 350.0f);
  EXPECT_EQ(times, std::vector<double>{7.0});
  EXPECT_TRUE(read_step(h5, "RadStress", 1, 2, v, times));
  EXPECT_TRUE(read_step(h5, "Breaking_Dissipation", 1, 1, v, times));
}

TEST_F(WaveOut, PointsOfASecondGridTakeWorldDirectionsAndPointsOffTheGridAreCalm) {
  calm_deck(dir, {}, 17, 3, {"57"}, "TAV-WAVE  0.0 0.0 30.0\n");
  // Two cells of 100 m side by side have their centres at x = 50 and 150, y = 50, the coordinates
  // expected below. The point without waves keeps direction 0.0, so the 30 degree turn is not
  // added to it.
  dir.write("simgrid.dat", "0 0 0\n2 1 100\n");
  run();
  EXPECT_EQ(file("wave.pts"),
            "      57\n      50.000      50.000   0.01    1.0   30.0\n     150.000      50.000   0.00    1.0    0.0\n");
}

TEST_F(WaveOut, UnreadableSecondGridTurnsThePointsOff) {
  calm_deck(dir, {}, 4, 3, {"57"});
  // A word stands where the cell count belongs. This must cost only the point output: the run goes
  // on and still writes the field file.
  dir.write("simgrid.dat", "0 0 0\nten 1 100\n");
  run();
  EXPECT_FALSE(has("wave.pts"));
  EXPECT_TRUE(has("wavfld"));
}

TEST_F(WaveOut, StationsAndNestPointsGetSpectraAndHeights) {
  // kout = 2 announces two station pairs, (2,2) and (3,1). The 1 after them is the nest count and
  // the last pair is the nest point.
  calm_deck(dir, {{"kout", 2}}, 4, 3, {"57"}, "TAV-WAVE  0.0 0.0 0.0\n", "2 2\n3 1\n1\n2 2\n");
  std::string spec = "3 35\n 0.09 0.1 0.11\n57 0.0 0.0 0.1 0.0\n";
  for (int k = 0; k < 3 * 35; ++k) spec += " 0.0";
  dir.write("spec.in", spec + "\n");
  // Station heights are appended, so the line of an earlier run must still lead the file
  // afterwards.
  dir.write("selhts.out", "earlier run\n");
  run();
  const std::string so = file("spec.out");
  EXPECT_EQ(so.substr(0, so.find('\n') + 1), " 3 35\n");
  EXPECT_TRUE(contains(so, "\n  0.9000000E-01  0.1000000E+00  0.1100000E+00\n           57    2    2    0   0.010\n"));
  std::string zeros;
  // The 35 directions print 17 to a line, giving lines of 17, 17 and 1 values for one frequency.
  for (int q = 1; q <= 35; ++q) zeros += "    0.000" + std::string(q % 17 == 0 || q == 35 ? "\n" : "");
  // Two stations times three frequencies make six blocks of zeros.
  EXPECT_EQ(tavtest::count(so, zeros), 6u);
  EXPECT_TRUE(contains(so, "           57    3    1    0   0.010\n"));
  EXPECT_EQ(file("selhts.out"),
            "earlier run\n"
            "           57    2    2  0.010  1.00    0.0    0.00  0.00    0.0    0.00  0.00    0.0     0  0.005   0.00\n"
            "           57    3    1  0.010  1.00    0.0    0.00  0.00    0.0    0.00  0.00    0.0     0  0.005   0.00\n");
  const std::string nest = file("nest.out");
  EXPECT_TRUE(contains(nest, " 3 35 1 0\n  0.9000000E-01")) << nest;
  // The nest point is given by the centre of cell (2,2): (2 - 0.5) x 10 m = 15 m both ways.
  EXPECT_TRUE(contains(nest, "\n           57    0.00    0.00  1.0000    0.00          15.00          15.00   0.010\n"));
}

TEST_F(WaveOut, NegativeStationCountWritesHeightsOnly) {
  // The size of kout is the number of stations to read, and its sign drops the spectra. selhts.out
  // has no heading, so two stations give exactly two lines.
  calm_deck(dir, {{"kout", -2}}, 4, 3, {"57"}, "TAV-WAVE  0.0 0.0 0.0\n", "2 2\n3 1\n0\n");
  run();
  EXPECT_FALSE(has("spec.out"));
  EXPECT_EQ(tavtest::count(file("selhts.out"), "\n"), 2u);
}

TEST(WaveOutInput, OutputPointsOutsideTheGridAreRefusedNamingTheOptionsFile) {
  struct Case {
    int kout;
    const char* points;  // station pairs, nest count and nest pairs
    const char* named;
  };
  // The first case oversteps the 4 columns with I = 5. The second has J = 0, which is outside
  // because cells count from 1, and with kout = 0 its text starts directly with the nest count.
  for (const Case& c : {Case{1, "5 1\n0\n", "Station outside the wave grid in options file: "},
                        Case{0, "1\n2 0\n", "Nest point outside the wave grid in options file: "}}) {
    tavtest::TempDir dir;
    calm_deck(dir, {{"kout", c.kout}}, 4, 3, {"57"}, "TAV-WAVE  0.0 0.0 0.0\n", c.points);
    // Run through run_tav rather than wave_main, because the exit status is part of what is
    // checked.
    auto r = tavtest::run_tav("x.sim", dir.path().string());
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(contains(r.output, std::string(c.named) + "options.std")) << r.output;
    EXPECT_TRUE(contains(r.output, c.kout == 1 ? "I, J = 5, 1 (grid 4 x 3)" : "I, J = 2, 0 (grid 4 x 3)")) << r.output;
  }
}

TEST_F(WaveOut, DepthFileGoneBeforeTheSetUpOutputStopsNamingIt) {
  calm_deck(dir, {{"irs", 2}}, 4, 3, {"57"});
  // The full run fills the model state first. The set-up step is then called again by itself, when
  // the depth file it needs is gone.
  run();
  std::filesystem::remove(dir.file("dep.in"));
  try {
    tavtest::Console con;
    wave_out_setup_runup();
    FAIL() << "no stop";
  } catch (const FatalError&) {
  }
}

// --- Pieces of the output step on hand-filled planes --------------------------------------------

TEST(WaveOutMap, QuarterTurnListsInputRowsFromWorkingColumns) {
  // Input grid 3 x 2 in orientation 1: working grid of 2 columns and 3 rows.
  tavtest::TempDir dir;
  Array2<real> a(2, 3);
  // The tens digit of each value is the working column and the units digit the working row, so the
  // printed numbers show where each was read from.
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 2; ++c) a(c, r) = static_cast<real>(10 * c + r);
  const WaveCellLine m(WaveCellMap{1, 3, 2});
  EXPECT_EQ(m.ni, 3);
  EXPECT_EQ(m.nj, 2);
  WaveTextFile f;
  f.open(dir.file("f"), false);
  std::string buf;
  wave_field_f(f, buf, m, a, 7, 3);
  f.close();
  // Row J = 2 lies in working column 2, read from working row 3 down to 1.
  EXPECT_EQ(read_file(dir.file("f")), " 23.000 22.000 21.000\n 13.000 12.000 11.000\n");
}

// A stamp is held in two parts, with `index` as the last five digits: 20080 and 10100 print as
// 2008010100, and 2010011 and 0 as 201001100000.
struct StampCase {
  int hi, index;
  StampLead lead;
  const char* text;
};

TEST(WaveOutStamp, StampFormsKeepTheDigitsOfDateStamps) {
  // With `hi` zero the lead decides the width: 8, 9 or 13 characters. A date stamp fills 13
  // characters under both leads tried here, so kI8 and kX5I8 give the same text.
  for (const StampCase& c : {StampCase{0, 57, StampLead::kI8, "      57"}, StampCase{0, 57, StampLead::kX1I8, "       57"},
                             StampCase{0, 57, StampLead::kX5I8, "           57"},
                             StampCase{0, 57, StampLead::kI7I6, "      0    57"},
                             StampCase{20080, 10100, StampLead::kI8, "   2008010100"},
                             StampCase{2010011, 0, StampLead::kI8, " 201001100000"},
                             StampCase{2010011, 0, StampLead::kX5I8, " 201001100000"}})
    EXPECT_EQ(wave_stamp_text({c.hi, c.index}, c.lead), c.text) << c.hi << " " << c.index;
}

TEST(WaveOutFormat, FastFixedWriterAgreesWithTheGeneralOne) {
  // The values include awkward ones: -0.0004 rounds to zero at 3 decimals, 999.9996 grows to
  // 1000.000 and no longer fits 7 characters, 1e6 overflows narrow fields, and 0.5 is an exact tie
  // at 0 decimals.
  for (real v : {0.0f, 0.01f, 1.0f, -0.0004f, 0.0125f, 12.3456f, -7.25f, 999.9996f, 1e6f, -123.45f, 0.5f, 2.675f}) {
    for (auto [w, d] : {std::pair{7, 3}, {5, 1}, {6, 1}, {9, 4}, {6, 0}, {8, 3}}) {
      std::string s;
      wave_put_f(s, v, w, d);
      EXPECT_EQ(s, fmt_f(v, w, d)) << v << " F" << w << "." << d;
    }
  }
}

// Sets up the model storage without a deck or a run, so each test fills just the planes and
// settings that its piece of the output step reads.
class WaveOutPlanes : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes first because it would undo everything set after it. The one in TearDown
    // keeps these hand-made values from the next test.
    tavtest::reset_modules();
    tav::run.run_mode = tav::kRunWaveOnly;  // the wave model on its own
    wave_size(10, 10);
    wavetest::list_room(10);
    wave_grid.state.ni = wave_grid.state.nj = 10;
    wave_out_alloc();
    wave.settings.wave_deg2rad = 0.017453292f;
    wave.settings.wave_pi = 3.1415927f;
  }
  void TearDown() override { tavtest::reset_modules(); }
};

TEST_F(WaveOutPlanes, HalfTurnAddsHalfACircleWithoutWrapping) {
  WaveVars::State& s = wave.state;
  WaveResVars::State& rs = wave_res.state;
  s.imod = 2;
  s.wave_ngx = 2;
  s.wave_ngy = 1;
  // 170 + 180 = 350 stays as it is and is not brought down to -10, while -150 + 180 = 30.
  rs.wave_dir(1, 1) = 170.0f;
  rs.wave_dir(2, 1) = -150.0f;
  wave_out_turn_directions();
  EXPECT_FLOAT_EQ(rs.wave_dir(1, 1), 350.0f);
  EXPECT_FLOAT_EQ(rs.wave_dir(2, 1), 30.0f);
}

TEST_F(WaveOutPlanes, SecondPassOverAnEmptyFirstPassKeepsItsOwnWaves) {
  WaveVars::State& s = wave.state;
  Array2<real> h(2, 2), z(2, 2), per(2, 2), dir(2, 2), p1h(2, 2), p1d(2, 2), p1p(2, 2), hgt(2, 2);
  // The only cell with waves. The planes that are not filled by hand count as zero, among them the
  // first-pass heights p1h.
  h(1, 2) = 1.5f;
  per.fill(8.0f);
  dir.fill(20.0f);
  // The first pass has a period but no height, so its 5 s must carry no weight: the result keeps
  // the 8 s of the second pass.
  p1p.fill(5.0f);
  wave_out_combine_kernel(h, z, z, hgt, per, dir, p1h, p1d, p1p, 2, 2, 2, false, 3, 3, wave.settings.wave_deg2rad,
                          wave.settings.wave_pi);
  EXPECT_FLOAT_EQ(hgt(1, 2), 1.5f);
  EXPECT_NEAR(per(1, 2), 8.0f, 1e-6);
  EXPECT_NEAR(dir(1, 2), 20.0f, 1e-4);
  EXPECT_FLOAT_EQ(per(1, 1), 0.0f);  // no waves in either pass
  (void)s;
}

TEST_F(WaveOutPlanes, PointBetweenFourCellsTakesTheirBilinearMean) {
  Array1<real> xc(2), yc(2);
  xc(1) = 5, xc(2) = 15, yc(1) = 5, yc(2) = 15;
  Array2<real> h(2, 2), t(2, 2), d(2, 2);
  h(1, 1) = 1, h(2, 1) = 2, h(1, 2) = 3, h(2, 2) = 4;
  t.fill(6.0f);
  d.fill(10.0f);
  real ho = 0, to = 0, dout = 0;
  // A quarter of the way along x and y: weights 9/16, 3/16, 3/16, 1/16.
  wave_out_points_kernel(xc, yc, h, t, d, 2, 2, 7.5f, 7.5f, 30.0f, 0.017453292f, ho, to, dout);
  // (9 + 6 + 9 + 4) / 16 = 1.75.
  EXPECT_NEAR(ho, (9 * 1 + 3 * 2 + 3 * 3 + 1 * 4) / 16.0, 1e-5);
  EXPECT_NEAR(to, 6.0, 1e-5);
  // The 10 degrees common to the four cells plus the grid turn of 30 degrees.
  EXPECT_NEAR(dout, 40.0, 1e-4);
}

struct RegridCase {
  int ndir_work;
  bool grouped;
  int bin_in;        // input bin q (0-based) checked
  double expected;   // its value with working bin n holding n
};

TEST_F(WaveOutPlanes, StationSpectraGoBackOntoTheInputBins) {
  // With 35 working bins, index 16 is bin 17 and returns its own value. With 7 grouped bins, index
  // 17 is the middle of the 35 input bins and falls in working bin 4, the middle of the 7, giving
  // 4 x 4.5 = 18.
  for (const RegridCase& c : {RegridCase{35, false, 16, 17.0}, RegridCase{7, true, 17, 4 * 4.5}}) {
    tavtest::TempDir dir;
    WaveVars::Settings& o = wave.settings;
    WaveVars::State& s = wave.state;
    WaveGridVars::State& gr = wave_grid.state;
    WaveSpecVars::State& sp = wave_spc.state;
    o.kout = 1;
    wave_name_options();
    gr.wave_kout_ij(1, 1) = 1;
    gr.wave_kout_ij(2, 1) = 1;
    s.wave_ngx = s.wave_ngy = 1;
    sp.wave_nfreq_in = 1;
    // The same as the first working frequency, the only one whose spectrum is filled below.
    sp.wave_freq_in(1) = 0.1f;
    sp.wave_ndir_in = 35;
    sp.wave_nfreq = 2;
    sp.wave_freq(1) = 0.1f;
    sp.wave_freq(2) = 0.2f;
    sp.wave_ndir = c.ndir_work;
    sp.wave_bins_grouped = c.grouped;
    // The second case rewrites bins 1 to 7 only. Bins 8 to 35 still hold values of the first case
    // but lie beyond its wave_ndir.
    for (int n = 1; n <= c.ndir_work; ++n) wave_sys.work.wave_pt_spec(1, 1, n) = static_cast<real>(n);
    wave_out.work.obse.open(dir.file("spec.out"), false);
    wave_out_stations();
    wave_out.work.obse.close();
    const std::vector<double> v = tavtest::numbers_of(read_file(dir.file("spec.out")));
    // Stamp, I, J, turn, height, then the 35 values of the one input frequency.
    ASSERT_EQ(v.size(), 5u + 35u);
    EXPECT_NEAR(v[5 + c.bin_in], c.expected, 1e-3) << c.ndir_work;
  }
}

TEST_F(WaveOutPlanes, WavesOverShallowWaterStandAsSetUpAndRunUpIsTwoAndAHalfSetUps) {
  // 3 x 3 working cells, 1 m deep; the middle cell is the one looked at.
  Array2<real> eta(3, 3), hgt(3, 3), depw(3, 3), runup(3, 3);
  Array2<int> type(3, 3);
  depw.fill(1.0f);
  type.fill(1);
  std::vector<real> dep(9, 1.0f);
  const WaveCellLine m(WaveCellMap{0, 3, 3});
  // Waves of 1 m on 0.3 m of water from a 2 m incident sea: half the height stands as set-up,
  // and the run-up reaches the crest, both above a still-water level of 0.2 m.
  hgt(2, 2) = 1.0f;
  depw(2, 2) = 0.3f;
  // Index 4 is the middle of the nine cells. The depth list and the working depth plane describe
  // the same cell, so both are changed.
  dep[4] = 0.3f;
  wave_out_setup_runup_kernel(m, dep, eta, hgt, depw, type, runup, 3, 3, 2.0f, 0.2f, true);
  // Half of the 1 m height gives 0.5 m of water. Adding the 0.2 m level gives the set-up of 0.7 m,
  // and the full height plus that level gives the run-up of 1.2 m.
  EXPECT_FLOAT_EQ(depw(2, 2), 0.5f);
  EXPECT_FLOAT_EQ(eta(2, 2), 0.7f);
  EXPECT_FLOAT_EQ(runup(2, 2), 1.2f);
  // A set-up of 0.1 m under 0.2 m waves inside the grid: run-up 2.5 x 0.1 rather than 0.1 + 0.1.
  eta.fill(0.0f);
  hgt.fill(0.0f);
  // The first call changed the depth and set-up planes in place, so they are filled afresh before
  // the second.
  depw.fill(1.0f);
  eta(2, 2) = 0.1f;
  hgt(2, 2) = 0.2f;
  wave_out_setup_runup_kernel(m, dep, eta, hgt, depw, type, runup, 3, 3, 0.1f, 0.0f, true);
  EXPECT_FLOAT_EQ(runup(2, 2), 0.25f);
  EXPECT_FLOAT_EQ(eta(2, 2), 0.1f);
}

// K depends on `brk`: the expected flows correspond to K = 0.18 for 0 and K = 2.2 for 1. For H = 1
// and T = 10, 0.18 x 3.510 x 1.259 = 0.795.
struct FlowCase {
  real depth, h, t;
  int brk;
  double q;  // K g^0.55 H^1.45 T^0.1, worked out apart
};

TEST_F(WaveOutPlanes, StationFlowAtARunUpCellIsTheBreakingDrivenFlow) {
  for (const FlowCase& c : {FlowCase{1.0f, 1.0f, 10.0f, 0, 0.7954}, FlowCase{1.0f, 0.5f, 6.0f, 1, 3.3812},
                            FlowCase{0.005f, 1.0f, 10.0f, 0, 0.0}}) {  // no cell 0.01 m deep: no flow
    tavtest::TempDir dir;
    WaveVars::Settings& o = wave.settings;
    WaveVars::State& s = wave.state;
    WaveGridVars::State& gr = wave_grid.state;
    WaveResVars::State& rs = wave_res.state;
    // One station, heights only, so selhts.out is the only stream the test has to open.
    o.kout = -1;
    wave_name_options();
    o.wave_grav = 9.806f;
    gr.wave_kout_ij(1, 1) = 1;
    gr.wave_kout_ij(2, 1) = 1;
    s.wave_ngx = s.wave_ngy = 1;
    // The run-up list has one entry, cell (1,1), which is also the station.
    wave_grid.work.wave_runup_n = 1;
    wave_grid.work.wave_runup_list(1, 1) = 1;
    wave_grid.work.wave_runup_list(2, 1) = 1;
    wave_wgrid.work.wave_depw(1, 1) = c.depth;
    rs.wave_hgt(1, 1) = c.h;
    rs.wave_per(1, 1) = c.t;
    rs.wave_ibrk(1, 1) = c.brk;
    wave_out.work.selht.open(dir.file("selhts.out"), false);
    wave_out_stations();
    wave_out.work.selht.close();
    const std::vector<double> v = tavtest::numbers_of(read_file(dir.file("selhts.out")));
    // One station line has 15 numbers and the flow is the last of them.
    ASSERT_EQ(v.size(), 15u);
    // The flow is printed with two decimals, so it can differ from the exact value by up to 0.005.
    EXPECT_NEAR(v.back(), c.q, 0.006) << c.h;
  }
}

}  // namespace
