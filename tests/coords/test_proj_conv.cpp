#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/array.hpp"
#include "base/fatal.hpp"
#include "common/diag.hpp"
#include "coords/proj.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

using namespace tav;
using tavtest::Console;
using tavtest::TempDir;

namespace {
class ProjConv : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    diag.file = dir.file("TAV_DIAG.txt");
  }
  void TearDown() override { diag_log_close(); }

  // Converts the points and returns the console lines (a fatal stop is recorded in `stopped`).
  std::vector<std::string> convert(const ProjRec& s, const ProjRec& t, std::vector<real>& xs,
                                   std::vector<real>& ys, int n = -1, ProjLatitude lat = {}) {
    Array1<real> x(static_cast<int>(xs.size())), y(static_cast<int>(ys.size()));
    for (int i = 1; i <= x.size(); ++i) x(i) = xs[i - 1], y(i) = ys[i - 1];
    Console con;
    stopped = false;
    try {
      proj_horiz_conv(s, t, n < 0 ? x.size() : n, x, y, lat);
    } catch (const FatalError&) {
      stopped = true;
    }
    for (int i = 1; i <= x.size(); ++i) xs[i - 1] = x(i), ys[i - 1] = y(i);
    return con.lines();
  }
  TempDir dir;
  bool stopped = false;
};

ProjRec rec(int datum, int system, int zone, int units) {
  ProjRec r;
  r.hdatum = datum, r.hproj = system, r.hzone = zone, r.hunits = units;
  return r;
}
constexpr int kNad27 = 0, kNad83 = 1, kLocal = 2;
constexpr int kGeo = 0, kUtm = 1, kSp = 2, kLocalSys = 22;
constexpr int kRad = 0, kM = 2, kDeg = 4;
}  // namespace

// The datum, equality and LOCAL rules are decided before any point, so n = 0 gives the same
// messages; the points are left as they were.
TEST_F(ProjConv, DatumAndLocalRules) {
  struct Case {
    ProjRec s, t;
    bool stops;
    std::vector<std::string> lines;  // console lines after the leading blank line
  };
  const std::vector<Case> cases{
      {rec(kNad27, kGeo, 0, kDeg), rec(kNad83, kGeo, 0, kDeg), true,
       {"ERROR: Cannot convert between different Horizontal Projections"}},
      {rec(kLocal, kLocalSys, 0, kM), rec(kNad83, kGeo, 0, kDeg), false,
       {"WARNING: Cannot convert from a local horizontal projection",
        "   No horizontal projection conversion applied", ""}},
      {rec(kNad83, kUtm, 17, kM), rec(kLocal, kLocalSys, 0, kM), false,
       {"WARNING: Cannot convert to a local horizontal projection",
        "   No horizontal projection conversion applied", ""}},
      {rec(kLocal, kLocalSys, 0, kM), rec(kLocal, kUtm, 0, kM), false, {}},
      {rec(kNad83, kUtm, 17, kM), rec(kNad83, kUtm, 18, kM), false, {}},  // zones not compared
      {rec(kNad83, kGeo, 0, kDeg), rec(kNad83, kGeo, 0, kRad), true,
       {"ERROR: Cannot convert from", "GEOGRAPHIC", " to", "GEOGRAPHIC"}},
      {rec(kNad83, kSp, 3104, kM), rec(kNad83, kUtm, 18, kM), true,
       {"ERROR: Cannot convert from", "STATE_PLANE", " to", "UTM"}},
      {rec(kNad83, 5, 61, kM), rec(kNad83, kGeo, 0, kDeg), false, {}},  // no NAD83 row
  };
  for (int n : {2, 0}) {
    for (const Case& c : cases) {
      std::vector<real> x{1.5f, 2.5f}, y{3.5f, 4.5f};
      auto l = convert(c.s, c.t, x, y, n);
      EXPECT_EQ(stopped, c.stops) << n;
      if (!l.empty()) l.erase(l.begin());
      EXPECT_EQ(l, c.lines) << n;
      EXPECT_EQ(x, (std::vector<real>{1.5f, 2.5f}));
      EXPECT_EQ(y, (std::vector<real>{3.5f, 4.5f}));
    }
  }
}

TEST_F(ProjConv, Nad83GeographicToUtmAndStatePlaneAndBack) {
  // UTM zone 17 and back, the grid's latitude given.
  std::vector<real> x{-81.5f}, y{28.0f};
  EXPECT_TRUE(convert(rec(kNad83, kGeo, 0, kDeg), rec(kNad83, kUtm, 17, kM), x, y, -1, {28.0f, true}).empty());
  EXPECT_NEAR(x[0], 450838.387, 0.03);
  EXPECT_NEAR(y[0], 3097303.078, 0.25);  // single precision at 3e6 m
  EXPECT_TRUE(convert(rec(kNad83, kUtm, 17, kM), rec(kNad83, kGeo, 0, kDeg), x, y, -1, {28.0f, true}).empty());
  EXPECT_NEAR(x[0], -81.5, 1e-5);
  EXPECT_NEAR(y[0], 28.0, 1e-5);

  // Southern hemisphere from the grid's latitude.
  x = {-70.0f}, y = {-33.0f};
  convert(rec(kNad83, kGeo, 0, kDeg), rec(kNad83, kUtm, 19, kM), x, y, -1, {-33.0f, true});
  EXPECT_NEAR(y[0], 6348269.026, 0.5);
  convert(rec(kNad83, kUtm, 19, kM), rec(kNad83, kGeo, 0, kDeg), x, y, -1, {-33.0f, true});
  EXPECT_NEAR(x[0], -70.0, 1e-5);
  EXPECT_NEAR(y[0], -33.0, 1e-5);

  // State plane 3104: west longitudes in, east-positive (negative) longitudes out.
  x = {-74.0f, -73.5f}, y = {40.0f + 10.0f / 60.0f, 40.75f};
  EXPECT_TRUE(convert(rec(kNad83, kGeo, 0, kDeg), rec(kNad83, kSp, 3104, kM), x, y).empty());
  EXPECT_NEAR(x[0], 300000.0, 0.05);
  EXPECT_NEAR(y[0], 0.0, 0.2);  // the origin latitude held in single precision: 1.3e-6 deg
  EXPECT_TRUE(convert(rec(kNad83, kSp, 3104, kM), rec(kNad83, kGeo, 0, kDeg), x, y).empty());
  EXPECT_NEAR(x[0], -74.0, 1e-5);
  EXPECT_NEAR(y[0], 40.0 + 10.0 / 60.0, 1e-5);
  EXPECT_NEAR(x[1], -73.5, 1e-5);
  EXPECT_NEAR(y[1], 40.75, 1e-5);
}

// Without the grid's latitude the UTM inverse assumes the northern hemisphere, and says so once.
TEST_F(ProjConv, HemisphereAssumptionWarnsOnce) {
  std::vector<real> x{450838.4f}, y{3097303.0f};
  const auto l1 = convert(rec(kNad83, kUtm, 17, kM), rec(kNad83, kGeo, 0, kDeg), x, y);
  ASSERT_GE(l1.size(), 3u);
  EXPECT_EQ(l1[1], "WARNING: UTM coordinates are taken as northern hemisphere");
  EXPECT_NE(l1[2].find("AVERAGE_LATITUDE"), std::string::npos);
  EXPECT_NEAR(y[0], 28.0, 1e-5);
  x = {450838.4f}, y = {3097303.0f};
  EXPECT_TRUE(convert(rec(kNad83, kUtm, 17, kM), rec(kNad83, kGeo, 0, kDeg), x, y).empty());
}

// A zone that cannot convert stops at the first point, after the routine's own line, naming the
// zone; the points keep their coordinates.
TEST_F(ProjConv, BadZonesStop) {
  struct Case {
    ProjRec s, t;
    std::string routine_line;  // "" when the routine has none
    std::string zone_text;
  };
  const std::vector<Case> cases{
      {rec(kNad83, kGeo, 0, kDeg), rec(kNad83, kSp, 5300, kM),
       " THE ZONE CONSTANTS ARE NOT YET AVAILABLE FOR -5300", "zone 5300"},
      {rec(kNad83, kGeo, 0, kDeg), rec(kNad83, kSp, 2501, kM), " IMPROPER STATE ZONE CODE-2501", "zone 2501"},
      {rec(kNad83, kSp, 5300, kM), rec(kNad83, kGeo, 0, kDeg),
       "0THE ZONE CONSTANTS ARE NOT YET AVAILABLE FOR -5300", "zone 5300"},
      {rec(kNad83, kUtm, 61, kM), rec(kNad83, kGeo, 0, kDeg),
       " Invalid grid zone format:           61          16", "zone 61"},
      {rec(kNad83, kUtm, 0, kM), rec(kNad83, kGeo, 0, kDeg),
       " Invalid grid zone format:            0          16", "zone 0"},
      {rec(kNad83, kGeo, 0, kDeg), rec(kNad83, kUtm, 0, kM), "", "zone 0"},
  };
  for (const Case& c : cases) {
    std::vector<real> x{-110.0f}, y{47.0f};
    const auto l = convert(c.s, c.t, x, y, -1, {45.0f, true});
    EXPECT_TRUE(stopped) << c.zone_text;
    const std::string text = [&] {
      std::string t;
      for (const auto& s : l) t += s + "\n";
      return t;
    }();
    if (!c.routine_line.empty()) {
      EXPECT_EQ(l.at(0), c.routine_line);
    }
    EXPECT_NE(text.find("ERROR: "), std::string::npos) << text;
    EXPECT_NE(text.find(c.zone_text), std::string::npos) << text;
    EXPECT_EQ(x[0], -110.0f);
    EXPECT_EQ(y[0], 47.0f);
  }
}
