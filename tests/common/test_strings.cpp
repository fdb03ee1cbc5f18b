#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "common/strings.hpp"
#include "support/testutil.hpp"

using namespace tav;

namespace {
struct PartsCase {
  const char* name;
  const char* folder;
  const char* base;
  const char* ext;
};
}  // namespace

TEST(Strings, FilepartsSplitsAtLastSeparatorAndLastDot) {
  const std::array<PartsCase, 9> cases{{
      {"grid", "", "grid", ""},
      {"C:\\run\\grid.v2.h5", "C:\\run\\", "grid.v2", "h5"},
      {"C:/a/b.c/d", "C:/a/b.c/", "d", ""},       // a dot in a folder is no extension
      {"C:\\x\\.h5", "C:\\x\\", "", "h5"},
      {"run/Case.", "run/", "Case", ""},          // a trailing dot gives an empty extension
      {"C:\\a/b\\c.tel", "C:\\a/b\\", "c", "tel"},  // mixed separators: the last of either kind
      {"Shark_Inlet.TACARDS", "", "Shark_Inlet", "TACARDS"},  // case kept
      {"/tmp/run/", "/tmp/run/", "", ""},
      {"dir/grid.h5   ", "dir/", "grid", "h5"},   // trailing blanks of the name do not count
  }};
  for (const auto& c : cases) {
    std::string folder = "old", base = "old", ext = "old";
    fileparts(c.name, folder, base, ext);
    EXPECT_EQ(folder, c.folder) << c.name;
    EXPECT_EQ(base, c.base) << c.name;
    EXPECT_EQ(ext, c.ext) << c.name;
    std::string f2 = "old";
    filepath(c.name, f2);
    EXPECT_EQ(f2, c.folder) << c.name;
  }
}

TEST(Strings, FileextMeasuresFromFirstSeparator) {
  const std::array<std::array<const char*, 2>, 6> cases{{
      {"grid.h5", "h5"},
      {"a\\b", ""},
      {"C:\\a.b\\c", "b\\c"},  // the dot of a folder counts here, unlike in fileparts
      {"C:\\run\\grid.v2.h5", "h5"},
      {"dir/", ""},            // nothing after the separator
      {"run/Case.Sim", "Sim"},
  }};
  for (const auto& c : cases) {
    std::string ext = "old";
    fileext(c[0], ext);
    EXPECT_EQ(ext, c[1]) << c[0];
  }
}

TEST(Strings, CaseAndUnderscoreChangesTouchOnlyTheirCharacters) {
  std::string s = "dur_run 2.5e3 Days_";
  uppercase(s);
  EXPECT_EQ(s, "DUR_RUN 2.5E3 DAYS_");
  lowercase(s);
  EXPECT_EQ(s, "dur_run 2.5e3 days_");
  underscore2blank(s);
  EXPECT_EQ(s, "dur run 2.5e3 days ");
  std::string blanks = "   ";
  uppercase(blanks);
  underscore2blank(blanks);
  EXPECT_EQ(blanks, "   ");
  std::string accents = "\xe9t\xe9";  // Latin-1 letters outside a-z stay as they are
  uppercase(accents);
  EXPECT_EQ(accents, "\xe9T\xe9");
}

TEST(Strings, TrimLenAndStripQuotes) {
  EXPECT_EQ(trim_len("abc   ", 6), 3);
  EXPECT_EQ(trim_len("      ", 6), 0);
  EXPECT_EQ(trim_len("ab cd ", 4), 4);  // only the given length counts
  EXPECT_EQ(trim_len("", 10), 0);

  std::string t = "GRID_FILE \"C:\\My Runs\\grid.h5\" extra";
  strip_quotes(t);
  EXPECT_EQ(t, "C:\\My Runs\\grid.h5");
  std::string one = "a \"single quote";
  strip_quotes(one);
  EXPECT_EQ(one, "a \"single quote");
  std::string last = "ends with \"";
  strip_quotes(last);
  EXPECT_EQ(last, "ends with \"");
  std::string empty = "\"\"";
  strip_quotes(empty);
  EXPECT_EQ(empty, "");
}

TEST(Strings, FileDeleteRemovesAnExistingFileOnly) {
  tavtest::TempDir dir;
  const std::string f = dir.write("old.txt", "x");
  file_delete(f);
  EXPECT_FALSE(std::filesystem::exists(f));
  file_delete(dir.file("missing.txt"));  // nothing to do, nothing reported
  file_delete(dir.folder());             // a folder is not a file: left alone
  EXPECT_TRUE(std::filesystem::exists(dir.path()));
}

// Files named in a control file lie beside it, whatever the current folder: the folder goes in
// front of every relative name, absolute names stay, and an input only the current folder holds
// is still found there.
TEST(Strings, FilesNamedInAControlFileLieBesideIt) {
  tavtest::TempDir dir;
  std::filesystem::create_directory(dir.path() / "sub");
  dir.write("grid.h5", "");
  dir.write("sub/bnd.bid", "");
  const std::string folder = dir.folder();
  struct Case {
    std::string folder, name, beside, found;
  };
  const std::array<Case, 8> cases{{
      {folder, "grid.h5", folder + "grid.h5", folder + "grid.h5"},
      {folder, "grid.h5   ", folder + "grid.h5", folder + "grid.h5"},
      // A folder of the name's own lies inside the control file's folder.
      {folder, "sub/bnd.bid", folder + "sub/bnd.bid", folder + "sub/bnd.bid"},
      // Absolute names, in either form, stay as they are.
      {folder, dir.file("grid.h5"), dir.file("grid.h5"), dir.file("grid.h5")},
      {folder, "C:\\runs\\grid.h5", "C:\\runs\\grid.h5", "C:\\runs\\grid.h5"},
      {folder, "\\\\server\\grid.h5", "\\\\server\\grid.h5", "\\\\server\\grid.h5"},
      // A missing input is named where it was looked for; a blank name stays blank.
      {folder, "missing.h5", folder + "missing.h5", folder + "missing.h5"},
      {folder, "", "", ""},
  }};
  for (const Case& c : cases) {
    EXPECT_EQ(file_beside(c.folder, c.name), c.beside) << c.name;
    EXPECT_EQ(file_find(c.folder, c.name), c.found) << c.name;
  }
  // A blank folder is the current folder.
  EXPECT_EQ(file_beside("", "a/b.h5"), "a/b.h5");
  EXPECT_EQ(file_beside("  ", "b.h5"), "b.h5");
  // An input found only from the current folder (a relative name that exists as given, beside a
  // control file in a folder that holds no copy) keeps its name; the folder's copy wins when both
  // exist.
  const std::string rel = std::filesystem::relative(dir.file("grid.h5")).string();
  EXPECT_EQ(file_find(folder + "nowhere/", rel), rel);
  dir.write("sub/grid.h5", "");
  EXPECT_EQ(file_find(folder + "sub/", "grid.h5"), folder + "sub/grid.h5");
}

// Only a regular file counts: a blank name, a missing file and a folder do not, a file named
// through a link does.
TEST(Strings, FileExistsTakesRegularFilesOnly) {
  tavtest::TempDir dir;
  const std::string f = dir.write("cards.txt", "x");
  EXPECT_TRUE(file_exists(f));
  EXPECT_FALSE(file_exists(""));
  EXPECT_FALSE(file_exists(dir.file("missing.txt")));
  EXPECT_FALSE(file_exists(dir.folder()));
  const std::string link = dir.file("link.txt");
  std::filesystem::create_symlink(f, link);
  EXPECT_TRUE(file_exists(link));
}

// Whole words only, case kept, from a braced list or an array of card names.
TEST(Strings, IsOneOfMatchesWholeWords) {
  EXPECT_TRUE(is_one_of("WU", {"PARKER", "WU"}));
  EXPECT_FALSE(is_one_of("WUX", {"PARKER", "WU"}));
  EXPECT_FALSE(is_one_of("wu", {"PARKER", "WU"}));
  EXPECT_FALSE(is_one_of("", {"PARKER", "WU"}));
  constexpr std::array<std::string_view, 2> kCards{"ROLLER_COURANT", "ROLLER_COURANT_NUMBER"};
  EXPECT_TRUE(is_one_of(std::string("ROLLER_COURANT_NUMBER"), kCards));
  EXPECT_FALSE(is_one_of("ROLLER", kCards));
}
