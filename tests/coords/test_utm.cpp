#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "coords/utm.hpp"
#include "support/testutil.hpp"

using namespace tav;
using tavtest::Console;

namespace {
constexpr double kDeg = std::numbers::pi / 180.0;
}

// Zone, band and central meridian, with the widened zone 32 of southern Norway, the Svalbard
// zones and the polar caps.
TEST(Utm, ZoneBandAndCentralMeridian) {
  struct Case {
    double lon, lat;
    int zone, band;
    double cm_deg;
  };
  const std::array<Case, 6> cases{{
      {-81.5, 28.0, 17, 14, -81.0},
      {10.0, 60.0, 32, 18, 7.5},
      {3.0, 60.0, 31, 18, 7.5},  // 3 is not below 3: the widened zone's meridian
      {15.0, 78.0, 33, 20, 15.0},
      {30.0, 85.0, 36, 21, 0.0},  // polar
      {-70.0, -33.0, 19, 6, -69.0},
  }};
  for (const Case& c : cases) {
    UtmZoneRec z;
    double cm = 99.0;
    utm_zone(c.lon, c.lat, z, cm);
    EXPECT_EQ(z.zone, c.zone) << c.lon << " " << c.lat;
    EXPECT_EQ(z.band, c.band) << c.lon << " " << c.lat;
    EXPECT_NEAR(cm, c.cm_deg * kDeg, 1e-15) << c.lon << " " << c.lat;
  }
  // The inverse takes the meridian from the band latitude and the western edge: zone 32 in
  // band 20 (80 N) is the first Svalbard zone, centred on 4.5 E.
  double cm = 0.0;
  EXPECT_EQ(utm_zone_meridian({32, 20}, cm), 0);
  EXPECT_NEAR(cm, 4.5 * kDeg, 1e-15);
}

// Forward and back on GRS 80 (datum 3); the grid values are those of the transverse Mercator and
// polar stereographic formulas of Snyder (1987), checked to 1 mm.
TEST(Utm, ForwardAndInverse) {
  struct Case {
    double lon, lat;
    UtmZoneRec z;  // zone and band of the inverse
    double easting, northing;
  };
  const std::array<Case, 3> cases{{
      {-81.5, 28.0, {17, 14}, 450838.387, 3097303.078},
      {-70.0, -33.0, {19, 6}, 0.0, 6348269.026},  // 10 000 000 m false northing, south
      {30.0, 85.0, {36, 21}, 2277728.696, 1518959.788},  // north polar stereographic
  }};
  for (const Case& c : cases) {
    UtmZoneRec zr;
    double cm = 0.0, e = 0.0, n = 0.0;
    utm_zone(c.lon, c.lat, zr, cm);
    ASSERT_TRUE(utm_from_geo(c.lon, c.lat, e, n, cm, 3));
    if (c.easting != 0.0) {
      EXPECT_NEAR(e, c.easting, 1e-3) << c.lat;
    }
    EXPECT_NEAR(n, c.northing, 1e-3) << c.lat;
    double lon = 0.0, lat = 0.0;
    ASSERT_TRUE(utm_to_geo(e, n, lon, lat, c.z, 3));
    EXPECT_NEAR(lon, c.lon, 1e-9) << c.lat;
    EXPECT_NEAR(lat, c.lat, 1e-9) << c.lat;
  }
}

// Latitudes 84 and -80 are still transverse Mercator: on the central meridian the easting is
// the false easting, which the polar grid would not give.
TEST(Utm, EdgesOfThePolarCapsStayTransverseMercator) {
  for (double lat : {84.0, -80.0}) {
    double e = 0.0, n = 0.0;
    ASSERT_TRUE(utm_from_geo(-81.0, lat, e, n, -81.0 * kDeg, 3));
    EXPECT_NEAR(e, 500000.0, 1e-6) << lat;
    EXPECT_GT(n, 1000000.0) << lat;
  }
}

TEST(Utm, RefusalsWriteTheirConsoleLines) {
  Console con;
  double lon = 7.0, lat = 8.0, e = 1.0, n = 2.0;
  EXPECT_FALSE(utm_to_geo(500000.0, 0.0, lon, lat, {61, 14}, 3));
  EXPECT_FALSE(utm_to_geo(500000.0, 0.0, lon, lat, {17, 14}, 4));
  EXPECT_FALSE(utm_from_geo(-81.0, 28.0, e, n, 0.0, 0));
  EXPECT_EQ(lon, 7.0);  // outputs unwritten
  EXPECT_EQ(lat, 8.0);
  EXPECT_EQ(e, 1.0);
  EXPECT_EQ(n, 2.0);
  const auto l = con.lines();
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0], " Invalid grid zone format:           61          14");
  EXPECT_EQ(l[1], " Unable to translate UTM to LL");
  EXPECT_EQ(l[2], " Unknown datum:            4");
  EXPECT_EQ(l[3], " Unknown datum:            0");
}
