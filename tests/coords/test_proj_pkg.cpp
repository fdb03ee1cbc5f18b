#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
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

class ProjPkg : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    diag.file = dir.file("TAV_DIAG.txt");
  }
  void TearDown() override { diag_log_close(); }
  TempDir dir;
};

// Packed degrees-minutes-seconds of a whole number of degrees.
double packed(double deg) { return deg * 1000000.0; }

// Calls the dispatcher with silent print switches; returns the error code.
int transform(const ProjPair& in, int in_sys, int in_zone, ProjParams& ip, int in_unit, ProjPair& out, int out_sys,
              int out_zone, ProjParams& op, int out_unit, int print = 1) {
  int si = 0, so = 0, err = -1;
  proj_transform(in, in_sys, in_zone, ip, in_unit, si, print, print, out, out_sys, out_zone, op, out_unit, so, err);
  return err;
}

int count(const std::vector<std::string>& lines, const std::string& text) {
  int n = 0;
  for (const auto& l : lines) n += l.find(text) != std::string::npos ? 1 : 0;
  return n;
}
}  // namespace

TEST_F(ProjPkg, DispatcherCodes) {
  Console con;
  ProjParams ip{}, op{};
  ProjPair out{7.0, 8.0};
  // Degrees to radians with zone 1 on both sides: the same-system step, no projection touched.
  EXPECT_EQ(transform({30.0, -45.0}, 0, 1, ip, 4, out, 0, 1, op, 0), 0);
  EXPECT_DOUBLE_EQ(out[0], 30.0 * 0.0174532925199433);
  EXPECT_DOUBLE_EQ(out[1], -45.0 * 0.0174532925199433);
  EXPECT_EQ(proj_pkg.work.utm.init_zone + proj_pkg.work.merc.init_zone + proj_pkg.work.tm.init_zone, 0);
  // Zone 0: through the geographic output step, the same values.
  out = {0.0, 0.0};
  EXPECT_EQ(transform({30.0, -45.0}, 0, 0, ip, 4, out, 0, 0, op, 0), 0);
  EXPECT_DOUBLE_EQ(out[1], -45.0 * 0.0174532925199433);

  struct Case {
    int in_sys, in_zone, in_unit, out_sys, out_zone, out_unit, err;
  };
  const std::array<Case, 6> cases{{
      {22, 0, 2, 0, 0, 4, 1001},   // a local system
      {0, 0, 4, -1, 0, 2, 1002},
      {0, 0, 5, 0, 0, 2, 1003},
      {0, 0, 4, 1, 17, 6, 1004},
      {0, 0, 1, 1, 17, 2, 1005},   // geographic in feet
      {0, 0, 4, 1, 17, 4, 1006},   // UTM in degrees
  }};
  for (const Case& c : cases) {
    out = {7.0, 8.0};
    EXPECT_EQ(transform({1.0, 1.0}, c.in_sys, c.in_zone, ip, c.in_unit, out, c.out_sys, c.out_zone, op, c.out_unit),
              c.err);
    EXPECT_EQ(out, (ProjPair{7.0, 8.0})) << c.err;
  }
  EXPECT_EQ(transform({1.0, 1.0}, 13, 5, ip, 2, out, 0, 0, op, 4), 1007);   // gnomonic zone 5
  EXPECT_EQ(transform({1.0, 1.0}, 0, 0, ip, 4, out, 5, 60, op, 2), 1008);   // Mercator zone 60
  // UTM input zone -17 with slot 1 = 0: 81 W and 40 S before the initialisation.
  ip = ProjParams{};
  EXPECT_EQ(transform({500000.0, 5000000.0}, 1, -17, ip, 2, out, 0, 0, op, 4), 0);
  EXPECT_EQ(slot(ip, 1), -81000000.0);
  EXPECT_EQ(slot(ip, 2), -40000000.0);
  EXPECT_NEAR(out[0], -81.0, 1e-9);
  EXPECT_LT(out[1], 0.0);
  // The first call set Clarke 1866 as the package ellipsoid, silently here.
  EXPECT_EQ(proj_pkg.work.ellipsoid.a, 6378206.4);
  EXPECT_TRUE(con.lines().empty());
}

TEST_F(ProjPkg, Spheroids) {
  Console con;
  ProjParams p{};
  slot(p, 1) = 500.0;
  int code = -8;
  proj_spheroid(code, p);
  EXPECT_EQ(slot(p, 1), 6378137.0);
  EXPECT_NEAR(slot(p, 2), 0.006694380023, 1e-12);
  EXPECT_EQ(proj_pkg.work.ellipsoid.a, 6378137.0);
  EXPECT_EQ(proj_pkg.work.ellipsoid.ref_sphere, 6370997.0);

  slot(p, 1) = 500.0;
  code = 8;
  proj_spheroid(code, p);  // a positive code keeps the caller's own figure
  EXPECT_EQ(slot(p, 1), 500.0);

  proj_pkg.work.print_params = 1;
  code = 25;
  slot(p, 1) = 0.0;
  proj_spheroid(code, p);
  EXPECT_EQ(proj_pkg.work.error, 1211);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(slot(p, 1), 6378206.4);

  code = -19;
  proj_spheroid(code, p);
  const ProjEllipsoid& el = proj_pkg.work.ellipsoid;
  EXPECT_EQ(el.es, 0.0);
  EXPECT_EQ(el.e0, 1.0);
  EXPECT_EQ(el.e1, 0.0);
  EXPECT_EQ(el.e2, 0.0);
  EXPECT_EQ(el.e3, 1.0);
  EXPECT_EQ(el.ref_sphere, 6370997.0);

  const auto l = con.lines();
  ASSERT_EQ(l.size(), 10u);  // nine spheroid lines for code -8, then the bad code
  EXPECT_EQ(l[0], " SPHEROID DEFAULT SET TO NUMBER  8");
  EXPECT_EQ(l[1], " SEMI-MAJOR AXIS  =    0.637813700000000E+07");
  EXPECT_EQ(l[9], " Spheroid code of    25 reset to 0");
}

TEST_F(ProjPkg, UnitsAnglesAndLongitudes) {
  double f = 0.0;
  int flag = -1;
  proj_unit_factor(1, 2, f, flag);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(f, 0.3048006096012192);  // the US survey foot, 1200/3937 m
  EXPECT_NEAR(f, 1200.0 / 3937.0, 1e-16);
  proj_unit_factor(4, 1, f, flag);
  EXPECT_EQ(flag, 1);

  struct Dms {
    double packed, seconds;
  };
  for (const Dms& c : {Dms{45030015.5, 163815.5}, Dms{45061000.0, -999.0}, Dms{-0.5, -0.5},
                       Dms{361000000.0, -999.0}, Dms{-81030015.5, -(81 * 3600 + 30 * 60 + 15.5)}})
    EXPECT_DOUBLE_EQ(proj_dms_to_sec(c.packed), c.seconds) << c.packed;

  struct Lon {
    double in, out;
  };
  for (const Lon& c : {Lon{3 * kPi / 2, -kPi / 2}, Lon{-7.0, -7.0 + 2 * kPi}, Lon{kPi, kPi}, Lon{-kPi, -kPi},
                       Lon{1e6 * kPi + 0.25, 0.25}})
    EXPECT_NEAR(proj_adjust_lon(c.in), c.out, 1e-9) << c.in;
  EXPECT_EQ(proj_adjust_lon(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(proj_adjust_lon(std::nan(""))));

  ProjDms d;
  proj_rad_to_dms(-0.5, d);
  EXPECT_EQ(d.sign, "-   ");
  EXPECT_EQ(d.deg, 28);
  EXPECT_EQ(d.min, 38);
  EXPECT_FLOAT_EQ(d.sec, 52.403126f);
  EXPECT_NEAR(proj_dms_rec_to_sec(d), -0.5 * 206264.80625, 1e-5);
}

// Each iteration recovers the latitude from its own function of it (Snyder 1987: t eq. 15-9,
// q eq. 3-12, meridian distance eq. 3-21, and the polyconic relation on the central meridian).
TEST_F(ProjPkg, LatitudeIterations) {
  const double e = std::sqrt(0.00676865799729), es = e * e;
  const double e0 = proj_series_e0(es), e1 = proj_series_e1(es), e2 = proj_series_e2(es);
  for (double phi : {-1.2, -0.3, 0.0, 0.7, 1.4}) {
    const double s = std::sin(phi);
    EXPECT_NEAR(PHI1Z0(e, proj_small_q(e, s)), phi, 1e-10) << phi;
    EXPECT_NEAR(PHI2Z0(e, proj_small_t(e, phi, s)), phi, 1e-10) << phi;
    const double ml = proj_meridian_dist(e0, e1, e2, phi);
    EXPECT_NEAR(PHI3Z0(ml, e0, e1, e2), phi, 1e-10) << phi;
    if (phi != 0.0) {
      double c = 0.0;
      EXPECT_NEAR(PHI4Z0(es, e0, e1, e2, ml, ml * ml, c), phi, 1e-10) << phi;
    }
  }
  EXPECT_EQ(proj_pkg.work.error, 0);
  EXPECT_DOUBLE_EQ(PHI2Z0(0.0, 0.3), kPi / 2 - 2 * std::atan(0.3));

  Console con;
  EXPECT_EQ(PHI2Z0(e, std::nan("")), 0.0);
  EXPECT_EQ(proj_pkg.work.error, 2);
  const auto l = con.lines();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0], " ERROR PHI2Z0");
  EXPECT_EQ(l[1], " LATITUDE FAILED TO CONVERGE AFTER 15 ITERATIONS");
  EXPECT_EQ(l[2].substr(0, 15), " ECCENTRICITY =");
}

TEST_F(ProjPkg, InitialisationIsKeptPerZone) {
  Console con;
  ProjParams p{};
  slot(p, 1) = 6378137.0;
  PJ05Z0_init(61, p);
  ProjParams q{};
  slot(q, 1) = 6378206.4;
  PJ05Z0_init(61, q);  // same zone: nothing read, nothing printed
  EXPECT_EQ(proj_pkg.work.merc.a, 6378137.0);
  EXPECT_EQ(slot(q, 1), 6378206.4);
  EXPECT_EQ(count(con.lines(), "(MERCATOR PROJECTION)"), 1);
  PJ05Z0_init(62, q);
  PJ05Z0_init(61, p);
  EXPECT_EQ(count(con.lines(), "(MERCATOR PROJECTION)"), 3);

  // The transverse Mercator starts again for a new semi-major axis under the same zone.
  ProjParams t{};
  slot(t, 1) = 6378206.4;
  slot(t, 3) = 0.9996;
  PJ09Z0_init(61, t);
  ProjParams t2 = t;
  slot(t2, 1) = 6378137.0;
  PJ09Z0_init(61, t2);
  EXPECT_EQ(proj_pkg.work.tm.a, 6378137.0);
  EXPECT_EQ(count(con.lines(), "(TRANSVERSE MERCATOR PROJECTION)"), 2);
  // A figure given by its minor axis is written back as e^2.
  EXPECT_NEAR(slot(t2, 2), 0.0, 1e-15);  // slot 2 = 0: a sphere
}

TEST_F(ProjPkg, EntriesRefuseBeforeInitialisation) {
  Console con;
  ProjPair out{7.0, 8.0};
  PJ09Z0_forward({0.1, 0.2}, out);
  EXPECT_EQ(proj_pkg.work.error, 92);
  PJ01Z0_inverse({0.1, 0.2}, out);
  EXPECT_EQ(proj_pkg.work.error, 14);
  EXPECT_EQ(out, (ProjPair{7.0, 8.0}));
  EXPECT_EQ(con.lines(), (std::vector<std::string>{" ERROR PJ09Z0", " MISSING PROJECTION PARAMETERS",
                                                   " MISSING PROJECTION PARAMETERS"}));
}

// Snyder (1987), worked example of the ellipsoidal transverse Mercator: Clarke 1866, k0 0.9996,
// central meridian 75 W, point 73 30 W, 40 30 N: x = 127106.5 m, y = 4484124.4 m.
TEST_F(ProjPkg, TransverseMercatorWorkedExample) {
  Console con;
  proj_pkg.work.print_params = 1;
  ProjParams p{};
  slot(p, 1) = 6378206.4;
  slot(p, 2) = 6356583.8;  // the minor axis
  slot(p, 3) = 0.9996;
  slot(p, 5) = packed(-75.0);
  PJ09Z0_init(61, p);
  EXPECT_NEAR(slot(p, 2), 0.00676865799729, 1e-12);  // e^2 written back
  const ProjPair geo{-73.5 * kDeg, 40.5 * kDeg};
  ProjPair xy{}, back{};
  PJ09Z0_forward(geo, xy);
  EXPECT_NEAR(xy[0], 127106.5, 0.05);
  EXPECT_NEAR(xy[1], 4484124.4, 0.05);
  EXPECT_NEAR(xy[0], 127106.467, 1e-3);  // the series to the sixth order in e
  EXPECT_NEAR(xy[1], 4484124.435, 1e-3);
  PJ09Z0_inverse(xy, back);
  EXPECT_EQ(proj_pkg.work.error, 0);
  EXPECT_NEAR(back[0] / kDeg, -73.5, 1e-9);
  EXPECT_NEAR(back[1] / kDeg, 40.5, 1e-9);
}

// Snyder (1987), worked example of the ellipsoidal Mercator: Clarke 1866, central meridian 180,
// point 75 W, 35 N: x = 11688673.7 m, y = 4139145.6 m.
TEST_F(ProjPkg, MercatorWorkedExampleAndPoles) {
  Console con;
  proj_pkg.work.print_params = 1;
  ProjParams p{};
  slot(p, 1) = 6378206.4;
  slot(p, 2) = 0.00676865799729;
  slot(p, 5) = packed(180.0);
  PJ05Z0_init(61, p);
  ProjPair xy{}, back{};
  PJ05Z0_forward({-75.0 * kDeg, 35.0 * kDeg}, xy);
  EXPECT_NEAR(xy[0], 11688673.7, 0.1);
  EXPECT_NEAR(xy[1], 4139145.6, 0.1);
  PJ05Z0_inverse(xy, back);
  EXPECT_NEAR(back[0] / kDeg, -75.0, 1e-9);
  EXPECT_NEAR(back[1] / kDeg, 35.0, 1e-9);

  xy = {1.0, 2.0};
  PJ05Z0_forward({0.0, kPi / 2 - 1e-11}, xy);
  EXPECT_EQ(proj_pkg.work.error, 53);
  EXPECT_EQ(xy, (ProjPair{1.0, 2.0}));
  PJ05Z0_forward({0.0, kPi / 2 - 1e-9}, xy);
  EXPECT_EQ(proj_pkg.work.error, 0);
  EXPECT_TRUE(std::isfinite(xy[1]));
  EXPECT_GT(xy[1], 1e8);
  EXPECT_EQ(con.lines(), (std::vector<std::string>{" ERROR PJ05Z0", " TRANSFORMATION CANNOT BE COMPUTED AT THE POLES"}));
}

TEST_F(ProjPkg, UtmZonesAndHemispheres) {
  Console con;
  proj_pkg.work.print_params = 1;
  proj_pkg.work.ellipsoid.a = 6378206.4;  // the package ellipsoid of slot 14 = 0
  proj_pkg.work.ellipsoid.es = 0.00676865799729;
  struct Case {
    double lon, lat;  // slots 1 and 2 [deg]
    int zone;         // given
    int want;         // zone initialised, 0 refused
    double fn;        // false northing [m]
  };
  const std::array<Case, 7> cases{{
      {-177.0, 10.0, 0, 1, 0.0},
      {3.0, 10.0, 0, 31, 0.0},
      {180.0, 10.0, 0, 1, 0.0},
      {-180.0, 10.0, 0, 1, 0.0},
      {0.0, -40.0, 18, 18, 10000000.0},
      {0.0, 40.0, -61, 0, 0.0},
      {0.0, 40.0, 61, 0, 0.0},
  }};
  for (const Case& c : cases) {
    proj_pkg.work.utm = ProjUtm();
    ProjParams p{};
    slot(p, 1) = packed(c.lon);
    slot(p, 2) = packed(c.lat);
    PJ01Z0_init(c.zone, p);
    EXPECT_EQ(proj_pkg.work.utm.init_zone, c.want) << c.lon << " " << c.zone;
    if (c.want != 0) {
      EXPECT_EQ(slot(proj_pkg.work.utm.tm, 8), c.fn);
      EXPECT_EQ(slot(proj_pkg.work.utm.tm, 5), (6.0 * c.want - 183.0) * 1e6);
    } else {
      EXPECT_EQ(proj_pkg.work.error, 11);
    }
  }
  EXPECT_EQ(con.lines(), (std::vector<std::string>{" ILLEGAL ZONE NO :         61", " ILLEGAL ZONE NO :         61"}));
}

// NAD27 through the package: UTM zone 18 on Clarke 1866 (the Snyder point, 500 km false
// easting), with the spheroid and UTM lines on the console once; Mercator zone 61 with all
// parameters zero.
TEST_F(ProjPkg, Nad27ConversionThroughThePackage) {
  ProjRec geo, utm, merc;
  geo.hdatum = utm.hdatum = merc.hdatum = 0;
  geo.hproj = 0, geo.hunits = 4;
  utm.hproj = 1, utm.hzone = 18, utm.hunits = 2;
  merc.hproj = 5, merc.hzone = 61, merc.hunits = 2;
  Array1<real> x(2), y(2);
  x(1) = -73.5f, y(1) = 40.5f, x(2) = -73.5f, y(2) = 40.5f;
  Console con;
  proj_horiz_conv(geo, utm, 2, x, y, {});
  EXPECT_NEAR(x(1), 627106.467, 0.05);
  EXPECT_NEAR(y(1), 4484124.435, 0.5);  // single precision at 4.5e6 m
  EXPECT_EQ(x(2), x(1));
  const auto l = con.lines();
  EXPECT_EQ(count(l, " SPHEROID DEFAULT SET TO NUMBER  0"), 1);
  EXPECT_EQ(count(l, " SEMI-MAJOR AXIS  =    0.637820640000000E+07"), 1);
  EXPECT_EQ(count(l, " INITIALIZATION PARAMETERS (U T M PROJECTION)"), 1);
  EXPECT_EQ(count(l, " ZONE =  18"), 1);
  EXPECT_EQ(count(l, "TRANSVERSE MERCATOR"), 0);
  // Nothing of this reaches the log.
  EXPECT_EQ(tavtest::read_file(diag.file).find("SPHEROID"), std::string::npos);

  x(1) = 30.0f, y(1) = 20.0f;
  proj_horiz_conv(geo, merc, 1, x, y, {});
  EXPECT_NEAR(x(1), 6378206.4 * 30.0 * kDeg, 0.5);  // a * longitude on the equator-true Mercator
  proj_horiz_conv(merc, geo, 1, x, y, {});
  EXPECT_NEAR(x(1), 30.0, 1e-5);
  EXPECT_NEAR(y(1), 20.0, 1e-5);
}

// A point the package refuses stops the run with the systems, the point and the code.
TEST_F(ProjPkg, Nad27RefusalsStop) {
  ProjRec geo, merc, local;
  geo.hdatum = merc.hdatum = local.hdatum = 0;
  geo.hproj = 0, geo.hunits = 4;
  merc.hproj = 5, merc.hzone = 61, merc.hunits = 2;
  local.hproj = 22, local.hunits = 2;
  struct Case {
    ProjRec s, t;
    double lat;
    const char* code;
  };
  const std::array<Case, 2> cases{{{geo, merc, 90.0, "53"}, {local, geo, 10.0, "1001"}}};
  for (const Case& c : cases) {
    Array1<real> x(1), y(1);
    x(1) = 10.0f, y(1) = static_cast<real>(c.lat);
    Console con;
    EXPECT_THROW(proj_horiz_conv(c.s, c.t, 1, x, y, {}), FatalError);
    const std::string text = con.text();
    EXPECT_NE(text.find("Projection error code: " + std::string(c.code)), std::string::npos) << text;
    EXPECT_NE(text.find("Point 1"), std::string::npos) << text;
    EXPECT_EQ(x(1), 10.0f);
  }
}
