// Readers of the plain-text time-series files of the forcing: the XYS curve file (a keyword, an
// unused integer and the number of points, then x-y pairs read as one run) and the TSD file (an
// optional "TIME_SERIES" line, a header with title, label, column count, row count and start
// date-time, then one row per line: the time in seconds after the start and the values).
// Both read in free format, keep nothing between calls and stop the run on bad input, naming the
// file, the line and the value. Tables grow as their values arrive, so a count larger than the
// file fails at the first missing value without sizing anything.
#pragma once
#include <string>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Points of an XYS file: x is the model time [hrs], y the forcing value. n is the count of the
// header; 0 gives no points (the line after the header must still exist), a negative count stops
// the run naming the file and the count.
void read_xys(const std::string& file, int& n, Array1<real>& x, Array1<real>& y);

// A TSD file: title and label as read, the number of value columns (ncol - 1), the number of rows
// (counted up to the last non-blank line when the header gives 0 or less), the start date as a
// day number, the times [s after the start] and values(row, column).
void read_tsd(const std::string& file, std::string& title, std::string& label, int& ncols, int& nrows,
              real& start_date, Array1<real>& times, Array2<real>& values);
// The same with the start date in double precision, which keeps the hour of dates near day
// 45000 (a 32-bit day number there steps by 5.6 minutes).
void read_tsd(const std::string& file, std::string& title, std::string& label, int& ncols, int& nrows,
              double& start_date, Array1<real>& times, Array2<real>& values);

// A forcing series that ends before the run does holds its last value to the end of the run,
// which is seldom what the user meant: one warning naming the series (`what`: the file, and the
// dataset or curve inside it) and the time of its last point. `times` are model hours,
// ascending; a series without points, or a run without an end time, gives no warning.
void series_warn_end(const std::string& what, int n, const Array1<real>& times);

// Decodes a start date-time "MM/DD/YYYY HH:MM:SS" by its columns (blank fields are 0, so a date
// alone is midnight; the separator columns are not looked at). False when a field holds other
// than digits and blanks or a number out of its range (month 13, 31 April, hour 24).
bool tsd_decode_datetime(const std::string& text, int& year, int& month, int& day, int& hour, int& minute,
                         int& second);

}  // namespace tav
