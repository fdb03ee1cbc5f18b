/*
 * Reads wind records from several file layouts into 1-based arrays of times, speeds and
 * directions, and turns speed and direction into components. Station files are gathered year by
 * year in growing vectors and then copied out, while curve files are dispatched on their
 * extension. The conversion to components overwrites its inputs, so it must run once, after
 * reading; a second pass would treat components as speeds and angles. Input that cannot be used
 * ends in diag_print_error.
 */
#include "met/met_series.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/strings.hpp"
#include "common/time.hpp"
#include "flow/flow_vars.hpp"
#include "input/read_dataset.hpp"
#include "input/time_series.hpp"

namespace tav {

namespace {

// Radians per degree of the wind directions.
constexpr real kDegToRad = 0.017453292f;
// Missing-value marks of the station files and the tolerance of their test.
constexpr real kMissingDir = 999.0f, kMissingSpd = 99.0f, kMissingTol = 1e-4f;
// One hour as a day fraction: station lines this close outside the run are kept.
constexpr double kHourDays = 0.041667;

// Allocates exactly the number of values collected and shifts the index base, so v[0] lands in
// a(1).
void copy_out(const std::vector<real>& v, Array1<real>& a) {
  a = Array1<real>(static_cast<int>(v.size()));
  for (int i = 1; i <= a.size(); ++i) a(i) = v[static_cast<std::size_t>(i - 1)];
}

}  // namespace

double met_day_number(int year, int month, int day, int hour, int minute, int second) {
  // The time of day becomes a fraction, so 18:00:00 adds 64800 / 86400 = 0.75. Day numbers near
  // 45000 in single precision would be about 0.004 day apart, more than five minutes, hence the
  // double result.
  return time_julian_day(year, month, day) + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

double met_start_day() {
  const FlowVars::Settings& s = flow.settings;
  return met_day_number(s.start_year, s.start_month, s.start_day, s.start_hour, s.start_min, s.start_sec);
}

void met_read_station_file(const std::string& id, const std::string& folder, double start_day, double end_day, int& n,
                           Array1<real>& times, Array1<real>& spd, Array1<real>& dir, Array1<real>* pres) {
  int y0 = 0, y1 = 0, m = 0, d = 0;
  // Only the years are used; month and day are overwritten by the second call and then ignored. A
  // run from December into January opens both yearly files.
  time_day2cal(static_cast<int>(std::floor(start_day)), y0, m, d);
  time_day2cal(static_cast<int>(std::floor(end_day)), y1, m, d);
  if (y1 < y0) diag_print_error("No valid data found for Met Station: ", rtrim(id), " Remove station or replace with another");
  std::vector<real> t, s, w, p;
  for (int year = y0; year <= y1; ++year) {
    // Nothing is inserted between the parts, so the folder must end with its separator: "obs/",
    // "abc" and 2008 give "obs/abch2008.txt".
    const std::string name = rtrim(folder) + rtrim(id) + "h" + fmt_i0(year, 4, 4) + ".txt";
    CardFile cf;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(name, ec) || !cf.open(name))
      diag_print_error("Could not find Met Station File: ", name);
    std::string line;
    for (int k = 0; k < 2; ++k) cf.read_line(line);
    while (cf.read_line(line)) {
      int yr = 0, mo = 0, dy = 0, hr = 0, mi = 0;
      real wdir = 0, wspd = 0, skip = 0, pr = 0;
      ListReader rd(line);
      rd(yr)(mo)(dy)(hr)(mi)(wdir)(wspd);
      for (int k = 0; k < 5; ++k) rd(skip);
      rd(pr);
      if (!rd.ok()) break;  // the records end at a line that is not one
      if (std::fabs(wdir - kMissingDir) < kMissingTol || std::fabs(wspd - kMissingSpd) < kMissingTol) continue;
      const double day = met_day_number(yr, mo, dy, hr, mi, 0);
      // Leaves this year's file only, and relies on its lines being in time order; the outer loop
      // still moves on to any later year.
      if (day > end_day + kHourDays) break;
      if (day < start_day - kHourDays) continue;
      // The difference is taken in double before narrowing to real. A line half an hour before the
      // start would give -0.5 and is raised to 0.
      t.push_back(static_cast<real>(std::max(24.0 * (day - start_day), 0.0)));
      s.push_back(wspd);
      w.push_back(wdir);
      p.push_back(pr);
    }
  }
  if (t.empty()) diag_print_error("No valid data found for Met Station: ", rtrim(id), " Remove station or replace with another");
  n = static_cast<int>(t.size());
  copy_out(t, times);
  copy_out(s, spd);
  copy_out(w, dir);
  // Pressures are collected in any case, but handed over only when the caller passed an array for
  // them.
  if (pres) copy_out(p, *pres);
}

void met_read_speed_dir(const std::string& file, const std::string& path, const std::string& ext, int& n,
                        Array1<real>& times, Array1<real>& spd, Array1<real>& dir) {
  if (ext == "h5") {
    int nt = 0, ns = 0, nd = 0;
    // A negative result marks a failed read, and the chain stops at the first one, leaving the
    // later arrays unread.
    const bool ok = read_xmdf_property(file, path, "Times", nt, times) >= 0 &&
                    read_xmdf_property(file, path, "Magnitude", ns, spd) >= 0 &&
                    read_xmdf_property(file, path, "Direction", nd, dir) >= 0;
    if (!ok) diag_print_error("Could not read wind speed and direction curve: ", file, "  Path: " + path);
    n = std::min({nt, ns, nd});  // never more points than each array holds
    return;
  }
  if (ext == "tsd") {
    std::string title, label;
    int ncols = 0;
    double start = 0.0;
    Array2<real> values;
    read_tsd(file, title, label, ncols, n, start, times, values);
    if (ncols < 2)
      diag_print_error("Wind speed and direction need two value columns in TSD file: ", file,
                       "  Value columns: " + std::to_string(ncols));
    spd = Array1<real>(n);
    dir = Array1<real>(n);
    // Hours from the run's start to the file's start. A file that begins 6 hours early gives -6,
    // so its value at 21600 s ends up at 21600 / 3600 - 6 = 0. Earlier values keep negative times,
    // unlike the station lines.
    const double shift = 24.0 * (start - met_start_day());
    for (int i = 1; i <= n; ++i) {
      spd(i) = values(i, 1);
      dir(i) = values(i, 2);
      times(i) = static_cast<real>(times(i) / 3600.0 + shift);
    }
    return;
  }
  if (ext == "xys") {
    int n1 = 0, n2 = 0;
    Array1<real> t1;
    // The speed file's times go to t1 and are dropped. The series keeps those of the direction
    // file, so both files have to list the same times.
    read_xys(file, n1, t1, spd);
    read_xys(path, n2, times, dir);
    if (n1 != n2) diag_print_error("Time series length in wind speed and direction ", "  files do not match", "  " + file + ": " + std::to_string(n1), "  " + path + ": " + std::to_string(n2));
    // Equal negative counts would pass the comparison above; they become an empty series here.
    n = std::max(n2, 0);
    return;
  }
  n = 0;
  diag_print_error("Invalid file format for wind curve: ", file, "  Expected an h5, tsd or xys file");
}

void met_wind_components(int n, real f, real angle, View1<real> spd_x, View1<real> dir_y) {
  for (int i = 1; i <= n; ++i) {
    const real S = spd_x(i) * f;
    // (meteorological convention: the direction the wind blows from, clockwise from north)
    const real a = (dir_y(i) + 180.0f + angle) * kDegToRad;
    // Both inputs are overwritten here, which is why S and a are computed first. Speed 10 from the
    // west (270) with f = 1 and angle = 0 gives a = 450 degrees, so x = 10 and y = 0: the added
    // 180 makes the vector point where the wind goes.
    spd_x(i) = S * std::sin(a);
    dir_y(i) = S * std::cos(a);
  }
}

}  // namespace tav
