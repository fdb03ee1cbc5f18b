// Support routines of the projection package: spheroids, unit factors, packed angles, longitude
// range, ellipsoid series, latitude functions and iterations, and the steps every projection
// routine shares (its initialisation test, figure of the earth, messages and parameter lines).
#include <cmath>
#include <numbers>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "coords/proj_pkg.hpp"

namespace tav {

// State shared by the whole package. The routines below report a failure by setting work.error and
// write their lines when work.print_errors or work.print_params is 0. In this file
// proj_entry_ready alone puts the error back to 0.
ProjPkgVars proj_pkg;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kHalfPi = kPi / 2.0;
constexpr double kSecToRad = 4.848136811095359e-06;  // pi/648000
constexpr double kBadAngle = -999.0;                 // packed value out of range [arc seconds]
constexpr int kMaxIter = 15;
// In radians: on a radius of 6378137 m a last step of 1e-10 is about 0.6 mm on the ground.
constexpr double kTol = 1e-10;

// Spheroids by code: semi-major and semi-minor axes [m].
constexpr std::array<std::array<double, 2>, 20> kSpheroids{{
    {6378206.4, 6356583.8},         // 0 Clarke 1866
    {6378249.145, 6356514.86955},   // 1 Clarke 1880
    {6377397.155, 6356078.96284},   // 2 Bessel
    {6378157.5, 6356772.2},         // 3 International 1967
    {6378388.0, 6356911.94613},     // 4 International 1909
    {6378135.0, 6356750.519915},    // 5 WGS 72
    {6377276.3452, 6356075.4133},   // 6 Everest
    {6378145.0, 6356759.769356},    // 7 WGS 66
    {6378137.0, 6356752.31414},     // 8 GRS 1980
    {6377563.396, 6356256.91},      // 9 Airy
    {6377304.063, 6356103.039},     // 10 Modified Everest
    {6377341.89, 6356036.143},      // 11 Modified Airy
    {6376896.0, 6355834.8467},      // 12 Walbeck
    {6378155.0, 6356773.3205},      // 13 Southeast Asia
    {6378160.0, 6356774.719},       // 14 Australian National
    {6378245.0, 6356863.0188},      // 15 Krassovsky
    {6378270.0, 6356794.343479},    // 16 Hough
    {6378166.0, 6356784.283666},    // 17 Mercury 1960
    {6378150.0, 6356768.337303},    // 18 Modified Mercury 1968
    {6370997.0, 6370997.0},         // 19 sphere
}};

// factor[from][to]: 0 radians, 1 US survey feet, 2 metres, 3 arc seconds, 4 degrees; 0 none.
constexpr double kUnitFactor[5][5] = {
    {1.0, 0.0, 0.0, 206264.8062470963, 57.29577951308231},
    {0.0, 1.0, 0.3048006096012192, 0.0, 0.0},
    {0.0, 3.280833333333333, 1.0, 0.0, 0.0},
    {4.84813681109536e-06, 0.0, 0.0, 1.0, 0.0002777777777777778},
    {0.0174532925199433, 0.0, 0.0, 3600.0, 1.0},
};

std::string e25(double v) { return fmt_e(v, 25, 16); }

// Fills the package ellipsoid from a row and writes its nine lines.
void set_package_ellipsoid(int code, double a, double es) {
  ProjEllipsoid& el = proj_pkg.work.ellipsoid;
  el.a = a;
  el.es = es;
  el.e = std::sqrt(es);
  el.e0 = proj_series_e0(es);
  el.e1 = proj_series_e1(es);
  el.e2 = proj_series_e2(es);
  el.e3 = proj_series_e3(el.e);
  // An ellipsoid gets the radius of row 19 as its reference sphere, while a row that is itself a
  // sphere keeps its own axis. proj_figure_sphere falls back on this value.
  el.ref_sphere = es != 0.0 ? 6370997.0 : a;
  // The print switch is tested after the fields are set, so a silent run has the same ellipsoid.
  if (proj_pkg.work.print_params != 0) return;
  auto v = [](double x) { return fmt_e(x, 24, 15); };
  console_line(" SPHEROID DEFAULT SET TO NUMBER " + fmt_i(code, 2));
  console_line(" SEMI-MAJOR AXIS  = " + v(el.a));
  console_line(" ECCENTRICITY     = " + v(el.e));
  console_line(" ECCENT. SQUARED  = " + v(el.es));
  console_line(" E0               = " + v(el.e0));
  console_line(" E1               = " + v(el.e1));
  console_line(" E2               = " + v(el.e2));
  console_line(" E3               = " + v(el.e3));
  console_line(" REFERENCE SPHERE = " + v(el.ref_sphere));
}

void iteration_failed(const char* name, int code, std::initializer_list<std::string> values) {
  // The code goes in before the print test, since a caller running silently has nothing else to
  // tell it that the returned latitude is not a solution.
  proj_pkg.work.error = code;
  if (proj_pkg.work.print_errors != 0) return;
  console_line(std::string(" ERROR ") + name);
  console_line(" LATITUDE FAILED TO CONVERGE AFTER" + fmt_i(kMaxIter, 3) + " ITERATIONS");
  for (const std::string& l : values) console_line(l);
}

}  // namespace

void proj_spheroid(int& code, ProjParams& params) {
  // An axis already in slot 1 wins over a code of 0 or more, except for system 1, which takes the
  // table row regardless. A negative code forces the row: -8 loads row 8 into the slots and also
  // makes it the package ellipsoid, while 8 with an empty slot 1 fills the slots alone.
  if (code >= 0 && slot(params, 1) != 0.0 && proj_pkg.work.current_system != 1) return;
  int row = std::abs(code);
  if (row > 19) {
    // An unknown code sets the error but does not stop the work: row 0 is used, and because code
    // is now 0 the package ellipsoid is replaced as well.
    proj_pkg.work.error = 1211;
    if (proj_pkg.work.print_errors == 0) console_line(" Spheroid code of " + fmt_i(code, 5) + " reset to 0");
    code = 0;
    row = 0;
  }
  const double a = kSpheroids[static_cast<std::size_t>(row)][0], b = kSpheroids[static_cast<std::size_t>(row)][1];
  const double es = (a * a - b * b) / (a * a);
  if (code <= 0) set_package_ellipsoid(row, a, es);
  slot(params, 1) = a;
  slot(params, 2) = es;
}

void proj_spheroid_default(ProjPair& pair) {
  // A pair that already has an axis is kept unless the current system is 1. proj_transform comes
  // here once, under its first_done flag, so that the package ellipsoid is filled before a routine
  // falls back on it.
  if (pair[0] != 0.0 && proj_pkg.work.current_system != 1) return;
  const double a = kSpheroids[0][0], b = kSpheroids[0][1];
  const double es = (a * a - b * b) / (a * a);
  set_package_ellipsoid(0, a, es);
  pair = {a, es};
}

void proj_unit_factor(int from, int to, double& factor, int& flag) {
  flag = 1;
  if (from < 0 || from > 4 || to < 0 || to > 4) return;
  // For codes in range the factor is written even when no conversion exists: metres to degrees
  // gives factor 0 and flag 1. Codes out of range leave it as it was, so flag must be tested
  // first.
  factor = kUnitFactor[from][to];
  if (factor != 0.0) flag = 0;
}

// Into [-pi, pi] by whole turns; a remainder instead of a loop of turns keeps a huge value from
// taking long, and a value that is not finite comes back as it is.
double proj_adjust_lon(double x) {
  if (!std::isfinite(x) || std::abs(x) <= kPi) return x;
  // The nearest whole number of turns is taken off: 4.0 becomes 4.0 - 6.28319 = -2.28319.
  double r = std::remainder(x, 2.0 * kPi);
  if (std::abs(r) > kPi) r -= std::copysign(2.0 * kPi, r);  // guard the rounding of 2*pi
  return r;
}

// The packed form is DDDMMMSSS.SS, taken apart without its sign. For 40030015.5, d is 40, the rest
// 30015.5 gives m = 30 and s = 15.5, and the result is 144000 + 1800 + 15.5 = 145815.5. The limits
// themselves (360, 60, 60) are accepted.
double proj_dms_to_sec(double packed) {
  const double v = std::abs(packed);
  const double d = std::floor(v / 1000000.0);
  if (d > 360.0) return kBadAngle;
  const double r = v - d * 1000000.0;
  const double m = std::floor(r / 1000.0);
  if (m > 60.0) return kBadAngle;
  const double s = r - m * 1000.0;
  if (s > 60.0) return kBadAngle;
  const double sec = d * 3600.0 + m * 60.0 + s;
  return packed < 0.0 ? -sec : sec;
}

double proj_dms_to_rad(double packed) { return proj_dms_to_sec(packed) * kSecToRad; }

void proj_dms_split(double packed, ProjDms& d) {
  const double v = std::abs(packed);
  // The sign is held apart from the numbers so that an angle between 0 and -1 degree keeps it. It
  // must be exactly these four characters, because proj_dms_rec_to_sec compares the whole string.
  d.sign = packed < 0.0 ? "-   " : "    ";
  d.deg = static_cast<int>(v / 1000000.0);
  const double r = std::fmod(v, 1000000.0);
  d.min = static_cast<int>(r / 1000.0);
  d.sec = static_cast<float>(std::fmod(r, 1000.0));
}

void proj_rad_to_dms(double rad, ProjDms& d) {
  d.sign = rad < 0.0 ? "-   " : "    ";
  double t = std::abs(rad) * 206264.80625;  // arc seconds
  // Degrees and minutes are cut off, not rounded, so the remainder stays positive. For -0.5 rad, t
  // is 103132.403: 28 degrees leave 2332.403, 38 minutes leave 52.403 seconds, and the sign is
  // "-".
  d.deg = static_cast<int>(t) / 3600;
  t -= d.deg * 3600.0;
  d.min = static_cast<int>(t) / 60;
  d.sec = static_cast<float>(t - d.min * 60.0);
}

double proj_dms_rec_to_sec(const ProjDms& d) {
  const double s = d.sec + d.deg * 3600.0 + d.min * 60.0;
  return d.sign == "-   " ? -s : s;
}

// Meridian-distance series (Snyder 1987, eq. 3-21) and the polar stereographic factor (eq. 21-33).
double proj_series_e0(double x) { return 1.0 - 0.25 * x * (1.0 + x / 16.0 * (3.0 + 1.25 * x)); }
double proj_series_e1(double x) { return 0.375 * x * (1.0 + 0.25 * x * (1.0 + 0.46875 * x)); }
double proj_series_e2(double x) { return 0.05859375 * x * x * (1.0 + 0.75 * x); }
// Takes e itself, where the three series above take its square. A sphere gives 1.
double proj_series_e3(double e) { return std::sqrt(std::pow(1.0 + e, 1.0 + e) * std::pow(1.0 - e, 1.0 - e)); }

double proj_meridian_dist(double e0, double e1, double e2, double phi) {
  // The result is in units of the semi-major axis. On a sphere e0 is 1 and e1 and e2 are 0, which
  // leaves phi itself.
  return e0 * phi - e1 * std::sin(2.0 * phi) + e2 * std::sin(4.0 * phi);
}

// Snyder 1987, eqs. 14-15, 3-12 and 15-9.
double proj_small_m(double e, double sinphi, double cosphi) {
  return cosphi / std::sqrt(1.0 - e * e * sinphi * sinphi);
}

double proj_small_q(double e, double sinphi) {
  // The full formula divides by 2e, so a sphere or near-sphere takes the limit 2 sin(phi).
  if (e < 1e-7) return 2.0 * sinphi;
  const double es = e * e, c = e * sinphi;
  return (1.0 - es) * (sinphi / (1.0 - c * c) - (1.0 / (2.0 * e)) * std::log((1.0 - c) / (1.0 + c)));
}

double proj_small_t(double e, double phi, double sinphi) {
  const double c = e * sinphi;
  // Runs from 1 at the equator to about 0 at the north pole; PHI2Z0 is the way back.
  return std::tan(0.5 * (kHalfPi - phi)) / std::pow((1.0 - c) / (1.0 + c), 0.5 * e);
}

// Latitude from the authalic q (Snyder 1987, eq. 3-16).
double PHI1Z0(double e, double q) {
  // The spherical answer starts the iteration. With |q| above 2 it is not a number, and on an
  // ellipsoid the tolerance test then fails in all passes and error 1 is set.
  double phi = std::asin(0.5 * q);
  if (e < 1e-7) return phi;
  const double es = e * e;
  for (int i = 0; i < kMaxIter; ++i) {
    const double s = std::sin(phi), c = e * s, k = 1.0 - c * c;
    const double d = 0.5 * k * k / std::cos(phi) *
                     (q / (1.0 - es) - s / k + (1.0 / (2.0 * e)) * std::log((1.0 - c) / (1.0 + c)));
    phi += d;
    if (std::abs(d) <= kTol) return phi;
  }
  iteration_failed("PHI1Z0", 1, {" ECCENTRICITY =" + e25(e) + "   QS =" + e25(q)});
  // Falls back to the spherical latitude, whereas the other three iterations return 0.0 on
  // failure. Since both are plausible latitudes, a caller has to look at work.error.
  return std::asin(0.5 * q);
}

// Latitude from the conformal t (Snyder 1987, eq. 7-9).
double PHI2Z0(double e, double t) {
  const double eh = 0.5 * e;
  double phi = kHalfPi - 2.0 * std::atan(t);
  for (int i = 0; i < kMaxIter; ++i) {
    const double c = e * std::sin(phi);
    // Fixed-point iteration: d is the new estimate less the old one. The exponent is the same half
    // eccentricity that proj_small_t uses.
    const double d = kHalfPi - 2.0 * std::atan(t * std::pow((1.0 - c) / (1.0 + c), eh)) - phi;
    phi += d;
    if (std::abs(d) <= kTol) return phi;
  }
  iteration_failed("PHI2Z0", 2, {" ECCENTRICITY =" + e25(e) + "   TS =" + e25(t)});
  return 0.0;
}

// Latitude from the meridian distance (Snyder 1987, eq. 3-21 inverted).
double PHI3Z0(double ml, double e0, double e1, double e2) {
  // ml is the distance divided by the semi-major axis, hence close to the latitude in radians. On
  // a sphere the first step is 0 and ml comes back unchanged.
  double phi = ml;
  for (int i = 0; i < kMaxIter; ++i) {
    const double d = (ml + e1 * std::sin(2.0 * phi) - e2 * std::sin(4.0 * phi)) / e0 - phi;
    phi += d;
    if (std::abs(d) <= kTol) return phi;
  }
  iteration_failed("PHI3Z0", 3, {" ML =" + e25(ml) + "   E0 =" + e25(e0), " E1 =" + e25(e1) + "   E2 =" + e25(e2)});
  return 0.0;
}

// Latitude of the polyconic inverse by Newton-Raphson (Snyder 1987, eq. 18-25).
double PHI4Z0(double es, double e0, double e1, double e2, double a, double b, double& c) {
  // The start must not be 0: s2 and c would both be 0, and the step divides by them.
  double phi = a;
  for (int i = 0; i < kMaxIter; ++i) {
    const double s = std::sin(phi), s2 = std::sin(2.0 * phi);
    // Handed back to the caller; it belongs to the latitude before the last step, which differs by
    // no more than kTol.
    c = std::tan(phi) * std::sqrt(1.0 - es * s * s);
    const double ml = e0 * phi - e1 * s2 + e2 * std::sin(4.0 * phi);
    // Derivative of ml with respect to phi, needed for the Newton denominator.
    const double mlp = e0 - 2.0 * e1 * std::cos(2.0 * phi) + 4.0 * e2 * std::cos(4.0 * phi);
    const double n = 2.0 * (ml - a * (c * ml + 1.0)) + c * (ml * ml + b);
    const double den = 2.0 * (-mlp + (a - ml) * (c * mlp - 2.0 / s2)) + es * s2 * (ml * ml + b - 2.0 * a * ml) / (2.0 * c);
    // The minus sign of the Newton step is already folded into n, so d is added.
    const double d = n / den;
    phi += d;
    if (std::abs(d) <= kTol) return phi;
  }
  iteration_failed("PHI4Z0", 4,
                   {" E0 =" + e25(e0) + "   E1 =" + e25(e1), " E2 =" + e25(e2) + "   A  =" + e25(a),
                    " B  =" + e25(b) + "   C  =" + e25(c), " ECCENTRICITY SQUARE =" + e25(es)});
  return 0.0;
}

// --- Routine contract ---------------------------------------------------------------------------

bool proj_init_current(int init_zone, int zone) { return init_zone != 0 && init_zone == zone; }

void proj_copy_params(const ProjParams& p, int n) {
  // Slots are counted from 1. Those beyond n keep what an earlier projection left there.
  for (int k = 1; k <= n; ++k) slot(proj_pkg.work.param_buf, k) = slot(p, k);
}

void proj_figure_ellipsoid(const ProjParams& p, double& a, double& e, double& es) {
  const ProjEllipsoid& el = proj_pkg.work.ellipsoid;
  if (slot(p, 1) > 0.0) {
    a = slot(p, 1);
    const double s2 = slot(p, 2);
    // Slot 2 has three readings, told apart by size: 0 or less is a sphere, up to 1 is e squared,
    // and above 1 is the semi-minor axis in the unit of a.
    if (s2 <= 0.0) {
      es = 0.0;  // a sphere
    } else if (s2 <= 1.0) {
      es = s2;   // e^2 given
    } else {
      // With a = 6378137 and s2 = 6356752.31414, r is 0.9966472 and es 0.0066944. The minor axis
      // must not exceed a, or the root below has no real value.
      const double r = s2 / a;  // the semi-minor axis given
      es = 1.0 - r * r;
    }
    e = std::sqrt(es);
  } else {
    a = el.a;
    e = el.e;
    es = el.es;
  }
}

void proj_write_figure(ProjParams& p, double a, double es) {
  // Slot 2 gets e squared even if an axis was given, a form that proj_figure_ellipsoid reads back
  // to the same figure.
  slot(p, 1) = a;
  slot(p, 2) = es;
}

double proj_figure_sphere(ProjParams& p) {
  const double r = slot(p, 1) > 0.0 ? slot(p, 1) : proj_pkg.work.ellipsoid.ref_sphere;
  // Written back so that the parameters show the radius in use and a later call finds it set.
  slot(p, 1) = r;
  return r;
}

void proj_error_lines(const char* name, const char* message, int code) {
  proj_pkg.work.error = code;
  if (proj_pkg.work.print_errors != 0) return;
  // A null name leaves out the heading line and writes the message alone.
  if (name) console_line(std::string(" ERROR ") + name);
  console_line(message);
}

bool proj_entry_ready(int init_zone, const char* name, int code) {
  // Zone 0 marks a projection that has not been initialised. Success clears the error of an
  // earlier call, so this test belongs at the start of an entry, before a step that may set one.
  if (init_zone == 0) {
    proj_error_lines(name, " MISSING PROJECTION PARAMETERS", code);
    return false;
  }
  proj_pkg.work.error = 0;
  return true;
}

void proj_print_line(const std::string& line) {
  if (proj_pkg.work.print_params == 0) console_line(line);
}

void proj_print_title(const char* name) {
  proj_print_line(std::string(" INITIALIZATION PARAMETERS (") + name + " PROJECTION)");
}

void proj_print_length(const char* label, double metres) {
  proj_print_line(label + fmt_f(metres, 12, 2) + " METERS");
}

void proj_print_figure(double a, double es) {
  proj_print_length(" SEMI-MAJOR AXIS OF ELLIPSOID =", a);
  proj_print_line(" ECCENTRICITY SQUARED         =" + fmt_f(es, 12, 9));
}

void proj_print_angle(const char* label, double rad) {
  ProjDms d;
  proj_rad_to_dms(rad, d);
  // One of the four sign characters is printed, which keeps the columns of the line fixed.
  proj_print_line(label + d.sign.substr(0, 1) + fmt_i(d.deg, 3) + fmt_i(d.min, 3) + fmt_f(d.sec, 7, 3));
}

}  // namespace tav
