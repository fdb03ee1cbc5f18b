// Conic projections of the ellipsoid: Albers conical equal-area (PJ03Z0), Lambert conformal
// conic (PJ04Z0), polyconic (PJ07Z0) and equidistant conic (PJ08Z0), by the ellipsoidal formulas
// of Snyder (1987); and the polar stereographic (PJ06Z0).
#include <cmath>
#include <numbers>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "coords/proj_pkg.hpp"

namespace tav {

namespace {

// Turns longitude and latitude in radians into plane coordinates and back, with an init, a forward
// and an inverse function per projection. An init decodes the parameter slots, derives the
// constants and keeps them in its own record under proj_pkg.work, marked with the zone number;
// forward and inverse first test that mark and then just read the record. The Albers, Lambert and
// equidistant cones differ in how rho follows from latitude and share cone_xy and cone_polar for
// the plane geometry. Failures end up in proj_pkg.work.error, so a caller has to look there after
// a call.
constexpr double kHalfPi = std::numbers::pi / 2.0;
// In radians, about 0.6 mm on the ground: closer than this, two parallels count as equal and a
// latitude counts as a pole.
constexpr double kEps = 1e-10;

// Common start of the conic initialisations: decoded parameters in a fresh state (kept apart
// until the checks pass, so that a refused initialisation leaves the previous one).
struct ConicInput {
  ProjConic c;
  double lat1 = 0.0, lat2 = 0.0;  // standard parallels [rad]
};

// The conics share one slot layout: 3 and 4 standard parallels, 5 and 6 origin, 7 and 8 false
// easting and northing. The equidistant conic passes 9 slots because its slot 9 is a flag; the
// polyconic gets the parallels too and ignores them.
ConicInput conic_input(const ProjParams& p, int nslots) {
  proj_copy_params(p, nslots);
  ConicInput in;
  proj_figure_ellipsoid(p, in.c.a, in.c.e, in.c.es);
  in.lat1 = proj_dms_to_rad(slot(p, 3));
  in.lat2 = proj_dms_to_rad(slot(p, 4));
  in.c.lon0 = proj_dms_to_rad(slot(p, 5));
  in.c.lat0 = proj_dms_to_rad(slot(p, 6));
  in.c.x0 = slot(p, 7);
  in.c.y0 = slot(p, 8);
  return in;
}

// Standard parallels of equal latitude on opposite sides of the equator give no cone.
bool opposite_parallels(const ConicInput& in, const char* name, int code) {
  // With 30 N and 30 S the sum is 0 and m1 equals m2, so n would be 0, and the cone formulas
  // divide by n. Two parallels on the equator are refused by the same test.
  if (std::abs(in.lat1 + in.lat2) >= kEps) return false;
  proj_error_lines(name, " EQUAL LATITUDES FOR ST. PARALLELS ON OPPOSITE SIDES OF EQUATOR", code);
  return true;
}

// The pointers select the parallel lines: both set prints two, lat1 alone prints one, and two
// nulls, as for the polyconic, print none.
void print_conic(const char* title, const ProjConic& c, const double* lat1, const double* lat2) {
  proj_print_title(title);
  proj_print_figure(c.a, c.es);
  if (lat1 && lat2) {
    proj_print_angle(" LATITUDE OF 1ST ST. PARALLEL = ", *lat1);
    proj_print_angle(" LATITUDE OF 2ND ST. PARALLEL = ", *lat2);
  } else if (lat1) {
    proj_print_angle(" LATITUDE OF ST. PARALLEL     = ", *lat1);
  }
  proj_print_angle(" LONGITUDE OF ORIGIN          = ", c.lon0);
  proj_print_angle(" LATITUDE OF ORIGIN           = ", c.lat0);
  proj_print_length(" FALSE EASTING                =", c.x0);
  proj_print_length(" FALSE NORTHING               =", c.y0);
}

// Radius of the parallel at lat divided by a: 1 on the equator, 0 at a pole.
double small_m(const ProjConic& c, double lat) { return proj_small_m(c.e, std::sin(lat), std::cos(lat)); }
// Conformal latitude function: 1 on the equator, falling to 0 at the north pole and growing
// without bound towards the south pole.
double small_t(const ProjConic& c, double lat) { return proj_small_t(c.e, lat, std::sin(lat)); }

// Plane offsets from the apex of the cone, negated for a cone opening south (n < 0); rho carries
// the sign of n and theta the direction from the apex.
void cone_polar(const ProjConic& c, const ProjPair& xy, double& rho, double& theta) {
  double xp = xy[0] - c.x0, yp = c.rho0 - xy[1] + c.y0;
  rho = std::hypot(xp, yp);
  // For n < 0 rho0 is negative too. A point on the central meridian then has yp < 0, and atan2
  // would give pi instead of 0 without the change of signs.
  if (c.n < 0.0) {
    rho = -rho;
    xp = -xp;
    yp = -yp;
  }
  // The apex has no direction; theta 0 makes the inverses return lon0 there.
  theta = rho != 0.0 ? std::atan2(xp, yp) : 0.0;
}

void cone_xy(const ProjConic& c, double rho, double lon, ProjPair& xy) {
  // The difference must be wrapped before it is scaled by n. From lon0 = -170 to lon = 170 degrees
  // it is -20, not 340, so n = 0.5 gives theta = -10 rather than 170 degrees.
  const double theta = c.n * proj_adjust_lon(lon - c.lon0);
  xy = {c.x0 + rho * std::sin(theta), c.y0 + c.rho0 - rho * std::cos(theta)};
}

}  // namespace

// --- Albers conical equal-area (Snyder 1987, eqs. 14-1 to 14-4, 14-6 to 14-12) -----------------

void PJ03Z0_init(int zone, ProjParams& p) {
  auto& w = proj_pkg.work;
  w.error = 0;
  if (proj_init_current(w.albers.init_zone, zone)) return;
  ConicInput in = conic_input(p, 8);
  if (opposite_parallels(in, "PJ03Z0", 31)) return;
  ProjConic& c = in.c;
  const double m1 = small_m(c, in.lat1), m2 = small_m(c, in.lat2);
  const double q1 = proj_small_q(c.e, std::sin(in.lat1)), q2 = proj_small_q(c.e, std::sin(in.lat2));
  const double q0 = proj_small_q(c.e, std::sin(c.lat0));
  // Equal parallels would make the quotient 0/0, so a cone touching at lat1 takes its sine. On a
  // sphere, where q = 2 sin(lat), parallels 30 and 60 give (0.75 - 0.25) / (1.732 - 1) = 0.683.
  c.n = std::abs(in.lat1 - in.lat2) > kEps ? (m1 * m1 - m2 * m2) / (q2 - q1) : std::sin(in.lat1);
  c.c = m1 * m1 + c.n * q1;
  c.rho0 = c.a * std::sqrt(c.c - c.n * q0) / c.n;
  print_conic("ALBERS CONICAL EQUAL-AREA", c, &in.lat1, &in.lat2);
  proj_write_figure(p, c.a, c.es);
  c.init_zone = zone;
  // The record is replaced in one step, with init_zone already set, so it never holds a mixture of
  // old and new constants.
  w.albers = c;
}

void PJ03Z0_forward(const ProjPair& geo, ProjPair& xy) {
  const ProjConic& c = proj_pkg.work.albers;
  if (!proj_entry_ready(c.init_zone, "PJ03Z0", 33)) return;
  const double q = proj_small_q(c.e, std::sin(geo[1]));
  // Dividing by n gives rho the sign of n, which cone_polar restores on the way back.
  cone_xy(c, c.a * std::sqrt(c.c - c.n * q) / c.n, geo[0], xy);
}

void PJ03Z0_inverse(const ProjPair& xy, ProjPair& geo) {
  const ProjConic& c = proj_pkg.work.albers;
  if (!proj_entry_ready(c.init_zone, "PJ03Z0", 34)) return;
  double rho = 0.0, theta = 0.0;
  cone_polar(c, xy, rho, theta);
  const double r = rho * c.n / c.a;
  // Solves the forward formula for q; squaring r drops the sign of rho.
  const double q = (c.c - r * r) / c.n;
  geo[1] = PHI1Z0(c.e, q);
  if (proj_pkg.work.error != 0) {
    // The solver's own code is replaced by the one for this entry. geo[1] already holds what
    // PHI1Z0 returned and geo[0] is unchanged, so neither is a result.
    proj_pkg.work.error = 35;
    return;
  }
  geo[0] = proj_adjust_lon(theta / c.n + c.lon0);
}

// --- Lambert conformal conic (Snyder 1987, eqs. 15-1 to 15-11) ---------------------------------

void proj_lcc_setup(ProjConic& c, double lat1, double lat2) {
  const double m1 = small_m(c, lat1), m2 = small_m(c, lat2);
  const double t1 = small_t(c, lat1), t2 = small_t(c, lat2), t0 = small_t(c, c.lat0);
  // On a sphere, parallels 30 and 60 give ln(0.866 / 0.5) / ln(0.5774 / 0.2679) = 0.716.
  c.n = std::abs(lat1 - lat2) > kEps ? std::log(m1 / m2) / std::log(t1 / t2) : std::sin(lat1);
  c.f = m1 / (c.n * std::pow(t1, c.n));
  c.rho0 = c.a * c.f * std::pow(t0, c.n);
}

int proj_lcc_forward(const ProjConic& c, const ProjPair& geo, ProjPair& xy) {
  const double lat = geo[1];
  double rho = 0.0;
  if (std::abs(std::abs(lat) - kHalfPi) <= kEps) {
    // At this pole rho is infinite, so xy stays untouched. The other pole is the apex and keeps
    // rho = 0: for n > 0 the north pole maps to (x0, y0 + rho0).
    if (lat * c.n <= 0.0) return 44;  // the pole away from the apex
  } else {
    rho = c.a * c.f * std::pow(small_t(c, lat), c.n);
  }
  cone_xy(c, rho, geo[0], xy);
  return 0;
}

int proj_lcc_inverse(const ProjConic& c, const ProjPair& xy, ProjPair& geo) {
  double rho = 0.0, theta = 0.0;
  cone_polar(c, xy, rho, theta);
  if (rho != 0.0) {
    // rho and f both carry the sign of n, so the quotient is positive and the fractional power is
    // defined.
    const double t = std::pow(rho / (c.a * c.f), 1.0 / c.n);
    geo[1] = PHI2Z0(c.e, t);
    // PHI2Z0 reports through the shared error field even though c is passed in; the code for the
    // caller goes back as the return value.
    if (proj_pkg.work.error != 0) {
      geo[1] = 0.0;
      return 46;
    }
  } else {
    geo[1] = c.n > 0.0 ? kHalfPi : -kHalfPi;
  }
  geo[0] = proj_adjust_lon(theta / c.n + c.lon0);
  return 0;
}

void PJ04Z0_init(int zone, ProjParams& p) {
  auto& w = proj_pkg.work;
  w.error = 0;
  if (proj_init_current(w.lcc.init_zone, zone)) return;
  ConicInput in = conic_input(p, 8);
  if (opposite_parallels(in, "PJ04Z0", 41)) return;
  proj_lcc_setup(in.c, in.lat1, in.lat2);
  print_conic("LAMBERT CONFORMAL CONIC", in.c, &in.lat1, &in.lat2);
  proj_write_figure(p, in.c.a, in.c.es);
  in.c.init_zone = zone;
  w.lcc = in.c;
}

void PJ04Z0_forward(const ProjPair& geo, ProjPair& xy) {
  const ProjConic& c = proj_pkg.work.lcc;
  if (!proj_entry_ready(c.init_zone, "PJ04Z0", 43)) return;
  if (proj_lcc_forward(c, geo, xy) != 0) proj_error_lines("PJ04Z0", " POINT CANNOT BE PROJECTED", 44);
}

void PJ04Z0_inverse(const ProjPair& xy, ProjPair& geo) {
  const ProjConic& c = proj_pkg.work.lcc;
  if (!proj_entry_ready(c.init_zone, "PJ04Z0", 45)) return;
  // Stores 0 on success and 46 on failure, without a message line.
  proj_pkg.work.error = proj_lcc_inverse(c, xy, geo);
}

// --- Polyconic (Snyder 1987, eqs. 18-1 to 18-3, 18-17 to 18-25) -------------------------------

void PJ07Z0_init(int zone, ProjParams& p) {
  auto& w = proj_pkg.work;
  w.error = 0;
  if (proj_init_current(w.poly.init_zone, zone)) return;
  ConicInput in = conic_input(p, 8);
  // No check of the parallels is needed: each latitude has its own cone here, so n and rho0 are
  // not used.
  ProjConic& c = in.c;
  c.e0 = proj_series_e0(c.es);
  c.e1 = proj_series_e1(c.es);
  c.e2 = proj_series_e2(c.es);
  c.ml0 = proj_meridian_dist(c.e0, c.e1, c.e2, c.lat0);
  print_conic("POLYCONIC", c, nullptr, nullptr);
  proj_write_figure(p, c.a, c.es);
  c.init_zone = zone;
  w.poly = c;
}

void PJ07Z0_forward(const ProjPair& geo, ProjPair& xy) {
  const ProjConic& c = proj_pkg.work.poly;
  if (!proj_entry_ready(c.init_zone, "PJ07Z0", 72)) return;
  const double lat = geo[1], dlon = proj_adjust_lon(geo[0] - c.lon0);
  // The cotangent below is infinite on the equator, which is drawn as a straight line at true
  // scale.
  if (std::abs(lat) <= 1e-7) {  // the equator
    xy = {c.x0 + c.a * dlon, c.y0 - c.a * c.ml0};
    return;
  }
  const double s = std::sin(lat);
  const double ee = dlon * s;
  // Radius, over a, of the arc that represents this parallel; ee is the angle along that arc from
  // the central meridian.
  const double ncot = 1.0 / std::sqrt(1.0 - c.es * s * s) / std::tan(lat);
  const double ml = proj_meridian_dist(c.e0, c.e1, c.e2, lat);
  xy = {c.x0 + c.a * ncot * std::sin(ee), c.y0 + c.a * (ml - c.ml0 + ncot * (1.0 - std::cos(ee)))};
}

void PJ07Z0_inverse(const ProjPair& xy, ProjPair& geo) {
  const ProjConic& c = proj_pkg.work.poly;
  if (!proj_entry_ready(c.init_zone, "PJ07Z0", 73)) return;
  const double xp = xy[0] - c.x0, yp = xy[1] - c.y0;
  const double al = c.ml0 + yp / c.a;
  // Height of the equator line in the plane, where the iteration and the division by sin(lat)
  // would break down.
  if (std::abs(al) <= 1e-7) {
    geo = {xp / c.a + c.lon0, 0.0};
    return;
  }
  const double bl = al * al + (xp / c.a) * (xp / c.a);
  double cl = 0.0;
  // Finds the latitude from al and bl and also returns cl, the reciprocal of the forward ncot.
  geo[1] = PHI4Z0(c.es, c.e0, c.e1, c.e2, al, bl, cl);
  if (proj_pkg.work.error != 0) {
    proj_pkg.work.error = 74;
    geo[1] = 0.0;
    return;
  }
  // The arcsine recovers ee, and ee is the longitude difference times sin(lat), hence the
  // division.
  geo[0] = proj_adjust_lon(std::asin(xp * cl / c.a) / std::sin(geo[1]) + c.lon0);
}

// --- Equidistant conic (Snyder 1987, eqs. 16-1 to 16-5, 16-9 to 16-12) ------------------------

void PJ08Z0_init(int zone, ProjParams& p) {
  auto& w = proj_pkg.work;
  w.error = 0;
  if (proj_init_current(w.eqdc.init_zone, zone)) return;
  ConicInput in = conic_input(p, 9);
  if (opposite_parallels(in, "PJ08Z0", 81)) return;
  ProjConic& c = in.c;
  // Slot 9 zero means one standard parallel: n is then the sine of lat1 and the listing shows lat1
  // alone.
  const bool two = slot(p, 9) != 0.0;
  c.e0 = proj_series_e0(c.es);
  c.e1 = proj_series_e1(c.es);
  c.e2 = proj_series_e2(c.es);
  const double m1 = small_m(c, in.lat1), ml1 = proj_meridian_dist(c.e0, c.e1, c.e2, in.lat1);
  if (two && std::abs(in.lat1 - in.lat2) > kEps) {
    const double m2 = small_m(c, in.lat2), ml2 = proj_meridian_dist(c.e0, c.e1, c.e2, in.lat2);
    // On a sphere, parallels 30 and 60 give (0.866 - 0.5) / (1.0472 - 0.5236) = 0.699.
    c.n = (m1 - m2) / (ml2 - ml1);
  } else {
    c.n = std::sin(in.lat1);
  }
  c.g = m1 / c.n + ml1;
  c.ml0 = proj_meridian_dist(c.e0, c.e1, c.e2, c.lat0);
  c.rho0 = c.a * (c.g - c.ml0);
  print_conic("EQUIDISTANT CONIC", c, &in.lat1, two ? &in.lat2 : nullptr);
  proj_write_figure(p, c.a, c.es);
  c.init_zone = zone;
  w.eqdc = c;
}

void PJ08Z0_forward(const ProjPair& geo, ProjPair& xy) {
  const ProjConic& c = proj_pkg.work.eqdc;
  if (!proj_entry_ready(c.init_zone, "PJ08Z0", 83)) return;
  // rho falls linearly with meridian distance, which keeps distances along meridians true.
  cone_xy(c, c.a * (c.g - proj_meridian_dist(c.e0, c.e1, c.e2, geo[1])), geo[0], xy);
}

void PJ08Z0_inverse(const ProjPair& xy, ProjPair& geo) {
  const ProjConic& c = proj_pkg.work.eqdc;
  if (!proj_entry_ready(c.init_zone, "PJ08Z0", 84)) return;
  double rho = 0.0, theta = 0.0;
  cone_polar(c, xy, rho, theta);
  // Undoes the forward rho to get the meridian distance over a, from which PHI3Z0 finds the
  // latitude.
  geo[1] = PHI3Z0(c.g - rho / c.a, c.e0, c.e1, c.e2);
  if (proj_pkg.work.error != 0) {
    proj_pkg.work.error = 85;
    geo[1] = 0.0;
    return;
  }
  geo[0] = proj_adjust_lon(theta / c.n + c.lon0);
}

// --- Polar stereographic (Snyder 1987, eqs. 21-33 to 21-40) -----------------------------------

void PJ06Z0_init(int zone, ProjParams& p) {
  auto& w = proj_pkg.work;
  ProjPolar& s = w.polar;
  w.error = 0;
  if (proj_init_current(s.init_zone, zone)) return;
  proj_copy_params(p, 8);
  proj_figure_ellipsoid(p, s.a, s.e, s.es);
  proj_write_figure(p, s.a, s.es);
  s.lon0 = proj_dms_to_rad(slot(p, 5));
  const double latc = proj_dms_to_rad(slot(p, 6));
  s.x0 = slot(p, 7);
  s.y0 = slot(p, 8);
  // A southern case is computed as its northern mirror image: -71 degrees gives s = -1 and l = 71
  // degrees, and s turns the results back.
  s.s = latc < 0.0 ? -1.0 : 1.0;
  s.pole = std::abs(std::abs(latc) - kHalfPi) <= kEps;
  // With true scale at the pole mc and tc are both 0 and their ratio is undefined, so e4 takes
  // their place.
  if (s.pole) {
    s.e4 = proj_series_e3(s.e);
  } else {
    const double l = s.s * latc;
    s.mc = proj_small_m(s.e, std::sin(l), std::cos(l));
    s.tc = proj_small_t(s.e, l, std::sin(l));
  }
  proj_print_title("POLAR STEREOGRAPHIC");
  proj_print_figure(s.a, s.es);
  proj_print_angle(" LONGITUDE OF Y-AXIS          = ", s.lon0);
  proj_print_angle(" LATITUDE OF TRUE SCALE       = ", latc);
  proj_print_length(" FALSE EASTING                =", s.x0);
  proj_print_length(" FALSE NORTHING               =", s.y0);
  s.init_zone = zone;
}

void PJ06Z0_forward(const ProjPair& geo, ProjPair& xy) {
  const ProjPolar& s = proj_pkg.work.polar;
  if (!proj_entry_ready(s.init_zone, "PJ06Z0", 62)) return;
  const double theta = s.s * proj_adjust_lon(geo[0] - s.lon0);
  const double l = s.s * geo[1];
  const double t = proj_small_t(s.e, l, std::sin(l));
  const double rho = s.pole ? 2.0 * s.a * t / s.e4 : s.a * s.mc * t / s.tc;
  // Along lon0 a northern point lies below the pole (y < y0) and a southern one above it.
  xy = {s.x0 + s.s * rho * std::sin(theta), s.y0 - s.s * rho * std::cos(theta)};
}

void PJ06Z0_inverse(const ProjPair& xy, ProjPair& geo) {
  const ProjPolar& s = proj_pkg.work.polar;
  if (!proj_entry_ready(s.init_zone, "PJ06Z0", 63)) return;
  const double xx = s.s * (xy[0] - s.x0), yy = s.s * (xy[1] - s.y0);
  const double rho = std::hypot(xx, yy);
  const double t = s.pole ? rho * s.e4 / (2.0 * s.a) : rho * s.tc / (s.a * s.mc);
  geo[1] = s.s * PHI2Z0(s.e, t);
  if (proj_pkg.work.error != 0) {
    proj_pkg.work.error = 64;
    geo[1] = 0.0;
    return;
  }
  // At the pole itself the longitude is arbitrary, and lon0 is returned.
  geo[0] = rho == 0.0 ? s.lon0 : proj_adjust_lon(s.s * std::atan2(xx, -yy) + s.lon0);
}

}  // namespace tav
