// Properties: the storage rule of numeric properties, reads with size and class checks, texts,
// and the queries.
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

// Exercises named properties directly in the fixture's file: how they are stored, how they are
// read back, and what the queries report. Layout checks close the file first and then inspect it
// with h5dump, while the other checks read through the property functions. Buffers are often
// filled with marker values beforehand, so that a refused read can be shown to have left them
// alone.
class DatafileProps : public DataFileTest {};

// One numeric write and the fragments h5dump must print for it. An empty filter means that no
// compression may be listed.
struct LayoutCase {
  int count;
  int level;
  const char* layout;  // h5dump's storage layout line
  const char* filter;  // h5dump's filter line, or "" for none
};

TEST_F(DatafileProps, CompressionFollowsCountAndLevel) {
  // 49 and 50 sit on both sides of the limit below which a requested level is ignored. Level 0
  // keeps even 5000 values contiguous, and the chunk length grows with the count: 10 for 50
  // values, 50 for 5000, 1000 for 250000.
  const std::array<LayoutCase, 7> cases = {{{1, -1, "CONTIGUOUS", ""},
                                            {49, 5, "CONTIGUOUS", ""},
                                            {50, 5, "CHUNKED ( 10 )", "DEFLATE { LEVEL 5 }"},
                                            {5000, 5, "CHUNKED ( 50 )", "DEFLATE { LEVEL 5 }"},
                                            {250000, 5, "CHUNKED ( 1000 )", "DEFLATE { LEVEL 5 }"},
                                            {5000, 0, "CONTIGUOUS", ""},
                                            {60, 9, "CHUNKED ( 10 )", "DEFLATE { LEVEL 9 }"}}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::vector<std::int32_t> v(static_cast<std::size_t>(cases[i].count));
    std::iota(v.begin(), v.end(), 0);
    ASSERT_GE(prop_write_int(file, "P" + std::to_string(i), cases[i].count, v, cases[i].level), 0);
  }
  std::array<float, 1> null = {-999.0f};
  ASSERT_GE(prop_write_float(file, "nullvalue", 1, null, -1), 0);
  // h5dump opens the file by path, so the file is closed before its layout is inspected.
  close();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::string out = h5dump("-p -H -d /P" + std::to_string(i), path);
    EXPECT_NE(out.find(cases[i].layout), std::string::npos) << cases[i].count << " at " << cases[i].level << "\n" << out;
    if (*cases[i].filter)
      EXPECT_NE(out.find(cases[i].filter), std::string::npos) << out;
    else
      EXPECT_EQ(out.find("COMPRESSION"), std::string::npos) << out;
  }
  // Without -H the dump includes the data, needed for the check of the value -999.
  std::string nv = h5dump("-p -d /nullvalue", path);
  EXPECT_NE(nv.find("H5T_IEEE_F32LE"), std::string::npos) << nv;
  EXPECT_NE(nv.find("CONTIGUOUS"), std::string::npos) << nv;
  EXPECT_NE(nv.find("(0): -999"), std::string::npos) << nv;
}

TEST_F(DatafileProps, NumericPropertiesReadBackOnlyWhenCountAndClassFit) {
  std::array<std::int32_t, 3> i = {-1, 0, 7};
  // 4000000000 is above the signed 32-bit maximum of 2147483647, so it would not survive a signed
  // conversion.
  std::array<std::uint32_t, 2> u = {1u, 4000000000u};
  std::array<float, 2> f = {0.5f, -2.25f};
  // 1e300 is far outside the range of a float, so it comes back only if the property is stored in
  // double precision.
  std::array<double, 2> d = {0.1, 1e300};
  ASSERT_GE(prop_write_int(file, "I", 3, i, -1), 0);
  ASSERT_GE(prop_write_uint(file, "U", 2, u, -1), 0);
  ASSERT_GE(prop_write_float(file, "F", 2, f, -1), 0);
  ASSERT_GE(prop_write_double(file, "D", 2, d, -1), 0);
  // One element more than stored, so that the read of 4 below fails because of the stored count
  // and not for lack of room.
  std::array<std::int32_t, 4> ib{};
  std::array<std::uint32_t, 2> ub{};
  std::array<float, 2> fb{};
  std::array<double, 2> db{};
  EXPECT_GE(prop_read_int(file, "I", 3, ib), 0);
  EXPECT_EQ((std::array<std::int32_t, 3>{ib[0], ib[1], ib[2]}), i);
  EXPECT_GE(prop_read_uint(file, "U", 2, ub), 0);
  EXPECT_EQ(ub, u);
  EXPECT_GE(prop_read_float(file, "F", 2, fb), 0);
  EXPECT_EQ(fb, f);
  EXPECT_GE(prop_read_double(file, "D", 2, db), 0);
  EXPECT_EQ(db, d);
  // The reals of a float property are converted to doubles on reading.
  EXPECT_GE(prop_read_double(file, "F", 2, db), 0);
  EXPECT_EQ(db[1], -2.25);

  ib.fill(42);
  EXPECT_EQ(prop_read_int(file, "I", 4, ib), XF_DSET_FAILURE);  // one more than stored
  EXPECT_EQ(prop_read_int(file, "I", 2, ib), XF_DSET_FAILURE);
  // The count is wrong here as well, 2 against 3 stored, but the class is what gets reported.
  EXPECT_EQ(prop_read_float(file, "I", 2, fb), XF_WRONG_CLASS);
  EXPECT_EQ(prop_read_int(file, "F", 2, ib), XF_WRONG_CLASS);
  EXPECT_EQ(ib[0], 42);  // nothing written on a refusal
  // A count larger than the caller's buffer is refused before anything is read.
  std::array<float, 1> small{};
  EXPECT_EQ(prop_read_float(file, "F", 2, small), XF_NO_MEMORY);
  EXPECT_EQ(small[0], 0.0f);
  EXPECT_LT(prop_read_float(file, "Missing", 1, small), 0);
  // A second write of the same name is refused; the first stays.
  std::array<float, 2> g = {9, 9};
  EXPECT_LT(prop_write_float(file, "F", 2, g, -1), 0);
  EXPECT_GE(prop_read_float(file, "F", 2, fb), 0);
  EXPECT_EQ(fb, f);
}

TEST_F(DatafileProps, TypesCountsAndExistence) {
  std::array<std::int32_t, 1> i = {1};
  std::array<std::uint32_t, 1> u = {1};
  std::array<float, 1> f = {1};
  std::array<double, 1> d = {1};
  prop_write_int(file, "I", 1, i, -1);
  prop_write_uint(file, "U", 1, u, -1);
  prop_write_float(file, "F", 1, f, -1);
  prop_write_double(file, "D", 1, d, -1);
  prop_write_string(file, "S", "text");
  for (auto [name, code] : {std::pair{"I", 1}, {"U", 5}, {"F", 2}, {"D", 3}, {"S", 4}}) {
    int c = 0;
    EXPECT_EQ(prop_type(file, name, c), 1);
    EXPECT_EQ(c, code) << name;
  }
  // A 3 by 7 dataset stands in for a property of two dimensions. prop_num_values must give the
  // first dimension, 3, and not the 21 values in total.
  DsetParams p;
  xfpInitDsetParams(p, 2, false, -1);
  xfpSetDsetDims(p, 0, 3, 3, 0);
  xfpSetDsetDims(p, 1, 7, 7, 0);
  std::vector<float> grid(21, 0.0f);
  ASSERT_GE(xfpWriteDsetFloat(file, "Grid", p, grid), 0);
  int n = 0;
  EXPECT_EQ(prop_num_values(file, "Grid", n), 1);
  EXPECT_EQ(n, 3);
  n = -5;
  EXPECT_LT(prop_num_values(file, "Missing", n), 0);
  EXPECT_EQ(n, -5);
  // The failed query above may have left messages; without clearing them the count below would not
  // speak for prop_exists alone.
  xfpClearErrorStore();
  bool e = true;
  // The status says that the question could be answered; the answer itself is in e.
  EXPECT_EQ(prop_exists(file, "Missing", e), 1);
  EXPECT_FALSE(e);
  int errors = -1;
  datafile_error_count(errors);
  EXPECT_EQ(errors, 0);  // a probe leaves no messages
  EXPECT_EQ(prop_exists(file, "D", e), 1);
  EXPECT_TRUE(e);
}

TEST_F(DatafileProps, TextProperties) {
  const std::vector<std::string> texts = {"Gauge", "Bay", "Inlet1"};
  // "Inlet1" loses its last character. The stored size is 6, the 5 characters plus a terminator.
  ASSERT_GE(prop_write_string(file, "Names", 3, 5, texts), 0);  // cut to 5 characters
  ASSERT_GE(prop_write_string(file, "Title", "Tidal inlet   "), 0);
  int count = 0, size = 0;
  ASSERT_EQ(prop_string_info(file, "Names", count, size), 1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(size, 6);
  std::vector<std::string> back;
  // The 10 is an upper limit for the stored size, whereas the number of texts must match exactly,
  // as the two refusals below show.
  EXPECT_GE(prop_read_string(file, "Names", 3, 10, back), 0);
  EXPECT_EQ(back, (std::vector<std::string>{"Gauge", "Bay", "Inlet"}));
  EXPECT_EQ(prop_read_string(file, "Names", 3, 5, back), XF_DSET_FAILURE);  // stored size 6 > 5
  EXPECT_EQ(prop_read_string(file, "Names", 2, 10, back), XF_DSET_FAILURE);
  std::array<float, 1> f{};
  EXPECT_EQ(prop_read_float(file, "Names", 1, f), XF_WRONG_CLASS);
  // Needs no count or size in advance and reports both. The trailing blanks are gone: 11
  // characters and the terminator make 12.
  ASSERT_GE(prop_read_string_alloc(file, "Title", count, size, back), 0);
  EXPECT_EQ(back, (std::vector<std::string>{"Tidal inlet"}));
  EXPECT_EQ(size, 12);
  std::array<std::int32_t, 1> i = {1};
  prop_write_int(file, "I", 1, i, -1);
  EXPECT_EQ(prop_string_info(file, "I", count, size), XF_WRONG_CLASS);
  close();
  std::string out = h5dump("-p -H -d /Names", path);
  // Texts follow another rule than numbers: three entries are already chunked and compressed,
  // where numbers stay contiguous below 50.
  EXPECT_NE(out.find("CHUNKED ( 3 )"), std::string::npos) << out;
  EXPECT_NE(out.find("DEFLATE { LEVEL 9 }"), std::string::npos) << out;
}

TEST_F(DatafileProps, PropertiesGroup) {
  xid g = -1, p = -1, q = -1;
  ASSERT_GT(group_create_generic(file, "Grid", g), 0);
  // Opening does not create the group, so it fails until props_group_create has run.
  EXPECT_LT(props_group_open(g, p), 0);
  ASSERT_GT(props_group_create(g, p), 0);
  EXPECT_TRUE(xfpIsGroupOfType(p, "PROPERTIES"));
  // A second create returns an id for the existing group. p and q are separate ids, and each has
  // to be closed.
  ASSERT_GT(props_group_create(g, q), 0);  // reused
  group_close(q);
  ASSERT_GT(props_group_open(g, q), 0);
  group_close(q);
  group_close(p);
  group_close(g);
}

}  // namespace
