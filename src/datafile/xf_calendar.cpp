// Calendar conversion after the classic Julian-day algorithms (Meeus, Astronomical Algorithms,
// ch. 7; Press et al., Numerical Recipes, julday/caldat).
#include "datafile/xf_calendar.hpp"

#include <cmath>

namespace tav {

namespace {

constexpr double kGregorianStart = 588829.0;  // 15 October 1582 as day + 31 * (month + 12 * year)
constexpr long kGregorianDay = 2299161;       // its Julian day number

// Astronomical year y (1 before the common era is 0) in the calendar in force on that date.
bool is_leap(int y, bool gregorian) {
  if (y % 4 != 0) return false;
  if (!gregorian) return true;
  return y % 100 != 0 || y % 400 == 0;
}

int days_in_month(int y, int month, bool gregorian) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && is_leap(y, gregorian)) return 29;
  return days[month - 1];
}

// Calendar date of the civil day that begins at midnight before Julian day z + 0.5.
void date_of_day(long z, int& y, int& month, int& day) {
  double a = static_cast<double>(z);
  if (z >= kGregorianDay) {
    double alpha = std::floor((a - 1867216.0 - 0.25) / 36524.25);
    a = a + 1.0 + alpha - std::floor(0.25 * alpha);
  }
  double b = a + 1524.0;
  double c = std::floor((b - 2439870.0 - 122.1) / 365.25 + 6680.0);
  double d = std::floor(365.25 * c);
  double e = std::floor((b - d) / 30.6001);
  day = static_cast<int>(std::floor(b - d - std::floor(30.6001 * e)));
  month = static_cast<int>(e) - 1;
  if (month > 12) month -= 12;
  y = static_cast<int>(c) - 4715;
  if (month > 2) y -= 1;
}

}  // namespace

xid datafile_cal2julian(bool era, int year, int month, int day, int hour, int minute, int second, double& julian) {
  if (year < 1) return XF_FAILURE;
  if (era && year == 1582 && month == 10 && day >= 5 && day <= 14) return XF_FAILURE;
  const int y = era ? year : 1 - year;
  if (month < 1 || month > 12) return XF_FAILURE;
  const bool gregorian = day + 31.0 * (month + 12.0 * y) >= kGregorianStart;
  if (day < 1 || day > days_in_month(y, month, gregorian)) return XF_FAILURE;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return XF_FAILURE;

  double jy, jm;
  if (month > 2) {
    jy = y;
    jm = month + 1;
  } else {
    jy = y - 1;
    jm = month + 13;
  }
  double jd = std::floor(365.25 * jy) + std::floor(30.6001 * jm) + day + 1720995.0;
  if (gregorian) {
    double a = std::floor(0.01 * jy);
    jd = jd + 2.0 - a + std::floor(0.25 * a);
  }
  double f = hour / 24.0 - 0.5;
  if (f < 0.0) {
    f += 1.0;
    jd -= 1.0;
  }
  julian = jd + f + (minute + second / 60.0) / 60.0 / 24.0;
  return 1;
}

xid datafile_julian2cal(bool& era, int& year, int& month, int& day, int& hour, int& minute, int& second,
                        double julian) {
  // The civil day begins at midnight, half a Julian day before the day number changes; the
  // reform is tested on the civil day, so that the morning of 15 October 1582 is Gregorian.
  const double shifted = julian + 0.5;
  long z = static_cast<long>(std::floor(shifted));
  double frac = shifted - std::floor(shifted);

  int y = 0;
  date_of_day(z, y, month, day);

  const double h = 24.0 * frac;
  hour = static_cast<int>(std::floor(h));
  minute = static_cast<int>(std::floor((h - hour) * 60.0));
  const double s = ((h - hour) * 60.0 - minute) * 60.0;
  second = static_cast<int>(std::floor(s));
  if (s - std::floor(s) > 0.5) second += 1;
  if (second >= 60) {
    second = 0;
    minute += 1;
  }
  if (minute >= 60) {
    minute = 0;
    hour += 1;
  }
  if (hour >= 24) {
    // Rounded up to midnight: the date is that of the next civil day, month and year included.
    hour = 0;
    date_of_day(z + 1, y, month, day);
  }
  if (y <= 0) y -= 1;  // no year 0: 1 before the common era follows 1 of the common era
  era = y > 0;
  year = era ? y : -y;
  return 1;
}

}  // namespace tav
