// XYS curve files and TSD time-series files.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "common/run_vars.hpp"
#include "common/time.hpp"
#include "input/lagrange.hpp"
#include "input/time_series.hpp"
#include "text_fixture.hpp"

using namespace tav;

namespace {

class TimeSeries : public texttest::TextFiles {
 protected:
  struct Tsd {
    std::string title, label;
    int ncols = -1, nrows = -1;
    real start = 0;
    Array1<real> t;
    Array2<real> v;
  };
  Tsd tsd(const std::string& file) {
    Tsd r;
    read_tsd(file, r.title, r.label, r.ncols, r.nrows, r.start, r.t, r.v);
    return r;
  }
};

std::vector<real> values(const Array1<real>& a) { return std::vector<real>(a.begin(), a.end()); }

}  // namespace

TEST_F(TimeSeries, XysPairsReadAlikeHoweverTheyAreSpreadOverLines) {
  const char* layouts[] = {
      "XYS 1 3 Tide\n0.0 0.5\n1.0 0.7\n2.0 0.4\n",
      "XYS 1 3 Tide\n0.0 0.5 1.0 0.7 2.0 0.4\n",
      "XYS 1 3 Tide\n0.0\n0.5, 1.0\n0.7 2.0\n0.4\n",
      "XYS, 1, 3, 'Tide curve'\n0.0 0.5 1.0 0.7 2.0 0.4 9.9 9.9\n",  // extra values ignored
      "XYSX 1 3\n0.0,0.5\n1.0 0.7 2.0 0.4 / comment\n",
  };
  for (const char* text : layouts) {
    int n = -1;
    Array1<real> x, y;
    read_xys(dir.write("curve.xys", text), n, x, y);
    EXPECT_EQ(n, 3) << text;
    EXPECT_EQ(values(x), (std::vector<real>{0.0f, 1.0f, 2.0f})) << text;
    EXPECT_EQ(values(y), (std::vector<real>{0.5f, 0.7f, 0.4f})) << text;
  }
  // No points: nothing stored, but the line after the header is read.
  int n = -1;
  Array1<real> x, y;
  read_xys(dir.write("none.xys", "XYS 1 0\n\n"), n, x, y);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(x.size(), 0);
}

TEST_F(TimeSeries, XysBadInputStopsNamingFileLineAndValue) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"XYS 1 0\n", {"ERROR: Problem reading data in XYS file: ", "  The file ends after line 1"}},
      {"XYS 1\n", {"ERROR: Problem reading header of XYS file: ", "  The file ends after line 1"}},
      {"XYS one 3\n", {"ERROR: Problem reading header of XYS file: ", "  Line 1: \"one\" is not a valid value"}},
      // A count far beyond the file fails at the first missing value, having stored only what
      // the file holds.
      {"XYS 1 2000000000\n0 1\n1 2\n",
       {"ERROR: Problem reading data in XYS file: ", "  The file ends after line 3", "  Point 3 of 2000000000"}},
      {"XYS 1 2\n0 1\n1 2x\n", {"ERROR: Problem reading data in XYS file: ", "  Line 3: \"2x\" is not a valid value"}},
      {"XYS 1 2\n0 1 1, ,\n", {"ERROR: Problem reading data in XYS file: ", "  Line 2: a value is missing"}},
      {"XYS 1 2\n0 1 -3*1\n", {"ERROR: Problem reading data in XYS file: ", "  Line 2: \"-3*1\" is not a valid value"}},
      {"XYS 1 -3\n0 1\n", {"ERROR: Problem reading header of XYS file: ",
                           "  Line 1: the number of points is negative: -3"}},
  };
  for (const Case& c : cases) {
    const std::string file = dir.write("bad.xys", c.text);
    std::vector<std::string> want = c.lines;
    want.push_back(file);
    int n = 0;
    Array1<real> x, y;
    expect_stop([&] { read_xys(file, n, x, y); }, want);
  }
  const std::string missing = dir.file("missing.xys");
  int n = 0;
  Array1<real> x, y;
  expect_stop([&] { read_xys(missing, n, x, y); }, {"ERROR: Could not find file: " + missing + "\n"});
}

TEST_F(TimeSeries, TsdWithAndWithoutTheTimeSeriesLineAndRowCount) {
  const std::string header = "'Gauge 1' 'Unassigned' 3 2 '01/01/2000 00:00:00'\n";
  const std::string rows = "0.0 1.5 -2.0\n3600.0, 1.25, -1.0\n";
  const std::string counted = "'Gauge 1' 'Unassigned' 3 0 '01/01/2000 00:00:00'\n";
  const std::string texts[] = {
      "TIME_SERIES\n" + header + rows,
      header + rows,
      "TIME_SERIES\n" + counted + rows,
      counted + rows + "\n  \n",  // blank lines after the last row do not count
      header + "0.0 1.5\n-2.0 extra\n3600.0 1.25 -1.0\n",  // a short row goes on with the next line
  };
  for (const std::string& text : texts) {
    Tsd r = tsd(dir.write("gauge.tsd", text));
    EXPECT_EQ(r.title, "Gauge 1") << text;
    EXPECT_EQ(r.label, "Unassigned") << text;
    EXPECT_EQ(r.ncols, 2) << text;
    ASSERT_EQ(r.nrows, 2) << text;
    EXPECT_EQ(r.start, 36526.0f) << text;
    EXPECT_EQ(values(r.t), (std::vector<real>{0.0f, 3600.0f})) << text;
    EXPECT_EQ(r.v(1, 1), 1.5f) << text;
    EXPECT_EQ(r.v(1, 2), -2.0f) << text;
    EXPECT_EQ(r.v(2, 1), 1.25f) << text;
    EXPECT_EQ(r.v(2, 2), -1.0f) << text;
  }
}

// Start dates against day numbers counted by hand from 30 December 1899 (day 0): 1 January 1900
// is day 2, the 100 years to 2000 add 36524 days, the ten years to 2010 another 3653.
TEST_F(TimeSeries, TsdStartDateTime) {
  struct Case {
    const char* datetime;
    real day;
  };
  const Case cases[] = {
      {"'01/01/2000 00:00:00'", 36526.0f},
      {"'01/15/2010'", 40193.0f},               // a date alone is midnight
      {"01/15/2010", 40193.0f},                 // unquoted: the date is not cut at its slash
      {"01/15/2010 12:00:00", 40193.5f},        // and the time item belongs to it
      {"\"01/15/2010 18:00:00\" x", 40193.75f},
      {"'02/29/2000 06:00:00'", 36585.25f},
  };
  for (const Case& c : cases) {
    Tsd r = tsd(dir.write("d.tsd", std::string("T L 2 1 ") + c.datetime + "\n0 1\n"));
    EXPECT_EQ(r.start, c.day) << c.datetime;
  }
  // Letters or numbers out of their range stop the run, naming the text.
  for (const char* bad : {"'13/01/2000 00:00:00'", "'01/32/2000'", "'02/29/2001'", "'01/01/2000 24:00:00'",
                          "'Jan/01/2000'", "'1/15/2010'", "''"}) {
    const std::string file = dir.write("bad.tsd", std::string("T L 2 1 ") + bad + "\n0 1\n");
    std::string text = std::string(bad).substr(1, std::string(bad).size() - 2);
    expect_stop([&] { tsd(file); }, {"ERROR: Problem reading header in TSD file: ", file,
                                     "  Line 1: start date and time \"" + text + "\""});
  }
}

TEST_F(TimeSeries, TsdBadInputStops) {
  const std::string head = "TIME_SERIES\n'Gauge' 'Unassigned' ";
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      // Three rows of five: the read stops at line 6, the line after the last row.
      {head + "2 5 '01/01/2000'\n0 1\n1 2\n2 3\n",
       {"ERROR: Problem reading data in TSD file: ", "  at line 6", "  The file ends after line 5", "  Row 4 of 5"}},
      {head + "2 2000000000 '01/01/2000'\n0 1\n", {"ERROR: Problem reading data in TSD file: ", "  at line 4"}},
      {"'Gauge' 'x' 3 2 '01/01/2000'\n0 1 2\n1 2 y\n",
       {"ERROR: Problem reading data in TSD file: ", "  at line 3", "  Line 3: \"y\" is not a valid value"}},
      {head + "1 0 '01/01/2000'\n0\n",
       {"ERROR: Invalid Number of Colums in TSD File: ", "  Must be equal or greater than 2"}},
      {head + "2 two '01/01/2000'\n", {"ERROR: Problem reading header in TSD file: "}},
      {"TIME_SERIES\n", {"ERROR: Problem reading header in TSD file: "}},
      {"", {"ERROR: Problem reading file: "}},
  };
  for (const Case& c : cases) {
    const std::string file = dir.write("bad.tsd", c.text);
    std::vector<std::string> want = c.lines;
    want.push_back(file + "\n");
    expect_stop([&] { tsd(file); }, want);
  }
  const std::string missing = dir.file("missing.tsd");
  expect_stop([&] { tsd(missing); }, {"ERROR: Could not find file: " + missing + "\n"});
}

// The form in which the model writes the series of its nested boundaries reads back to the same
// values (to the 3 and 4 decimals written).
TEST_F(TimeSeries, TsdWrittenFormReadsBack) {
  const std::vector<double> t{0.0, 900.0, 1800.5};
  const std::vector<std::vector<double>> v{{0.1234, -1.5, 12.25}, {0.2, -1.4321, 12.0}, {-0.35, 0.0, 99.9999}};
  std::string text = "TIME_SERIES\n";
  text += fmt::format("\"{}\"  \"{}\"  {:6d}  {:6d}  \"{:02d}/{:02d}/{:04d} {:02d}:{:02d}:{:02d}\"\n", "Boundary WSE",
                      "Unassigned", 4, 0, 3, 7, 2012, 6, 30, 0);
  for (std::size_t i = 0; i < t.size(); ++i) {
    text += fmt::format("{:13.3f}", t[i]);
    for (double x : v[i]) text += fmt::format(" {:11.4f}", x);
    text += "\n";
  }
  Tsd r = tsd(dir.write("bnd_wse.tsd", text));
  EXPECT_EQ(r.title, "Boundary WSE");
  EXPECT_EQ(r.ncols, 3);
  ASSERT_EQ(r.nrows, 3);
  // 7 March 2012 06:30: 40975 + 6.5/24 (2010-01-01 is day 40179, then 365 + 365 + 66 days).
  EXPECT_EQ(r.start, 40975.0f + 6.5f / 24.0f);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(r.t(i), static_cast<real>(t[static_cast<std::size_t>(i - 1)]));
    for (int j = 1; j <= 3; ++j)
      EXPECT_EQ(r.v(i, j), static_cast<real>(v[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)]));
  }
}

// How the forcing uses a series: a TSD file turned into model hours from the run's start date and
// evaluated at model times with cubic weights, carrying the start index from call to call. The
// values are y = (hours since the file's start)^3, which a cubic reproduces exactly.
TEST_F(TimeSeries, SeriesEvaluatedAtModelTimes) {
  std::string text = "'Tide' 'x' 2 0 '01/01/2000 00:00:00'\n";
  for (int h = 0; h <= 5; ++h) text += fmt::format("{} {}\n", 3600 * h, h * h * h);
  Tsd r = tsd(dir.write("tide.tsd", text));
  real run_start = 0;
  time_cal2julian(1999, 12, 31, 0, 0, 0, run_start);  // the run starts a day before the file
  Array1<real> hours(r.nrows), y(r.nrows);
  for (int i = 1; i <= r.nrows; ++i) {
    hours(i) = (r.start - run_start) * 24.0f + r.t(i) / 3600.0f;
    y(i) = r.v(i, 1);
  }
  std::array<real, 4> w{};
  View1<real> wv(w.data(), 1, 4);
  int nord = 0, s = 0;
  tavtest::Console con;
  struct Step {
    real hrs, value;
  };
  // Forward in time, back, and past both ends (the end values are held).
  for (Step st : {Step{25.5f, 3.375f}, Step{27.5f, 42.875f}, Step{28.25f, 76.765625f}, Step{24.5f, 0.125f},
                  Step{20.0f, 0.0f}, Step{30.0f, 125.0f}}) {
    plagr_fit(r.nrows, hours, st.hrs, wv, 3, nord, s);
    EXPECT_EQ(nord, 3);
    EXPECT_NEAR(plagr_eval(y, wv, nord, s), st.value, 2e-4) << st.hrs;
  }
  EXPECT_EQ(con.text(), "");
}

// A series that ends before the run warns once, naming it and its last time; one that reaches
// the end (within a second), one without points, and a run without an end time do not.
TEST_F(TimeSeries, SeriesEndingBeforeTheRunWarns) {
  run.stimet = 6.0f * 3600.0f;
  Array1<real> t(3);
  t(1) = 0.0f;
  t(2) = 2.0f;
  t(3) = 4.5f;
  {
    tavtest::Console con;
    series_warn_end("tide.xys", 3, t);
    EXPECT_TRUE(tavtest::contains(con.text(), "WARNING: Forcing series ends before the end of the run: tide.xys\n"
                                              "  Last time: 4.5000 hrs, the run ends at 6.0000 hrs\n"
                                              "  Its last value is held from then on\n"))
        << con.text();
  }
  {
    tavtest::Console con;
    t(3) = 6.0f - 0.5f / 3600.0f;
    series_warn_end("tide.xys", 3, t);
    series_warn_end("tide.xys", 0, t);
    run.stimet = 0.0f;
    t(3) = 1.0f;
    series_warn_end("tide.xys", 3, t);
    EXPECT_EQ(con.text(), "");
  }
}
