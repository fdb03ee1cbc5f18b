// Cylindrical projections of the package: Mercator (PJ05Z0), transverse Mercator (PJ09Z0) and
// UTM (PJ01Z0), which sets up the transverse Mercator of its zone and runs on it.
#include <cmath>
#include <numbers>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "coords/proj_pkg.hpp"

namespace tav {

namespace {
// Projects onto a cylinder, upright for Mercator and turned on its side for transverse Mercator,
// and inverts both. The inits derive constants into records of proj_pkg.work, and forward and
// inverse check the record's zone mark before reading it. The transverse Mercator mathematics sits
// in proj_tm_setup, proj_tm_forward and proj_tm_inverse, which work on whatever record they are
// handed. UTM has no formulas of its own: its init builds a parameter set for PJ09Z0_init, and its
// forward and inverse go through the same w.tm record that PJ09Z0 uses.
constexpr double kHalfPi = std::numbers::pi / 2.0;

// Meridian distance over a to the sixth order in e (Snyder 1987, eq. 3-21 in full): the series
// of the package stops at sin 4 phi, which leaves 2 cm at mid-latitudes on Clarke 1866.
double meridian_dist6(const ProjTransMercator& t, double phi) {
  return proj_meridian_dist(t.e0, t.e1, t.e2, phi) - t.e3 * std::sin(6.0 * phi);
}

}  // namespace

// --- Mercator (Snyder 1987, eqs. 7-7, 7-9 with 15-9, 7-10) ------------------------------------

void PJ05Z0_init(int zone, ProjParams& p) {
  auto& w = proj_pkg.work;
  ProjMercator& m = w.merc;
  w.error = 0;
  if (proj_init_current(m.init_zone, zone)) return;
  proj_copy_params(p, 8);
  proj_figure_ellipsoid(p, m.a, m.e, m.es);
  proj_write_figure(p, m.a, m.es);
  m.lon0 = proj_dms_to_rad(slot(p, 5));
  const double lat1 = proj_dms_to_rad(slot(p, 6));
  m.x0 = slot(p, 7);
  m.y0 = slot(p, 8);
  // Scales the map so that lat1 is true to scale: on a sphere lat1 = 60 degrees gives 0.5, half
  // the width of a map true at the equator.
  m.m1 = proj_small_m(m.e, std::sin(lat1), std::cos(lat1));
  proj_print_title("MERCATOR");
  proj_print_figure(m.a, m.es);
  proj_print_angle(" LATITUDE OF TRUE SCALE       = ", lat1);
  proj_print_angle(" CENTRAL LONGITUDE            = ", m.lon0);
  proj_print_length(" FALSE EASTING                =", m.x0);
  proj_print_length(" FALSE NORTHING               =", m.y0);
  m.init_zone = zone;
}

void PJ05Z0_forward(const ProjPair& geo, ProjPair& xy) {
  const ProjMercator& m = proj_pkg.work.merc;
  if (!proj_entry_ready(m.init_zone, "PJ05Z0", 52)) return;
  const double lon = geo[0], lat = geo[1];
  // Towards a pole t goes to 0 or to infinity and its logarithm diverges, so xy is left unchanged
  // and error 53 is set.
  if (std::abs(std::abs(lat) - kHalfPi) <= 1e-10) {
    proj_error_lines("PJ05Z0", " TRANSFORMATION CANNOT BE COMPUTED AT THE POLES", 53);
    return;
  }
  const double t = proj_small_t(m.e, lat, std::sin(lat));
  xy[0] = m.x0 + m.a * m.m1 * proj_adjust_lon(lon - m.lon0);
  // t is 1 on the equator, so y starts at y0 there; north of it t < 1 and the minus sign makes y
  // grow.
  xy[1] = m.y0 - m.a * m.m1 * std::log(t);
}

void PJ05Z0_inverse(const ProjPair& xy, ProjPair& geo) {
  const ProjMercator& m = proj_pkg.work.merc;
  if (!proj_entry_ready(m.init_zone, "PJ05Z0", 54)) return;
  const double x = xy[0] - m.x0, y = xy[1] - m.y0;
  // The exponential is positive for any y, so PHI2Z0 gets a t in its range.
  const double t = std::exp(-y / (m.a * m.m1));
  geo[1] = PHI2Z0(m.e, t);
  if (proj_pkg.work.error != 0) {
    proj_pkg.work.error = 55;
    geo[1] = 0.0;
    return;
  }
  geo[0] = proj_adjust_lon(m.lon0 + x / (m.a * m.m1));
}

// --- Transverse Mercator (Snyder 1987, eqs. 8-9 to 8-13 forward, 8-17 to 8-25 inverse) -------

void proj_tm_setup(ProjTransMercator& t) {
  t.esp = t.es / (1.0 - t.es);
  t.e0 = proj_series_e0(t.es);
  t.e1 = proj_series_e1(t.es);
  t.e2 = proj_series_e2(t.es);
  t.e3 = 35.0 * t.es * t.es * t.es / 3072.0;
  t.ml0 = t.a * meridian_dist6(t, t.lat0);
}

void proj_tm_forward(const ProjTransMercator& t, const ProjPair& geo, ProjPair& xy) {
  const double lat = geo[1];
  const double s = std::sin(lat), c = std::cos(lat), tn = std::tan(lat);
  // The series below runs in powers of this arc, so it is accurate near the central meridian and
  // degrades with distance from it.
  const double al = proj_adjust_lon(geo[0] - t.lon0) * c, als = al * al;
  const double cc = t.esp * c * c;
  const double tq = tn * tn;
  const double n = t.a / std::sqrt(1.0 - t.es * s * s);
  const double ml = t.a * meridian_dist6(t, lat);
  // Nested form of the powers 1, 3 and 5 of al: the divisors 6 and 20 multiply to the 120 of the
  // fifth-order term.
  xy[0] = t.x0 + t.k0 * n * al *
                     (1.0 + als / 6.0 * (1.0 - tq + cc + als / 20.0 * (5.0 - 18.0 * tq + tq * tq + 72.0 * cc - 58.0 * t.esp)));
  xy[1] = t.y0 + t.k0 * (ml - t.ml0 +
                         n * tn *
                             (als * (0.5 + als / 24.0 *
                                               (5.0 - tq + 9.0 * cc + 4.0 * cc * cc +
                                                als / 30.0 * (61.0 - 58.0 * tq + tq * tq + 600.0 * cc - 330.0 * t.esp)))));
}

// Returns 0, or 95 when the footpoint latitude does not settle, in which case geo is untouched.
// The caller does the reporting.
int proj_tm_inverse(const ProjTransMercator& t, const ProjPair& xy, ProjPair& geo) {
  const double dy = xy[1] - t.y0;
  const double con = (t.ml0 + dy / t.k0) / t.a;  // footpoint meridian distance over a
  double phi = con;
  bool converged = false;
  // Solves for the latitude whose meridian distance is con by fixed-point steps. Each step shrinks
  // the error to about 3/4 of es, roughly 0.005 for the Earth, so few are needed.
  for (int i = 0; i < 6; ++i) {
    const double d =
        (con + t.e1 * std::sin(2.0 * phi) - t.e2 * std::sin(4.0 * phi) + t.e3 * std::sin(6.0 * phi)) / t.e0 - phi;
    phi += d;
    if (std::abs(d) <= 1e-10) {
      converged = true;
      break;
    }
  }
  if (!converged) return 95;
  // A footpoint at or past the pole would make the tangent and the division by the cosine useless;
  // the pole on the side of dy is returned with the central meridian.
  if (std::abs(phi) >= kHalfPi) {
    geo[1] = dy < 0.0 ? -kHalfPi : kHalfPi;
    geo[0] = t.lon0;
    return 0;
  }
  const double s = std::sin(phi), c = std::cos(phi), tn = std::tan(phi);
  const double c1 = t.esp * c * c, t1 = tn * tn;
  const double w = 1.0 - t.es * s * s;
  const double n1 = t.a / std::sqrt(w);
  // Radius of curvature along the meridian at the footpoint, where n1 is the one across it.
  const double r1 = n1 * (1.0 - t.es) / w;
  // Distance from the central meridian in units of n1 with the scale factor removed; the
  // corrections to the footpoint are series in d.
  const double d = (xy[0] - t.x0) / (n1 * t.k0), ds = d * d;
  const double d4 = ds * ds / 24.0, d3 = d * ds / 6.0;  // D^4/24 and D^3/6, nested below
  geo[1] = phi - (n1 * tn / r1) *
                     (ds / 2.0 - (5.0 + 3.0 * t1 + 10.0 * c1 - 4.0 * c1 * c1 - 9.0 * t.esp) * d4 +
                      (61.0 + 90.0 * t1 + 298.0 * c1 + 45.0 * t1 * t1 - 252.0 * t.esp - 3.0 * c1 * c1) * d4 * ds / 30.0);
  geo[0] = proj_adjust_lon(t.lon0 + (d - (1.0 + 2.0 * t1 + c1) * d3 +
                                     (5.0 - 2.0 * c1 + 28.0 * t1 - 3.0 * c1 * c1 + 8.0 * t.esp + 24.0 * t1 * t1) * d3 * ds / 20.0) /
                                        c);
  return 0;
}

void PJ09Z0_init(int zone, ProjParams& p) {
  auto& w = proj_pkg.work;
  ProjTransMercator& t = w.tm;
  w.error = 0;
  // A new semi-major axis forces a new initialisation under the same zone number.
  if (slot(p, 1) != 0.0 && slot(p, 1) != slot(w.param_buf, 1)) t.init_zone = 0;
  if (proj_init_current(t.init_zone, zone)) return;
  proj_copy_params(p, 8);
  double e = 0.0;
  proj_figure_ellipsoid(p, t.a, e, t.es);
  proj_write_figure(p, t.a, t.es);
  // Slot 3 is the scale factor here, not a standard parallel as in the conics.
  t.k0 = slot(p, 3);
  t.lon0 = proj_dms_to_rad(slot(p, 5));
  t.lat0 = proj_dms_to_rad(slot(p, 6));
  t.x0 = slot(p, 7);
  t.y0 = slot(p, 8);
  proj_tm_setup(t);
  proj_print_title("TRANSVERSE MERCATOR");
  proj_print_figure(t.a, t.es);
  proj_print_line(" SCALE FACTOR AT C. MERIDIAN  =" + fmt_f(t.k0, 12, 6));
  proj_print_angle(" LONGITUDE OF C. MERIDIAN     = ", t.lon0);
  proj_print_angle(" LATITUDE OF ORIGIN           = ", t.lat0);
  proj_print_length(" FALSE EASTING                =", t.x0);
  proj_print_length(" FALSE NORTHING               =", t.y0);
  // Set last, once all the constants are in place.
  t.init_zone = zone;
}

void PJ09Z0_forward(const ProjPair& geo, ProjPair& xy) {
  const ProjTransMercator& t = proj_pkg.work.tm;
  if (!proj_entry_ready(t.init_zone, "PJ09Z0", 92)) return;
  proj_tm_forward(t, geo, xy);
}

void PJ09Z0_inverse(const ProjPair& xy, ProjPair& geo) {
  const ProjTransMercator& t = proj_pkg.work.tm;
  if (!proj_entry_ready(t.init_zone, "PJ09Z0", 94)) return;
  if (proj_tm_inverse(t, xy, geo) != 0)
    proj_error_lines("PI09Z0", (" LATITUDE FAILED TO CONVERGE AFTER" + fmt_i(6, 3) + " ITERATIONS").c_str(), 95);
}

// --- UTM ----------------------------------------------------------------------------------------

void PJ01Z0_init(int zone, ProjParams& p) {
  auto& w = proj_pkg.work;
  ProjUtm& u = w.utm;
  w.error = 0;
  if (u.init_zone != 0 && u.init_zone == zone && slot(p, 14) == slot(w.param_buf, 1)) return;
  // UTM has the figure in slots 14 and 15 and a longitude and latitude in slots 1 and 2. The
  // buffer puts the semi-major axis first, where the comparison above looks for it.
  slot(w.param_buf, 1) = slot(p, 14);
  slot(w.param_buf, 2) = slot(p, 1);
  slot(w.param_buf, 3) = slot(p, 2);
  slot(w.param_buf, 4) = slot(p, 15);
  // The sign of the zone does not choose the hemisphere; the sign of slot 2 does, further down.
  int z = std::abs(zone);
  // Cleared before the checks, so a refused zone or a failed inner init leaves UTM marked as not
  // initialised.
  u.init_zone = 0;
  if (z == 0) {
    // The zone of the longitude in slot 1 (6-degree zones from 180 W), counted in whole
    // arc seconds so that 180 degrees is exactly 30 zones from Greenwich.
    const int l = static_cast<int>(proj_dms_to_sec(slot(p, 1)) / 21600.0);
    z = (l + 30) % 60 + (l >= 0 ? 1 : 0);
    if (z == 0)
      z = 1;
    else if (z < 0)
      z += 60;
  }
  if (z < 1 || z > 60) {
    w.error = 11;
    if (w.print_errors == 0) console_line(" ILLEGAL ZONE NO : " + fmt_i(z, 10));
    return;
  }
  u.tm = ProjParams{};
  slot(u.tm, 1) = slot(p, 14);
  slot(u.tm, 2) = slot(p, 15);
  slot(u.tm, 3) = 0.9996;
  // Central meridian as a packed angle, with 1000000 per degree: zone 18 gives 108 - 183 = -75,
  // stored as -75000000.
  slot(u.tm, 5) = (6.0 * z - 183.0) * 1000000.0;
  slot(u.tm, 7) = 500000.0;
  // The large offset keeps northings positive south of the equator: 3000000 m south of it becomes
  // 7000000.
  slot(u.tm, 8) = slot(p, 2) < 0.0 ? 10000000.0 : 0.0;  // southern hemisphere
  // The caller's print setting is held aside during the inner init and restored before the error
  // test, so it survives a failure and governs the UTM listing below.
  const int print = w.print_params;
  w.print_params = 1;
  PJ09Z0_init(z, u.tm);
  w.print_params = print;
  if (w.error != 0) return;
  ProjDms cm;
  proj_dms_split(slot(u.tm, 5), cm);
  proj_print_line(" INITIALIZATION PARAMETERS (U T M PROJECTION)");
  proj_print_line(" ZONE = " + fmt_i(z, 3));
  proj_print_line(" SEMI-MAJOR AXIS OF ELLIPSOID = " + fmt_f(slot(u.tm, 1), 12, 2) + " METERS");
  proj_print_line(" ECCENTRICITY SQUARED         = " + fmt_f(slot(u.tm, 2), 18, 15));
  proj_print_line(" SCALE FACTOR AT C. MERIDIAN  = " + fmt_f(slot(u.tm, 3), 9, 6));
  proj_print_line(" LONGITUDE OF CENTRAL MERIDIAN= " + cm.sign.substr(0, 1) + fmt_i(cm.deg, 3) + fmt_i(cm.min, 3) +
                  fmt_f(cm.sec, 7, 3));
  proj_print_line(" FALSE EASTING                = " + fmt_f(slot(u.tm, 7), 12, 2) + " METERS");
  proj_print_line(" FALSE NORTHING               = " + fmt_f(slot(u.tm, 8), 12, 2) + " METERS");
  // Holds the resolved zone, 1 to 60, so a call with zone 0 never takes the early return at the
  // top.
  u.init_zone = z;
}

void PJ01Z0_forward(const ProjPair& geo, ProjPair& xy) {
  // Tests the UTM mark first, with UTM's own code; PJ09Z0_forward then tests the mark of w.tm as
  // well.
  if (!proj_entry_ready(proj_pkg.work.utm.init_zone, nullptr, 13)) return;
  PJ09Z0_forward(geo, xy);
}

void PJ01Z0_inverse(const ProjPair& xy, ProjPair& geo) {
  if (!proj_entry_ready(proj_pkg.work.utm.init_zone, nullptr, 14)) return;
  // A latitude that fails to converge is therefore reported by PJ09Z0_inverse, with its code 95.
  PJ09Z0_inverse(xy, geo);
}

}  // namespace tav
