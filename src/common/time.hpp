// Clocks and calendar: processor and wall-clock time for the run's timing lines, calendar dates
// as day numbers, the cosine ramp that eases the forcing in at the start of a run, compact date
// stamps, and the texts in which dates and durations are printed.
//
// Day numbers count days from 30 December 1899 (day 0) in the Gregorian calendar, i.e. the
// Julian day number minus 2415019. Whole day numbers are integers; a day number with the time of
// day as its fraction is a 32-bit real (a resolution of a few minutes at present-day dates);
// wall-clock instants are 64-bit seconds from the start of day 0.
#pragma once
#include <string>

#include "base/types.hpp"

namespace tav {

// The last date and time handed to or read by time_datetime2sec.
struct TimeVars {
  int year = 0;
  int month = 0;
  int day = 0;
  int utc_offset = 0;   // offset of local time from UTC [min]; kept, not used in the sums
  int hour = 0;
  int minute = 0;
  int second = 0;
  int msec = 0;         // milliseconds
};
extern TimeVars timevars;

// Processor time used by the process [s].
double time_cpu();
// A monotonic system tick counter divided by its rate [s].
double time_clock();
// Wall-clock seconds from the start of day 0 of the current local date and time; the date and
// time are kept in `timevars`.
double time_datetime2sec();
// The same for a given date and time (kept in `timevars`); the UTC offset is not applied.
double time_datetime2sec(int year, int month, int day, int utc_offset, int hour, int minute, int second,
                         int msec);

// Day number of a Gregorian date (Fliegel and Van Flandern 1968, integer arithmetic).
int time_julian_day(int year, int month, int day);
// Gregorian date of a day number (the inverse formula of Fliegel and Van Flandern).
void time_day2cal(int n, int& year, int& month, int& day);
// Date and time of day of a real day number (32-bit arithmetic).
void time_julian2cal(real t, int& year, int& month, int& day, int& hour, int& minute, int& second);
// The same for a double-precision day number, to the nearest second.
void time_julian2cal(double t, int& year, int& month, int& day, int& hour, int& minute, int& second);
// Real day number of a date and time of day (32-bit arithmetic).
void time_cal2julian(int year, int month, int day, int hour, int minute, int second, real& t);
// Month and day of a day of the year. Every year divisible by 4 counts as a leap year here.
// Day 0 is a fatal error; a day beyond the end of November falls in December, a negative one
// in January.
void time_yearday2cal(int year, int yday, int& month, int& day);
// Ramp factor 0.5 - 0.5 cos(pi min(t,T)/T): 0 at t = 0, 1 from t = T on. T > 0, same unit as t.
real time_ramp_cos(real t, real dur);
// Decodes a compact date stamp of up to ten digits (year only below 9999; then MDDHH, MMDDHH,
// YMMDDHH, YYMMDDHH or YYYYMMDDHH). A stamp of more than ten digits is a fatal error.
void time_int2cal(long long stamp, int& year, int& month, int& day, int& hour, int& minute, int& second,
                  bool& year_only);
// "  YYYY-MM-DD" (12 characters).
std::string time_cal2str(int year, int month, int day);
// "  YYYY-MM-DD hh:mm:ss" (22 characters).
std::string time_cal2str(int year, int month, int day, int hour, int minute, int second);
// "  YYYY-MM-DD hh:mm:ss.mmm" (25 characters).
std::string time_cal2str(int year, int month, int day, int hour, int minute, int second, int msec);
// A duration as text: "ddddd days, hh hrs, mm min, sss.sss s" with the leading parts left out
// when they are zero (the days, then the hours; minutes only with hours or more).
std::string time_sec2str(double s);
// A duration split into days, hours, minutes, whole seconds and milliseconds.
void time_sec2parts(double s, int& days, int& hours, int& minutes, int& seconds, int& msec);

}  // namespace tav
