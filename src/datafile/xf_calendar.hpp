// Conversion between a calendar date and time and a Julian day (days from noon of 1 January
// 4713 before the common era), the form of reference times in model data files. Dates before
// 15 October 1582 are in the Julian calendar, later ones in the Gregorian calendar.
#pragma once
#include "datafile/xf_frame.hpp"

namespace tav {

// era: true for the common era, false for years before it (year counted within the era).
// Returns 1, or XF_FAILURE (julian untouched) for a date or time that does not exist: year 0,
// the days 5 to 14 October 1582 skipped by the reform, a month, day, hour, minute or second out
// of range.
xid datafile_cal2julian(bool era, int year, int month, int day, int hour, int minute, int second, double& julian);
// The calendar date and time of a Julian day, rounded to the nearest second; returns 1.
xid datafile_julian2cal(bool& era, int& year, int& month, int& day, int& hour, int& minute, int& second,
                        double julian);

}  // namespace tav
