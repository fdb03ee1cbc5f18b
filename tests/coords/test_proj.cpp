/*
 * Checks the default projection record and the lookup of state plane zone codes by name.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "coords/proj.hpp"

using namespace tav;

TEST(Proj, DefaultIsLocalMetresAndKeepsZone) {
  // Apart from the zone, each starting value differs from its default, so a field left unset shows
  // up.
  ProjRec r{0, 1, 18, 4, 3, 1, 2.5f};
  proj_default(r);
  EXPECT_EQ(r.hdatum, 2);
  EXPECT_EQ(r.hproj, 22);
  EXPECT_EQ(r.hunits, 2);
  EXPECT_EQ(r.vdatum, 9);
  EXPECT_EQ(r.vunits, 2);
  EXPECT_EQ(r.voffset, 0.0f);
  EXPECT_EQ(r.hzone, 18);
}

// Case, underscores for blanks and trailing blanks do not affect a match; codes are text, which
// keeps the leading zero of "0101".
TEST(Proj, StatePlaneZoneCodes) {
  struct Case {
    const char* name;
    const char* want;
  };
  const Case cases[] = {
      {"new_york_long_island_zone", "3104"},
      {"NEW YORK LONG ISLAND ZONE", "3104"},
      {"Alabama_East_Zone   ", "0101"},
      {"MONTANA_NORTH_ZONE", "2501"},
      {"SOUTH CAROLINA NORTH ZONE (NAD27)", "3901"},
      {"ALASKA ZONE 10", "5010"},
      {"WYOMING_WEST_ZONE", "4904"},
      {"NORTH CAROLINA", "keep"},    // no row of that name
      {"NEW YORK LONG ISLAND", "keep"},  // names compare whole
      {"", "keep"},
  };
  for (const Case& c : cases) {
    // A failed lookup must leave the caller's code untouched, which this marker reveals.
    std::string code = "keep";
    spcs_zone_code(c.name, code);
    EXPECT_EQ(code, c.want) << c.name;
  }
}

TEST(Proj, ZoneNameTableIsComplete) {
  ASSERT_EQ(spcs_zone_count(), 127);
  EXPECT_EQ(spcs_zone_name(1).name, "ALASKA ZONE 1");
  EXPECT_EQ(spcs_zone_name(127).code, "4904");
  std::set<std::string_view> names, codes;
  for (int r = 1; r <= spcs_zone_count(); ++r) {
    const auto& z = spcs_zone_name(r);
    names.insert(z.name);
    codes.insert(z.code);
    EXPECT_EQ(z.code.size(), 4u) << z.name;
  }
  // Sets drop duplicates, so 127 entries prove every name and code distinct.
  EXPECT_EQ(names.size(), 127u);
  EXPECT_EQ(codes.size(), 127u);
}
