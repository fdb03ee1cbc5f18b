// Grid inputs of a wave run through the tav program: the structure file and its summary,
// automatic run-up cells, the reflection coefficient fields, the wind file and the wind cycle,
// the water level added to the depths, and the mud and friction headers; bad lines and fields
// that do not fit the grid stop the run naming the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "wave/wave_deck.hpp"

namespace {
using tavtest::contains;
using tavtest::run_tav;
using tavtest::TempDir;
using wavetest::summary_values;
using wavetest::write_wave_deck;

// Both runs share one folder, so the second differs from the first just by the struct.dat written
// in between. Without the file the run must still succeed and leave no empty struct.dat behind.
TEST(WaveInputs, StructureFileSetsFeaturesAndBreakwaters) {
  TempDir dir;
  write_wave_deck(dir, {});
  auto r = run_tav("x.sim", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_FALSE(contains(r.output, "struct.dat FILE FOUND"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "struct.dat"));  // reading creates no file

  // The first number counts the lines that follow, and each line gives I, J, the structure class
  // and, for some classes, a value. Class 1 at cell (3, 2) is accepted without a value, class 6 at
  // (2, 2) carries 4.0, and class 3 at (4, 1) has a draft of 0.04.
  dir.write("struct.dat", "3\n3 2 1\n2 2 6 4.0\n4 1 3 0.04\n");
  r = run_tav("x.sim", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  for (const char* s : {"  *** struct.dat FILE FOUND ***\n      Read struct.dat file\n\n",
                        "*** Land/reef/trench feature ***", "Total Struc 1 Cell(s)= 1\n",
                        "*** Flexible Porous Breakwater ***", "Total Struc 6 Cell(s)= 1\n"})
    EXPECT_TRUE(contains(r.output, s)) << s << "\n" << r.output;
  EXPECT_FALSE(contains(r.output, "Floating Breakwater"));  // a draft under 0.05 m holds no float
}

// With no struct.dat in the folder, irunup 1 makes the program pick the run-up cells from the
// depths. The three rows are alike, so the expected total of 6 means two cells a row, and the
// option summary must then show irs as 2.
TEST(WaveInputs, AutomaticRunupAlongTheShoreline) {
  TempDir dir;
  write_wave_deck(dir, {{"irunup", 1}}, 4, 3);
  // Each row falls from 5 m of water through 1 m and 0.01 m to land at -2, which puts a shoreline
  // inside the small grid.
  dir.write("dep.in", "4 3 10\n 5 1 0.01 -2\n 5 1 0.01 -2\n 5 1 0.01 -2\n");
  auto r = run_tav("x.sim", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(contains(r.output, "*** Automatic Runup trigger ***")) << r.output;
  EXPECT_TRUE(contains(r.output, "Total Struc 2 Cell(s)=  6\n")) << r.output;
  EXPECT_EQ(summary_values(r.output).at(wavetest::kIrs), 2);
}

// Each option goes through three runs in one folder: no file, a file one row short, and a file
// that fits. The middle run must stop and print both sizes, and the last shows that the size alone
// was the reason.
TEST(WaveInputs, ReflectionFieldsMustFitTheGrid) {
  struct Case {
    const char* opt;
    const char* file;
    const char* message;
  };
  for (const Case& c : {Case{"iark", "forward.dat", "Wrong forward reflection field file"},
                        Case{"iarkr", "backward.dat", "Wrong backward reflection field file"}}) {
    // A new folder for each option keeps the forward.dat of the first case out of the run for
    // iarkr.
    TempDir dir;
    write_wave_deck(dir, {{c.opt, 2}});
    auto r = run_tav("x.sim", dir.path().string());  // without the file the option runs as 1
    ASSERT_EQ(r.status, 0) << r.output;
    // The conversion to std::string makes == compare the text; two plain char pointers would
    // compare addresses.
    EXPECT_EQ(summary_values(r.output).at(std::string(c.opt) == "iark" ? wavetest::kIark : wavetest::kIarkr), 1);

    // Columns and cell size match the grid of 6 x 5 cells of 10 m, so just the row count, 4
    // instead of 5, can cause the stop.
    dir.write(c.file, "6 4 10\n" + wavetest::field_rows(6, 4, [](int, int) { return std::string("0.2"); }));
    r = run_tav("x.sim", dir.path().string());
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(contains(r.output, std::string("ERROR: ") + c.message)) << r.output;
    EXPECT_TRUE(contains(r.output, "Header: 6 x 4 cells of 10 m, grid: 6 x 5 cells of 10 m")) << r.output;

    dir.write(c.file, "6 5 10\n" + wavetest::field_rows(6, 5, [](int, int) { return std::string("0.2"); }));
    r = run_tav("x.sim", dir.path().string());
    EXPECT_EQ(r.status, 0) << r.output;
  }
}

// Two runs in the same folder, because the cycle number passes from one to the next through
// wind1.dat: the first run leaves 1 there, and the second reads it, reports cycle 2 and leaves 2.
TEST(WaveInputs, WindFileAndWindCycle) {
  TempDir dir;
  write_wave_deck(dir, {{"iprp", 0}}, 4, 3);
  dir.write("x.sim", "TAV-WAVE  0.0 0.0 0.0\nWIND  field.wnd\n");
  dir.write("wind.dat", "5\n");  // one number: not a wind file, the named one is tried next
  // One cell of the twelve differs from the rest, so the reported maximum of 10 0 can come only
  // from cell (2, 2).
  dir.write("field.wnd", "1 1\n1\n" + wavetest::field_rows(4, 3, [](int i, int j) {
    return i == 2 && j == 2 ? std::string("10 0") : std::string("3 4");
  }));
  auto r = run_tav("x.sim", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string found = "  *** wind FILE FOUND ***\n";
  // The first and last match differ only when the line is printed at least twice. With one match
  // the positions are equal, and with none both are npos, so either way the check fails.
  EXPECT_NE(r.output.find(found), r.output.rfind(found)) << r.output;
  EXPECT_TRUE(contains(r.output, "      Read wind.dat\n")) << r.output;
  EXPECT_TRUE(contains(r.output, " Wind Index = 1\n")) << r.output;
  EXPECT_TRUE(contains(r.output, " Max internal-grid wind (m/sec, deg)= 10 0\n")) << r.output;
  EXPECT_TRUE(contains(r.output, "     You are in Cycle 1\n")) << r.output;
  EXPECT_EQ(tavtest::read_file(dir.file("wind1.dat")), " 1\n");

  r = run_tav("x.sim", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(contains(r.output, "     You are in Cycle 2\n")) << r.output;
  EXPECT_TRUE(contains(r.output, " Wind Index = 1\n")) << r.output;  // one record: the file starts again
  EXPECT_EQ(tavtest::read_file(dir.file("wind1.dat")), " 2\n");
}

// imud 0 asks for a mud field, but the folder has no mud.dat, so the summary must show imud as 1
// and the run goes on.
TEST(WaveInputs, MudAndFrictionFiles) {
  TempDir dir;
  write_wave_deck(dir, {{"imud", 0}, {"ibf", 0}});
  dir.write("friction.dat", "not a header\n");
  auto r = run_tav("x.sim", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;  // ibf 0 leaves the friction file unread
  EXPECT_FALSE(contains(r.output, "FricFile FOUND"));
  EXPECT_TRUE(contains(r.output, "   2       0       0       0       1       0\n")) << r.output;  // imud 1
}

// The header fits the grid, but one row of the five follows. Unlike a reflection field cut short,
// which stops the run, this gives a notice and the run goes on to the end of the spectrum file.
TEST(WaveInputs, FrictionFieldCutShortLeavesTheValuesRead) {
  TempDir dir;
  write_wave_deck(dir, {{"ibf", 1}, {"bf", 0.01}});
  dir.write("friction.dat", "6 5\n 0.02 0.02 0.02 0.02 0.02 0.02\n");
  auto r = run_tav("x.sim", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(contains(r.output, "  *** FricFile FOUND ***\n      Read friction coef file\n")) << r.output;
  EXPECT_TRUE(contains(r.output, " *** Error reading friction field data ***\n")) << r.output;
  EXPECT_TRUE(contains(r.output, "end of file encountered reading boundary spectrum")) << r.output;
}

// Each case runs in its own folder with its own options and files, and must exit with 1 and print
// the expected part of the message, in most cases with the line at fault.
TEST(WaveInputs, BadInputStopsNamingTheFile) {
  struct Case {
    std::map<std::string, double> opts;
    std::vector<std::pair<std::string, std::string>> files;
    std::string expect;
  };
  std::string many = "4001\n";
  for (int k = 0; k < 4001; ++k) many += std::to_string(1 + k % 6) + " " + std::to_string(1 + (k / 6) % 5) + " 1 2.0\n";
  const std::string rows65 = wavetest::field_rows(6, 5, [](int, int) { return std::string("0.01"); });
  const std::vector<Case> cases{
      {{}, {{"struct.dat", "2\n3 2 1\n2 x 6 4.0\n"}},
       "Could not read a structure line from file: struct.dat\n  Line 3: 2 x 6 4.0"},
      {{}, {{"struct.dat", "1\n7 2 1\n"}},
       "Structure cell outside the wave grid in file: struct.dat\n  Line 2: cell I = 7, J = 2 (grid 6 x 5)"},
      {{{"irunup", 0}}, {{"struct.dat", "1\n3 6 2 1.0\n"}}, "Line 2: cell I = 3, J = 6 (grid 6 x 5)"},
      {{}, {{"struct.dat", many}}, "More than 4000 cells of one structure class in file: struct.dat\n  Line 4002:"},
      {{{"iprp", 0}}, {{"wind.dat", "1 1\n"}, {"wind1.dat", "next\n"}},
       "Could not read the wind cycle number from file: wind1.dat\n  Line 1: next"},
      {{}, {{"eta.in", "surge\nday1 0 0\n"}}, "Could not read the stamp of a water-level record from file: eta.in"},
      {{}, {{"eta.in", "surge\n1\n" + rows65 + "day2\n" + rows65}, {"spec.in", wavetest::spectrum_file(3, 5, {"1", "2"}, 0.5)}},
       "Could not read the stamp of a water-level record from file: eta.in\n  Line 8: day2"},
      {{{"imud", 0}}, {{"mud.dat", "6 5 20\n"}}, "Wrong mud field file\n  File: mud.dat\n  Header: 6 x 5 cells of 20 m"},
      {{{"ibf", 1}}, {{"friction.dat", "5 5\n"}}, "Wrong friction field file\n  File: friction.dat\n  Header: 5 x 5"},
      {{}, {{"block.dat", "2\n3 3\n3 q\n"}}, "Could not read blocked cell 2 from file: block.dat\n  Line 3: 3 q"},
      {{}, {{"block.dat", "1\n3 9\n"}}, "Blocked cell outside the working grid in file: block.dat"},
      {{{"icur", 1}}, {{"current.in", "5 5\n1\n"}},
       "Current field size does not match the depth grid in file: current.in\n  Current field: 5 x 5, depth grid: 6 x 5"},
      {{{"iark", 2}}, {{"forward.dat", "6 5 10\n" + rows65.substr(0, rows65.size() / 2)}},
       "Could not read reflection coefficient row J = 3 from file: forward.dat\n  The file ends after line 4"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    write_wave_deck(dir, c.opts);
    // Written after the deck, so that a case can replace one of the deck's own files, as the one
    // with spec.in does.
    for (const auto& [name, text] : c.files) dir.write(name, text);
    auto r = run_tav("x.sim", dir.path().string());
    EXPECT_EQ(r.status, 1) << c.expect << "\n" << r.output;
    EXPECT_TRUE(contains(r.output, c.expect)) << c.expect << "\n---\n" << r.output;
  }
}

}  // namespace
