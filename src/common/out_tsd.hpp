// Writer of TSD time-series files (a "TIME_SERIES" line, a header line with title, units,
// column count, row count 0 and the start date-time, then one line per time), as the nested
// boundaries record the parent values they interpolate. Every call opens and closes the file,
// so a stopped run leaves only complete lines.
#pragma once
#include <string>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Creates (or replaces) the file with its keyword and header lines; ncols value columns (the
// header counts ncols + 1 with the time), nrows the row count of the header (0: the reader
// counts), jday the start as a day number (double, so that a start at any minute is kept).
void out_tsd_create(const std::string& file, const std::string& title, const std::string& units, int ncols,
                    int nrows, double jday);
// Appends one line: time [s] and values(1..n) (n < 0 counts as 0). A missing file stops the run.
void out_tsd_append(const std::string& file, int n, real time, const Array1<real>& values);

}  // namespace tav
