// Calendar and clock routines: day numbers against known Julian day numbers, round trips,
// the ramp, date stamps and the texts of dates and durations.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <ctime>

#include "base/fatal.hpp"
#include "common/time.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

namespace {
using namespace tav;
using I6 = std::array<int, 6>;
using I5 = std::array<int, 5>;

struct DayCase {
  int y, m, d;
  int day;
};

// Day numbers from published Julian day numbers minus 2415019: JD 2415019 = 1899-12-30,
// JD 2451545 = 2000-01-01, JD 2440588 = 1970-01-01 (the Unix epoch), JD 2299161 = 1582-10-15
// (first Gregorian day), JD 2488070 = 2100-01-01.
TEST(TimeCalendar, DayNumbersMatchJulianDays) {
  const std::array<DayCase, 8> cases{{{1899, 12, 30, 0},
                                      {1900, 1, 1, 2},
                                      {1900, 3, 1, 61},  // 1900 is no leap year
                                      {2000, 1, 1, 36526},
                                      {2000, 3, 1, 36586},  // 2000 is one
                                      {1970, 1, 1, 2440588 - 2415019},
                                      {1582, 10, 15, 2299161 - 2415019},
                                      {2100, 1, 1, 2488070 - 2415019}}};
  for (const auto& c : cases) {
    EXPECT_EQ(time_julian_day(c.y, c.m, c.d), c.day) << c.y << "-" << c.m << "-" << c.d;
    int y, m, d;
    time_day2cal(c.day, y, m, d);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(d, c.d);
  }
}

// Walks every day of the years 1900, 2000 and 2100 with the C library's own calendar
// arithmetic (timegm/gmtime_r) and checks both directions against it.
TEST(TimeCalendar, RoundTripsAgreeWithTheCLibraryOver1900_2000_2100) {
  for (int year : {1900, 2000, 2100}) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = 0;
    t.tm_mday = 1;
    t.tm_hour = 12;
    std::time_t start = timegm(&t);
    const int first = time_julian_day(year, 1, 1);
    int days_in_year = 0;
    for (int k = 0; k < 370; ++k) {
      std::time_t tt = start + static_cast<std::time_t>(k) * 86400;
      std::tm g{};
      gmtime_r(&tt, &g);
      if (g.tm_year + 1900 != year) break;
      ++days_in_year;
      int n = time_julian_day(year, g.tm_mon + 1, g.tm_mday);
      ASSERT_EQ(n, first + k) << year << " day " << k;
      int y, m, d;
      time_day2cal(n, y, m, d);
      ASSERT_EQ(y, year);
      ASSERT_EQ(m, g.tm_mon + 1);
      ASSERT_EQ(d, g.tm_mday);
    }
    EXPECT_EQ(days_in_year, year == 2000 ? 366 : 365) << year;
    EXPECT_EQ(time_julian_day(year + 1, 1, 1) - first, days_in_year);
  }
}

TEST(TimeCalendar, RealDayNumbersCarryTheTimeOfDay) {
  real t = 0;
  time_cal2julian(2000, 1, 1, 12, 0, 0, t);
  EXPECT_EQ(t, 36526.5f);
  int y, mo, d, h, mi, s;
  time_julian2cal(36526.5f, y, mo, d, h, mi, s);
  EXPECT_EQ(I6({y, mo, d, h, mi, s}), I6({2000, 1, 1, 12, 0, 0}));
  // Before day 0 the whole day is taken toward minus infinity: -0.25 is 29 Dec 1899, 18:00.
  time_julian2cal(-0.25f, y, mo, d, h, mi, s);
  EXPECT_EQ(I6({y, mo, d, h, mi, s}), I6({1899, 12, 29, 18, 0, 0}));
  // Eighteen hours on day 0 are exact in single precision.
  time_cal2julian(1899, 12, 30, 18, 0, 0, t);
  EXPECT_EQ(t, 0.75f);
}

TEST(TimeCalendar, DatetimeSecondsCountFromDayZero) {
  EXPECT_DOUBLE_EQ(time_datetime2sec(1899, 12, 30, 0, 0, 0, 0, 0), 0.0);
  double a = time_datetime2sec(2000, 1, 31, 60, 23, 59, 59, 500);
  double b = time_datetime2sec(2000, 2, 1, 60, 0, 0, 0, 250);
  EXPECT_NEAR(b - a, 0.75, 1e-9);  // across midnight and a month end
  EXPECT_EQ(timevars.month, 2);
  EXPECT_EQ(timevars.msec, 250);
  // The current local time lies after 2020 and agrees with the C library's clock.
  double now = time_datetime2sec();
  EXPECT_GT(now, time_datetime2sec(2020, 1, 1, 0, 0, 0, 0, 0));
  std::time_t tt = std::time(nullptr);
  std::tm lt{};
  localtime_r(&tt, &lt);
  double expect = time_datetime2sec(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, 0, lt.tm_hour, lt.tm_min, lt.tm_sec, 0);
  EXPECT_NEAR(now, expect, 2.0);
}

TEST(TimeCalendar, DayOfYear) {
  struct Case {
    int year, yday, month, day;
  };
  const std::array<Case, 6> cases{{{1900, 60, 2, 29},  // every fourth year is a leap year here
                                   {2001, 60, 3, 1},
                                   {2001, 1, 1, 1},
                                   {2004, 366, 12, 31},
                                   {2001, 400, 12, 66},  // beyond November falls in December
                                   {2001, -5, 1, -5}}};  // a negative day stays in January
  for (const auto& c : cases) {
    int m = 0, d = 0;
    time_yearday2cal(c.year, c.yday, m, d);
    EXPECT_EQ(m, c.month) << c.year << " " << c.yday;
    EXPECT_EQ(d, c.day) << c.year << " " << c.yday;
  }
}

TEST(TimeCalendar, DayOfYearZeroIsFatal) {
  tavtest::TempDir dir;
  tavtest::reset_modules();
  tav::diag.file = dir.file("log.txt");
  tavtest::Console con;
  int m, d;
  EXPECT_THROW(time_yearday2cal(2001, 0, m, d), FatalError);
  EXPECT_NE(con.text().find("ERROR: Invalid Julien Day:"), std::string::npos);
  EXPECT_NE(con.text().find("Year: 2001, Julein day: 0"), std::string::npos);
}

TEST(TimeRamp, CosineRamp) {
  const real T = 6.0f;
  EXPECT_EQ(time_ramp_cos(0.0f, T), 0.0f);
  EXPECT_NEAR(time_ramp_cos(T / 2, T), 0.5f, 1e-6f);
  EXPECT_NEAR(time_ramp_cos(T, T), 1.0f, 1e-6f);
  // No ramp: full forcing at once, never 0/0.
  EXPECT_EQ(time_ramp_cos(0.0f, 0.0f), 1.0f);
  EXPECT_EQ(time_ramp_cos(2.0f, -1.0f), 1.0f);
  EXPECT_NEAR(time_ramp_cos(2 * T, T), 1.0f, 1e-6f);
  // A quarter of the ramp: 0.5 - 0.5 cos(pi/4) = 0.1464466.
  EXPECT_NEAR(time_ramp_cos(T / 4, T), 0.5f - 0.5f * std::sqrt(0.5f), 1e-6f);
}

TEST(TimeStamp, CompactDateStamps) {
  struct Case {
    long long stamp;
    int y, m, d, h;
    bool year_only;
  };
  const std::array<Case, 9> cases{{{2010, 2010, 0, 0, 0, true},
                                   {10512, 2000, 1, 5, 12, false},
                                   {9999, 2000, 9, 99, 9, false},  // read with the next longer layout
                                   {110512, 2000, 11, 5, 12, false},
                                   {5010112, 2005, 1, 1, 12, false},
                                   {95010112, 1995, 1, 1, 12, false},
                                   {10010112, 2010, 1, 1, 12, false},
                                   {30010112, 2030, 1, 1, 12, false},
                                   {2010010112, 2010, 1, 1, 12, false}}};
  for (const auto& c : cases) {
    int y = -1, m = -1, d = -1, h = -1, mi = -1, s = -1;
    bool yo = false;
    time_int2cal(c.stamp, y, m, d, h, mi, s, yo);
    EXPECT_EQ(I6({y, m, d, h, mi, s}), I6({c.y, c.m, c.d, c.h, 0, 0})) << c.stamp;
    EXPECT_EQ(yo, c.year_only) << c.stamp;
  }
}

TEST(TimeStamp, ElevenDigitStampIsFatal) {
  tavtest::TempDir dir;
  tavtest::reset_modules();
  tav::diag.file = dir.file("log.txt");
  tavtest::Console con;
  int y, m, d, h, mi, s;
  bool yo;
  EXPECT_THROW(time_int2cal(20100101120LL, y, m, d, h, mi, s, yo), FatalError);
  EXPECT_NE(con.text().find("20100101120"), std::string::npos);
}

TEST(TimeText, CalendarTexts) {
  EXPECT_EQ(time_cal2str(2010, 1, 5), "  2010-01-05");
  EXPECT_EQ(time_cal2str(2010, 1, 5, 7, 3, 9), "  2010-01-05 07:03:09");
  EXPECT_EQ(time_cal2str(2010, 1, 5, 7, 3, 9, 45), "  2010-01-05 07:03:09.045");
  // Values too wide for their fields fill them with asterisks.
  EXPECT_EQ(time_cal2str(12345, -1, 5), "  ****-**-05");
}

TEST(TimeText, DurationTexts) {
  struct Case {
    double s;
    const char* text;
  };
  const std::array<Case, 7> cases{{{59.9996, " 60.000 s"},  // no carry into a minute
                                   {0.0, "  0.000 s"},
                                   {61.25, " 1 min,   1.250 s"},
                                   {3725.5, " 1 hrs,  2 min,   5.500 s"},
                                   {90000.0, "    1 days,  1 hrs,  0 min,   0.000 s"},
                                   {86400.0 * 3 + 7200 + 180 + 4.5, "    3 days,  2 hrs,  3 min,   4.500 s"},
                                   {INFINITY, "***** days, ** hrs, ** min, ******* s"}}};
  for (const auto& c : cases) EXPECT_EQ(time_sec2str(c.s), c.text) << c.s;
  int d, h, m, s, ms;
  time_sec2parts(90061.25, d, h, m, s, ms);
  EXPECT_EQ(I5({d, h, m, s, ms}), I5({1, 1, 1, 1, 250}));
}

TEST(TimeClock, ClocksAdvance) {
  double c0 = time_cpu(), k0 = time_clock();
  volatile double x = 0;
  for (int i = 0; i < 2000000; ++i) x = x + std::sqrt(static_cast<double>(i));
  EXPECT_GT(time_cpu(), c0);
  EXPECT_GE(time_clock(), k0);
}

}  // namespace
