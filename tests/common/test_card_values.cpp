/*
 * Runs the card value readers on short card files held in memory and compares the values, status,
 * messages and the place where the file is left. A test opens a text, reads on to the card's line
 * with offer() and then calls the reader, which works on the line last read. Bad input ends in one
 * of two ways: a warning, after which the old value stays and the run goes on, or a stop, whose
 * console text fatal_text() hands back for comparison. Dataset and boundary tests also need files
 * on disk, which they write into the fixture's own folder.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "base/fatal.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "support/fatal_text.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

using namespace tav;
using tavtest::fatal_text;
using tavtest::Console;
using tavtest::TempDir;

namespace {

// Sets the modules back before a test and points the diagnostic log into the test's own folder, so
// messages of one test do not end up in the log of another. The log is closed in TearDown, which
// runs before the member dir is destroyed.
class CardValues : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    diag.file = dir.file("TAV_DIAG.txt");
  }
  void TearDown() override { diag_log_close(); }
  // Opens the text as a card file and reads up to and including line `n`, as the card loop
  // leaves the file when it offers the card of that line.
  static void offer(CardFile& f, const std::string& text, int n = 1) {
    f.open_text(text, "test.tacards");
    std::string line;
    // ASSERT_TRUE leaves only this helper, not the calling test. A text with fewer than n lines is
    // reported here, and the test then goes on with the file at its end.
    for (int i = 0; i < n; ++i) ASSERT_TRUE(f.read_line(line));
  }
  TempDir dir;
};

// One card line with the unit assumed when the line names none and the unit the result must come
// back in. The status is -1 when the line ends right after the value and 0 when anything follows
// it, be it a unit, a comment or a slash.
struct RealCase {
  const char* line;
  const char* default_unit;
  const char* internal_unit;
  double want;  // from the unit definitions (1 day = 24 h, 1 in = 25.4 mm, ...)
  int status;
};

}  // namespace

// The factors are worked out by hand: 2 days are 2 * 24 = 48 hours, 68 F is (68 - 32) * 5 / 9 = 20
// C, and 1.5e1 ft is 15 * 0.3048 = 4.572 m. A comment after the value is not taken for a unit, so
// "2 ! two days" still uses the default unit.
TEST_F(CardValues, RealValueWithAndWithoutUnits) {
  const std::array<RealCase, 14> cases{{
      {"DURATION_RUN 2", "days", "hours", 48.0, -1},
      {"DURATION_RUN 2 days", "hours", "hours", 48.0, 0},
      {"DURATION_RUN 2 hours", "days", "hours", 2.0, 0},
      {"DURATION_RUN 2 ! two days", "days", "hours", 48.0, 0},
      {"DURATION_RUN 2 #two days", "days", "hours", 48.0, 0},
      {"DURATION_RUN\t2,   days", "hrs", "hrs", 48.0, 0},
      {"SEDIMENT_DENSITY 2650", "kg/m^3", "kg/m^3", 2650.0, -1},
      {"SEDIMENT_D50 0.2 MM", "mm", "mm", 0.2, 0},
      {"SEDIMENT_D50 0.0078740157 in", "mm", "mm", 0.2, 0},
      {"HYDRO_TIMESTEP 10 min", "sec", "sec", 600.0, 0},
      {"WATER_TEMPERATURE 68 F", "c", "c", 20.0, 0},
      {"GRID_ANGLE 1.5e1, ft extra", "m", "m", 4.572, 0},
      {"DURATION_RUN -9999 hrs", "hrs", "hrs", -9999.0, 0},  // the marker with a unit is a value
      {"DURATION_RUN 3 /", "days", "hours", 72.0, 0},          // a slash ends the items
  }};
  for (const auto& c : cases) {
    CardFile f;
    offer(f, std::string(c.line) + "\nNEXT_CARD 1\n");
    real v = 0;
    // Neither 99 nor any other start value is an expected status, so a reader that leaves the
    // status unset fails the comparison.
    int status = 99;
    card_read_real(f, c.default_unit, c.internal_unit, v, status);
    // The tolerance has a relative and an absolute part: 2650 may be off by 0.00265 + 0.000001,
    // while 0.2 may be off by only 0.0000012.
    EXPECT_NEAR(v, c.want, 1e-6 * std::abs(c.want) + 1e-6) << c.line;
    EXPECT_EQ(status, c.status) << c.line;
    // The file is left after the card line.
    std::string next;
    ASSERT_TRUE(f.read_line(next));
    EXPECT_EQ(next, "NEXT_CARD 1") << c.line;
  }
}

// A bare -9999 is the marker for "no value" and stops like an empty card, whereas the same number
// with a unit is read as a value in the test above. A comma or slash before the first item also
// leaves the value missing, so the 5 in "/ 5" is not reached.
TEST_F(CardValues, RealCardWithoutItsValueStops) {
  for (const char* line : {"DURATION_RUN", "DURATION_RUN   ! no value", "DURATION_RUN -9999", "DURATION_RUN ,",
                           "DURATION_RUN / 5"}) {
    CardFile f;
    offer(f, std::string("! comment\n") + line + "\n", 2);
    real v = 7;
    int status;
    const std::string out = fatal_text([&] { card_read_real(f, "hrs", "hrs", v, status); });
    EXPECT_EQ(out, "\nERROR: Invalid Card Specification:\n" + std::string(line) + "\n  Missing Card Value\n")
        << line;
    // The caller's variable keeps its 7, so a failed read does not leave the marker or a half-read
    // number behind.
    EXPECT_EQ(v, 7.0f) << line;
  }
}

// The card stands on the second line so that the reported line number must come from the file's
// position; a fixed 1 would not pass.
TEST_F(CardValues, RealValueThatIsNotANumberStopsNamingCardLineAndText) {
  CardFile f;
  offer(f, "! run\nHYDRO_TIMESTEP ten sec\n", 2);
  real v = 1;
  int status;
  const std::string out = fatal_text([&] { card_read_real(f, "sec", "sec", v, status); });
  EXPECT_EQ(out,
            "\nERROR: Invalid Card Specification:\n"
            "HYDRO_TIMESTEP ten sec\n"
            "  Card value is not a number: ten\n"
            "  Line 2 of test.tacards\n");
  EXPECT_EQ(v, 1.0f);
  // The same text must reach the diagnostic log as well as the console.
  EXPECT_NE(tavtest::read_file(diag.file).find("not a number: ten"), std::string::npos);
}

TEST_F(CardValues, RealValueInAUnitOfAnotherKindStops) {
  CardFile f;
  offer(f, "HYDRO_TIMESTEP 10 ft\n");
  real v;
  int status;
  const std::string out = fatal_text([&] { card_read_real(f, "sec", "sec", v, status); });
  EXPECT_NE(out.find("ERROR: Unit conversion error"), std::string::npos);
  EXPECT_NE(out.find("\"From\" Units: ft"), std::string::npos);
  // The message says which card and line carried the unit.
  EXPECT_NE(out.find("  Card: HYDRO_TIMESTEP 10 ft\n  Line 1 of test.tacards\n"), std::string::npos) << out;

  // A unit that is not known at all gives a different message from a known unit of the wrong kind,
  // but the card is named in both.
  CardFile g;
  offer(g, "DURATION_RUN 1 fortnights\n");
  const std::string out2 = fatal_text([&] { card_read_real(g, "hours", "hours", v, status); });
  EXPECT_NE(out2.find("Unknown \"from\" unit type: fortnights"), std::string::npos) << out2;
  EXPECT_NE(out2.find("  Card: DURATION_RUN 1 fortnights\n"), std::string::npos) << out2;
}

TEST_F(CardValues, OnOffSwitches) {
  // For readable values the flag starts as the opposite of the expected result, so a call that
  // does not write it fails. For the two unreadable ones it starts as true and as false, and must
  // stay so with status -2.
  struct OnOffCase {
    const char* text;
    bool before;
    bool after;
    int status;
  };
  const std::array<OnOffCase, 7> cases{{
      {"DEBUG_MODE ON", false, true, 0},
      {"DEBUG_MODE off", true, false, 0},
      {"DEBUG_MODE On ! comment", false, true, 0},
      {"DEBUG_MODE OFFSHORE", true, false, 0},  // only the leading letters count
      {"DEBUG_MODE 'on'", false, true, 0},
      {"DEBUG_MODE YES", true, true, -2},
      {"DEBUG_MODE O", false, false, -2},
  }};
  for (const auto& c : cases) {
    CardFile f;
    offer(f, std::string(c.text) + "\nNEXT_CARD\n");
    bool flag = c.before;
    int status = 99;
    Console con;
    card_read_on_off(f, flag, status);
    EXPECT_EQ(flag, c.after) << c.text;
    EXPECT_EQ(status, c.status) << c.text;
    // The warning names the card without its value. The switch is not fatal: the run goes on with
    // the flag as it was.
    if (c.status == -2)
      EXPECT_EQ(con.text(), "\nWARNING: Invalid value for card:\nDEBUG_MODE\n  Value must be either ON or OFF\n\n");
    else
      EXPECT_EQ(con.text(), "") << c.text;
    std::string next;
    ASSERT_TRUE(f.read_line(next));
    EXPECT_EQ(next, "NEXT_CARD");
  }
}

TEST_F(CardValues, OnOffWithoutValueReadsOnAndNeverReusesAnEarlierValue) {
  // Without a value on its line the switch takes the first item of the next line, which is
  // thereby consumed and not offered as a card.
  CardFile f;
  offer(f, "DEBUG_MODE\nON\nNEXT_CARD\n");
  bool flag = false;
  int status;
  card_read_on_off(f, flag, status);
  EXPECT_TRUE(flag);
  EXPECT_EQ(status, 0);
  std::string next;
  ASSERT_TRUE(f.read_line(next));
  EXPECT_EQ(next, "NEXT_CARD");

  // At the end of the file the read fails: a warning, and the flag stays as it was, whatever
  // value the previous call read.
  CardFile g;
  // The text has no line after the card, so the search for a value on the next line meets the end
  // of the file and gives status -1.
  offer(g, "! last card\nDEBUG_MODE", 2);
  // The first call read ON. Starting again from false shows a reused value at once, since it would
  // turn the flag on.
  flag = false;
  Console con;
  card_read_on_off(g, flag, status);
  EXPECT_FALSE(flag);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(con.text(), "\nWARNING: Could not read TAV-Flow Control file card:\nDEBUG_MODE\n\n");
}

// The files are empty, so these cases rest on names and on whether a file exists, not on its
// content. Both spellings of the grid file are written because file names may be case sensitive.
TEST_F(CardValues, DatasetReferences) {
  dir.write("grid.h5", "");
  dir.write("GRID.H5", "");
  dir.write("depth.txt", "");
  dir.write("my grid.h5", "");
  const std::string folder = dir.folder();
  // The expected file and path after the call. A path of "old/path" means that the reader left the
  // caller's path alone, even where the line has a second item, as with depth.txt.
  struct DatasetCase {
    std::string line;
    std::string file;
    std::string path;
  };
  const std::array<DatasetCase, 7> cases{{
      // No extension: a path inside the default file, with no file check.
      {"BATHYMETRY_DATASET 'Datasets/Depth'", "Case_grid.h5", "Datasets/Depth"},
      // Found only in the card file's folder: returned with the folder.
      {"BATHYMETRY_DATASET grid.h5 \"Datasets/Depth\"", folder + "grid.h5", "Datasets/Depth"},
      // Names with "/" are quoted: an unquoted item ends at a slash.
      {"BATHYMETRY_DATASET '" + dir.file("grid.h5") + "', 'A B/C' ! note", dir.file("grid.h5"), "A B/C"},
      {"BATHYMETRY_DATASET 'my grid.h5' \"Datasets/Depth\"", folder + "my grid.h5", "Datasets/Depth"},
      // A text dataset and a capitalised extension read no path.
      {"BATHYMETRY_DATASET depth.txt 'Datasets/Depth'", folder + "depth.txt", "old/path"},
      {"BATHYMETRY_DATASET GRID.H5 'Datasets/Depth'", folder + "GRID.H5", "old/path"},
      // A hot-start file needs no path.
      {"INITIAL_STARTUP_FILE grid.h5", folder + "grid.h5", "old/path"},
  }};
  for (const auto& c : cases) {
    CardFile f;
    offer(f, c.line + "\nNEXT_CARD\n");
    std::string file = "old.h5", path = "old/path";
    Console con;
    card_read_dataset(f, "Case_grid.h5", folder, file, path);
    EXPECT_EQ(file, c.file) << c.line;
    EXPECT_EQ(path, c.path) << c.line;
    EXPECT_EQ(con.text(), "") << c.line;
    std::string next;
    ASSERT_TRUE(f.read_line(next));
    EXPECT_EQ(next, "NEXT_CARD");
  }
}

// A missing path only warns, and the file name is still stored; a missing file or an empty card
// stops.
TEST_F(CardValues, DatasetProblems) {
  dir.write("grid.h5", "");
  const std::string folder = dir.folder();
  {
    // A model data file without its path: a warning, and the path keeps its value.
    CardFile f;
    offer(f, "BATHYMETRY_DATASET grid.h5\n");
    std::string file, path = "keep";
    Console con;
    card_read_dataset(f, "x_grid.h5", folder, file, path);
    EXPECT_EQ(file, folder + "grid.h5");
    EXPECT_EQ(path, "keep");
    EXPECT_EQ(con.text(), "\nWARNING: Path not specified for dataset card:\nBATHYMETRY_DATASET\n\n");
  }
  struct ErrCase {
    std::string line;
    std::string text;
  };
  const std::array<ErrCase, 4> cases{{
      {"BATHYMETRY_DATASET missing.h5 'Datasets/Depth'", "\nERROR: Could not find file:\n" + folder + "missing.h5\n"},
      // The folder is prefixed even to a name that has one of its own.
      {"BATHYMETRY_DATASET 'sub/grid.h5' 'Datasets/Depth'",
       "\nERROR: Could not find file:\n" + folder + "sub/grid.h5\n"},
      {"BATHYMETRY_DATASET", "\nERROR: Could not read dataset card:\nBATHYMETRY_DATASET\n"},
      {"BATHYMETRY_DATASET ,", "\nERROR: Could not read dataset card:\nBATHYMETRY_DATASET\n"},
  }};
  for (const auto& c : cases) {
    CardFile f;
    offer(f, c.line + "\n");
    std::string file, path;
    EXPECT_EQ(fatal_text([&] { card_read_dataset(f, "x_grid.h5", folder, file, path); }), c.text) << c.line;
  }
}

// The fields come back as year, month, day, hour, minute and second. Text after the seconds is
// ignored, and a blank in place of a leading zero is accepted: "02- 9" gives day 9.
TEST_F(CardValues, DatesAndTimes) {
  struct DateCase {
    const char* line;
    std::array<int, 6> want;
  };
  const std::array<DateCase, 3> cases{{
      {"START_DATE_TIME 2021-03-04 05:06:07 UTC", {2021, 3, 4, 5, 6, 7}},
      {"START_DATE_TIME   1999-12-31 23:59:59", {1999, 12, 31, 23, 59, 59}},
      {"START_DATE_TIME 2000-02- 9 00:00: 5 ! blanks inside a field", {2000, 2, 9, 0, 0, 5}},
  }};
  for (const auto& c : cases) {
    CardFile f;
    offer(f, std::string(c.line) + "\nNEXT\n");
    std::array<int, 6> got{};
    card_read_date(f, got[0], got[1], got[2], got[3], got[4], got[5]);
    EXPECT_EQ(got, c.want) << c.line;
    std::string next;
    ASSERT_TRUE(f.read_line(next));
    EXPECT_EQ(next, "NEXT");
  }
}

TEST_F(CardValues, UnreadableDatesStop) {
  // A bad date, or a line with no time, is reported with the whole card line, but a bad time only
  // with the time text. Fields need their full width, so month "3" and minute "6" are refused.
  struct BadDate {
    const char* line;
    const char* second_line;  // the line, or the time text for a bad time
  };
  const std::array<BadDate, 8> cases{{
      {"START_DATE_TIME 2021-3-04 05:06:07", "START_DATE_TIME 2021-3-04 05:06:07"},
      {"START_DATE_TIME 2021/03/04 05:06:07", "START_DATE_TIME 2021/03/04 05:06:07"},
      {"START_DATE_TIME 2021-03-04", "START_DATE_TIME 2021-03-04"},  // no time
      {"START_DATE_TIME 2021-03-04 05:6:07", "05:6:07"},
      {"START_DATE_TIME 2021-03-04 05:06", "05:06"},
      {"A-B 2021-03-04 05:06:07", "A-B 2021-03-04 05:06:07"},  // "-" before column 5
      {"-2021-03-04 05:06:07", "-2021-03-04 05:06:07"},
      {":2021-03-04 05:06:07", ":2021-03-04 05:06:07"},       // ":" before column 3
  }};
  for (const auto& c : cases) {
    CardFile f;
    offer(f, std::string(c.line) + "\n");
    // No field in the table's dates is 1, so a field stored before the error was found would show
    // up: the date is taken whole or not at all.
    std::array<int, 6> got{1, 1, 1, 1, 1, 1};
    const std::string out =
        fatal_text([&] { card_read_date(f, got[0], got[1], got[2], got[3], got[4], got[5]); });
    EXPECT_EQ(out, "\nERROR: Could not read date:\n" + std::string(c.second_line) + "\n") << c.line;
    EXPECT_EQ(got, (std::array<int, 6>{1, 1, 1, 1, 1, 1}));
  }
}

// For *.bid and *.2dm files the identifier is the integer on the card. For *.h5 it is taken from
// the number in the path, "#4" giving 4 and "(12)" giving 12, and is 1 when the path has no
// number. Unlike the dataset reader's *.h5 check, the extension in capitals counts here.
TEST_F(CardValues, BoundaryIdFiles) {
  dir.write("bnd.bid", "1\n2\n5\n6\n");
  dir.write("mesh.2DM", "");
  dir.write("bc.h5", "");
  const std::string folder = dir.folder();
  struct BidCase {
    std::string line;
    std::string file;
    int id;
  };
  const std::array<BidCase, 5> cases{{
      {"CELLSTRING bnd.bid 3", folder + "bnd.bid", 3},
      {"NODESTRING mesh.2DM, 2", folder + "mesh.2DM", 2},
      {"CELLSTRING '" + dir.file("bc.h5") + "' 'Boundary Conditions/Cellstring #4'", dir.file("bc.h5"), 4},
      {"CELLSTRING bc.h5 \"BC/Strings (12)\" ! comment", folder + "bc.h5", 12},
      {"CELLSTRING bc.h5 Cells", folder + "bc.h5", 1},
  }};
  for (const auto& c : cases) {
    // card_read_bid_file() takes no file argument and reads from the shared card_file, so the text
    // must be opened there and not in a local CardFile.
    offer(card_file, "! boundary\n" + c.line + "\nNEXT_CARD\n", 2);
    std::string file, text;
    int id = -1;
    card_read_bid_file(folder, file, text, id);
    EXPECT_EQ(file, c.file) << c.line;
    EXPECT_EQ(id, c.id) << c.line;
    std::string next;
    ASSERT_TRUE(card_file.read_line(next));
    EXPECT_EQ(next, "NEXT_CARD");
  }
}

// bnd.txt exists, so its case can fail only on the file type, and bnd.bid exists, so the last two
// cases get past the file check and fail on the identifier.
TEST_F(CardValues, BoundaryIdProblemsStop) {
  dir.write("bnd.bid", "1\n");
  dir.write("bnd.txt", "");
  const std::string folder = dir.folder();
  struct BidErr {
    std::string text;  // card file
    std::string want;  // console
  };
  const std::array<BidErr, 5> cases{{
      {"CELLSTRING bnd.txt 1\n",
       "\nERROR: Unsupported Boundary ID File type:\n" + folder + "bnd.txt\n  File must be *.h5, *.2dm, or *.bid\n"},
      // A name with a folder of its own lies in that folder beside the card file.
      {"CELLSTRING 'sub/bnd.bid' 1\n", "\nERROR: Could not find Boundary ID file:\n" + folder + "sub/bnd.bid\n"},
      {"CELLSTRING missing.bid 1\n", "\nERROR: Could not find Boundary ID file:\n" + folder + "missing.bid\n"},
      {"CELLSTRING bnd.bid two\n",
       "\nERROR: Could not read Boundary ID:\n  two\n  The identifier of a *.2dm or *.bid file must be an "
       "integer\n  Line 1 of test.tacards\n"},
      {"CELLSTRING bnd.bid\n",
       "\nERROR: Could not read Boundary ID file card:\nCELLSTRING bnd.bid\n  Line 1 of test.tacards\n"
       "  The card needs a Boundary ID file and a boundary identifier\n"},
  }};
  for (const auto& c : cases) {
    offer(card_file, c.text);
    std::string file, text;
    int id = 0;
    EXPECT_EQ(fatal_text([&] { card_read_bid_file(folder, file, text, id); }), c.want) << c.text;
  }
}
