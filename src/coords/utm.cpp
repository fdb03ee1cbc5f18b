#include "coords/utm.hpp"

#include <cmath>
#include <numbers>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"

namespace tav {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;
constexpr double kK0 = 0.9996;           // UTM scale at the central meridian
constexpr double kFalseE = 500000.0;     // UTM false easting [m]
constexpr double kFalseNs = 10000000.0;  // UTM false northing of the southern hemisphere [m]
constexpr double kPolarK0 = 0.994;       // UPS scale at the pole
constexpr double kPolarF = 2000000.0;    // UPS false easting and northing [m]

struct Ellipsoid {
  double a, e2, e;  // semi-major axis [m], eccentricity squared, eccentricity
};

bool ellipsoid(int datum, Ellipsoid& el) {
  double a, b;  // semi-major and semi-minor axes [m]
  switch (datum) {
    case 1: a = 6378206.4; b = 6356583.8; break;      // Clarke 1866
    case 2: a = 6378137.0; b = 6356752.3; break;      // WGS 84 (rounded minor axis)
    case 3: a = 6378137.0; b = 6356752.31425; break;  // GRS 80
    default:
      console_free("Unknown datum: " + fmt_i(datum, 12));
      return false;
  }
  const double f = 1.0 - b / a;
  el.a = a;
  el.e2 = 2.0 * f - f * f;
  el.e = std::sqrt(el.e2);
  return true;
}

// Central meridian [rad] of a position: polar beyond 84 N and 80 S, the Svalbard zones 31..37
// (only the odd ones exist, centred on their widened spans), the widened zone 32 of southern
// Norway, else the meridian of the standard zone.
double central_meridian(double lon, double lat, double standard_deg) {
  if (lat < -80.0 || lat > 84.0) return 0.0;
  if (lat > 72.0 && lon > 0.0 && lon < 42.0) {
    if (lon < 9.0) return 4.5 * kDeg;
    if (lon < 21.0) return 15.0 * kDeg;
    if (lon < 33.0) return 27.0 * kDeg;
    return 37.5 * kDeg;
  }
  if (lat > 56.0 && lat < 64.0 && lon > 0.0 && lon < 12.0) return (lon < 3.0 ? 1.5 : 7.5) * kDeg;
  return standard_deg * kDeg;
}

int band_of(double lat) { return static_cast<int>(std::lround((lat + 80.0) / 8.0)); }

void invalid_zone(const UtmZoneRec& z) {
  console_free("Invalid grid zone format: " + fmt_i(z.zone, 12) + fmt_i(z.band, 12));
}

// Polar stereographic radius factor sqrt((1+e)^(1+e) (1-e)^(1-e)) (Snyder 1987, eq. 21-33).
double polar_e3(double e) { return std::sqrt(std::pow(1.0 + e, 1.0 + e) * std::pow(1.0 - e, 1.0 - e)); }

}  // namespace

void utm_zone(double lon, double lat, UtmZoneRec& z, double& cm) {
  const int zi = static_cast<int>((lon + 180.0) / 6.0);  // truncated towards zero
  z.zone = zi + 1;
  z.band = band_of(lat);
  const double standard = 6.0 * static_cast<double>(static_cast<float>(zi)) - 177.0;
  cm = central_meridian(lon, lat, standard);
}

int utm_zone_meridian(const UtmZoneRec& z, double& cm) {
  if (z.zone < 1 || z.zone > 60) {
    invalid_zone(z);
    return -1;
  }
  const double blat = 8.0 * static_cast<double>(static_cast<float>(z.band)) - 80.0;
  const double west = 6.0 * (z.zone - 1) - 180.0;
  cm = central_meridian(west, blat, 6.0 * (z.zone - 1) - 177.0);
  return 0;
}

bool utm_from_geo(double lon, double lat, double& easting, double& northing, double cm, int datum) {
  Ellipsoid el{};
  if (!ellipsoid(datum, el)) return false;
  const double a = el.a, e2 = el.e2, e = el.e;
  const double phi = lat * kDeg, lam = lon * kDeg;

  if (lat >= -80.0 && lat <= 84.0) {
    // Transverse Mercator series (Snyder 1987, eqs. 8-9 to 8-13).
    const double ep2 = e2 / (1.0 - e2);
    const double s = std::sin(phi), c = std::cos(phi), t = std::tan(phi);
    const double n = a / std::sqrt(1.0 - e2 * s * s);
    const double tt = t * t;
    const double cc = ep2 * c * c;
    const double aa = (lam - cm) * c;
    const double e4 = e2 * e2, e6 = e4 * e2;
    const double m = a * ((1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0) * phi -
                          (3.0 * e2 / 8.0 + 3.0 * e4 / 32.0 + 45.0 * e6 / 1024.0) * std::sin(2.0 * phi) +
                          (15.0 * e4 / 256.0 + 45.0 * e6 / 1024.0) * std::sin(4.0 * phi) -
                          (35.0 * e6 / 3072.0) * std::sin(6.0 * phi));
    const double a2 = aa * aa, a3 = a2 * aa, a4 = a3 * aa, a5 = a4 * aa, a6 = a5 * aa;
    northing = kK0 * (m + n * t * (a2 / 2.0 + (5.0 - tt + 9.0 * cc + 4.0 * cc * cc) * a4 / 24.0 +
                                   (61.0 - 58.0 * tt + tt * tt + 600.0 * cc - 330.0 * ep2) * a6 / 720.0));
    easting = kK0 * n * (aa + (1.0 - tt + cc) * a3 / 6.0 +
                         (5.0 - 18.0 * tt + tt * tt + 72.0 * cc - 58.0 * ep2) * a5 / 120.0) +
              kFalseE;
    if (northing < 0.0) northing += kFalseNs;  // southern hemisphere of the point itself
    return true;
  }

  // Universal Polar Stereographic (Snyder 1987, eqs. 15-9, 21-33); the south uses -phi.
  const double p = lat > 84.0 ? phi : -phi;
  const double s = std::sin(p);
  const double t = std::sqrt(((1.0 - s) / (1.0 + s)) * std::pow((1.0 + e * s) / (1.0 - e * s), e));
  const double rho = 2.0 * a * kPolarK0 * t / polar_e3(e);
  easting = kPolarF + rho * std::sin(lam - cm);
  northing = lat > 84.0 ? kPolarF - rho * std::cos(lam - cm) : kPolarF + rho * std::cos(lam - cm);
  return true;
}

bool utm_to_geo(double easting, double northing, double& lon, double& lat, const UtmZoneRec& z,
                int datum) {
  Ellipsoid el{};
  if (!ellipsoid(datum, el)) return false;
  double cm = 0.0;
  if (utm_zone_meridian(z, cm) != 0) {
    console_free("Unable to translate UTM to LL");
    return false;
  }
  const double a = el.a, e2 = el.e2, e = el.e;
  const double blat = 8.0 * static_cast<double>(static_cast<float>(z.band)) - 80.0;
  const double e4 = e2 * e2, e6 = e4 * e2, e8 = e6 * e2;

  if (blat > 84.0 || blat < -80.0) {
    // Polar stereographic inverse (Snyder 1987, eqs. 21-38, 3-5, 7-9 with 14-15).
    const bool north = blat > 84.0;
    const double x = north ? easting - kPolarF : -(easting - kPolarF);
    const double y = north ? northing - kPolarF : -(northing - kPolarF);
    const double t = polar_e3(e) * std::sqrt(x * x + y * y) / (2.0 * a * kPolarK0);
    const double chi = kPi / 2.0 - 2.0 * std::atan(t);
    const double c2 = e2 / 2.0 + 5.0 * e4 / 24.0 + e6 / 12.0 + 13.0 * e8 / 360.0;
    const double c4 = 7.0 * e4 / 48.0 + 29.0 * e6 / 240.0 + 811.0 * e8 / 11520.0;
    const double c6 = 7.0 * e6 / 120.0 + 81.0 * e8 / 1120.0;
    const double c8 = 4279.0 * e8 / 161280.0;
    double phi = chi + c2 * std::sin(2.0 * chi) + c4 * std::sin(4.0 * chi) + c6 * std::sin(6.0 * chi) +
                 c8 * std::sin(8.0 * chi);
    if (std::abs(phi) > 1e-14) {
      // Refine by fixed-point steps; the series start is within 1e-9 rad, so a handful of steps
      // settle it, and the cap keeps a non-finite input from looping.
      for (int it = 0; it < 100; ++it) {
        const double es = e * std::sin(phi);
        const double next = kPi / 2.0 - 2.0 * std::atan(t * std::pow((1.0 - es) / (1.0 + es), e / 2.0));
        if (!(std::abs(next - phi) > 1e-14)) break;
        phi = next;
      }
    } else {
      phi = 0.0;
    }
    double lam = std::atan2(x, -y);
    if (!north) {
      phi = -phi;
      lam = -lam;
    }
    lon = lam / kDeg;
    lat = phi / kDeg;
    return true;
  }

  // Transverse Mercator inverse through the footpoint latitude (Snyder 1987, eqs. 8-17 to 8-25).
  const double n0 = blat < 0.0 ? northing - kFalseNs : northing;
  const double r = std::sqrt(1.0 - e2);
  const double e1 = (1.0 - r) / (1.0 + r);
  const double mu = (n0 / kK0) / (a * (1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0));
  const double e1_2 = e1 * e1, e1_3 = e1_2 * e1, e1_4 = e1_3 * e1;
  const double phi1 = mu + (3.0 * e1 / 2.0 - 27.0 * e1_3 / 32.0) * std::sin(2.0 * mu) +
                      (21.0 * e1_2 / 16.0 - 55.0 * e1_4 / 32.0) * std::sin(4.0 * mu) +
                      (151.0 * e1_3 / 96.0) * std::sin(6.0 * mu) + (1097.0 * e1_4 / 512.0) * std::sin(8.0 * mu);
  const double ep2 = e2 / (1.0 - e2);
  const double s1 = std::sin(phi1), c1 = std::cos(phi1), t1 = std::tan(phi1);
  const double cc = ep2 * c1 * c1;
  const double tt = t1 * t1;
  const double w = 1.0 - e2 * s1 * s1;
  const double n1 = a / std::sqrt(w);
  const double r1 = a * (1.0 - e2) / std::pow(w, 1.5);
  const double d = (easting - kFalseE) / (kK0 * n1);
  const double d2 = d * d, d3 = d2 * d, d4 = d3 * d, d5 = d4 * d, d6 = d5 * d;
  const double phi =
      phi1 - (n1 * t1 / r1) *
                 (d2 / 2.0 - (5.0 + 3.0 * tt + 10.0 * cc - 4.0 * cc * cc - 9.0 * ep2) * d4 / 24.0 +
                  (61.0 + 90.0 * tt + 298.0 * cc + 45.0 * tt * tt - 252.0 * ep2 - 3.0 * cc * cc) * d6 / 720.0);
  const double lam = cm + (d - (1.0 + 2.0 * tt + cc) * d3 / 6.0 +
                           (5.0 - 2.0 * cc + 28.0 * tt - 3.0 * cc * cc + 8.0 * ep2 + 24.0 * tt * tt) * d5 / 120.0) /
                              c1;
  lon = lam / kDeg;
  lat = phi / kDeg;
  return true;
}

}  // namespace tav
