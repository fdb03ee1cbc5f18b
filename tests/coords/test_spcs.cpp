#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "coords/spcs.hpp"
#include "support/testutil.hpp"

using namespace tav;
using tavtest::Console;

namespace {
constexpr double dm(double d, double m) { return d + m / 60.0; }
constexpr double kRho = 57.29577951308232;

struct GridCase {
  int zone;
  double lon_w, lat;       // [deg], longitude positive west
  double northing, easting;  // [m]
};
}  // namespace

// Zone origins give the false coordinates; off the origin the values of independent Lambert and
// transverse Mercator formulas on GRS 80 (Stem 1989; Snyder 1987), to 1 mm.
TEST(Spcs, GridCoordinatesOfKnownPoints) {
  const std::array<GridCase, 7> cases{{
      {101, dm(85, 50), 30.5, 0.0, 200000.0},
      {401, 122.0, dm(39, 20), 500000.0, 2000000.0},
      {1301, dm(85, 40), 37.5, 250000.0, 100000.0},
      {5105, dm(160, 10), dm(21, 40), 0.0, 500000.0},  // scale exactly 1
      {3104, 74.0, dm(40, 10), 0.0, 300000.0},
      {101, dm(86, 15), dm(31, 45), 138659.537, 160522.825},
      {401, dm(121, 30), dm(40, 45), 657423.010, 2042221.509},
  }};
  for (const GridCase& c : cases) {
    double n = 0.0, e = 0.0;
    ASSERT_TRUE(spcs_geo2sp(c.lon_w, c.lat, {c.zone, 0, 0}, false, n, e)) << c.zone;
    EXPECT_NEAR(n, c.northing, 1e-3) << c.zone << " " << c.lat;
    EXPECT_NEAR(e, c.easting, 1e-3) << c.zone << " " << c.lat;
  }
}

// Every zone with constants maps points some 40 km from its origin and back to within 0.01 mm
// (1e-10 deg); the origin itself maps onto the zone's false coordinates.
TEST(Spcs, EveryZoneRoundTrips) {
  int tested = 0;
  for (int r = 1; r <= kSpcsZoneRows; ++r) {
    const SpcsZoneRow& z = spcs_zone_row(r);
    if (z.code == 0 || z.kind == 'N') continue;
    double lon0 = z.c[0], lat0 = z.c[z.kind == 'L' ? 5 : z.kind == 'T' ? 2 : 4];
    if (z.kind == 'T') {
      double n = 0.0, e = 0.0;
      ASSERT_TRUE(spcs_geo2sp(lon0, lat0, {z.code, 0, 0}, false, n, e));
      EXPECT_NEAR(n, z.c[4], 1e-3) << z.code;
      EXPECT_NEAR(e, z.c[1], 1e-3) << z.code;
    } else if (z.kind == 'L') {
      double n = 0.0, e = 0.0;
      ASSERT_TRUE(spcs_geo2sp(lon0, lat0, {z.code, 0, 0}, false, n, e));
      EXPECT_NEAR(n, z.c[2], 1e-3) << z.code;
      EXPECT_NEAR(e, z.c[1], 1e-3) << z.code;
    }
    for (const auto& d : {std::array<double, 2>{0.4, 0.3}, std::array<double, 2>{-0.5, -0.2}}) {
      const double lon = lon0 + d[0], lat = lat0 + d[1];
      double n = 0.0, e = 0.0, plat = 0.0, plon = 0.0;
      ASSERT_TRUE(spcs_geo2sp(lon, lat, {z.code, 0, 0}, false, n, e));
      ASSERT_TRUE(spcs_sp2geo(n, e, {z.code, 0, 0}, plat, plon));
      EXPECT_NEAR(plat * kRho, lat, 1e-10) << z.code;
      EXPECT_NEAR(plon * kRho, lon, 1e-10) << z.code;
    }
    ++tested;
  }
  EXPECT_EQ(tested, 124);  // 135 rows less the 9 of kind N and the two of code 0
}

TEST(Spcs, EastLongitudeSwitch) {
  double n1 = 0.0, e1 = 0.0, n2 = 0.0, e2 = 0.0;
  ASSERT_TRUE(spcs_geo2sp(280.0, 35.5, {3200, 0, 0}, true, n1, e1));
  ASSERT_TRUE(spcs_geo2sp(80.0, 35.5, {3200, 0, 0}, false, n2, e2));
  EXPECT_NEAR(n1, n2, 1e-6);
  EXPECT_NEAR(e1, e2, 1e-6);
}

TEST(Spcs, ZoneLookupAndRefusals) {
  EXPECT_EQ(spcs_zone_find(1600), 134);
  EXPECT_EQ(spcs_zone_row(134).id, "KY1Z");
  EXPECT_EQ(spcs_zone_find(3104), 90);
  EXPECT_EQ(spcs_zone_find(2501), 0);
  EXPECT_EQ(spcs_zone_find(0), 0);

  Console con;
  double n = 1.0, e = 2.0, lat = 3.0, lon = 4.0;
  EXPECT_FALSE(spcs_geo2sp(170.0, -14.0, {5300, 0, 0}, false, n, e));
  EXPECT_FALSE(spcs_sp2geo(0.0, 0.0, {5300, 0, 0}, lat, lon));
  EXPECT_FALSE(spcs_geo2sp(110.0, 47.0, {2501, 0, 0}, false, n, e));
  EXPECT_EQ(n, 1.0);
  EXPECT_EQ(e, 2.0);
  EXPECT_EQ(lat, 3.0);
  EXPECT_EQ(lon, 4.0);
  int status = 5;
  spcs_zone_check({12, 5300, 0}, status);
  EXPECT_EQ(status, -1);
  spcs_zone_check({101, 0, 2501}, status);  // the list ends at the first 0
  EXPECT_EQ(status, 0);
  // The last good zone of a list wins.
  ASSERT_TRUE(spcs_geo2sp(dm(85, 50), 30.5, {2501, 101, 0}, false, n, e));
  EXPECT_NEAR(e, 200000.0, 1e-3);

  const auto l = con.lines();
  ASSERT_EQ(l.size(), 6u);
  EXPECT_EQ(l[0], " THE ZONE CONSTANTS ARE NOT YET AVAILABLE FOR -5300");
  EXPECT_EQ(l[1], "0THE ZONE CONSTANTS ARE NOT YET AVAILABLE FOR -5300");
  EXPECT_EQ(l[2], " IMPROPER STATE ZONE CODE-2501");
  EXPECT_EQ(l[3], "0IMPROPER STATE ZONE CODE-  12");
  EXPECT_EQ(l[4], "0THE ZONE CONSTANTS ARE NOT YET AVAILABLE FOR -5300");
  EXPECT_EQ(l[5], " IMPROPER STATE ZONE CODE-2501");
}
