#include "input/time_series.hpp"

#include <cctype>
#include <filesystem>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_vars.hpp"
#include "common/time.hpp"
#include "input/text_read.hpp"

namespace tav {

namespace {

// The file exists and is read whole; a missing one stops the run.
void open_series(const std::string& name, CardFile& cf, const char* unreadable) {
  if (!std::filesystem::exists(name)) diag_print_error("Could not find file: " + name);
  if (!cf.open(name)) diag_print_error(unreadable, name, "  The file cannot be opened");
}

constexpr int kMaxCountedRows = 1000000;  // rows counted at most when the header gives none

}  // namespace

void read_xys(const std::string& file, int& n, Array1<real>& x, Array1<real>& y) {
  const std::string name = rtrim(file);
  CardFile cf;
  open_series(name, cf, "Problem reading header of XYS file: ");

  // Header: a keyword (only its first three characters are kept, its value is not used), an
  // unused integer, the number of points; the rest of the line (a curve name) is ignored.
  std::string keyword;
  int unused = 0;
  n = 0;
  {
    ListReader r(cf);
    if (!text_read_item(r, keyword) || !text_read_item(r, unused) || !text_read_item(r, n))
      diag_print_error("Problem reading header of XYS file: ", name, text_read_failure(cf, r));
  }

  // A negative count is no count of points at all (a damaged or hand-edited header).
  if (n < 0)
    diag_print_error("Problem reading header of XYS file: ", name,
                     "  Line " + text_int(cf.line_number()) + ": the number of points is negative: " + text_int(n));

  // The pairs as one run from the line after the header, which is read even without points.
  std::vector<real> xs, ys;
  ListReader r(cf);
  if (r.status() == kReadEnd)
    diag_print_error("Problem reading data in XYS file: ", name, text_read_failure(cf, r));
  for (int k = 1; k <= n; ++k) {
    real a = 0, b = 0;
    if (!text_read_item(r, a) || !text_read_item(r, b)) {
      diag_print_error("Problem reading data in XYS file: ", name, text_read_failure(cf, r),
                       "  Point " + text_int(k) + " of " + text_int(n));
    }
    xs.push_back(a);
    ys.push_back(b);
  }
  const int np = static_cast<int>(xs.size());
  x.resize(np);
  y.resize(np);
  for (int k = 1; k <= np; ++k) {
    x(k) = xs[static_cast<std::size_t>(k - 1)];
    y(k) = ys[static_cast<std::size_t>(k - 1)];
  }
}

void series_warn_end(const std::string& what, int n, const Array1<real>& times) {
  const double end_hrs = static_cast<double>(run.stimet) / 3600.0;
  if (n <= 0 || end_hrs <= 0.0) return;
  const double last = times(n);
  // A last time within a second of the end reaches it.
  if (last >= end_hrs - 1.0 / 3600.0) return;
  diag_print_warning("Forcing series ends before the end of the run: " + what,
                     "  Last time: " + trim(fmt_f(last, 16, 4)) + " hrs, the run ends at " +
                         trim(fmt_f(end_hrs, 16, 4)) + " hrs",
                     "  Its last value is held from then on");
}

bool tsd_decode_datetime(const std::string& text, int& year, int& month, int& day, int& hour, int& minute,
                         int& second) {
  const std::string t = pad(text, 19);
  // Field of `len` columns from column `col` (1-based): digits, blanks ignored.
  auto field = [&](int col, int len, int& v) {
    v = 0;
    for (int i = col - 1; i < col - 1 + len; ++i) {
      const char c = t[static_cast<std::size_t>(i)];
      if (c == ' ') continue;
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
      v = 10 * v + (c - '0');
    }
    return true;
  };
  if (!field(1, 2, month) || !field(4, 2, day) || !field(7, 4, year) || !field(12, 2, hour) ||
      !field(15, 2, minute) || !field(18, 2, second))
    return false;
  if (year < 1 || month < 1 || month > 12 || hour > 23 || minute > 59 || second > 59) return false;
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  return day >= 1 && day <= last;
}

namespace {

// The TSD reader behind both forms of the start date: 32-bit (rstart) or 64-bit (dstart).
void tsd_read(const std::string& file, std::string& title, std::string& label, int& ncols, int& nrows,
              real* rstart, double* dstart, Array1<real>& times, Array2<real>& values) {
  const std::string name = rtrim(file);
  CardFile cf;
  open_series(name, cf, "Problem reading file: ");

  // An optional first line "TIME_SERIES"; otherwise the first line is the header.
  {
    std::string first;
    ListReader r(cf);
    if (!text_read_item(r, first)) diag_print_error("Problem reading file: ", name, text_read_failure(cf, r));
    if (first.compare(0, 11, "TIME_SERIES") != 0) cf.backspace();
  }

  // Header: title, label, ncol, nrows, start date-time. The date-time is quoted in the written
  // form; unquoted, its date and time are two items of the line and are joined again.
  int ncol = 0;
  nrows = 0;
  std::string datetime;
  {
    ListReader r(cf);
    r(title)(label)(ncol)(nrows)(datetime, 19);
    if (!r.ok()) diag_print_error("Problem reading header in TSD file: ", name, text_read_failure(cf, r));
    if (r.got() && !r.quoted() && r.line_has_item()) {
      std::string time_part;
      r(time_part);
      datetime = (datetime + " " + time_part).substr(0, 19);
    }
  }
  const int header_line = cf.line_number();
  if (ncol < 2) {
    diag_print_error("Invalid Number of Colums in TSD File: ", name, "  Must be equal or greater than 2",
                     "  Number of columns: " + text_int(ncol));
  }
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!tsd_decode_datetime(datetime, year, month, day, hour, minute, second)) {
    diag_print_error("Problem reading header in TSD file: ", name,
                     "  Line " + text_int(header_line) + ": start date and time \"" + datetime + "\"",
                     "  Expected MM/DD/YYYY HH:MM:SS");
  }
  if (rstart) time_cal2julian(year, month, day, hour, minute, second, *rstart);
  if (dstart) *dstart = time_julian_day(year, month, day) + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;

  // No row count: the rows run to the last non-blank line.
  if (nrows <= 0) {
    std::string line;
    int read = 0;
    nrows = 0;
    while (read < kMaxCountedRows && cf.read_line(line)) {
      ++read;
      if (line.find_first_not_of(" \t\r") != std::string::npos) nrows = read;
    }
    for (int i = 0; i < read; ++i) cf.backspace();
  }

  // Rows, one read each: the time, then ncol - 1 values.
  const int nval = ncol - 1;
  std::vector<real> ts, vs;
  for (int i = 1; i <= nrows; ++i) {
    ListReader r(cf);
    real t = 0;
    bool ok = text_read_item(r, t);
    if (ok) ts.push_back(t);
    for (int j = 1; ok && j <= nval; ++j) {
      real v = 0;
      ok = text_read_item(r, v);
      if (ok) vs.push_back(v);
    }
    if (!ok) {
      diag_print_error("Problem reading data in TSD file: ", name, "  at line " + text_int(header_line + i),
                       text_read_failure(cf, r), "  Row " + text_int(i) + " of " + text_int(nrows));
    }
  }

  ncols = nval;
  times.resize(nrows);
  values.resize(nrows, nval);
  for (int i = 1; i <= nrows; ++i) {
    times(i) = ts[static_cast<std::size_t>(i - 1)];
    for (int j = 1; j <= nval; ++j)
      values(i, j) = vs[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(nval) + static_cast<std::size_t>(j - 1)];
  }
}

}  // namespace

void read_tsd(const std::string& file, std::string& title, std::string& label, int& ncols, int& nrows,
              real& start_date, Array1<real>& times, Array2<real>& values) {
  tsd_read(file, title, label, ncols, nrows, &start_date, nullptr, times, values);
}

void read_tsd(const std::string& file, std::string& title, std::string& label, int& ncols, int& nrows,
              double& start_date, Array1<real>& times, Array2<real>& values) {
  tsd_read(file, title, label, ncols, nrows, nullptr, &start_date, times, values);
}

}  // namespace tav
