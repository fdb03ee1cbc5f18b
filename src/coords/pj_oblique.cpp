// Oblique projections of the ellipsoid: the Hotine oblique Mercator (PJ20Z0) and the space
// oblique Mercator for a satellite in a circular orbit (PJ21Z0), by the formulas of Snyder (1987).
#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "coords/proj_pkg.hpp"

namespace tav {

namespace {
// Converts between longitude and latitude in radians and plane coordinates for two projections
// whose central line runs at a slant to the meridians. Each has an init that turns the parameter
// slots into constants in its own record of proj_pkg.work, and a forward and an inverse that read
// them back. The init has to run first: it ends by storing the zone that proj_entry_ready is
// given. Since each record is shared, an init for another zone replaces the constants of the last
// one. Failures show in the package error, not in a return value.
constexpr double kPi = std::numbers::pi;
constexpr double kHalfPi = kPi / 2.0;
constexpr double kEps = 1e-10;
}  // namespace

// --- Hotine oblique Mercator (Snyder 1987, eqs. 9-11 to 9-25, 9-30 to 9-35) --------------------

void PJ20Z0_init(int zone, ProjParams& p) {
  // The constants are built in a local record and reach the package only at the end, so rejected
  // parameters leave those of the previous zone in place.
  auto& w = proj_pkg.work;
  w.error = 0;
  if (proj_init_current(w.omerc.init_zone, zone)) return;
  proj_copy_params(p, 13);
  ProjOblique o;  // kept apart until the checks pass
  proj_figure_ellipsoid(p, o.a, o.e, o.es);
  o.k0 = slot(p, 3);
  o.lat0 = proj_dms_to_rad(slot(p, 6));
  o.x0 = slot(p, 7);
  o.y0 = slot(p, 8);
  const double s0 = std::sin(o.lat0), c0 = std::cos(o.lat0), wv = 1.0 - o.es * s0 * s0;
  // bl, al and d rest on the ellipsoid, the scale and lat0 alone, so both forms share them. On a
  // sphere es = 0 gives bl = 1, al = a * k0 and d = 1 / cos(lat0).
  o.bl = std::sqrt(1.0 + o.es * std::pow(c0, 4) / (1.0 - o.es));
  o.al = o.a * o.bl * o.k0 * std::sqrt(1.0 - o.es) / wv;
  o.d = o.bl * std::sqrt(1.0 - o.es) / (c0 * std::sqrt(wv));
  // d is exactly 1 in theory at lat0 = 0, where rounding can push d * d - 1 below zero; the clamp
  // keeps the root real.
  const double root = std::sqrt(std::max(o.d * o.d - 1.0, 0.0));
  // The root takes the sign of lat0: on a sphere 60 degrees gives d = 2 and f = 3.7321, and -60
  // degrees gives f = 0.2679.
  o.f = o.d + (o.lat0 < 0.0 ? -root : root);
  o.el = o.f * std::pow(proj_small_t(o.e, o.lat0, s0), o.bl);
  proj_print_title("OBLIQUE MERCATOR 'HOTINE'");
  proj_print_length(" SEMI-MAJOR AXIS OF ELLIPSOID =", o.a);
  proj_print_line(" ECCENTRICITY SQUARED         =" + fmt_f(o.es, 12, 9));
  proj_print_line(" SCALE AT CENTER              =" + fmt_f(o.k0, 12, 9));
  double alphac = 0.0;
  if (slot(p, 13) != 0.0) {
    // Form B: the central line by its azimuth at the point of longitude lonc.
    alphac = proj_dms_to_rad(slot(p, 4));
    const double lonc = proj_dms_to_rad(slot(p, 5));
    proj_print_angle(" AZIMUTH OF CENTRAL LINE      = ", alphac);
    proj_print_angle(" LONGITUDE OF ORIGIN          = ", lonc);
    proj_print_angle(" LATITUDE OF ORIGIN           = ", o.lat0);
    if (std::abs(o.lat0) <= kEps || std::abs(std::abs(o.lat0) - kHalfPi) <= kEps) {
      proj_error_lines("PJ20Z0", " INPUT DATA ERROR", 201);
      return;
    }
    o.g = 0.5 * (o.f - 1.0 / o.f);
    const double gamma0 = std::asin(std::sin(alphac) / o.d);
    o.sing0 = std::sin(gamma0);
    o.cosg0 = std::cos(gamma0);
    // Moves the reference longitude from lonc to where the central line crosses the equator of the
    // aposphere; forward and inverse measure from there.
    o.lon0 = lonc - std::asin(o.g * std::tan(gamma0)) / o.bl;
  } else {
    // Form A: the central line through two points.
    const double lon1 = proj_dms_to_rad(slot(p, 9)), lat1 = proj_dms_to_rad(slot(p, 10));
    double lon2 = proj_dms_to_rad(slot(p, 11));
    const double lat2 = proj_dms_to_rad(slot(p, 12));
    const double h = std::pow(proj_small_t(o.e, lat1, std::sin(lat1)), o.bl);
    const double l = std::pow(proj_small_t(o.e, lat2, std::sin(lat2)), o.bl);
    // Replaces the f found from lat0 by its value at the first point; g and gamma0 below depend on
    // this one.
    o.f = o.el / h;
    o.g = 0.5 * (o.f - 1.0 / o.f);
    const double j = (o.el * o.el - l * h) / (o.el * o.el + l * h);
    const double pp = (l - h) / (l + h);
    const double dl = lon1 - lon2;
    // Brings lon2 within half a turn of lon1, so that their mean lies between the points. For 170
    // and -170 degrees dl is 340, lon2 becomes 190 and the mean 180.
    if (dl < -kPi) lon2 -= 2.0 * kPi;
    if (dl > kPi) lon2 += 2.0 * kPi;
    o.lon0 = proj_adjust_lon(0.5 * (lon1 + lon2) - std::atan(j * std::tan(0.5 * o.bl * (lon1 - lon2)) / pp) / o.bl);
    const double gamma0 = std::atan(std::sin(o.bl * proj_adjust_lon(lon1 - o.lon0)) / o.g);
    o.sing0 = std::sin(gamma0);
    o.cosg0 = std::cos(gamma0);
    // The azimuth is a result here: sin(gamma0) = sin(alphac) / d from form B, solved for alphac.
    alphac = std::asin(o.d * o.sing0);
    proj_print_angle(" LONGITUDE OF 1ST POINT       = ", lon1);
    proj_print_angle(" LATITUDE OF 1ST POINT        = ", lat1);
    proj_print_angle(" LONGITUDE OF 2ND POINT       = ", lon2);
    proj_print_angle(" LATITUDE OF 2ND POINT        = ", lat2);
    proj_print_angle(" LATITUDE OF ORIGIN           = ", o.lat0);
    // Equal latitudes make l equal to h and so pp, the divisor in lon0, zero. Checking after the
    // prints lets the listing show the rejected values.
    if (std::abs(lat1 - lat2) <= kEps || std::abs(lat1) <= kEps || std::abs(std::abs(lat1) - kHalfPi) <= kEps ||
        std::abs(std::abs(o.lat0) - kHalfPi) <= kEps) {
      proj_error_lines("PJ20Z0", " INPUT DATA ERROR", 202);
      return;
    }
  }
  o.sinal = std::sin(alphac);
  o.cosal = std::cos(alphac);
  proj_print_length(" FALSE EASTING                =", o.x0);
  proj_print_length(" FALSE NORTHING               =", o.y0);
  proj_write_figure(p, o.a, o.es);
  o.init_zone = zone;
  w.omerc = o;
}

void PJ20Z0_forward(const ProjPair& geo, ProjPair& xy) {
  const ProjOblique& o = proj_pkg.work.omerc;
  if (!proj_entry_ready(o.init_zone, "PJ20Z0", 204)) return;
  const double lat = geo[1], dlon = proj_adjust_lon(geo[0] - o.lon0);
  const double vl = std::sin(o.bl * dlon);
  double ul = 0.0, us = 0.0;
  if (std::abs(std::abs(lat) - kHalfPi) <= kEps) {
    // Small t is zero or unbounded at a pole, so the limits are written directly: with sing0 =
    // 0.5, ul is 0.5 at the north pole and -0.5 at the south pole.
    ul = lat >= 0.0 ? o.sing0 : -o.sing0;
    us = o.al * lat / o.bl;
  } else {
    const double q = o.el / std::pow(proj_small_t(o.e, lat, std::sin(lat)), o.bl);
    const double s = 0.5 * (q - 1.0 / q), t = 0.5 * (q + 1.0 / q);
    ul = (s * o.sing0 - vl * o.cosg0) / t;
    // atan2 keeps the quadrant when cos(bl * dlon) is zero or negative, far from the central line.
    us = (o.al / o.bl) * std::atan2(s * o.cosg0 + vl * o.sing0, std::cos(o.bl * dlon));
  }
  if (std::abs(std::abs(ul) - 1.0) <= kEps) {  // a pole of the oblique great circle
    proj_error_lines("PJ20Z0", " POINT PROJECTS INTO INFINITY", 205);
    return;
  }
  const double vs = o.al * std::log((1.0 - ul) / (1.0 + ul)) / (2.0 * o.bl);
  // Rotates the along-line us and the cross-line vs by the azimuth. us counts from the crossing at
  // lon0, not from the center at lat0, so the false origin belongs to that crossing too.
  xy = {o.x0 + vs * o.cosal + us * o.sinal, o.y0 + us * o.cosal - vs * o.sinal};
}

void PJ20Z0_inverse(const ProjPair& xy, ProjPair& geo) {
  const ProjOblique& o = proj_pkg.work.omerc;
  if (!proj_entry_ready(o.init_zone, "PJ20Z0", 206)) return;
  const double xp = xy[0] - o.x0, yp = xy[1] - o.y0;
  const double vs = xp * o.cosal - yp * o.sinal, us = yp * o.cosal + xp * o.sinal;
  const double q = std::exp(-o.bl * vs / o.al);
  const double s = 0.5 * (q - 1.0 / q), t = 0.5 * (q + 1.0 / q);
  const double vl = std::sin(o.bl * us / o.al);
  const double ul = (vl * o.cosg0 + s * o.sing0) / t;
  // Here ul = 1 or -1 means a pole of the ellipsoid, where any longitude would do; lon0 is
  // returned, and the division by 1 - ul is avoided.
  if (std::abs(std::abs(ul) - 1.0) < kEps) {
    geo = {o.lon0, ul > 0.0 ? kHalfPi : -kHalfPi};
    return;
  }
  // Solves ul for small t, the power 1 / bl undoing the power bl of the forward; PHI2Z0 then turns
  // small t into the latitude.
  const double ts = std::pow(o.el / std::sqrt((1.0 + ul) / (1.0 - ul)), 1.0 / o.bl);
  geo[1] = PHI2Z0(o.e, ts);  // its error, 2, stays in the package error
  geo[0] = proj_adjust_lon(o.lon0 - std::atan2(s * o.cosg0 - vl * o.sing0, std::cos(o.bl * us / o.al)) / o.bl);
}

// --- Space oblique Mercator (Snyder 1987, eqs. 27-1 to 27-17; Snyder 1981) ---------------------

namespace {

// S and H of the orbit at lambda'' [rad] (Snyder 1987, eqs. 27-19, 27-20).
double som_s(const ProjSom& m, double lam) {
  // Needs p2, sini, q, t and w set beforehand. The value is p2 * sini at lam = 0 and falls to zero
  // at 90 degrees.
  const double sg = std::sin(lam) * std::sin(lam);
  return m.p2 * m.sini * std::cos(lam) * std::sqrt((1.0 + m.t * sg) / ((1.0 + m.w * sg) * (1.0 + m.q * sg)));
}
double som_h(const ProjSom& m, double lam) {
  const double sg = std::sin(lam) * std::sin(lam);
  return std::sqrt((1.0 + m.q * sg) / (1.0 + m.w * sg)) *
         ((1.0 + m.w * sg) / ((1.0 + m.q * sg) * (1.0 + m.q * sg)) - m.p2 * m.cosi);
}

}  // namespace

// Gives one sample of the integrand of each Fourier coefficient. lam comes in as degrees and goes
// back as radians, so each call needs a fresh value; S of the sample stays in the shared record.
void proj_som_series(double& lam, double& fb, double& fa2, double& fa4, double& fc1, double& fc3) {
  ProjSom& m = proj_pkg.work.som;
  lam *= 0.0174532925;
  m.s = som_s(m, lam);
  const double h = som_h(m, lam);
  const double r = std::sqrt(m.j * m.j + m.s * m.s);
  const double fcv = (m.j * h - m.s * m.s) / r, fsv = m.s * (m.j + h) / r;
  fb = fcv;
  fa2 = fcv * std::cos(2.0 * lam);
  fa4 = fcv * std::cos(4.0 * lam);
  fc1 = fsv * std::cos(lam);
  fc3 = fsv * std::cos(3.0 * lam);
}

// Works directly in the shared record because proj_som_series reads its constants there; all of
// them down to j must be set before the Simpson loop.
void PJ21Z0_init(int zone, ProjParams& p) {
  auto& w = proj_pkg.work;
  ProjSom& m = w.som;
  w.error = 0;
  if (proj_init_current(m.init_zone, zone)) return;
  proj_copy_params(p, 13);
  double e = 0.0;
  proj_figure_ellipsoid(p, m.a, e, m.es);
  proj_print_title("SPACE OBLIQUE MERCATOR");
  proj_print_length(" SEMI-MAJOR AXIS OF ELLIPSOID =", m.a);
  proj_print_line(" ECCENTRICITY SQUARED         =" + fmt_f(m.es, 12, 9));
  const double incl = proj_dms_to_rad(slot(p, 4));
  m.lon0 = proj_dms_to_rad(slot(p, 5));
  // A period of 144 gives p2 = 0.1. Times the transformed longitude, it is the angle the Earth
  // turns meanwhile.
  m.p2 = slot(p, 9) / 1440.0;
  m.start = slot(p, 11);
  m.ratio = slot(p, 10);
  proj_print_angle(" INCLINATION OF ORBIT           = ", incl);
  proj_print_angle(" LONGITUDE OF ASCENDING ORBIT   = ", m.lon0);
  proj_print_line(" PERIOD OF SATELLITE REVOLUTION = " + fmt_f(slot(p, 9), 20, 10));
  proj_print_line(" LANDSAT RATIO                  = " + fmt_f(slot(p, 10), 20, 10));
  proj_print_line(" LANDSAT END OF PATH FLAG       = " + fmt_f(slot(p, 11), 20, 10));
  m.sini = std::sin(incl);
  m.cosi = std::cos(incl);
  // Has to come before u and w, which are built from this cosine.
  if (std::abs(m.cosi) < 1e-9) m.cosi = 1e-9;
  const double es = m.es, s2 = m.sini * m.sini;
  m.q = es * s2 / (1.0 - es);
  m.t = es * s2 * (2.0 - es) / ((1.0 - es) * (1.0 - es));
  m.u = es * m.cosi * m.cosi / (1.0 - es);
  const double wq = (1.0 - es * m.cosi * m.cosi) / (1.0 - es);
  m.w = wq * wq - 1.0;
  m.j = (1.0 - es) * (1.0 - es) * (1.0 - es);
  proj_write_figure(p, m.a, m.es);
  // Fourier coefficients by Simpson's rule over 0..90 degrees in steps of 9 degrees.
  double sb = 0.0, sa2 = 0.0, sa4 = 0.0, sc1 = 0.0, sc3 = 0.0;
  for (int k = 0; k <= 10; ++k) {
    // The weights run 1, 4, 2, ..., 4, 1, which needs an even number of intervals, here ten.
    const double wt = (k == 0 || k == 10) ? 1.0 : (k % 2 == 1 ? 4.0 : 2.0);
    double lam = 9.0 * k, fb = 0.0, fa2 = 0.0, fa4 = 0.0, fc1 = 0.0, fc3 = 0.0;
    proj_som_series(lam, fb, fa2, fa4, fc1, fc3);
    sb += wt * fb;
    sa2 += wt * fa2;
    sa4 += wt * fa4;
    sc1 += wt * fc1;
    sc3 += wt * fc3;
  }
  // The step is pi / 20, so Simpson's factor is pi / 60. Times 2 / pi it gives 1 / 30 for b; times
  // 4 / (n pi) it gives 1 / 30, 1 / 60, 1 / 15 and 1 / 45 for n = 2, 4, 1 and 3. Another step
  // changes all five divisors.
  m.b = sb / 30.0;
  m.a2 = sa2 / 30.0;
  m.a4 = sa4 / 60.0;
  m.c1 = sc1 / 15.0;
  m.c3 = sc3 / 45.0;
  m.init_zone = zone;
}

// The Earth's turn depends on the transformed longitude being sought, so tlam is found by
// iteration, restarted until it falls in the wanted revolution.
void PJ21Z0_forward(const ProjPair& geo, ProjPair& xy) {
  auto& w = proj_pkg.work;
  ProjSom& m = w.som;
  if (!proj_entry_ready(m.init_zone, "PJ21Z0", 212)) return;
  // Held just inside the poles, so that tan(lat) stays finite and keeps its sign.
  const double lat = std::clamp(geo[1], -1.570796, 1.570796);
  const double dlam = geo[0] - m.lon0;
  double big = lat < 0.0 ? 1.5 * kPi : (m.start != 0.0 ? 2.5 * kPi : kHalfPi);
  // The wanted revolution is the open range from rlm to rlm2; a ratio of 0.5 makes it 90 to 450
  // degrees.
  const double rlm = kPi * m.ratio, rlm2 = rlm + 2.0 * kPi;
  double tlam = 0.0, xi = 0.0;
  for (int pass = 1;; ++pass) {
    const double d = std::cos(m.p2 * big + dlam) >= 0.0 ? 1.0 : -1.0;
    // The arctangent covers only -90 to 90 degrees, and base adds the missing half turns: for big
    // = 90 degrees it is 0 when d = 1 and 180 degrees when d = -1.
    const double base = big - kHalfPi * d * std::sin(big);
    double tau = big;
    for (int l = 0;;) {
      xi = m.p2 * tau + dlam;
      const double c = std::cos(xi);
      if (std::abs(c) < 1e-7) xi -= 1e-7;
      tlam = std::atan((m.cosi * std::sin(xi) + (1.0 - m.es) * std::tan(lat) * m.sini) / c) + base;
      if (std::abs(std::abs(tau) - std::abs(tlam)) < 1e-7) break;
      if (++l > 50) {
        if (w.print_errors == 0) {
          console_line("  50 ITERATIONS WITHOUT CONV; SAV/TLAM      " + fmt_f(tau, 20, 10) + "     " + fmt_f(tlam, 20, 10));
          console_line("     " + fmt_f(lat, 20, 10) + "     " + fmt_f(dlam, 20, 10));
        }
        w.error = 214;
        return;
      }
      tau = tlam;
    }
    // A result at or below the range restarts from 450 degrees, one above it from 90 degrees; the
    // third result is taken wherever it lies.
    if (pass >= 3 || (tlam > rlm && tlam < rlm2)) break;
    big = tlam <= rlm ? 2.5 * kPi : kHalfPi;
  }
  const double sl = std::sin(lat);
  // Uses xi as the last inner step left it, so it belongs to the converged tlam.
  const double phit =
      std::asin(((1.0 - m.es) * m.cosi * sl - m.sini * std::cos(lat) * std::sin(xi)) / std::sqrt(1.0 - m.es * sl * sl));
  const double ll = std::log(std::tan(kPi / 4.0 + phit / 2.0));
  m.s = som_s(m, tlam);
  const double dd = std::sqrt(m.j * m.j + m.s * m.s);
  xy = {m.a * (m.b * tlam + m.a2 * std::sin(2.0 * tlam) + m.a4 * std::sin(4.0 * tlam) - m.s * ll / dd),
        m.a * (m.c1 * std::sin(tlam) + m.c3 * std::sin(3.0 * tlam) + m.j * ll / dd)};
}

void PJ21Z0_inverse(const ProjPair& xy, ProjPair& geo) {
  auto& w = proj_pkg.work;
  ProjSom& m = w.som;
  if (!proj_entry_ready(m.init_zone, "PJ21Z0", 213)) return;
  const double xx = xy[0] / m.a, yy = xy[1] / m.a;
  // x is mainly b * lam, so this is the first guess; the loop then feeds back the smaller sine
  // terms.
  double lam = xx / m.b;
  bool converged = false;
  for (int i = 0; i < 50; ++i) {
    m.s = som_s(m, lam);
    const double next = (xx + yy * m.s / m.j - m.a2 * std::sin(2.0 * lam) - m.a4 * std::sin(4.0 * lam) -
                         (m.s / m.j) * (m.c1 * std::sin(lam) + m.c3 * std::sin(3.0 * lam))) /
                        m.b;
    const bool done = std::abs(next - lam) < 1e-9;
    lam = next;
    if (done) {
      converged = true;
      break;
    }
  }
  // Sets the error without a message and leaves geo as it was.
  if (!converged) {
    w.error = 215;
    return;
  }
  const double sinl = std::sin(lam), sin3l = std::sin(3.0 * lam);
  // Moves lam off 90 or 270 degrees so that tanl and the division by cosl stay finite.
  if (std::abs(std::cos(lam)) < 1e-7) lam -= 1e-7;
  const double cosl = std::cos(lam), tanl = std::tan(lam);
  const double ll = std::sqrt(1.0 + m.s * m.s / (m.j * m.j)) * (yy - m.c1 * sinl - m.c3 * sin3l);
  const double phit = 2.0 * (std::atan(std::exp(ll)) - kPi / 4.0);
  const double sp = std::sin(phit), pp = sp * sp;
  double lamt = std::atan(((1.0 - pp / (1.0 - m.es)) * tanl * m.cosi -
                           m.sini * sp * std::sqrt((1.0 + m.q * sinl * sinl) * (1.0 - pp) - m.u * pp) / cosl) /
                          (1.0 - pp * (1.0 + m.u)));
  const double sl = lamt >= 0.0 ? 1.0 : -1.0, scl = cosl < 0.0 ? -1.0 : 1.0;
  // For a negative cosl the arctangent is half a turn off: 30 degrees becomes -150, and -30
  // becomes 150.
  lamt -= kHalfPi * (1.0 - scl) * sl;
  // The general latitude formula divides by sini, so an orbit in the equatorial plane needs its
  // own.
  if (std::abs(m.sini) < 1e-7)
    geo[1] = std::asin(sp / std::sqrt((1.0 - m.es) * (1.0 - m.es) + m.es * pp));
  else
    geo[1] = std::atan((tanl * std::cos(lamt) - m.cosi * std::sin(lamt)) / ((1.0 - m.es) * m.sini));
  // Subtracting p2 * lam takes back the turn of the Earth that the forward adds in xi.
  geo[0] = proj_adjust_lon(m.lon0 - m.p2 * lam + lamt);
}

}  // namespace tav
