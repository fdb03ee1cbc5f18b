#include "common/time.hpp"

#include <chrono>
#include <cmath>
#include <ctime>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"

namespace tav {

TimeVars timevars;

double time_cpu() {
  timespec ts{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) == 0)
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

double time_clock() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

namespace {
double datetime_seconds(const TimeVars& t) {
  return static_cast<double>(t.hour) * 3600.0 + static_cast<double>(t.minute) * 60.0 +
         static_cast<double>(t.second) + static_cast<double>(t.msec) * 0.001 +
         static_cast<double>(time_julian_day(t.year, t.month, t.day)) * 86400.0;
}
}  // namespace

double time_datetime2sec() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t tt = system_clock::to_time_t(now);
  std::tm lt{};
  localtime_r(&tt, &lt);
  long long ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  if (ms < 0) ms += 1000;
  timevars.year = lt.tm_year + 1900;
  timevars.month = lt.tm_mon + 1;
  timevars.day = lt.tm_mday;
  timevars.utc_offset = static_cast<int>(lt.tm_gmtoff / 60);
  timevars.hour = lt.tm_hour;
  timevars.minute = lt.tm_min;
  timevars.second = lt.tm_sec;
  timevars.msec = static_cast<int>(ms);
  return datetime_seconds(timevars);
}

double time_datetime2sec(int year, int month, int day, int utc_offset, int hour, int minute, int second,
                         int msec) {
  timevars = TimeVars{year, month, day, utc_offset, hour, minute, second, msec};
  return datetime_seconds(timevars);
}

// Fliegel, H.F. and Van Flandern, T.C. (1968), Communications of the ACM 11(10), 657: the
// Julian day number in integer arithmetic with division truncating toward zero, shifted by
// 2415019 so that 30 December 1899 is day 0.
int time_julian_day(int year, int month, int day) {
  int c = (month - 14) / 12;
  return 1461 * (year + 4800 + c) / 4 + 367 * (month - 2 - 12 * c) / 12 - 3 * ((year + 4900 + c) / 100) / 4 +
         day - 2447094;
}

// The inverse of the same algorithm.
void time_day2cal(int n, int& year, int& month, int& day) {
  int a = n + 2483588;
  int b = (4 * a) / 146097;
  a = a - (146097 * b + 3) / 4;
  int i = 4000 * (a + 1) / 1461001;
  a = a - 1461 * i / 4 + 31;
  int j = 80 * a / 2447;
  day = a - 2447 * j / 80;
  int k = j / 11;
  month = j + 2 - 12 * k;
  year = 100 * (b - 49) + i + k;
}

void time_julian2cal(real t, int& year, int& month, int& day, int& hour, int& minute, int& second) {
  real whole = std::floor(t);
  time_day2cal(static_cast<int>(whole), year, month, day);
  real f = t - whole;
  real fh = 24.0f * f;
  hour = static_cast<int>(fh);
  real g = fh - std::floor(fh);
  real fm = 60.0f * g;
  minute = static_cast<int>(fm);
  real h = fm - std::floor(fm);
  second = static_cast<int>(60.0f * h);
}

void time_julian2cal(double t, int& year, int& month, int& day, int& hour, int& minute, int& second) {
  double whole = std::floor(t);
  long long s = std::llround((t - whole) * 86400.0);
  if (s >= 86400) {
    whole += 1.0;
    s -= 86400;
  }
  time_day2cal(static_cast<int>(whole), year, month, day);
  hour = static_cast<int>(s / 3600);
  minute = static_cast<int>(s / 60 % 60);
  second = static_cast<int>(s % 60);
}

void time_cal2julian(int year, int month, int day, int hour, int minute, int second, real& t) {
  t = static_cast<real>(time_julian_day(year, month, day));
  t = t + static_cast<real>(hour) / 24.0f;
  t = t + static_cast<real>(minute) / 1440.0f;
  t = t + static_cast<real>(second) / 86400.0f;
}

void time_yearday2cal(int year, int yday, int& month, int& day) {
  static const int kCum[12] = {31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
  static const int kCumLeap[12] = {31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
  if (yday == 0) {
    diag_print_error("Invalid Julien Day: ", " Year: " + std::to_string(year) + ", Julein day: " + std::to_string(yday));
  }
  // Every fourth year is a leap year here, without the century rule of the day numbers above;
  // the two calendars agree from 1901 to 2099.
  const int* cum = (year % 4 == 0) ? kCumLeap : kCum;
  month = 12;
  for (int m = 1; m <= 11; ++m) {
    if (cum[m - 1] >= yday) {
      month = m;
      break;
    }
  }
  day = yday - (month > 1 ? cum[month - 2] : 0);
}

real time_ramp_cos(real t, real dur) {
  // Without a ramp the forcing is full from the start (and 0/0 never arises).
  if (!(dur > 0.0f)) return 1.0f;
  real x = std::min(t, dur) / dur;
  return 0.5f - 0.5f * std::cos(3.1415927f * x);
}

namespace {
// Integer in columns a..b (from 1) of a fixed text; blanks are ignored, an empty field is 0.
int column_int(const std::string& s, int a, int b) {
  int v = 0;
  for (int i = a; i <= b && i <= static_cast<int>(s.size()); ++i) {
    char c = s[static_cast<std::size_t>(i - 1)];
    if (c >= '0' && c <= '9') v = 10 * v + (c - '0');
  }
  return v;
}
}  // namespace

void time_int2cal(long long stamp, int& year, int& month, int& day, int& hour, int& minute, int& second,
                  bool& year_only) {
  if (stamp < 9999) {
    year = static_cast<int>(stamp);
    month = day = hour = minute = second = 0;
    year_only = true;
    return;
  }
  year_only = false;
  minute = second = 0;
  std::string s = std::to_string(stamp);
  if (s.size() > 10) {
    diag_print_error("Invalid date stamp: ", " " + s, "  A date stamp has at most ten digits (YYYYMMDDHH)");
  }
  s.resize(10, ' ');
  if (stamp < 99999) {
    year = 2000;
    month = column_int(s, 1, 1);
    day = column_int(s, 2, 3);
    hour = column_int(s, 4, 5);
  } else if (stamp < 999999) {
    year = 2000;
    month = column_int(s, 1, 2);
    day = column_int(s, 3, 4);
    hour = column_int(s, 5, 6);
  } else if (stamp < 9999999) {
    year = 2000 + column_int(s, 1, 1);
    month = column_int(s, 2, 3);
    day = column_int(s, 4, 5);
    hour = column_int(s, 6, 7);
  } else if (stamp < 99999999) {
    int yy = column_int(s, 1, 2);
    // Two-digit years beyond 2030 are taken as the twentieth century.
    year = (2000 + yy > 2030) ? 1900 + yy : 2000 + yy;
    month = column_int(s, 3, 4);
    day = column_int(s, 5, 6);
    hour = column_int(s, 7, 8);
  } else {
    year = column_int(s, 1, 4);
    month = column_int(s, 5, 6);
    day = column_int(s, 7, 8);
    hour = column_int(s, 9, 10);
  }
}

std::string time_cal2str(int year, int month, int day) {
  return "  " + fmt_i(year, 4) + "-" + fmt_i0(month, 2, 2) + "-" + fmt_i0(day, 2, 2);
}

std::string time_cal2str(int year, int month, int day, int hour, int minute, int second) {
  return time_cal2str(year, month, day) + " " + fmt_i0(hour, 2, 2) + ":" + fmt_i0(minute, 2, 2) + ":" +
         fmt_i0(second, 2, 2);
}

std::string time_cal2str(int year, int month, int day, int hour, int minute, int second, int msec) {
  return time_cal2str(year, month, day, hour, minute, second) + "." + fmt_i0(msec, 3, 3);
}

namespace {
struct Parts {
  double d, h, m, r;
};
Parts split_seconds(double s) {
  Parts p{};
  p.d = std::trunc(s / 86400.0);
  p.h = std::trunc(s / 3600.0 - 24.0 * p.d);
  p.m = std::trunc(s / 60.0 - 1440.0 * p.d - 60.0 * p.h);
  p.r = s - 86400.0 * p.d - 3600.0 * p.h - 60.0 * p.m;
  return p;
}
}  // namespace

std::string time_sec2str(double s) {
  // A duration that is no number (a remaining time at zero speed) prints as overflowed fields.
  if (!std::isfinite(s)) return "***** days, ** hrs, ** min, ******* s";
  Parts p = split_seconds(s);
  double w = std::trunc(p.r);
  // Milliseconds rounded half away from zero; 59.9996 s prints as 60.000 s without a carry into
  // the minutes, so that the parts always add up to the duration.
  double ms = std::round((p.r - w) * 1000.0);
  std::string sec = fmt_f(w + ms * 0.001, 7, 3) + " s";
  // A whole number in a field; one that cannot be an integer (an infinite remaining time from a
  // zero speed, say) fills the field with asterisks like any other overflow.
  auto iw = [](double v, int width) {
    if (!std::isfinite(v) || std::fabs(v) > 1e17) return std::string(static_cast<std::size_t>(width), '*');
    return fmt_i(static_cast<long long>(v), width);
  };
  if (p.d > 0) return iw(p.d, 5) + " days, " + iw(p.h, 2) + " hrs, " + iw(p.m, 2) + " min, " + sec;
  if (p.h > 0) return iw(p.h, 2) + " hrs, " + iw(p.m, 2) + " min, " + sec;
  if (p.m <= 0) return sec;
  return iw(p.m, 2) + " min, " + sec;
}

void time_sec2parts(double s, int& days, int& hours, int& minutes, int& seconds, int& msec) {
  Parts p = split_seconds(s);
  if (!std::isfinite(s) || std::fabs(s) > 1e14) {
    days = hours = minutes = seconds = msec = 0;
    return;
  }
  days = static_cast<int>(p.d);
  hours = static_cast<int>(p.h);
  minutes = static_cast<int>(p.m);
  double w = std::trunc(p.r);
  seconds = static_cast<int>(w);
  msec = static_cast<int>(std::round((p.r - w) * 1000.0));
}

}  // namespace tav
