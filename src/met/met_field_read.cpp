#include "met/met_field_read.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/time.hpp"
#include "met/met_series.hpp"
#include "met/met_vars.hpp"

namespace tav {

namespace {

// Status of a reader meeting a closed Oceanweather file.
constexpr int kOwClosed = -4;
// Radians per degree of the fleet directions.
constexpr real kDegToRad = 0.017453292f;
// Pa per millibar.
constexpr real kPaPerMb = 100.0f;
// Hours between Blended Sea Winds snapshots, and snapshots per file.
constexpr int kBswStepHrs = 6, kBswPairs = 4;

// The run's start in hours from day 0, in double precision: header times are differences of two
// large hour counts, which single precision holds only to 3.75 minutes.
double start_hours() { return 24.0 * met_start_day(); }

std::string num(real v) { return trim(fmt_es(v, 14, 4)); }

// A value of node (i, j) of a record that the run cannot use stops it naming file, line and node.
[[noreturn]] void bad_value(const CardFile& f, const std::string& kind, int i, int j, const std::string& what) {
  diag_print_error("Invalid value in " + kind + ": " + what, "  File: " + f.name(),
                   "  Line: " + std::to_string(f.line_number()),
                   "  Node: row " + std::to_string(i) + ", column " + std::to_string(j));
}

bool is_undef(real v, real undef) { return std::fabs(v - undef) <= 0.001f; }

// The wind of a node: both components numbers, and unless one is the undefined marker a speed
// of 0 to 100 m/s (stress files: any stress). A u component alone is checked as read (its v is
// not known yet): its size bounds the speed.
void check_wind(const CardFile& f, const std::string& kind, const MetFieldLimits& lim, int i, int j, real u,
                real v, bool v_known) {
  if (!std::isfinite(u) || (v_known && !std::isfinite(v)))
    bad_value(f, kind, i, j, "wind component not a number: " + num(v_known ? v : u));
  if (lim.stress || is_undef(u, lim.wind_undef) || (v_known && is_undef(v, lim.wind_undef))) return;
  const real speed = v_known ? std::hypot(u, v) : std::fabs(u);
  if (speed > kMetWindMax)
    bad_value(f, kind, i, j,
              "wind speed " + num(speed) + " m/s outside " + met_wind_range() + " (x " + num(u) +
                  (v_known ? ", y " + num(v) : std::string()) + ")");
}

void check_press(const CardFile& f, const std::string& kind, const MetFieldLimits& lim, int i, int j, real p) {
  if (is_undef(p, lim.press_undef)) return;
  if (!(p >= kMetPressLo && p <= kMetPressHi))
    bad_value(f, kind, i, j, "pressure " + num(p) + " Pa outside " + met_press_range());
}

// Reads ni x nj values in free format, first index fastest, going on over as many lines as they
// take, each checked by check(i, j, value) as it is read: the read's status.
template <class Check>
int read_values(CardFile& f, int ni, int nj, Array2<real>& a, real scale, const Check& check) {
  ListReader rd(f);
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      real v = 0.0f;
      rd(v);
      if (!rd.ok()) return rd.status();
      a(i, j) = v * scale;
      check(i, j, a(i, j));
    }
  rd.finish();
  return kReadOk;
}

// A record cut short: the file ends, or a value cannot be read, inside it.
[[noreturn]] void cut_short(const CardFile& f, const char* message, const std::string& what) {
  diag_print_error(message, "  File: " + f.name(), "  Line: " + std::to_string(f.line_number()), "  " + what);
}

// The Oceanweather record header: false at the end of the file (blank lines at its end
// included); a header line whose date cannot be read stops the run naming file and line.
bool ow_header(CardFile& f, real& time, const char* kind) {
  std::string line;
  do {
    if (!f.read_line(line)) return false;
  } while (trim(line).empty());
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  if (!(met_fixed_value(line, 69, 4, y) && met_fixed_value(line, 73, 2, mo) && met_fixed_value(line, 75, 2, d) &&
        met_fixed_value(line, 77, 2, h) && met_fixed_value(line, 79, 2, mi)))
    diag_print_error(std::string("Problem reading the record header of the ") + kind, "  File: " + f.name(),
                     "  Line " + std::to_string(f.line_number()) + ": " + rtrim(line),
                     "  Expected the date YYYYMMDDHHMM in columns 69 to 80");
  time = static_cast<real>(24.0 * time_julian_day(y, mo, d) + h + mi / 60.0 - start_hours());
  return true;
}

[[noreturn]] void malformed(const CardFile& f, const char* what) {
  diag_print_error(what, "  File: " + f.name(), "  Line: " + std::to_string(f.line_number()));
}

// One value per line for ni x nj points, second index fastest, each checked by check(i, j, v);
// a malformed line, or the end of the file before the last point, stops the run.
template <class Check>
void read_column(CardFile& f, int ni, int nj, Array2<real>& a, const char* what, const Check& check) {
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      ListReader rd(f);
      real v = 0.0f;
      rd(v);
      if (rd.status() == kReadEnd)
        cut_short(f, what, "The file ends inside a record, at row " + std::to_string(i) + ", column " +
                               std::to_string(j) + " of " + std::to_string(ni) + " x " + std::to_string(nj));
      if (!rd.ok()) malformed(f, what);
      rd.finish();
      a(i, j) = v;
      check(i, j, v);
    }
}

}  // namespace

int met_read_ow_wind(CardFile& f, int ni, int nj, real& time, Array2<real>& u, Array2<real>& v,
                     const MetFieldLimits& lim) {
  static const std::string kind = "Oceanweather Wind File";
  if (!f.is_open()) return kOwClosed;
  if (!ow_header(f, time, kind.c_str())) {
    diag_print_warning("End of Oceanweather Wind File Reached");
    f.close();
    return -1;
  }
  // A record cut short: the forcing would stop in the middle of the run without saying why.
  auto missing = [&f, ni, nj](const char* which) {
    cut_short(f, "Missing data in Oceanweather Wind File",
              std::string("The record ends before its ") + std::to_string(ni) + " x " + std::to_string(nj) + " " +
                  which + " values");
  };
  if (read_values(f, ni, nj, u, 1.0f, [&](int i, int j, real a) { check_wind(f, kind, lim, i, j, a, 0.0f, false); }) !=
      kReadOk)
    missing("x");
  if (read_values(f, ni, nj, v, 1.0f,
                  [&](int i, int j, real b) { check_wind(f, kind, lim, i, j, u(i, j), b, true); }) != kReadOk)
    missing("y");
  return 0;
}

int met_read_ow_pres(CardFile& f, int ni, int nj, real& time, Array2<real>& p, const MetFieldLimits& lim) {
  static const std::string kind = "Oceanweather Pressure File";
  if (!f.is_open()) return kOwClosed;
  if (!ow_header(f, time, kind.c_str())) {
    diag_print_warning("End of Oceanweather Pressure File Reached");
    f.close();
    return -1;
  }
  if (read_values(f, ni, nj, p, kPaPerMb, [&](int i, int j, real a) { check_press(f, kind, lim, i, j, a); }) !=
      kReadOk)
    cut_short(f, "Missing data in Oceanweather Pressure File",
              "The record ends before its " + std::to_string(ni) + " x " + std::to_string(nj) + " pressures");
  return 0;
}

int met_read_single(CardFile& f, int ni, int nj, real& time, real dt, Array2<real>& u, Array2<real>& v,
                    Array2<real>& p, const MetFieldLimits& lim) {
  static const std::string kind = "Meteorologic Single File";
  time += dt;
  if (!f.is_open()) return 0;
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      ListReader rd(f);
      real a = 0.0f, b = 0.0f, c = 0.0f;
      rd(a)(b)(c);
      if (rd.status() == kReadEnd) {
        // The end of the file between records ends the forcing; inside a record it is a
        // record cut short.
        if (i == 1 && j == 1 && !rd.got()) {
          f.close();
          diag_print_warning("End of Meteorologic Single File Reached");
          return -1;
        }
        cut_short(f, "Invalid format for Meteorologic Single File",
                  "The file ends inside a record, at row " + std::to_string(i) + ", column " + std::to_string(j) +
                      " of " + std::to_string(ni) + " x " + std::to_string(nj));
      }
      if (!rd.ok()) malformed(f, "Invalid format for Meteorologic Single File");
      rd.finish();
      check_wind(f, kind, lim, i, j, a, b, true);
      if (!std::isfinite(c)) bad_value(f, kind, i, j, "pressure not a number: " + num(c));
      check_press(f, kind, lim, i, j, c);
      u(i, j) = a;
      v(i, j) = b;
      p(i, j) = c;
    }
  return 0;
}

int met_read_fleet(CardFile& f, int ni, int nj, real& time, Array2<real>& u, Array2<real>& v,
                   const MetFieldLimits& lim) {
  static const std::string kind = "Meteorologic Fleet File";
  auto end = [&f]() {
    f.close();
    diag_print_warning("End of Meteorologic Fleet File Reached");
    return -1;
  };
  if (!f.is_open()) return -1;
  std::string line;
  if (!f.read_line(line)) return end();
  int y = 0, mo = 0, d = 0, h = 0;
  if (!(met_fixed_value(line, 1, 4, y) && met_fixed_value(line, 5, 2, mo) && met_fixed_value(line, 7, 2, d) &&
        met_fixed_value(line, 9, 2, h))) {
    // A last line of blanks is the end of the file, not a malformed header.
    if (trim(line).empty() && f.at_end()) return end();
    malformed(f, "Invalid format for Meteorologic Fleet File");
  }
  time = static_cast<real>(24.0 * time_julian_day(y, mo, d) + h - start_hours());
  // Speeds of 0 to 100 m/s (or the undefined marker); directions any number.
  read_column(f, ni, nj, u, "Invalid format for Meteorologic Fleet File", [&](int i, int j, real w) {
    if (!std::isfinite(w)) bad_value(f, kind, i, j, "wind speed not a number: " + num(w));
    if (!is_undef(w, lim.wind_undef) && !(w >= 0.0f && w <= kMetWindMax))
      bad_value(f, kind, i, j, "wind speed " + num(w) + " m/s outside " + met_wind_range());
  });
  read_column(f, ni, nj, v, "Invalid format for Meteorologic Fleet File", [&](int i, int j, real th) {
    if (!std::isfinite(th)) bad_value(f, kind, i, j, "wind direction not a number: " + num(th));
  });
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      const real w = u(i, j), th = v(i, j) * kDegToRad;
      u(i, j) = -w * std::sin(th);
      v(i, j) = -w * std::cos(th);
    }
  return 0;
}

namespace {
template <class T>
bool fixed_value(const std::string& line, int col, int width, T& v) {
  if (static_cast<int>(line.size()) < col) return false;
  const std::string field = trim(line.substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(width)));
  if (field.empty()) return false;
  ListReader rd(field);
  rd(v);
  return rd.ok() && !rd.line_has_item();
}
}  // namespace

bool met_fixed_value(const std::string& line, int col, int width, int& v) { return fixed_value(line, col, width, v); }
bool met_fixed_value(const std::string& line, int col, int width, real& v) { return fixed_value(line, col, width, v); }

std::string met_bsw_name(const std::string& name, real time) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  time_julian2cal(met_start_day() + static_cast<double>(time) / 24.0, y, mo, d, h, mi, s);
  std::string n = name.size() < 10 ? pad(name, 10) : name;
  n.replace(2, 8, fmt_i0(y, 4, 4) + fmt_i0(mo, 2, 2) + fmt_i0(d, 2, 2));
  return rtrim(n);
}

int met_read_bsw(const std::string& folder, const std::string& name, real time, Array1<real>& u, Array1<real>& v,
                 int n) {
  const std::string file = rtrim(folder) + met_bsw_name(name, time);
  diag_print_message(" Reading Blended Sea Winds File: " + file);
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  time_julian2cal(met_start_day() + static_cast<double>(time) / 24.0, y, mo, d, h, mi, s);
  std::ifstream in(file, std::ios::binary);
  if (!in) return 1;
  u = Array1<real>(n);
  v = Array1<real>(n);
  const std::uint32_t bytes = static_cast<std::uint32_t>(n) * 4u;
  // One record: big-endian byte count, the reals (big-endian), the count again.
  auto be32 = [&in](std::uint32_t& w) {
    std::array<unsigned char, 4> b{};
    if (!in.read(reinterpret_cast<char*>(b.data()), 4)) return false;
    w = (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
    return true;
  };
  auto record = [&](Array1<real>& a) {
    std::uint32_t len = 0, tail = 0;
    if (!be32(len) || len != bytes) return false;
    for (int i = 1; i <= n; ++i) {
      std::uint32_t w = 0;
      if (!be32(w)) return false;
      float x = 0.0f;
      static_assert(sizeof(float) == sizeof(std::uint32_t));
      std::memcpy(&x, &w, 4);
      a(i) = x;
    }
    return be32(tail) && tail == bytes;
  };
  for (int k = 1; k <= kBswPairs; ++k) {
    if (!record(u) || !record(v)) return 1;
    if (kBswStepHrs * (k - 1) >= h || k == kBswPairs) break;
  }
  return 0;
}

}  // namespace tav
