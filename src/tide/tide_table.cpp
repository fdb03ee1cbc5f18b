// The constituent list, the yearly lookup, and tide_fac_compute.
#include <cmath>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "tide/tide_const.hpp"

namespace tav {

namespace {

// Supplies tidal constituent speeds, nodal factors and equilibrium arguments by two separate
// routes that share one constituent list. One fills a table with the list and overlays the stored
// row of the requested year, after which names can be looked up in it. The other works the factors
// out from astronomical arguments for a given start and run length, and returns them in the order
// of the caller's names.
struct Constituent {
  const char* name;  // as the tables hold it (6 characters at most)
  float speed;       // angular speed [deg/h]
  int species;       // cycles a day; 0 long-period
};

// Position is the key here: the columns of the yearly tables, the results of tide_astro_values and
// the test for entry 16 all count in this order, so reordering entries would pair names with the
// wrong factors.
constexpr Constituent kList[kTideNcon] = {
    {"M2", 28.9841042f, 2},  {"S2", 30.0f, 2},         {"N2", 28.4397295f, 2},   {"K1", 15.0410686f, 1},
    {"M4", 57.9682084f, 4},  {"O1", 13.9430356f, 1},   {"M6", 86.9523127f, 6},   {"MK3", 44.0251729f, 3},
    {"S4", 60.0f, 4},        {"MN4", 57.4238337f, 4},  {"NU2", 28.5125831f, 2},  {"S6", 90.0f, 6},
    {"MU2", 27.9682084f, 2}, {"2N2", 27.8953548f, 2},  {"OO1", 16.1391017f, 1},  {"LDA2", 29.4556253f, 2},
    {"S1", 15.0f, 1},        {"M1", 14.4966939f, 1},   {"J1", 15.5854433f, 1},   {"MM", 0.5443747f, 0},
    {"SSA", 0.0821373f, 0},  {"SA", 0.0410686f, 0},    {"MSF", 1.0158958f, 0},   {"MF", 1.0980331f, 0},
    {"RHO1", 13.4715145f, 1}, {"Q1", 13.3986609f, 1},  {"T2", 29.9589333f, 2},   {"R2", 30.0410667f, 2},
    {"2Q1", 12.8542862f, 1}, {"P1", 14.9589314f, 1},   {"2SM2", 31.0158958f, 2}, {"M3", 43.4761563f, 3},
    {"L2", 29.5284789f, 2},  {"2MK3", 42.9271398f, 3}, {"K2", 30.0821373f, 2},   {"M8", 115.9364166f, 8},
    {"MS4", 58.9841042f, 4},
};

// The result still points into the caller's characters, so it must not outlive them; a name of
// blanks only becomes empty.
std::string_view rtrim_view(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Day of the year of a date, with the leap rule of every fourth year.
int day_of_year(int year, int month, int day) {
  static constexpr int kCum[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  int d = kCum[(month - 1) % 12] + day;
  // The cumulative table is for a common year, so 1 March 2024 gives 59 + 1 + 1 = 61.
  if (year % 4 == 0 && month > 2) d += 1;
  return d;
}

}  // namespace

void tide_const_table(int year, TideTable& t) {
  t.name.resize(kTideNcon);
  t.speed.resize(kTideNcon);
  t.species.resize(kTideNcon);
  t.nodal.resize(kTideNcon);
  t.eqarg.resize(kTideNcon);
  for (int k = 1; k <= kTideNcon; ++k) {
    t.name(k) = kList[k - 1].name;
    t.speed(k) = kList[k - 1].speed;
    t.species(k) = kList[k - 1].species;
    t.nodal(k) = 1.0f;
    t.eqarg(k) = 0.0f;
  }
  // No interpolation between years and no clamping: a year without a row keeps 1.0 and 0.0.
  for (int row = 0; row < kTideNyears; ++row)
    if (kTideYearF[row][0] == static_cast<float>(year))
      for (int k = 1; k <= kTideNcon; ++k) {
        // Column 0 holds the year, which lets the 1-based k index the row directly.
        t.nodal(k) = kTideYearF[row][k];
        t.eqarg(k) = kTideYearVu[row][k];
      }
}

// Returns the 1-based position, or 0 when nothing matches; callers must test for 0 before
// indexing.
int tide_const_index(const TideTable& t, std::string_view name) {
  const std::string_view want = rtrim_view(name.substr(0, 6));
  for (int k = 1; k <= t.name.size(); ++k)
    if (rtrim_view(t.name(k)) == want) return k;
  return 0;
}

void tide_fac_compute(int year, int month, int day, real hour, real days, const std::vector<std::string>& names,
                      Array1<real>& speed, Array1<real>& f, Array1<real>& vu) {
  console_line(" TIDAL FACTORS STARTING:  HR-" + fmt_f(hour, 5, 2) + ",  DAY-" + fmt_i(day, 3) +
                     ",  MONTH-" + fmt_i(month, 3) + "  YEAR-" + fmt_i(year, 5));
  console_line(" FOR A RUN LASTING " + fmt_f(days, 8, 2) + " DAYS");
  const int yday = day_of_year(year, month, day);
  // V0 at the start of the period; f and u at its middle (same day number, hour advanced).
  const TideAstro start = tide_astro_args(year, yday, hour);
  // Half the run in hours is 12 times its days: a 30-day run from hour 6 gives 366, passed on
  // without rolling over the day.
  const TideAstro mid = tide_astro_args(year, yday, static_cast<double>(hour) + 12.0 * static_cast<double>(days));
  Array1<double> fd, vud;
  tide_astro_values(start, mid, 0.0, fd, vud);
  const int n = static_cast<int>(names.size());
  speed.resize(n);
  f.resize(n);
  vu.resize(n);
  for (int i = 1; i <= n; ++i) {
    const std::string_view want = rtrim_view(std::string_view(names[i - 1]).substr(0, 8));
    int found = 0;
    for (int k = 1; k <= kTideNcon && !found; ++k) {
      // Entry 16 answers only to LAMBDA2 here, not to the LDA2 of the list.
      const std::string_view have = k == 16 ? std::string_view("LAMBDA2") : std::string_view(kList[k - 1].name);
      if (have == want) found = k;
    }
    // The indexing below uses found - 1, so it relies on this call not returning.
    if (!found) diag_print_error("Constituent not found", "  Name: " + std::string(want));
    speed(i) = kList[found - 1].speed;
    f(i) = static_cast<real>(fd(found));
    vu(i) = static_cast<real>(vud(found));
  }
}

}  // namespace tav
