// TSD writer: the file it writes against hand-made lines, and read back by the TSD reader of the
// forcing input.
#include <gtest/gtest.h>

#include <string>

#include "base/fatal.hpp"
#include "common/time.hpp"
#include "input/time_series.hpp"
#include "common/out_tsd.hpp"
#include "support/testutil.hpp"

namespace {

using namespace tav;

// Array1 counts from 1, so the first value of the braced list goes to a(1).
Array1<real> values(std::initializer_list<real> v) {
  Array1<real> a(static_cast<int>(v.size()));
  int i = 1;
  for (real x : v) a(i++) = x;
  return a;
}

TEST(OutTsd, WritesHeaderAndLinesThatReadBack) {
  tavtest::TempDir dir;
  const std::string file = dir.file("Nest_bnd_wse.tsd");
  // The exact comparison below passes only if out_tsd_create drops this older text instead of
  // adding to it.
  dir.write("Nest_bnd_wse.tsd", "an older file of the same name\n");
  real jday = 0.0f;
  time_cal2julian(2010, 1, 5, 0, 0, 0, jday);
  // The header counts the time column too, so 3 value columns are written as 4. The row count is
  // given as 0 and still reads 0 after three appends, yet read_tsd finds 3 rows.
  out_tsd_create(file, "Boundary WSE", "Unassigned", 3, 0, jday);
  out_tsd_append(file, 3, 0.0f, values({0.25f, -999.0f, 1.5f}));
  out_tsd_append(file, 3, 3600.0f, values({0.5f, -1.25f, 12345.678f}));
  // Values beyond the four-decimal field keep a blank in front of an exponent form.
  out_tsd_append(file, 3, 7200.0f, values({123456.0f, -12346.0f, 0.0f}));
  const std::string text = tavtest::read_file(file);
  EXPECT_EQ(text,
            "TIME_SERIES\n"
            "\"Boundary WSE\"  \"Unassigned\"       4       0  \"01/05/2010 00:00:00\"\n"
            "        0.000      0.2500  -999.0000     1.5000\n"
            "     3600.000      0.5000    -1.2500 12345.6777\n"
            "     7200.000   1.235E+05 -1.235E+04     0.0000\n");

  std::string title, label;
  int ncols = 0, nrows = 0;
  real start = 0.0f;
  Array1<real> times;
  Array2<real> v;
  read_tsd(file, title, label, ncols, nrows, start, times, v);
  EXPECT_EQ(title, "Boundary WSE");
  EXPECT_EQ(ncols, 3);
  // The loops below index up to row 3, so a wrong row count has to end the test here.
  ASSERT_EQ(nrows, 3);
  EXPECT_FLOAT_EQ(start, jday);
  // The last row holds what survives the text form: 123456 is written as 1.235E+05 and comes back
  // as 123500, and -12346 comes back as -12350.
  const real expect[3][4] = {{0.0f, 0.25f, -999.0f, 1.5f},
                             {3600.0f, 0.5f, -1.25f, 12345.6777f},
                             {7200.0f, 123500.0f, -12350.0f, 0.0f}};
  for (int r = 1; r <= 3; ++r) {
    EXPECT_FLOAT_EQ(times(r), expect[r - 1][0]);
    for (int c = 1; c <= 3; ++c) EXPECT_FLOAT_EQ(v(r, c), expect[r - 1][c]) << r << " " << c;
  }
}

TEST(OutTsd, NoValuesGiveATimeOnlyLine) {
  tavtest::TempDir dir;
  const std::string file = dir.file("v.tsd");
  out_tsd_create(file, "Boundary Vel", "Unassigned", 0, 0, 40183.0f);
  // A negative count with an empty array acts like no values: the line holds the time and a
  // trailing blank.
  out_tsd_append(file, -2, 3600.0f, Array1<real>());
  EXPECT_TRUE(tavtest::contains(tavtest::read_file(file), "\"Boundary Vel\"  \"Unassigned\"       1       0"));
  EXPECT_TRUE(tavtest::contains(tavtest::read_file(file), "\n     3600.000 \n"));
}

TEST(OutTsd, AppendingToAMissingFileStops) {
  tavtest::TempDir dir;
  tavtest::Console con;
  const std::string file = dir.file("missing.tsd");
  // diag is shared by the whole test program, so its file name is kept here and put back at the
  // end. EXPECT_THROW does not leave the test on failure, so the last line still runs.
  const std::string log = tav::diag.file;
  tav::diag.file = dir.file("TAV_DIAG.txt");
  EXPECT_THROW(out_tsd_append(file, 1, 0.0f, values({1.0f})), FatalError);
  EXPECT_TRUE(tavtest::contains(con.text(), "ERROR: Could not find output file:\n" + file)) << con.text();
  tav::diag.file = log;
}

}  // namespace
