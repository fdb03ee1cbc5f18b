// The NAD27 state plane coordinate system of the projection package (PJ02Z0): zones on Clarke
// 1866 in US survey feet. Transverse Mercator and Lambert zones run on the package's own
// projections with their defining constants; the Alaska zones 1 to 9 have formulas of their own.
#include <cmath>
#include <numbers>
#include <string>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "coords/proj_pkg.hpp"

namespace tav {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kSecPerRad = 648000.0 / kPi;  // seconds of arc per radian (206264.806247...)
constexpr double kFoot = 1200.0 / 3937.0;     // US survey foot [m]
constexpr double kClarkeA = 6378206.4;        // Clarke 1866 semi-major axis [m]
constexpr double kClarkeB = 6356583.8;        // Clarke 1866 semi-minor axis [m]

// The table row of a zone code, or -1 (codes of 0 or below are never searched).
int find_zone(int code) {
  if (code <= 0) return -1;
  for (int r = 0; r < kSp27Zones; ++r)
    if (sp27_zone_table[r].code == code) return r;
  return -1;
}

// Sets the projection of a transverse Mercator or Lambert zone (metres on Clarke 1866).
void set_zone_projection(ProjSp27& s, const Sp27Zone& z) {
  constexpr double rad = kPi / 180.0;
  const double a = kClarkeA * z.axis, es = 1.0 - (kClarkeB / kClarkeA) * (kClarkeB / kClarkeA);
  if (z.type == 0) {
    ProjTransMercator& t = s.tm;
    t = ProjTransMercator{};
    t.a = a;
    t.es = es;
    t.k0 = z.k0;
    t.lon0 = -z.cm * rad;
    t.lat0 = z.lat0 * rad;
    t.x0 = z.fe * kFoot;
    t.y0 = z.fn * kFoot;
    proj_tm_setup(t);
  } else {
    ProjConic& c = s.lcc;
    c = ProjConic{};
    c.a = a;
    c.es = es;
    c.e = std::sqrt(es);
    c.lon0 = -z.cm * rad;
    c.lat0 = z.lat0 * rad;
    c.x0 = z.fe * kFoot;
    c.y0 = z.fn * kFoot;
    proj_lcc_setup(c, z.lat1 * rad, z.lat2 * rad);
  }
}

}  // namespace

// Alaska zone 1: the oblique projection of the 1927 definition (rotation 0.8/0.6 of the skew
// axis; feet to metres folded into the constants 0.8 and 0.6 US survey feet).
void proj_sp27_alaska1(int dir, ProjPair& plane, ProjPair& geo) {
  constexpr double r = 6386352.67013;
  constexpr double c8 = 0.243840487681, c6 = 0.182880365761;
  constexpr double g0 = 0.327015517176, g1 = 0.945018968871;
  if (dir == 0) {
    const double x = plane[0], y = plane[1];
    const double u = (c8 * x - 1000000.0 + c6 * y) / r;
    const double v = (-c6 * x + 7000000.0 + c8 * y) / r;
    const double pp = g0 * std::sinh(u) + g1 * std::sin(v);
    const double q = 0.4998501585533795 * std::log((std::cosh(u) + pp) / (std::cosh(u) - pp)) - 0.0044746499319740975;
    const double chi = 2.0 * std::atan(std::exp(q)) - kPi / 2.0;
    const double cc = std::cos(chi) * std::cos(chi);
    geo[1] = chi + std::sin(chi) * std::cos(chi) *
                       (0.006761032571 + 5.3172205e-05 * cc + 5.73027e-07 * cc * cc + 7.128e-09 * cc * cc * cc);
    geo[0] = -1.771754086 - 0.999700317106759 * std::atan((g0 * std::sin(v) - g1 * std::sinh(u)) / std::cos(v));
  } else {
    constexpr double e = 0.082271854223003;
    const double phi = geo[1], sp = std::sin(phi);
    const double l = std::log(std::tan(kPi / 4.0 + phi / 2.0)) - 0.0411359271115015 * std::log((1.0 + e * sp) / (1.0 - e * sp));
    const double q = 1.00029977273 * l + 0.00447599131;
    const double w = 1.00029977273 * (std::abs(geo[0]) - 1.771754086);
    // Along the skew axis: tan(u/R) = (cos g0 sinh Q - sin g0 sin w) / cos w with the skew angle
    // g0 = -19.09 degrees (cos 0.945..., sin -0.327...), the rotation the inverse undoes.
    const double u = r * std::atan((g1 * std::sinh(q) + g0 * std::sin(w)) / std::cos(w));
    const double rr = g0 * std::sinh(q) - g1 * std::sin(w);
    const double v = 3193176.335065 * std::log((std::cosh(q) + rr) / (std::cosh(q) - rr));
    plane[0] = 3.280833333333 * (-0.6 * u + 5000000.0 + 0.8 * v);
    plane[1] = 3.280833333333 * (0.8 * u - 5000000.0 + 0.6 * v);
  }
}

// Alaska zones 2 to 9 (k = zone - 5000): the transverse Mercator zones of the 1927 definition by
// their own series in seconds of arc and feet.
void proj_sp27_alaska29(int dir, int k, ProjPair& plane, ProjPair& geo) {
  const double cx = k == 7 ? 700000.0 : k == 9 ? 600000.0 : 500000.0;  // false x [ft]
  const double l0 = 511200.0 + 14400.0 * (k - 2);                     // central meridian ["]
  if (dir == 0) {
    const double om = 0.00987466302498 * plane[1] + 193900.05442;
    const double c = std::cos(om / kSecPerRad);
    const double c2 = c * c;
    const double phi1 = om + (1047.546691 + 6.1930108070373535 * c2 + 0.050699 * c2 * c2) * std::sqrt(1.0 - c2) * c;
    const double c1 = std::cos(phi1 / kSecPerRad), c1s = c1 * c1;
    const double eta = 1.0 + 0.006814784836024046 * c1s;
    const double q = (plane[0] - cx) * 1e-6, qs = q * q;
    geo[1] = (phi1 - 233.973645 * qs * eta * eta * std::sqrt(1.0 / c1s - 1.0) *
                         (1.0 - 0.00018905604 * qs * (3.0 / c1s + 1.9591113 + 0.081359 * c1s + 0.000279 * c1s * c1s) +
                          1.42969e-08 * qs * qs * eta * (15.5 - 0.307 / c1s + 1.53 * c1s + 45.0 / (c1s * c1s)))) /
             kSecPerRad;
    geo[0] = -(l0 - 9824.513072 * std::sqrt(eta) * q / c1 *
                        (1.0 + eta * (-0.00037811208 * qs * (2.0 / c1s - 2.0 + eta) +
                                      4.2890624e-08 * qs * qs *
                                          (1.0540000200271606 - 20.0 / c1s - 0.0136 * c1s + 24.0 / (c1s * c1s))))) /
             kSecPerRad;
  } else {
    const double c = std::cos(geo[1]), c2 = c * c, c4 = c2 * c2, c6 = c4 * c2;
    const double d = (l0 - std::abs(geo[0]) * kSecPerRad) * 1e-4, ds = d * d;
    const double h = std::sqrt(1.0 + 0.006814784836024046 * c2);
    const double s = std::sqrt(1.0 - c2) * c;
    plane[0] = cx + (1017862.15 * c / h) * d *
                        (1.0 - 0.000391740509 * ds * (1.0 - 2.0 * c2 - 0.00681478 * c4) +
                         4.60382e-08 * ds * ds * (1.0 - 20.0 * c2 + 23.6047 * c4 + 0.4907 * c6));
    plane[1] = (geo[1] * kSecPerRad - 193900.05442 - (1052.893943 - 4.483386 * c2 + 0.023559 * c4) * s) * 101.269278503 +
               (24673.6748 * s * ds / h) *
                   (1.0 + 0.0001958703 * ds * (6.0 * c2 - 1.0 + 0.06133306 * c4 + 0.00018577 * c6) +
                    1.5346e-08 * ds * ds * (1.0 - 60.0 * c2 + 117.75 * c4 + 4.089 * c6));
  }
}

void PJ02Z0_init(int zone, ProjParams& p) {
  auto& w = proj_pkg.work;
  ProjSp27& s = w.sp27;
  w.error = 0;
  if (proj_init_current(s.init_zone, zone)) return;
  slot(w.param_buf, 1) = slot(p, 1);
  const int row = find_zone(zone);
  if (row < 0) {
    proj_error_lines("PJ02Z0", (" ILLEGAL ZONE NO : " + fmt_i(zone, 10)).c_str(), 21);
    return;
  }
  const Sp27Zone& z = sp27_zone_table[row];
  proj_print_line(" INITIALIZATION PARAMETERS (STATE PLANE PROJECTION)");
  proj_print_line(std::string(" ZONE = ") + z.name);
  if (z.type != 2) set_zone_projection(s, z);
  s.row = row;
  s.init_zone = zone;
}

void PJ02Z0_forward(const ProjPair& geo, ProjPair& xy) {
  const ProjSp27& s = proj_pkg.work.sp27;
  if (!proj_entry_ready(s.init_zone, "PJ02Z0", 23)) return;
  const Sp27Zone& z = sp27_zone_table[s.row];
  ProjPair g = geo;
  if (z.type == 2) {
    if (z.code == 5001)
      proj_sp27_alaska1(1, xy, g);
    else
      proj_sp27_alaska29(1, z.code - 5000, xy, g);
    return;
  }
  ProjPair m{};
  if (z.type == 0) {
    proj_tm_forward(s.tm, geo, m);
  } else if (proj_lcc_forward(s.lcc, geo, m) != 0) {
    proj_error_lines("PJ02Z0", " POINT CANNOT BE PROJECTED", 24);
    return;
  }
  xy = {m[0] / kFoot, m[1] / kFoot};
}

void PJ02Z0_inverse(const ProjPair& xy, ProjPair& geo) {
  const ProjSp27& s = proj_pkg.work.sp27;
  if (!proj_entry_ready(s.init_zone, "PJ02Z0", 25)) return;
  const Sp27Zone& z = sp27_zone_table[s.row];
  ProjPair plane = xy;
  if (z.type == 2) {
    if (z.code == 5001)
      proj_sp27_alaska1(0, plane, geo);
    else
      proj_sp27_alaska29(0, z.code - 5000, plane, geo);
    return;
  }
  const ProjPair m{xy[0] * kFoot, xy[1] * kFoot};
  const int err = z.type == 0 ? proj_tm_inverse(s.tm, m, geo) : proj_lcc_inverse(s.lcc, m, geo);
  if (err != 0) proj_error_lines("PJ02Z0", " LATITUDE FAILED TO CONVERGE", 26);
}

}  // namespace tav
