// Calendar dates and Julian days: published epochs, the calendar reform of 1582, the years
// before the common era, and the round trip.
#include <gtest/gtest.h>

#include <array>

#include "datafile/xf_calendar.hpp"

using namespace tav;

namespace {

// Runs known instants, impossible dates and a wide sweep of dates through datafile_cal2julian and
// datafile_julian2cal, each checked against fixed values or against the other. The forward call
// returns 1 and fills its last argument, or returns XF_FAILURE. The inverse takes the Julian day
// last and fills an era flag and six integers by reference. The flag is true for the common era
// and false before it, with years counted from 1 in both.
struct Epoch {
  const char* what;
  bool era;
  int year, month, day, hour, minute, second;
  // Julian days turn over at noon, so a whole number is 12:00 and midnight ends in .5: noon of
  // 2000-01-01 is 2451545.0, the midnight before it 2451544.5.
  double julian;
};

// Julian days of well-known instants (Meeus, Astronomical Algorithms, ch. 7; the epochs of the
// J2000, Unix and Modified Julian Day scales).
const std::array<Epoch, 9> kEpochs = {{
    {"J2000", true, 2000, 1, 1, 12, 0, 0, 2451545.0},
    {"midnight 2000-01-01", true, 2000, 1, 1, 0, 0, 0, 2451544.5},
    {"Unix epoch", true, 1970, 1, 1, 0, 0, 0, 2440587.5},
    {"MJD zero", true, 1858, 11, 17, 0, 0, 0, 2400000.5},
    {"first Gregorian day", true, 1582, 10, 15, 12, 0, 0, 2299161.0},
    {"last Julian day", true, 1582, 10, 4, 12, 0, 0, 2299160.0},
    {"1 BCE January 1", false, 1, 1, 1, 12, 0, 0, 1721058.0},
    {"1 CE January 1", true, 1, 1, 1, 12, 0, 0, 1721424.0},
    {"Meeus 333-01-27", true, 333, 1, 27, 12, 0, 0, 1842713.0},
}};

TEST(DatafileCalendar, PublishedEpochsBothWays) {
  for (const Epoch& e : kEpochs) {
    double jd = 0;
    ASSERT_EQ(datafile_cal2julian(e.era, e.year, e.month, e.day, e.hour, e.minute, e.second, jd), 1) << e.what;
    EXPECT_DOUBLE_EQ(jd, e.julian) << e.what;
    // The outputs start with values the call must replace: the opposite era, and -1 for the time
    // fields because 0 is a valid hour, minute and second. A field left unwritten then fails the
    // comparison.
    bool era = !e.era;
    int y = 0, mo = 0, d = 0, h = -1, mi = -1, s = -1;
    ASSERT_EQ(datafile_julian2cal(era, y, mo, d, h, mi, s, e.julian), 1);
    EXPECT_EQ((std::array<int, 6>{y, mo, d, h, mi, s}),
              (std::array<int, 6>{e.year, e.month, e.day, e.hour, e.minute, e.second}))
        << e.what;
    EXPECT_EQ(era, e.era) << e.what;
  }
}

TEST(DatafileCalendar, DatesThatDoNotExistAreRefused) {
  struct Bad {
    bool era;
    int year, month, day, hour, minute, second;
  };
  // The first two rows are the ends of the ten days dropped in October 1582. Year 0 exists in
  // neither era, 1900 is divisible by 100 but not by 400 and so has no 29 February, and 24 and 60
  // are one past the last hour and minute.
  const std::array<Bad, 10> bad = {{{true, 1582, 10, 5, 0, 0, 0},
                                    {true, 1582, 10, 14, 23, 59, 59},
                                    {true, 0, 1, 1, 0, 0, 0},
                                    {false, 0, 1, 1, 0, 0, 0},
                                    {true, 2023, 2, 29, 0, 0, 0},
                                    {true, 1900, 2, 29, 0, 0, 0},
                                    {true, 2000, 13, 1, 0, 0, 0},
                                    {true, 2000, 4, 31, 0, 0, 0},
                                    {true, 2000, 1, 1, 24, 0, 0},
                                    {true, 2000, 1, 1, 0, 60, 0}}};
  for (const Bad& b : bad) {
    double jd = -7;
    EXPECT_EQ(datafile_cal2julian(b.era, b.year, b.month, b.day, b.hour, b.minute, b.second, jd), XF_FAILURE)
        << b.year << "-" << b.month << "-" << b.day << " " << b.hour << ":" << b.minute;
    // A refused date must leave the caller's value alone, so the -7 set beforehand has to survive.
    EXPECT_EQ(jd, -7);
  }
  double jd = 0;
  // 1500 was a leap year of the Julian calendar, 2000 one of the Gregorian.
  EXPECT_EQ(datafile_cal2julian(true, 1500, 2, 29, 0, 0, 0, jd), 1);
  EXPECT_EQ(datafile_cal2julian(true, 2000, 2, 29, 0, 0, 0, jd), 1);
}

TEST(DatafileCalendar, MorningsAfterSkippedDaysKeepTheirDate) {
  struct Case {
    double julian;
    int year, month, day, hour;
  };
  // The civil day starts at midnight: the morning of the first Gregorian day and of the first
  // of March after a century year without 29 February are dates of their own.
  for (const Case& c : {Case{2299160.5, 1582, 10, 15, 0}, Case{2299160.25, 1582, 10, 4, 18},
                        Case{2415079.75, 1900, 3, 1, 6}, Case{2488128.75, 2100, 3, 1, 6}}) {
    bool era = false;
    int y, mo, d, h, mi, s;
    // 2299160.0 is noon of 4 October, so .25 more is 18:00 that day and .5 more is already
    // midnight at the start of 15 October. The date has to change at the half, not at the whole
    // number.
    datafile_julian2cal(era, y, mo, d, h, mi, s, c.julian);
    EXPECT_EQ((std::array<int, 4>{y, mo, d, h}), (std::array<int, 4>{c.year, c.month, c.day, c.hour})) << c.julian;
  }
}

TEST(DatafileCalendar, SecondsRoundingUpCarryIntoTheNextDay) {
  double jd = 0;
  ASSERT_EQ(datafile_cal2julian(true, 2011, 12, 31, 23, 59, 59, jd), 1);
  bool era;
  int y, mo, d, h, mi, s;
  // 23:59:59.8 rounds to the next full second, which must carry through minute, hour, day, month
  // and year. A double of this size still resolves well under a millisecond, so the offset is not
  // lost.
  datafile_julian2cal(era, y, mo, d, h, mi, s, jd + 0.8 / 86400.0);
  EXPECT_EQ((std::array<int, 6>{y, mo, d, h, mi, s}), (std::array<int, 6>{2012, 1, 1, 0, 0, 0}));
  datafile_julian2cal(era, y, mo, d, h, mi, s, jd + 0.3 / 86400.0);
  EXPECT_EQ((std::array<int, 6>{y, mo, d, h, mi, s}), (std::array<int, 6>{2011, 12, 31, 23, 59, 59}));
}

TEST(DatafileCalendar, RoundTripOverCenturiesAndEras) {
  int checked = 0;
  for (int year = 1; year <= 2400; year += 7)
    for (bool era : {true, false})
      for (int month = 1; month <= 12; ++month)
        for (int day : {1, 15, 28}) {
          double jd = 0;
          int hour = (year + month) % 24, minute = (year * 7) % 60, second = (day * 13) % 60;
          // Days 1, 15 and 28 occur in every month, so a skip here is not expected; the count at
          // the end keeps skips from hiding a failure.
          if (datafile_cal2julian(era, year, month, day, hour, minute, second, jd) != 1) continue;
          bool e2;
          int y, mo, d, h, mi, s;
          datafile_julian2cal(e2, y, mo, d, h, mi, s, jd);
          ASSERT_EQ((std::array<int, 7>{e2, y, mo, d, h, mi, s}),
                    (std::array<int, 7>{era, year, month, day, hour, minute, second}));
          ++checked;
        }
  // 343 years, 2 eras, 12 months and 3 days make 24696 combinations, so fewer than 700 may be
  // skipped.
  EXPECT_GT(checked, 24000);
}

}  // namespace
