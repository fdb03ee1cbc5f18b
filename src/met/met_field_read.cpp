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

// Reads ni x nj values in free format, first index fastest, going on over as many lines as they
// take: the read's status.
int read_values(CardFile& f, int ni, int nj, Array2<real>& a, real scale) {
  ListReader rd(f);
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      real v = 0.0f;
      rd(v);
      if (!rd.ok()) return rd.status();
      a(i, j) = v * scale;
    }
  rd.finish();
  return kReadOk;
}

// The Oceanweather record header: false when it is missing or its date cannot be read.
bool ow_header(CardFile& f, real& time) {
  std::string line;
  if (!f.read_line(line)) return false;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  if (!(met_fixed_value(line, 69, 4, y) && met_fixed_value(line, 73, 2, mo) && met_fixed_value(line, 75, 2, d) &&
        met_fixed_value(line, 77, 2, h) && met_fixed_value(line, 79, 2, mi)))
    return false;
  time = static_cast<real>(24.0 * time_julian_day(y, mo, d) + h + mi / 60.0 - start_hours());
  return true;
}

[[noreturn]] void malformed(const CardFile& f, const char* what) {
  diag_print_error(what, "  File: " + f.name(), "  Line: " + std::to_string(f.line_number()));
}

// One value per line for ni x nj points, second index fastest: kReadOk, kReadEnd at the end of
// the file; a malformed line stops the run.
int read_column(CardFile& f, int ni, int nj, Array2<real>& a, const char* what) {
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      ListReader rd(f);
      real v = 0.0f;
      rd(v);
      if (rd.status() == kReadEnd) return kReadEnd;
      if (!rd.ok()) malformed(f, what);
      rd.finish();
      a(i, j) = v;
    }
  return kReadOk;
}

}  // namespace

int met_read_ow_wind(CardFile& f, int ni, int nj, real& time, Array2<real>& u, Array2<real>& v) {
  if (!f.is_open()) return kOwClosed;
  int status = 0;
  if (!ow_header(f, time)) {
    status = -1;
    diag_print_warning("End of Oceanweather Wind File Reached");
  } else if (read_values(f, ni, nj, u, 1.0f) != kReadOk) {
    status = -2;
  } else if (read_values(f, ni, nj, v, 1.0f) != kReadOk) {
    status = -3;
  }
  if (status == 0) return 0;
  if (status < -1) diag_print_warning("Missing data in Oceanweather Wind File");
  f.close();
  return status;
}

int met_read_ow_pres(CardFile& f, int ni, int nj, real& time, Array2<real>& p) {
  if (!f.is_open()) return kOwClosed;
  int status = 0;
  if (!ow_header(f, time)) {
    status = -1;
    diag_print_warning("End of Oceanweather Pressure File Reached");
  } else if (read_values(f, ni, nj, p, kPaPerMb) != kReadOk) {
    status = -2;
    diag_print_warning("Missing data in Oceanweather Pressure File");
  }
  if (status != 0) f.close();
  return status;
}

int met_read_single(CardFile& f, int ni, int nj, real& time, real dt, Array2<real>& u, Array2<real>& v,
                    Array2<real>& p) {
  time += dt;
  if (!f.is_open()) return 0;
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      ListReader rd(f);
      real a = 0.0f, b = 0.0f, c = 0.0f;
      rd(a)(b)(c);
      if (rd.status() == kReadEnd) {
        f.close();
        diag_print_warning("End of Meteorologic Single File Reached");
        return -1;
      }
      if (!rd.ok()) malformed(f, "Invalid format for Meteorologic Single File");
      rd.finish();
      u(i, j) = a;
      v(i, j) = b;
      p(i, j) = c;
    }
  return 0;
}

int met_read_fleet(CardFile& f, int ni, int nj, real& time, Array2<real>& u, Array2<real>& v) {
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
  if (read_column(f, ni, nj, u, "Invalid format for Meteorologic Fleet File") == kReadEnd) return end();
  if (read_column(f, ni, nj, v, "Invalid format for Meteorologic Fleet File") == kReadEnd) return end();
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
