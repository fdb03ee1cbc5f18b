/*
 * Converts points between latitude and longitude and the state plane coordinates of 1983, for a
 * list of zone codes that ends at its first 0. Both directions look a code up through zone_row,
 * and the kind letter of the row then picks the Lambert, transverse Mercator or oblique Mercator
 * formulas. Projection constants are derived again from the row for each point, so no state is
 * kept between calls. Inside, angles are in radians and longitude is positive west. The same
 * lookup serves to check a list without converting.
 */
#include "coords/spcs.hpp"

#include <cmath>
#include <numbers>
#include <string>

#include "base/fatal.hpp"
#include "base/fixfmt.hpp"
#include "common/diag.hpp"

namespace tav {

namespace {

// GRS 80 as the state plane zones of 1983 define it.
constexpr double kRho = 180.0 / std::numbers::pi;  // degrees per radian
constexpr double kA = 6378137.0;                   // semi-major axis [m]
constexpr double kInvF = 298.257222101;            // inverse flattening
constexpr double kF = 1.0 / kInvF;
// About 0.00669438.
constexpr double kE2 = 2.0 * kF - kF * kF;  // eccentricity squared
// 1 - f as the inverse transverse Mercator carries it (the minor axis over the major).
constexpr double kOneMinusFInverse = 0.9966471893188177;

double ecc() { return std::sqrt(kE2); }

// Isometric latitude psi(phi) of the ellipsoid (Stem 1989).
double isometric(double phi, double e) {
  // Odd in phi and 0 at the equator. The poles are excluded, since the first logarithm grows
  // without bound there.
  const double s = std::sin(phi);
  return 0.5 * (std::log((1.0 + s) / (1.0 - s)) - e * std::log((1.0 + e * s) / (1.0 - e * s)));
}

// The zone of each code in turn: its row, or the console line of a code that has none.
// `lead` is the first column of the line (' ' or '0').
const SpcsZoneRow* zone_row(int code, char lead) {
  // Row 0 means no match and is tested before the table is read, because spcs_zone_row throws on
  // it. The pointer returned refers to the table itself, so the caller does not own it.
  const int r = spcs_zone_find(code);
  if (r == 0) {
    console_line(std::string(1, lead) + "IMPROPER STATE ZONE CODE-" + fmt_i(code, 4));
    return nullptr;
  }
  const SpcsZoneRow& z = spcs_zone_row(r);
  if (z.kind == 'N') {
    console_line(std::string(1, lead) + "THE ZONE CONSTANTS ARE NOT YET AVAILABLE FOR -" + fmt_i(code, 4));
    return nullptr;
  }
  return &z;
}

// Transverse Mercator constants of a row: scale at the central meridian and the rectifying
// radius r (Stem 1989).
struct TmConst {
  double lam0, eo, phi0, k0, no;  // central meridian [rad], false easting [m], origin [rad], scale, false northing [m]
  double n, r;                    // third flattening, rectifying radius [m]
};
// one_minus_f is a parameter because tm_fwd and tm_inv each bring their own value.
TmConst tm_const(const SpcsZoneRow& z, double one_minus_f) {
  TmConst t{};
  t.lam0 = z.c[0] / kRho;
  t.eo = z.c[1];
  t.phi0 = z.c[2] / kRho;
  // The column holds the reciprocal of the scale reduction: 10000 stands for 1 - 1/10000 = 0.9999.
  t.k0 = z.id == "HI 5" ? 1.0 : 1.0 - 1.0 / z.c[3];  // Hawaii zone 5 has scale 1 exactly
  t.no = z.c[4];
  const double b = kA * one_minus_f;
  t.n = (kA - b) / (kA + b);
  const double n2 = t.n * t.n;
  // Radius of the sphere whose meridian is as long as that of the ellipsoid, about 6367449 m here.
  // It turns a rectifying latitude into a distance along the central meridian.
  t.r = kA * (1.0 - t.n) * (1.0 - n2) * (1.0 + 9.0 * n2 / 4.0 + 225.0 * n2 * n2 / 64.0);
  return t;
}

// Oblique Mercator constants of Alaska zone 1 (Hotine, azimuth at the centre of the skew axis;
// Snyder 1987, eqs. 9-11 to 9-16 in the form of Stem 1989).
struct OmConst {
  double lamc, fe, fn, alphac, phic, k0;  // defining constants (angles [rad], lengths [m])
  double b, a, d, f, lne, sing0, cosg0, lam0, s0;
  double c0, c2, c4, c6;  // latitude series of the inverse
};
OmConst spcs_omerc_const(const SpcsZoneRow& z) {
  const double e = ecc(), e2 = kE2;
  OmConst o{};
  o.lamc = z.c[0] / kRho;
  o.fe = z.c[1];
  o.fn = z.c[2];
  // Taken as it stands, unlike the other angles of the row: this column is already in radians.
  o.alphac = z.c[3];
  o.phic = z.c[4] / kRho;
  o.k0 = 1.0 - 1.0 / z.c[5];
  const double sc = std::sin(o.phic), cc = std::cos(o.phic);
  o.b = std::sqrt(1.0 + e2 * std::pow(cc, 4) / (1.0 - e2));
  o.a = kA * o.b * std::sqrt(1.0 - e2) / (1.0 - e2 * sc * sc);
  o.d = o.b * std::sqrt(1.0 - e2) / (cc * std::sqrt(1.0 - e2 * sc * sc));
  // d is at least 1, so the root is real. The plus sign suits a centre north of the equator.
  o.f = o.d + std::sqrt(o.d * o.d - 1.0);
  // Chosen so that b * isometric(phic) + lne equals log(f) at the centre; om_fwd and om_inv both
  // rely on this offset.
  o.lne = std::log(o.f) - o.b * isometric(o.phic, e);
  o.sing0 = std::sin(o.alphac) / o.d;
  o.cosg0 = std::sqrt(1.0 - o.sing0 * o.sing0);
  // sinh(log(f)) equals sqrt(d * d - 1). The term is added because longitude is positive west.
  o.lam0 = o.lamc + std::asin(std::sinh(std::log(o.f)) * o.sing0 / o.cosg0) / o.b;
  o.s0 = o.k0 * o.a / o.b;
  const double e4 = e2 * e2, e6 = e4 * e2, e8 = e6 * e2;
  const double c2 = e2 / 2.0 + 5.0 * e4 / 24.0 + e6 / 12.0 + 13.0 * e8 / 360.0;
  const double c4 = 7.0 * e4 / 48.0 + 29.0 * e6 / 240.0 + 811.0 * e8 / 11520.0;
  const double c6 = 7.0 * e6 / 120.0 + 81.0 * e8 / 1120.0;
  const double c8 = 4279.0 * e8 / 161280.0;
  // The series in sin 2x, 4x, 6x and 8x is regrouped as sin x cos x times powers of cos squared,
  // so that the inverse needs one sine and one cosine. For instance sin 4x = sin x cos x (8 cos^2
  // x - 4), which gives the factors -4 in c0 and 8 in c2.
  o.c0 = 2.0 * (c2 - 2.0 * c4 + 3.0 * c6 - 4.0 * c8);
  o.c2 = 8.0 * (c4 - 4.0 * c6 + 10.0 * c8);
  o.c4 = 32.0 * (c6 - 6.0 * c8);
  o.c6 = 128.0 * c8;
  return o;
}

SpcsLambert lambert_of(const SpcsZoneRow& z) {
  // Columns 3 to 5 hold, in degrees, the two standard parallels and the latitude of the grid base.
  return spcs_lambert_const(kA, kInvF, z.c[3] / kRho, z.c[4] / kRho, z.c[5] / kRho);
}

// Forward conversions of one point, lam positive west [rad].
void lambert_fwd(const SpcsZoneRow& z, double lam, double phi, double& north, double& east) {
  const SpcsLambert l = lambert_of(z);
  const double r = l.k / std::exp(isometric(phi, l.e) * l.sinphi0);
  // Central meridian less lam, so the angle is positive east of it, where easting has to grow.
  const double gamma = (z.c[0] / kRho - lam) * l.sinphi0;
  // At the base latitude on the central meridian r equals rb and gamma is 0, which leaves the
  // false northing c[2] and the false easting c[1].
  north = l.rb + z.c[2] - r * std::cos(gamma);
  east = z.c[1] + r * std::sin(gamma);
}

void tm_fwd(const SpcsZoneRow& z, double lam, double phi, double& north, double& east) {
  const TmConst c = tm_const(z, 1.0 - kF);
  const double n = c.n, n2 = n * n;
  // Rectifying latitude omega(x) = x + a2 sin 2x + a4 sin 4x + a6 sin 6x; a6 carries 35/48 as
  // its single-precision value.
  const double a2 = (9.0 * n2 / 16.0 - 1.5) * n;
  const double a4 = 15.0 * n2 / 16.0 - 15.0 * n2 * n2 / 32.0;
  const double a6 = -0.7291666865348816 * n2 * n;
  auto omega = [&](double x) {
    return x + a2 * std::sin(2.0 * x) + a4 * std::sin(4.0 * x) + a6 * std::sin(6.0 * x);
  };
  const double s = std::sin(phi), co = std::cos(phi), t = std::tan(phi);
  const double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
  const double eta2 = kE2 / (1.0 - kE2) * co * co, eta4 = eta2 * eta2;
  const double r = c.k0 * kA / std::sqrt(1.0 - kE2 * s * s);
  // Negative east of the central meridian, hence the minus sign in the easting below.
  const double l = (lam - c.lam0) * co;
  const double l2 = l * l, l4 = l2 * l2, l6 = l4 * l2;
  // The meridian arc from the origin comes first, then the correction for the distance from the
  // central meridian. With l = 0 the correction vanishes and east is exactly the false easting.
  north = c.k0 * c.r * (omega(phi) - omega(c.phi0)) + c.no +
          (t / 2.0) * r * l2 *
              (1.0 + l2 * (5.0 - t2 + 9.0 * eta2 + 4.0 * eta4) / 12.0 +
               l4 * (61.0 - 58.0 * t2 + t4 + 270.0 * eta2 - 330.0 * t2 * eta2) / 360.0);
  east = c.eo - r * l *
                    (1.0 + l2 * (1.0 - t2 + eta2) / 6.0 +
                     l4 * (5.0 - 18.0 * t2 + t4 + 14.0 * eta2 - 58.0 * t2 * eta2) / 120.0 +
                     l6 * (61.0 - 479.0 * t2 + 179.0 * t4 - t6) / 5040.0);
}

void om_fwd(const SpcsZoneRow& z, double lam, double phi, double& north, double& east) {
  const OmConst o = spcs_omerc_const(z);
  const double q = o.b * isometric(phi, ecc()) + o.lne;
  const double s = std::sinh(q), t = std::cosh(q);
  const double dl = o.b * (lam - o.lam0);
  // A plain arctangent covers a quarter turn to either side, so dl has to stay within 90 degrees
  // of lam0.
  const double u = o.s0 * std::atan((s * o.cosg0 - std::sin(dl) * o.sing0) / std::cos(dl));
  const double v = (o.s0 / 2.0) * std::log((t - std::sin(dl) * o.cosg0 - s * o.sing0) /
                                           (t + std::sin(dl) * o.cosg0 + s * o.sing0));
  // u runs along the skew axis and v across it. Turning them by alphac gives north and east;
  // om_inv undoes the turn with the same angle.
  north = o.fn + u * std::cos(o.alphac) - v * std::sin(o.alphac);
  east = o.fe + v * std::cos(o.alphac) + u * std::sin(o.alphac);
}

// Inverse conversions of one point: latitude and west-positive longitude [rad].
void lambert_inv(const SpcsZoneRow& z, double north, double east, double& phi, double& lam) {
  const SpcsLambert l = lambert_of(z);
  // Offsets from the apex of the cone. The arctangent below needs rp positive, that is a point
  // south of the apex.
  const double rp = l.rb + z.c[2] - north, ep = east - z.c[1];
  const double gamma = std::atan(ep / rp);
  lam = z.c[0] / kRho - gamma / l.sinphi0;
  const double r = std::sqrt(rp * rp + ep * ep);
  // Solves r = k / exp(q * sinphi0), the radius formula of lambert_fwd, for the isometric latitude
  // q.
  const double q = std::log(l.k / r) / l.sinphi0;
  // This is tanh(q), the sine of the latitude on a sphere. It lies so near the ellipsoidal value
  // that a fixed number of steps will do, without a tolerance or a failure path.
  double s = (std::exp(2.0 * q) - 1.0) / (std::exp(2.0 * q) + 1.0);
  // Three Newton steps on sin(phi) for the isometric latitude q (Stem 1989).
  for (int it = 0; it < 3; ++it) {
    const double f = 0.5 * (std::log((1.0 + s) / (1.0 - s)) - l.e * std::log((1.0 + l.e * s) / (1.0 - l.e * s))) - q;
    // Derivative of f with respect to s, not to the latitude; the angle is taken once, after the
    // loop.
    const double df = 1.0 / (1.0 - s * s) - l.e2 / (1.0 - l.e2 * s * s);
    s -= f / df;
  }
  phi = std::asin(s);
}

void tm_inv(const SpcsZoneRow& z, double north, double east, double& phi, double& lam) {
  const TmConst c = tm_const(z, kOneMinusFInverse);
  const double n = c.n, n2 = n * n, n3 = n2 * n, n4 = n2 * n2;
  const double a2 = -1.5 * n + 9.0 * n3 / 16.0, a4 = 15.0 * n2 / 16.0 - 15.0 * n4 / 32.0;
  const double a6 = -35.0 * n3 / 48.0, a8 = 315.0 * n4 / 512.0;
  // Multiple-angle series regrouped into powers of cos squared, as in spcs_omerc_const; g0 to g6
  // below are built the same way for the opposite direction.
  const double p0 = 2.0 * (a2 - 2.0 * a4 + 3.0 * a6 - 4.0 * a8), p2 = 8.0 * (a4 - 4.0 * a6 + 10.0 * a8);
  const double p4 = 32.0 * (a6 - 6.0 * a8), p6 = 128.0 * a8;
  const double so = std::sin(c.phi0), co = std::cos(c.phi0), co2 = co * co;
  const double omega0 = c.phi0 + so * co * (p0 + p2 * co2 + p4 * co2 * co2 + p6 * co2 * co2 * co2);
  // Rectifying latitude of the northing: the arc from the origin is divided by the scaled radius
  // and added to the value at the origin.
  const double omega = (north - c.no + c.k0 * c.r * omega0) / (c.k0 * c.r);
  const double b2 = 1.5 * n - 27.0 * n3 / 32.0, b4 = 21.0 * n2 / 16.0 - 55.0 * n4 / 32.0;
  const double b6 = 151.0 * n3 / 96.0, b8 = 1097.0 * n4 / 512.0;
  const double g0 = 2.0 * (b2 - 2.0 * b4 + 3.0 * b6 - 4.0 * b8), g2 = 8.0 * (b4 - 4.0 * b6 + 10.0 * b8);
  const double g4 = 32.0 * (b6 - 6.0 * b8), g6 = 128.0 * b8;
  const double sw = std::sin(omega), cw = std::cos(omega), cw2 = cw * cw;
  // Latitude of the point on the central meridian with the same northing. The series below start
  // from it and correct for the easting.
  const double phif = omega + sw * cw * (g0 + g2 * cw2 + g4 * cw2 * cw2 + g6 * cw2 * cw2 * cw2);
  const double sf = std::sin(phif), cf = std::cos(phif), tf = std::tan(phif);
  const double tf2 = tf * tf, tf4 = tf2 * tf2, tf6 = tf4 * tf2;
  const double eta2 = kE2 / (1.0 - kE2) * cf * cf, eta4 = eta2 * eta2;
  const double rf = c.k0 * kA / std::sqrt(1.0 - kE2 * sf * sf);
  // Positive to the east, so the longitude correction is subtracted. At the false easting q is 0,
  // and phif and lam0 are the answer.
  const double q = (east - c.eo) / rf, q2 = q * q, q4 = q2 * q2, q6 = q4 * q2;
  phi = phif - (tf / 2.0) * (1.0 + eta2) * q2 *
                   (1.0 - q2 * (5.0 + 3.0 * tf2 + eta2 - 4.0 * eta4 - 9.0 * tf2 * eta2) / 12.0 +
                    q4 * (61.0 + 90.0 * tf2 + 45.0 * tf4 + 46.0 * eta2 - 252.0 * tf2 * eta2 - 60.0 * tf4 * eta2) / 360.0);
  lam = c.lam0 - q *
                     (1.0 - q2 * (1.0 + 2.0 * tf2 + eta2) / 6.0 +
                      q4 * (5.0 + 28.0 * tf2 + 24.0 * tf4 + 6.0 * eta2 + 8.0 * tf2 * eta2) / 120.0 -
                      q6 * (61.0 + 662.0 * tf2 + 1320.0 * tf4 + 720.0 * tf6) / 5040.0) /
                     cf;
}

void om_inv(const SpcsZoneRow& z, double north, double east, double& phi, double& lam) {
  const OmConst o = spcs_omerc_const(z);
  const double de = east - o.fe, dn = north - o.fn;
  const double ca = std::cos(o.alphac), sa = std::sin(o.alphac);
  // Shifted to the false origin, turned back onto the skew axis and divided by s0, which makes
  // both values dimensionless.
  const double vp = (ca * de - sa * dn) / o.s0, up = (sa * de + ca * dn) / o.s0;
  const double s = std::sinh(vp), t = std::cosh(vp);
  const double psi = (0.5 * std::log((t - s * o.sing0 + o.cosg0 * std::sin(up)) /
                                     (t + s * o.sing0 - o.cosg0 * std::sin(up))) -
                      o.lne) /
                     o.b;
  // Conformal latitude: the inverse of the isometric latitude on a sphere, which the series below
  // carries over to the ellipsoid.
  const double chi = 2.0 * std::atan((std::exp(psi) - 1.0) / (std::exp(psi) + 1.0));
  const double sc = std::sin(chi), cc = std::cos(chi), cc2 = cc * cc;
  phi = chi + sc * cc * (o.c0 + o.c2 * cc2 + o.c4 * cc2 * cc2 + o.c6 * cc2 * cc2 * cc2);
  lam = o.lam0 - std::atan((s * o.cosg0 + o.sing0 * std::sin(up)) / std::cos(up)) / o.b;
}

}  // namespace

const SpcsZoneRow& spcs_zone_row(int row) {
  // Rows count from 1 while the array counts from 0; a bad row throws instead of reading outside
  // the table.
  if (row < 1 || row > kSpcsZoneRows)
    throw FatalError("state plane zone-constants table has no row " + std::to_string(row));
  return spcs_zone_table[static_cast<std::size_t>(row - 1)];
}

int spcs_zone_find(int code) {
  if (code == 0) return 0;  // code 0 marks rows that no zone selects
  // The last three rows are searched first, so they win over an earlier row with the same code.
  // They must exist, since spcs_zone_row throws on a shorter table.
  for (int r : {135, 134, 133})
    if (spcs_zone_row(r).code == code) return r;
  for (int r = 1; r <= 132; ++r)
    if (spcs_zone_row(r).code == code) return r;
  return 0;
}

void spcs_zone_check(const SpcsZoneList& zones, int& status) {
  status = 0;
  for (int code : zones) {
    if (code == 0) break;
    // The loop goes on after a bad code so that the others still get their console line.
    if (!zone_row(code, '0')) status = -1;
  }
}

SpcsLambert spcs_lambert_const(double a, double invf, double phis, double phin, double phib) {
  SpcsLambert l{};
  const double f = 1.0 / invf;
  l.e2 = 2.0 * f - f * f;
  l.e = std::sqrt(l.e2);
  const double psis = isometric(phis, l.e), psin = isometric(phin, l.e), psib = isometric(phib, l.e);
  const double ss = std::sin(phis), sn = std::sin(phin);
  const double ws = std::sqrt(1.0 - l.e2 * ss * ss), wn = std::sqrt(1.0 - l.e2 * sn * sn);
  // Comes from requiring true scale on both standard parallels. They must differ, since equal ones
  // make this 0/0, and must not lie symmetrically about the equator, since a result of 0 is a
  // divisor in the next line.
  l.sinphi0 = std::log(wn * std::cos(phis) / (ws * std::cos(phin))) / (psin - psis);
  l.k = a * std::cos(phis) * std::exp(psis * l.sinphi0) / (ws * l.sinphi0);
  // Radius of the parallel at the grid base, from which northings are counted.
  l.rb = l.k / std::exp(psib * l.sinphi0);
  return l;
}

bool spcs_geo2sp(double lon, double lat, const SpcsZoneList& zones, bool east, double& northing,
                 double& easting) {
  // Degrees to radians, positive west: with east set, 255 becomes 360 - 255 = 105. Whole turns are
  // not taken off afterwards, so east longitudes are expected from 0 to 360.
  const double lam = east ? 360.0 / kRho - lon / kRho : lon / kRho;
  const double phi = lat / kRho;
  bool any = false;
  for (int code : zones) {
    if (code == 0) break;
    const SpcsZoneRow* z = zone_row(code, ' ');
    // A code without constants is passed over, and the codes after it are still tried.
    if (!z) continue;
    switch (z->kind) {
      // The zones share one pair of outputs, so the last usable code determines the result. If
      // none is usable, the outputs stay untouched and the return value is false.
      case 'L': lambert_fwd(*z, lam, phi, northing, easting); break;
      case 'T': tm_fwd(*z, lam, phi, northing, easting); break;
      // Rows of kind 'N' were turned away by zone_row, so they cannot land here.
      default: om_fwd(*z, lam, phi, northing, easting); break;
    }
    any = true;
  }
  return any;
}

bool spcs_sp2geo(double northing, double easting, const SpcsZoneList& zones, double& lat, double& lon) {
  bool any = false;
  for (int code : zones) {
    if (code == 0) break;
    const SpcsZoneRow* z = zone_row(code, '0');
    if (!z) continue;
    switch (z->kind) {
      // Latitude and longitude leave in radians, positive west, whereas spcs_geo2sp takes degrees;
      // a caller making the round trip has to convert. As there, the last usable zone of the list
      // wins.
      case 'L': lambert_inv(*z, northing, easting, lat, lon); break;
      case 'T': tm_inv(*z, northing, easting, lat, lon); break;
      default: om_inv(*z, northing, easting, lat, lon); break;
    }
    any = true;
  }
  return any;
}

}  // namespace tav
