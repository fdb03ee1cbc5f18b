// Cross sections: the numbered groups, every numeric and text item written and read back in its
// group, storage of texts and arrays, and reads of missing or oversized items.
#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <vector>

#include "datafile/xf_storage.hpp"
#include "datafile/xf_testutil.hpp"

using namespace tav;
using tavtest::DataFileTest;
using tavtest::h5dump;

namespace {

// Exercises the cross section readers and writers on a real data file and checks the stored result
// with h5dump. The fixture adds a "River/Sections" container to the fresh file from its base class
// and holds its handle in xs, which the tests pass to the calls. Each test writes its counts
// first, because they create the numbered groups that indexed items go into. Two tests drive
// tables of function pointers, so one loop covers many write and read pairs. Before h5dump looks
// at the file, close_all releases the group and then the file.
class DatafileXsec : public DataFileTest {
 protected:
  // The base class has to run first: it creates the data file that the container group is made in.
  void SetUp() override {
    DataFileTest::SetUp();
    ASSERT_GT(group_create_xsec(file, "River/Sections", xs), 0);
  }
  // The group is released before the base class closes the file. After close_all the handle is -1,
  // so the group is not closed a second time.
  void TearDown() override {
    if (xs > 0) group_close(xs);
    DataFileTest::TearDown();
  }
  // Ends a test's own access so that h5dump reads a finished file. Both handles become -1 here
  // (close() resets file), which makes TearDown skip them.
  void close_all() {
    group_close(xs);
    xs = -1;
    close();
  }
  xid xs = -1;
};

using IntW = xid (*)(xid, int, std::span<const std::int32_t>, int);
using IntR = xid (*)(xid, int&, std::span<std::int32_t>);
using DblW = xid (*)(xid, int, std::span<const double>, int);
using DblR = xid (*)(xid, int&, std::span<double>);
using IntWi = xid (*)(xid, int, int, std::span<const std::int32_t>, int);
using IntRi = xid (*)(xid, int, int&, std::span<std::int32_t>);
using DblWi = xid (*)(xid, int, int, std::span<const double>, int);
using DblRi = xid (*)(xid, int, int&, std::span<double>);
using TxtW = xid (*)(xid, int, int, std::span<const std::string>);
using TxtR = xid (*)(xid, int&, int&, std::vector<std::string>&);
using TxtS = xid (*)(xid, int&, int&);

}  // namespace

TEST_F(DatafileXsec, CountsCreateTheNumberedGroups) {
  EXPECT_GE(xsec_write_count(xs, 3, -1), 0);
  // Again: only the count dataset fails; the groups are kept and the call still succeeds.
  EXPECT_GE(xsec_write_count(xs, 3, -1), 0);
  // The number of line properties sets how many Material Enums groups there are: 2 gives Material
  // Enums0 and Material Enums1.
  EXPECT_GE(xsec_write_lprop_number(xs, 2, -1), 0);
  // The 1 picks the enum group and the 4 is the number stored in it, so the call needs Material
  // Enums1 from the line above.
  EXPECT_GE(xsec_write_enum_count(xs, 1, 4, -1), 0);
  int n = 0, m = 0, k = 0;
  EXPECT_GE(xsec_read_count(xs, n), 0);
  EXPECT_GE(xsec_read_lprop_number(xs, m), 0);
  EXPECT_GE(xsec_read_enum_count(xs, 1, k), 0);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(m, 2);
  EXPECT_EQ(k, 4);
  close_all();

  // Every group with its type, and the count datasets, as an independent reader sees them.
  struct Object {
    const char* path;  // below the container
    const char* type;  // "Grouptype", or "" for a dataset
  };
  // The first entry has an empty path and stands for the container itself. LineProperties2 and
  // PointProperties2 are expected although there are only two line properties: these groups follow
  // the section count of 3, with indices 0 to 2.
  const std::array<Object, 17> objects{{{"", "XSECS"},
                                        {"XSECS", "XSECSGroup"},
                                        {"CrossSectionGeometry", "GeomGroup"},
                                        {"CrossSectionGeometry/CrossSectionGeometry0", "GeomGroup"},
                                        {"CrossSectionGeometry/CrossSectionGeometry2", "GeomGroup"},
                                        {"LineProperties", "LineGroup"},
                                        {"LineProperties/LineProperties0", "LineGroup"},
                                        {"LineProperties/LineProperties2", "LineGroup"},
                                        {"LineProperties/Material Enums0", "LineGroup"},
                                        {"LineProperties/Material Enums1", "LineGroup"},
                                        {"PointProperties", "PointGroup"},
                                        {"PointProperties/PointProperties0", "PointGroup"},
                                        {"PointProperties/PointProperties2", "PointGroup"},
                                        {"Profiles", "ProfilesGroup"},
                                        {"XSECS/XSECS", ""},
                                        {"LineProperties/Line Prop. Number", ""},
                                        {"LineProperties/Material Enums1/Number of Enums", ""}}};
  for (const Object& o : objects) {
    // The quote opened here is closed in either branch below, after the attribute name if there is
    // one. Names such as "Material Enums1" hold spaces and would otherwise split into several
    // h5dump arguments.
    const std::string where = "\"/River/Sections/" + std::string(o.path);
    if (*o.type) {
      std::string out = h5dump("-a " + where + "/Grouptype\"", path);
      // h5dump prints "(0): " before the first value, so this matches the whole type string and
      // not just a part of the path.
      EXPECT_NE(out.find("(0): \"" + std::string(o.type) + "\""), std::string::npos) << o.path << "\n" << out;
    } else {
      std::string out = h5dump("-d " + where + "\"", path);
      EXPECT_NE(out.find("(0): "), std::string::npos) << o.path << "\n" << out;
    }
  }
  // Indices start at 0, so three sections end at 2 and two enum groups end at 1. The next index up
  // must not appear anywhere in the file.
  std::string all = h5dump("-H", path);
  EXPECT_EQ(all.find("CrossSectionGeometry3"), std::string::npos);
  EXPECT_EQ(all.find("Material Enums2"), std::string::npos);
}

TEST_F(DatafileXsec, NumericItemsReadBackFromTheirGroups) {
  // Two sections and two line properties provide index 1 in every numbered family, which the
  // indexed items below use; index 0 stays empty for the check of missing items.
  ASSERT_GE(xsec_write_count(xs, 2, -1), 0);
  ASSERT_GE(xsec_write_lprop_number(xs, 2, -1), 0);
  // Ties a writer and its reader to the path, below the container, where the dataset must end up.
  struct IntItem {
    IntW w;
    IntR r;
    const char* where;
  };
  const std::array<IntItem, 8> ints{
      {{xsec_write_cs_id, xsec_read_cs_id, "XSECS/CS ID"},
       {xsec_write_type, xsec_read_type, "XSECS/Type"},
       {xsec_write_ptype, xsec_read_ptype, "XSECS/pType"},
       {xsec_write_csdblink, xsec_read_csdblink, "XSECS/CSDBlink"},
       {xsec_write_lprop_id, xsec_read_lprop_id, "LineProperties/Line Prop. ID"},
       {xsec_write_lprop_category, xsec_read_lprop_category, "LineProperties/Line Prop. Category"},
       {xsec_write_lprop_exclusive, xsec_read_lprop_exclusive, "LineProperties/Line Prop. Exclusive"},
       {xsec_write_pprop_exclusive, xsec_read_pprop_exclusive, "PointProperties/Point Prop. Exclusive"}}};
  struct DblItem {
    DblW w;
    DblR r;
    const char* where;
  };
  const std::array<DblItem, 2> dbls{
      {{xsec_write_station, xsec_read_station, "XSECS/Station"},
       {xsec_write_lprop_fdefault, xsec_read_lprop_fdefault, "LineProperties/Line Prop. F-Default"}}};
  // These functions take one more argument after the handle: the index of the section, or of the
  // enum group for the enum items.
  struct IntItemI {
    IntWi w;
    IntRi r;
    const char* where;
  };
  // The enum ids are stored under the name "Line Prop. ID", as the line property ids above are,
  // but in a different group. Only the distinct values show that the two are not mixed up.
  const std::array<IntItemI, 5> intsi{
      {{xsec_write_line_type, xsec_read_line_type, "LineProperties/LineProperties1/Line Prop. Type"},
       {xsec_write_line_ivalue, xsec_read_line_ivalue, "LineProperties/LineProperties1/Line Prop. I-Value"},
       {xsec_write_enum_ids, xsec_read_enum_ids, "LineProperties/Material Enums1/Line Prop. ID"},
       {xsec_write_enum_values, xsec_read_enum_values, "LineProperties/Material Enums1/Line Prop. Enum"},
       {xsec_write_point_type, xsec_read_point_type, "PointProperties/PointProperties1/Point Prop. Type"}}};
  struct DblItemI {
    DblWi w;
    DblRi r;
    const char* where;
  };
  const std::array<DblItemI, 8> dblsi{
      {{xsec_write_geom_x, xsec_read_geom_x, "CrossSectionGeometry/CrossSectionGeometry1/Geometry X"},
       {xsec_write_geom_y, xsec_read_geom_y, "CrossSectionGeometry/CrossSectionGeometry1/Geometry Y"},
       {xsec_write_geom_d, xsec_read_geom_d, "CrossSectionGeometry/CrossSectionGeometry1/Geometry D"},
       {xsec_write_geom_z, xsec_read_geom_z, "CrossSectionGeometry/CrossSectionGeometry1/Geometry Z"},
       {xsec_write_line_from, xsec_read_line_from, "LineProperties/LineProperties1/Line Prop. From"},
       {xsec_write_line_to, xsec_read_line_to, "LineProperties/LineProperties1/Line Prop. To"},
       {xsec_write_line_fvalue, xsec_read_line_fvalue, "LineProperties/LineProperties1/Line Prop. F-Value"},
       {xsec_write_point_measure, xsec_read_point_measure, "PointProperties/PointProperties1/Point Prop. Measure"}}};

  // Each item gets its own values, so that an item read from another's dataset shows.
  int seed = 0;
  for (const auto& it : ints) {
    // Elements of a braced list are evaluated left to right, so the repeated ++seed is well
    // defined: the first item gets 1, 2, 3 and the second 4, 5, 6.
    std::vector<std::int32_t> v = {++seed, ++seed, ++seed};
    ASSERT_GE(it.w(xs, 3, v, -1), 0) << it.where;
  }
  for (const auto& it : dbls) {
    // The fractions .5 and .25 are exact in binary, so the values can be compared for equality
    // after the round trip. The eight integer items used up 24, so the first list is 25.5, 26.25.
    std::vector<double> v = {++seed + 0.5, ++seed + 0.25};
    ASSERT_GE(it.w(xs, 2, v, -1), 0) << it.where;
  }
  for (const auto& it : intsi) {
    std::vector<std::int32_t> v = {++seed, ++seed};
    ASSERT_GE(it.w(xs, 1, 2, v, -1), 0) << it.where;
  }
  for (const auto& it : dblsi) {
    std::vector<double> v = {++seed + 0.5, ++seed + 0.5, ++seed + 0.5, ++seed + 0.5};
    ASSERT_GE(it.w(xs, 1, 4, v, -1), 0) << it.where;
  }
  // The handle belongs to the file about to be closed, so it is released first and opened anew
  // below. The file comes back read-only, which shows that the readers need no write access.
  group_close(xs);
  reopen(true);
  ASSERT_GT(group_open(file, "River/Sections", xs), 0);

  // The expected values are not stored but generated again. The four loops must therefore run in
  // the same order and take as many seeds per item as the writing loops did.
  seed = 0;
  for (const auto& it : ints) {
    // The buffer has room for 5 values while 3 are stored. The reader accepts this and reports 3,
    // so the unused tail is cut off before comparing.
    std::vector<std::int32_t> want = {++seed, ++seed, ++seed}, got(5, 0);
    int count = 0;
    EXPECT_GE(it.r(xs, count, got), 0) << it.where;
    EXPECT_EQ(count, 3) << it.where;
    got.resize(3);
    EXPECT_EQ(got, want) << it.where;
  }
  for (const auto& it : dbls) {
    std::vector<double> want = {++seed + 0.5, ++seed + 0.25}, got(2, 0);
    int count = 0;
    EXPECT_GE(it.r(xs, count, got), 0) << it.where;
    EXPECT_EQ(count, 2) << it.where;
    EXPECT_EQ(got, want) << it.where;
  }
  for (const auto& it : intsi) {
    std::vector<std::int32_t> want = {++seed, ++seed}, got(2, 0);
    int count = 0;
    EXPECT_GE(it.r(xs, 1, count, got), 0) << it.where;
    EXPECT_EQ(got, want) << it.where;
    // Section 0 has no such item: outputs untouched, status still the group's.
    int c0 = -5;
    std::vector<std::int32_t> g0(2, -5);
    EXPECT_GE(it.r(xs, 0, c0, g0), 0) << it.where;
    EXPECT_EQ(c0, -5);
    EXPECT_EQ(g0, std::vector<std::int32_t>(2, -5));
  }
  for (const auto& it : dblsi) {
    std::vector<double> want = {++seed + 0.5, ++seed + 0.5, ++seed + 0.5, ++seed + 0.5}, got(4, 0);
    int count = 0;
    EXPECT_GE(it.r(xs, 1, count, got), 0) << it.where;
    EXPECT_EQ(count, 4) << it.where;
    EXPECT_EQ(got, want) << it.where;
  }
  close_all();

  // The datasets sit where an independent reader looks for them.
  auto stored = [&](const std::string& where) {
    return h5dump("-H -d \"/River/Sections/" + where + "\"", path).find("DATASET") != std::string::npos;
  };
  for (const auto& it : ints) EXPECT_TRUE(stored(it.where)) << it.where;
  for (const auto& it : dbls) EXPECT_TRUE(stored(it.where)) << it.where;
  for (const auto& it : intsi) EXPECT_TRUE(stored(it.where)) << it.where;
  for (const auto& it : dblsi) EXPECT_TRUE(stored(it.where)) << it.where;
  // LineProperties0 exists but was never written to, so this also proves that stored() can answer
  // no.
  EXPECT_FALSE(stored("LineProperties/LineProperties0/Line Prop. From"));
}

TEST_F(DatafileXsec, TextItemsKeepTheirSizes) {
  ASSERT_GE(xsec_write_count(xs, 1, -1), 0);
  ASSERT_GE(xsec_write_lprop_number(xs, 1, -1), 0);
  struct TextItem {
    TxtW w;
    TxtR r;
    TxtS s;
    const char* where;
  };
  const std::array<TextItem, 9> items{
      {{xsec_write_cs_name, xsec_read_cs_name, xsec_cs_name_size, "XSECS/CS Name"},
       {xsec_write_reach_name, xsec_read_reach_name, xsec_reach_name_size, "XSECS/Reach Name"},
       {xsec_write_topo_id, xsec_read_topo_id, xsec_topo_id_size, "XSECS/Topo ID"},
       {xsec_write_note, xsec_read_note, xsec_note_size, "XSECS/Note"},
       {xsec_write_lprop_name, xsec_read_lprop_name, xsec_lprop_name_size, "LineProperties/Line Prop. Name"},
       {xsec_write_lprop_desc, xsec_read_lprop_desc, xsec_lprop_desc_size, "LineProperties/Line Prop. Description"},
       {xsec_write_pprop_name, xsec_read_pprop_name, xsec_pprop_name_size, "PointProperties/Point Prop. Name"},
       {xsec_write_pprop_desc, xsec_read_pprop_desc, xsec_pprop_desc_size, "PointProperties/Point Prop. Desc"},
       {xsec_write_topo_name, xsec_read_topo_name, xsec_topo_name_size, "Profiles/Topo Name"}}};
  // Two texts of at most 8 characters: two strings of 9 bytes; each item its own first text.
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::vector<std::string> t = {"Item" + std::to_string(i), "Station"};
    ASSERT_GE(items[i].w(xs, 2, 8, t), 0) << items[i].where;
  }
  std::vector<std::string> one = {"Thalweg survey"};
  // "Thalweg survey" has 14 characters, so with its terminator it is stored as 15 bytes, the size
  // read back below.
  ASSERT_GE(xsec_write_topo_desc(xs, 1, 14, one), 0);
  std::vector<std::string> enums = {"sand", "gravel", "rock"};
  // The 0 is the enum group, the only one when there is a single line property. "gravel" is the
  // longest name with 6 characters, which gives strings of 7 bytes.
  ASSERT_GE(xsec_write_enum_names(xs, 0, 3, 6, enums), 0);

  for (std::size_t i = 0; i < items.size(); ++i) {
    int count = 0, size = 0;
    EXPECT_GE(items[i].s(xs, count, size), 0);
    EXPECT_EQ(count, 2) << items[i].where;
    EXPECT_EQ(size, 9) << items[i].where;
    std::vector<std::string> t;
    // Cleared so that the size checked below must come from the read and not from the size query
    // before it.
    count = size = 0;
    EXPECT_GE(items[i].r(xs, count, size, t), 0);
    EXPECT_EQ(t, (std::vector<std::string>{"Item" + std::to_string(i), "Station"})) << items[i].where;
    EXPECT_EQ(size, 9);
  }
  int count = 0, size = 0;
  std::vector<std::string> t;
  EXPECT_GE(xsec_read_topo_desc(xs, count, size, t), 0);
  EXPECT_EQ(t, one);
  EXPECT_EQ(size, 15);
  EXPECT_GE(xsec_enum_names_size(xs, 0, count, size), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(size, 7);
  // The vector still holds the text of the previous read. Equality with the three names shows that
  // the reader replaces the contents and does not append.
  EXPECT_GE(xsec_read_enum_names(xs, 0, count, size, t), 0);
  EXPECT_EQ(t, enums);

  close_all();

  std::string topo = h5dump("-p -H -d \"/River/Sections/Profiles/Topo Desc\"", path);
  // The -p option makes h5dump list the storage layout and filters. The writer was given no
  // compression argument, so the chunk of 1 and level 9 are its own choice for this item.
  EXPECT_NE(topo.find("CHUNKED ( 1 )"), std::string::npos) << topo;
  EXPECT_NE(topo.find("DEFLATE { LEVEL 9 }"), std::string::npos) << topo;
  EXPECT_NE(topo.find("STRSIZE 15"), std::string::npos) << topo;
  EXPECT_NE(topo.find("H5T_STR_NULLTERM"), std::string::npos) << topo;
  std::string name = h5dump("-H -d \"/River/Sections/XSECS/CS Name\"", path);
  EXPECT_NE(name.find("STRSIZE 9"), std::string::npos) << name;
  // h5dump prints the current and the maximum extent; equal numbers mean that the dataset cannot
  // grow.
  EXPECT_NE(name.find("( 2 ) / ( 2 )"), std::string::npos) << name;
}

TEST_F(DatafileXsec, ArrayStorageMissingItemsAndSmallBuffers) {
  ASSERT_GE(xsec_write_count(xs, 3, -1), 0);
  std::vector<std::int32_t> v(60);
  std::iota(v.begin(), v.end(), 0);
  // The last argument is the compression level. Level 0 here and 3 on the next line lead to the
  // two storage forms checked at the end of the test.
  ASSERT_GE(xsec_write_cs_id(xs, 60, v, 0), 0);
  ASSERT_GE(xsec_write_type(xs, 60, v, 3), 0);

  // A missing item: the status is the group's and the outputs stay as they were.
  int count = -7;
  // The value -7 is a marker that no stored item holds, so any write to the outputs would show.
  std::vector<double> d(3, -7.0);
  EXPECT_GE(xsec_read_station(xs, count, d), 0);
  EXPECT_EQ(count, -7);
  EXPECT_EQ(d, std::vector<double>(3, -7.0));
  // A cross section that does not exist: its group does not open.
  EXPECT_LT(xsec_read_geom_x(xs, 5, count, d), 0);
  EXPECT_LT(xsec_write_geom_x(xs, 5, 3, d, -1), 0);
  // A stored array longer than the caller's buffer is refused, nothing written.
  std::vector<std::int32_t> small(59, -1);
  count = -7;
  EXPECT_EQ(xsec_read_cs_id(xs, count, small), XF_NO_MEMORY);
  EXPECT_EQ(count, -7);
  EXPECT_EQ(small, std::vector<std::int32_t>(59, -1));
  // An item that exists is not replaced.
  EXPECT_LT(xsec_write_cs_id(xs, 60, v, 0), 0);
  // A missing text item leaves its outputs too.
  int size = -3;
  std::vector<std::string> t = {"kept"};
  EXPECT_GE(xsec_read_cs_name(xs, count, size, t), 0);
  EXPECT_EQ(size, -3);
  EXPECT_EQ(t, std::vector<std::string>{"kept"});
  close_all();

  // Uncompressed data lie in one contiguous block with no filter, while the level 3 array below is
  // split into chunks of 10, since HDF5 applies filters only to chunked datasets.
  std::string plain = h5dump("-p -H -d \"/River/Sections/XSECS/CS ID\"", path);
  EXPECT_NE(plain.find("CONTIGUOUS"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("DEFLATE"), std::string::npos) << plain;
  std::string packed = h5dump("-p -H -d /River/Sections/XSECS/Type", path);
  EXPECT_NE(packed.find("CHUNKED ( 10 )"), std::string::npos) << packed;
  EXPECT_NE(packed.find("DEFLATE { LEVEL 3 }"), std::string::npos) << packed;
}

TEST_F(DatafileXsec, TextQueryOfANumericItemSetsOnlyTheCount) {
  ASSERT_GE(xsec_write_count(xs, 1, -1), 0);
  std::vector<std::int32_t> v = {1, 2, 3, 4};
  ASSERT_GE(xsec_write_pprop_id(xs, 4, v, -1), 0);
  // Write an integer array under a text item's name through the property layer.
  xid pp = -1;
  // Opened directly because the cross section writer for this name takes only texts. The extra
  // handle is closed again before the text functions open the item themselves.
  ASSERT_GT(group_open(xs, "PointProperties", pp), 0);
  ASSERT_GE(prop_write_int(pp, "Point Prop. Desc", 4, v, -1), 0);
  group_close(pp);
  int count = 0, size = -3;
  std::vector<std::string> t = {"kept"};
  // The stored array is found and its length of 4 reported, but integers have no string size, so
  // size keeps its marker. The status is still not an error.
  EXPECT_GE(xsec_pprop_desc_size(xs, count, size), 0);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(size, -3);
  // Reading goes the same way: the call succeeds, yet no text is delivered and the vector keeps
  // its old entry. Callers cannot tell from the status alone that they received texts.
  EXPECT_GE(xsec_read_pprop_desc(xs, count, size, t), 0);
  EXPECT_EQ(size, -3);
  EXPECT_EQ(t, std::vector<std::string>{"kept"});
  std::vector<std::int32_t> ids(4);
  // The ids written before the mismatched item are still read back intact from the same group,
  // into a buffer of exactly the stored length.
  EXPECT_GE(xsec_read_pprop_id(xs, count, ids), 0);
  EXPECT_EQ(ids, v);
}
