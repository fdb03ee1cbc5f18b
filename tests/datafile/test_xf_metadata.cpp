// Metadata export: the exact mark-up text for a title alone and for a full metadata group,
// dates, bounds (present, missing, out of every calendar), and missing groups.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "datafile/xf_testutil.hpp"

using namespace tav;
using tavtest::DataFileTest;

namespace {

// Writes small metadata trees with the property functions and compares the exported mark-up with
// literal text. The fixture adds short writers that check each status, so a test body reads as the
// list of what is stored. A test creates "Metadata" below some parent group, fills it, closes it,
// and hands the parent to meta_export. The string passed in starts with a known or older text,
// which shows whether an export replaced it or, on failure, left it alone.
class DatafileMeta : public DataFileTest {
 protected:
  // Uses EXPECT because an ASSERT macro can only return from a void function. After a failed
  // creation the caller therefore goes on with whatever id g holds.
  xid group(xid parent, const char* path) {
    xid g = -1;
    EXPECT_GT(group_create_generic(parent, path, g), 0);
    return g;
  }
  void text(xid g, const char* name, const std::string& t) { ASSERT_GE(prop_write_string(g, name, t), 0); }
  // Takes the longest entry as the common length so that none is cut: {"tides", "sediment"} is
  // written as 2 texts of length 8.
  void texts(xid g, const char* name, const std::vector<std::string>& t) {
    int len = 0;
    for (const std::string& s : t) len = std::max(len, static_cast<int>(s.size()));
    ASSERT_GE(prop_write_string(g, name, static_cast<int>(t.size()), len, t), 0);
  }
  // The span covers the by-value parameter, so it is valid only during this call.
  void number(xid g, const char* name, double v) {
    ASSERT_GE(prop_write_double(g, name, 1, std::span<const double>(&v, 1), -1), 0);
  }
};

}  // namespace

TEST_F(DatafileMeta, TitleAloneGivesEmptyElementsAndDayZero) {
  xid m = group(file, "Metadata");
  text(m, "Title", "Inlet survey");
  group_close(m);
  std::string out = "unset";
  EXPECT_GE(meta_export(file, out), 0);
  // Julian day 0 is noon of 1 January 4713 before the common era.
  EXPECT_EQ(out,
            "<metadata><title>Inlet survey</title><abstract></abstract><purpose></purpose>"
            "<startdate> 1/ 1/-4713</startdate></metadata>");
}

TEST_F(DatafileMeta, FullMetadataInItsFixedOrder) {
  xid m = group(file, "Metadata");
  text(m, "Title", "Bay <model> & inlet");
  text(m, "Abstract", "Tidal run");
  text(m, "Purpose", "Design");
  number(m, "Start Date", 2451973.5);  // midnight starting 5 March 2001
  texts(m, "Generic Topics", {"tides", "sediment"});
  xid p = group(m, "Profile");
  // Organization is written before Email, yet the expected text has email first: the order comes
  // from the exporter, not from the file. The profile fields never written here still appear, as
  // empty elements.
  text(p, "Organization", "Coastal Lab");
  text(p, "Email", "lab@example.org");
  group_close(p);
  xid s = group(m, "Source");
  texts(s, "QOR Generated", {"q1", "q2"});
  text(s, "User Defined", "user");
  group_close(s);
  xid sp = group(m, "Spatial");
  // Bounds are expected with six decimals, so -70.25 becomes -70.250000.
  number(sp, "Bottom Bound", 1.5);
  number(sp, "Left Bound", -70.25);
  number(sp, "Right Bound", -69.0);
  number(sp, "Top Bound", 42.125);
  group_close(sp);
  group_close(m);

  std::string out;
  EXPECT_GE(meta_export(file, out), 0);
  EXPECT_EQ(out,
            "<metadata><title>Bay <model> & inlet</title><abstract>Tidal run</abstract><purpose>Design</purpose>"
            "<startdate> 3/ 5/2001</startdate>"
            "<generictopic>tides</generictopic><generictopic>sediment</generictopic>"
            "<profile><address></address><addresstype></addresstype><contactperson></contactperson>"
            "<contactposition></contactposition><email>lab@example.org</email><fax></fax>"
            "<organization>Coastal Lab</organization><phone></phone></profile>"
            "<source><qorgenerated>q1</qorgenerated><qorgenerated>q2</qorgenerated>"
            "<userdefined>user</userdefined></source>"
            "<spatial><bottombound>1.500000</bottombound><leftbound>-70.250000</leftbound>"
            "<rightbound>-69.000000</rightbound><topbound>42.125000</topbound></spatial>"
            "</metadata>");
}

TEST_F(DatafileMeta, DatesAndBoundsAtTheirLimits) {
  struct Case {
    double julian;
    const char* date;
  };
  // Month and day are padded with a blank to two places, hence " 1/13/2001". Values that give no
  // calendar date, NaN and 1.0e15, must leave the element present but empty.
  const std::array<Case, 4> cases{{{2460676.5, " 1/ 1/2025"},  // 1 January 2025
                                   {2451922.5, " 1/13/2001"},  // 13 January 2001
                                   {std::numeric_limits<double>::quiet_NaN(), ""},
                                   {1.0e15, ""}}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // A separate parent for each case lets every one have its own "Metadata" group and be exported
    // alone.
    xid top = group(file, ("Case" + std::to_string(i)).c_str());
    xid m = group(top, "Metadata");
    number(m, "Start Date", cases[i].julian);
    // Bounds: a huge one is shown whole, a missing one leaves its element empty.
    xid sp = group(m, "Spatial");
    // 1.0e20 is exactly representable as a double, so its 21 digits can be compared literally.
    // Left and right are not written at all.
    number(sp, "Bottom Bound", 1.0e20);
    number(sp, "Top Bound", -0.5);
    group_close(sp);
    group_close(m);
    std::string out;
    EXPECT_GE(meta_export(top, out), 0);
    EXPECT_NE(out.find("<startdate>" + std::string(cases[i].date) + "</startdate>"), std::string::npos) << out;
    EXPECT_NE(out.find("<spatial><bottombound>100000000000000000000.000000</bottombound><leftbound></leftbound>"
                       "<rightbound></rightbound><topbound>-0.500000</topbound></spatial>"),
              std::string::npos)
        << out;
    group_close(top);
  }
}

TEST_F(DatafileMeta, MissingGroupsGiveNoText) {
  std::string out = "unchanged";
  // The file holds no groups yet, so the whole export and the three partial ones must all report
  // failure.
  EXPECT_LT(meta_export(file, out), 0);
  EXPECT_LT(meta_export_profile(file, out), 0);
  EXPECT_LT(meta_export_source(file, out), 0);
  EXPECT_LT(meta_export_spatial(file, out), 0);
  EXPECT_EQ(out, "unchanged");

  // Without "Profile" the profile element is left out; the others are still produced, and
  // two topics without comments give no comment element.
  xid m = group(file, "Metadata");
  texts(m, "Generic Topics", {"a", "b"});
  // An empty "Source" still yields its element, with an empty userdefined and no qorgenerated.
  xid s = group(m, "Source");
  group_close(s);
  group_close(m);
  EXPECT_GE(meta_export(file, out), 0);
  EXPECT_EQ(out.find("<profile>"), std::string::npos) << out;
  EXPECT_EQ(out.find("genericcomment"), std::string::npos) << out;
  // The match runs from the topics to the closing tag, so it also proves that nothing follows the
  // source element: "Spatial" was not created and gives no element.
  EXPECT_NE(out.find("<generictopic>a</generictopic><generictopic>b</generictopic>"
                     "<source><userdefined></userdefined></source></metadata>"),
            std::string::npos)
      << out;
  xid meta = -1;
  // The partial exporters take the "Metadata" group itself, while meta_export takes its parent.
  // The full text left in out from above must be replaced, not extended.
  ASSERT_GT(group_open(file, "Metadata", meta), 0);
  EXPECT_GE(meta_export_source(meta, out), 0);
  EXPECT_EQ(out, "<source><userdefined></userdefined></source>");
  group_close(meta);
}
