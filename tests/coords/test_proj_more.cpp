// The further projections of the package: conic, azimuthal, perspective, world, oblique and
// space oblique Mercator, and the NAD27 state plane zones.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "base/array.hpp"
#include "base/fatal.hpp"
#include "common/diag.hpp"
#include "coords/proj.hpp"
#include "coords/proj_pkg.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

using namespace tav;
using tavtest::Console;
using tavtest::TempDir;

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;

class ProjMore : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    diag.file = dir.file("TAV_DIAG.txt");
    proj_pkg.work.print_params = 1;  // parameter lines only where a test asks for them
  }
  void TearDown() override { diag_log_close(); }
  TempDir dir;
};

// Packed degrees-minutes-seconds of decimal degrees given as degrees and minutes.
double packed(double deg, double min = 0.0) {
  const double v = std::abs(deg) * 1000000.0 + min * 1000.0;
  return deg < 0.0 ? -v : v;
}

using Init = void (*)(int, ProjParams&);
using Entry = void (*)(const ProjPair&, ProjPair&);

struct Routine {
  Init init;
  Entry fwd, inv;
};

// Forward of a point in degrees; the package error in err.
ProjPair forward(const Routine& r, double lon, double lat, int& err) {
  ProjPair xy{};
  r.fwd({lon * kDeg, lat * kDeg}, xy);
  err = proj_pkg.work.error;
  return xy;
}
ProjPair inverse_deg(const Routine& r, const ProjPair& xy, int& err) {
  ProjPair g{};
  r.inv(xy, g);
  err = proj_pkg.work.error;
  return {g[0] / kDeg, g[1] / kDeg};
}

ProjParams clarke1866() {
  ProjParams p{};
  slot(p, 1) = 6378206.4;
  slot(p, 2) = 6356583.8;
  return p;
}
}  // namespace

// Worked examples of Snyder (1987) to 0.1 m, and back to 1e-9 degrees.
TEST_F(ProjMore, PublishedExamples) {
  struct Case {
    const char* what;
    Routine r;
    ProjParams p;
    double lon, lat, x, y;
  };
  ProjParams lcc = clarke1866(), albers = clarke1866(), polar{}, poly = clarke1866();
  slot(lcc, 3) = packed(33), slot(lcc, 4) = packed(45), slot(lcc, 5) = packed(-96), slot(lcc, 6) = packed(23);
  slot(albers, 3) = packed(29, 30), slot(albers, 4) = packed(45, 30), slot(albers, 5) = packed(-96),
  slot(albers, 6) = packed(23);
  slot(polar, 1) = 6378388.0, slot(polar, 2) = 6356911.94613;  // International 1909
  slot(polar, 5) = packed(-100), slot(polar, 6) = packed(-71);
  slot(poly, 5) = packed(-96), slot(poly, 6) = packed(30);
  const std::vector<Case> cases{
      {"Lambert conformal conic", {PJ04Z0_init, PJ04Z0_forward, PJ04Z0_inverse}, lcc, -75, 35, 1894410.9, 1564649.5},
      {"Albers equal-area", {PJ03Z0_init, PJ03Z0_forward, PJ03Z0_inverse}, albers, -75, 35, 1885472.7, 1535925.0},
      {"polar stereographic", {PJ06Z0_init, PJ06Z0_forward, PJ06Z0_inverse}, polar, 150, -75, -1540033.6, -560526.4},
      {"polyconic", {PJ07Z0_init, PJ07Z0_forward, PJ07Z0_inverse}, poly, -75, 40, 1776774.5, 1319657.8},
  };
  for (Case c : cases) {
    c.r.init(61, c.p);
    ASSERT_EQ(proj_pkg.work.error, 0) << c.what;
    int err = -1;
    const ProjPair xy = forward(c.r, c.lon, c.lat, err);
    EXPECT_EQ(err, 0) << c.what;
    EXPECT_NEAR(xy[0], c.x, 0.1) << c.what;
    EXPECT_NEAR(xy[1], c.y, 0.1) << c.what;
    const ProjPair g = inverse_deg(c.r, xy, err);
    EXPECT_EQ(err, 0) << c.what;
    EXPECT_NEAR(g[0], c.lon, 1e-9) << c.what;
    EXPECT_NEAR(g[1], c.lat, 1e-9) << c.what;
  }
}

TEST_F(ProjMore, SphereProjections) {
  Console con;
  proj_pkg.work.print_errors = 0;
  ProjParams p{};
  slot(p, 1) = 6370997.0;
  const Routine gnom{PJ13Z0_init, PJ13Z0_forward, PJ13Z0_inverse};
  gnom.init(61, p);
  int err = -1;
  EXPECT_NEAR(forward(gnom, 45, 0, err)[0], 6370997.0, 1e-6);
  ProjPair out{1.0, 2.0};
  PJ13Z0_forward({100 * kDeg, 0.0}, out);
  EXPECT_EQ(proj_pkg.work.error, 133);
  EXPECT_EQ(out, (ProjPair{1.0, 2.0}));
  EXPECT_EQ(con.lines(), (std::vector<std::string>{" POINT MAPS INTO INFINITY"}));

  // Orthographic on the north pole: the equator is the bounding circle of radius R.
  ProjParams po{};
  slot(po, 1) = 6370997.0, slot(po, 6) = packed(90);
  PJ14Z0_init(61, po);
  for (double lon : {-120.0, 10.0, 170.0}) {
    const ProjPair xy = forward({PJ14Z0_init, PJ14Z0_forward, PJ14Z0_inverse}, lon, 0, err);
    EXPECT_NEAR(std::hypot(xy[0], xy[1]), 6370997.0, 1e-6);
  }
  PJ14Z0_inverse({6370998.0, 0.0}, out);
  EXPECT_EQ(proj_pkg.work.error, 145);

  // Sinusoidal on the unit sphere.
  ProjParams ps{};
  slot(ps, 1) = 1.0;
  PJ16Z0_init(61, ps);
  PJ16Z0_forward({kPi / 2, kPi / 3}, out);
  EXPECT_NEAR(out[0], kPi / 4, 1e-15);
  EXPECT_NEAR(out[1], kPi / 3, 1e-15);
  PJ16Z0_inverse({0.0, 1.6}, out);
  EXPECT_EQ(proj_pkg.work.error, 164);
  EXPECT_EQ(out[1], 1.6);

  // Van der Grinten I on the unit sphere: the iterative inverse returns the point.
  PJ19Z0_init(61, ps);
  for (const ProjPair& g : {ProjPair{0.7, 0.5}, ProjPair{1.5, 0.3}, ProjPair{2.0, 1.0}, ProjPair{-2.0, -1.0}}) {
    ProjPair xy{}, back{};
    PJ19Z0_forward(g, xy);
    PJ19Z0_inverse(xy, back);
    EXPECT_EQ(proj_pkg.work.error, 0);
    EXPECT_NEAR(back[0], g[0], 1e-9);
    EXPECT_NEAR(back[1], g[1], 1e-9);
  }
  PJ19Z0_inverse({kPi, kPi}, out);
  EXPECT_EQ(proj_pkg.work.error, 194);
}

// The inverse of the false origin is the centre; forward and inverse agree away from it.
TEST_F(ProjMore, AzimuthalAndPerspectiveInverses) {
  ProjParams p{};
  slot(p, 1) = 6370997.0, slot(p, 3) = 6370997.0;  // slot 3: perspective height R
  slot(p, 5) = packed(-70, 30), slot(p, 6) = packed(41, 15), slot(p, 7) = 1000.0, slot(p, 8) = 2000.0;
  const std::array<Routine, 7> rs{{{PJ10Z0_init, PJ10Z0_forward, PJ10Z0_inverse},
                                   {PJ11Z0_init, PJ11Z0_forward, PJ11Z0_inverse},
                                   {PJ12Z0_init, PJ12Z0_forward, PJ12Z0_inverse},
                                   {PJ13Z0_init, PJ13Z0_forward, PJ13Z0_inverse},
                                   {PJ14Z0_init, PJ14Z0_forward, PJ14Z0_inverse},
                                   {PJ15Z0_init, PJ15Z0_forward, PJ15Z0_inverse},
                                   {PJ17Z0_init, PJ17Z0_forward, PJ17Z0_inverse}}};
  for (std::size_t k = 0; k < rs.size(); ++k) {
    ProjParams q = p;
    rs[k].init(61, q);
    int err = -1;
    ProjPair g = inverse_deg(rs[k], {1000.0, 2000.0}, err);
    EXPECT_EQ(err, 0) << k;
    if (k < 6) {
      EXPECT_NEAR(g[0], -70.5, 1e-12) << k;
      EXPECT_NEAR(g[1], 41.25, 1e-12) << k;
    }
    const ProjPair xy = forward(rs[k], -68.0, 43.0, err);
    g = inverse_deg(rs[k], xy, err);
    EXPECT_EQ(err, 0) << k;
    EXPECT_NEAR(g[0], -68.0, 1e-9) << k;
    EXPECT_NEAR(g[1], 43.0, 1e-9) << k;
  }
  // Miller: the forward of 80 degrees comes back.
  PJ18Z0_init(61, p);
  int err = -1;
  const ProjPair g = inverse_deg({PJ18Z0_init, PJ18Z0_forward, PJ18Z0_inverse},
                                 forward({PJ18Z0_init, PJ18Z0_forward, PJ18Z0_inverse}, 10.0, 80.0, err), err);
  EXPECT_NEAR(g[1], 80.0, 1e-9);
}

TEST_F(ProjMore, InitialisationChecks) {
  Console con;
  proj_pkg.work.print_errors = 0;
  // Albers with parallels at +-30 degrees: refused, the earlier initialisation stands.
  ProjParams a = clarke1866();
  slot(a, 3) = packed(29, 30), slot(a, 4) = packed(45, 30);
  PJ03Z0_init(61, a);
  const double n = proj_pkg.work.albers.n;
  ProjParams bad = clarke1866();
  slot(bad, 3) = packed(30), slot(bad, 4) = packed(-30);
  PJ03Z0_init(62, bad);
  EXPECT_EQ(proj_pkg.work.error, 31);
  EXPECT_EQ(proj_pkg.work.albers.init_zone, 61);
  EXPECT_EQ(proj_pkg.work.albers.n, n);
  EXPECT_EQ(slot(bad, 1), 6378206.4);  // no write-back
  // Equidistant conic with one parallel still refuses +-40 in slots 3 and 4.
  ProjParams e = clarke1866();
  slot(e, 3) = packed(40), slot(e, 4) = packed(-40);
  PJ08Z0_init(61, e);
  EXPECT_EQ(proj_pkg.work.error, 81);
  const auto l = con.lines();
  EXPECT_EQ(l.at(0), " ERROR PJ03Z0");
  EXPECT_EQ(l.at(1), " EQUAL LATITUDES FOR ST. PARALLELS ON OPPOSITE SIDES OF EQUATOR");

  // Oblique Mercator, azimuth form with origin latitude 0: printed up to the origin, then 201.
  Console con2;
  proj_pkg.work.print_params = 0;
  ProjParams o{};
  slot(o, 3) = 1.0, slot(o, 4) = packed(30), slot(o, 13) = 1.0;
  proj_pkg.work.ellipsoid = ProjEllipsoid{6378206.4, 0.0822719, 0.00676866, 0, 0, 0, 0, 6370997.0};
  PJ20Z0_init(61, o);
  EXPECT_EQ(proj_pkg.work.error, 201);
  const auto lo = con2.lines();
  ASSERT_GE(lo.size(), 3u);
  EXPECT_EQ(lo[lo.size() - 3].substr(0, 19), " LATITUDE OF ORIGIN");
  EXPECT_EQ(lo[lo.size() - 2], " ERROR PJ20Z0");
  EXPECT_EQ(lo.back(), " INPUT DATA ERROR");
}

TEST_F(ProjMore, ObliqueMercatorBothForms) {
  const Routine om{PJ20Z0_init, PJ20Z0_forward, PJ20Z0_inverse};
  ProjParams b = clarke1866();  // azimuth form
  slot(b, 3) = 0.9996, slot(b, 4) = packed(-30), slot(b, 5) = packed(-75), slot(b, 6) = packed(40),
  slot(b, 13) = 1.0;
  ProjParams a = clarke1866();  // two-point form across the 180th meridian
  slot(a, 3) = 0.9996, slot(a, 6) = packed(50), slot(a, 9) = packed(170), slot(a, 10) = packed(47),
  slot(a, 11) = packed(-170), slot(a, 12) = packed(52);
  struct Case {
    ProjParams p;
    int zone;
    double lon, lat;
  };
  for (Case c : {Case{b, 61, -73.0, 42.0}, Case{a, 62, 178.0, 49.0}, Case{a, 62, -175.0, 51.0}}) {
    om.init(c.zone, c.p);
    ASSERT_EQ(proj_pkg.work.error, 0) << c.zone;
    int err = -1;
    const ProjPair g = inverse_deg(om, forward(om, c.lon, c.lat, err), err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(g[0], c.lon, 1e-9) << c.zone;
    EXPECT_NEAR(g[1], c.lat, 1e-9) << c.zone;
  }
  // The second point was taken as 190 E: the natural origin lies between the two points.
  EXPECT_GT(proj_pkg.work.omerc.lon0, 0.0);
}

TEST_F(ProjMore, SpaceObliqueMercatorRoundTrip) {
  const Routine som{PJ21Z0_init, PJ21Z0_forward, PJ21Z0_inverse};
  ProjParams p{};
  slot(p, 1) = 6378206.4, slot(p, 2) = 0.00676866;
  slot(p, 4) = 99005031.2;  // 99.092 degrees
  slot(p, 5) = packed(-128, 52.26);
  slot(p, 9) = 98.884, slot(p, 10) = 0.5201613;
  som.init(61, p);
  ASSERT_EQ(proj_pkg.work.error, 0);
  for (const ProjPair& g : {ProjPair{-74.0, 40.0}, ProjPair{-100.0, 30.0}, ProjPair{-90.0, 45.0}}) {
    int err = -1;
    const ProjPair xy = forward(som, g[0], g[1], err);
    ASSERT_EQ(err, 0);
    const ProjPair back = inverse_deg(som, xy, err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(back[0], g[0], 1e-5);
    EXPECT_NEAR(back[1], g[1], 1e-5);
  }
}

// NAD27 state plane zones in US survey feet.
TEST_F(ProjMore, Nad27StatePlane) {
  Console con;
  proj_pkg.work.print_errors = 0;
  const Routine sp{PJ02Z0_init, PJ02Z0_forward, PJ02Z0_inverse};
  ProjParams p{};
  sp.init(5002, p);
  int err = -1;
  EXPECT_NEAR(forward(sp, -142.0, 57.0, err)[0], 500000.0, 1e-6);
  // A transverse Mercator of scale 0.9999 about 142 W with origin 54 N on Clarke 1866.
  ProjPair xy = forward(sp, -141.0, 57.0, err);
  EXPECT_NEAR(xy[0], 699366.763, 1e-3);
  EXPECT_NEAR(xy[1], 1097154.177, 1e-3);
  ProjPair g = inverse_deg(sp, xy, err);
  EXPECT_NEAR(g[0], -141.0, 1e-7);
  EXPECT_NEAR(g[1], 57.0, 1e-7);

  // Zone origins give the false coordinates; points come back.
  struct Case {
    int zone;
    double lon, lat, x, y;  // origin [deg] and its grid coordinates [ft]
  };
  for (const Case& c : {Case{101, -(85 + 50 / 60.0), 30.5, 500000, 0}, Case{3104, -74, 40.5, 2000000, 100000},
                        Case{2112, -(84 + 20 / 60.0), 43 + 19 / 60.0, 2000000, 0},
                        Case{2101, -(83 + 40 / 60.0), 41.5, 500000, 0}}) {
    sp.init(c.zone, p);
    xy = forward(sp, c.lon, c.lat, err);
    EXPECT_NEAR(xy[0], c.x, 1e-6) << c.zone;
    EXPECT_NEAR(xy[1], c.y, 1e-6) << c.zone;
    g = inverse_deg(sp, forward(sp, c.lon + 0.7, c.lat + 0.4, err), err);
    EXPECT_NEAR(g[0], c.lon + 0.7, 1e-9) << c.zone;
    EXPECT_NEAR(g[1], c.lat + 0.4, 1e-9) << c.zone;
  }
  // Alaska zone 1: the Hotine oblique Mercator of its definition (centre 57 N, 133 40 W, skew
  // azimuth atan(-3/4), scale 0.9999, false origin 5000 km east and south) on Clarke 1866.
  sp.init(5001, p);
  xy = forward(sp, -134.0, 57.5, err);
  EXPECT_NEAR(xy[0], 2620078.254, 0.01);
  EXPECT_NEAR(xy[1], 2070027.134, 0.01);
  g = inverse_deg(sp, xy, err);
  EXPECT_NEAR(g[0], -134.0, 1e-7);
  EXPECT_NEAR(g[1], 57.5, 1e-7);

  sp.init(5011, p);
  EXPECT_EQ(proj_pkg.work.error, 21);
  sp.init(-1, p);
  EXPECT_EQ(proj_pkg.work.error, 21);
  proj_pkg.work.print_params = 0;
  sp.init(2112, p);
  sp.init(2112, p);  // already current: nothing printed
  const auto l = con.lines();
  EXPECT_EQ(l.at(0), " ERROR PJ02Z0");
  EXPECT_EQ(l.at(1), " ILLEGAL ZONE NO :       5011");
  EXPECT_EQ(l.back(), " ZONE = MICHIGAN        CENTRAL");
  EXPECT_EQ(l.size(), 6u);
}

// Through the horizontal conversion with every parameter zero: the sphere projections take the
// Clarke 1866 axis that the spheroid step writes into slot 1; refusals stop the run with the code.
TEST_F(ProjMore, Nad27ProjectionsWithDefaultParameters) {
  ProjRec geo;
  geo.hdatum = 0, geo.hproj = 0, geo.hunits = 4;
  auto to = [](int sys) {
    ProjRec r;
    r.hdatum = 0, r.hproj = sys, r.hzone = 61, r.hunits = 2;
    return r;
  };
  Console con;
  Array1<real> x(1), y(1);
  x(1) = 30.0f, y(1) = 20.0f;
  proj_horiz_conv(geo, to(16), 1, x, y, {});  // sinusoidal
  EXPECT_NEAR(x(1), 6378206.4 * 30 * kDeg * std::cos(20 * kDeg), 0.5);
  EXPECT_NEAR(y(1), 6378206.4 * 20 * kDeg, 0.5);
  proj_horiz_conv(to(16), geo, 1, x, y, {});
  EXPECT_NEAR(x(1), 30.0, 1e-5);
  EXPECT_NEAR(y(1), 20.0, 1e-5);

  struct Stop {
    int sys;
    const char* code;
    const char* line;
  };
  for (const Stop& s : {Stop{4, "41", " EQUAL LATITUDES FOR ST. PARALLELS ON OPPOSITE SIDES OF EQUATOR"},
                        Stop{20, "202", " INPUT DATA ERROR"},
                        Stop{15, "153", " POINT CANNOT BE PROJECTED"}}) {  // height 0: only the centre
    Console c2;
    EXPECT_THROW(proj_horiz_conv(geo, to(s.sys), 1, x, y, {}), FatalError);
    const std::string text = c2.text();
    EXPECT_NE(text.find(s.line), std::string::npos) << text;
    EXPECT_NE(text.find("Projection error code: " + std::string(s.code)), std::string::npos) << text;
  }
}
