// Storage helpers: creation records, portion writes with extension, "NumTimes" capping, appends,
// unions and points, "Indices" spreading, buffer checks, attributes and group emptying.
#include <gtest/gtest.h>
#include <hdf5.h>

#include <array>
#include <numeric>
#include <vector>

#include "common/diag.hpp"
#include "datafile/xf_frame.hpp"
#include "datafile/xf_storage.hpp"
#include "datafile/xf_testutil.hpp"

using namespace tav;
using tavtest::DataFileTest;

namespace {

// Exercises the storage helpers that work on named HDF5 datasets and attributes, below the level
// of whole dataset groups. Tables are made with running numbers, so an expected block can be
// worked out from its row and column; starts and coordinates count from 0. Both the xfp and the
// xft calls are covered, and they differ where a group carries "NumTimes": the xft calls on
// "Times" respect it, the xfp calls go by the stored length. Many tests also check that a refused
// call leaves the file or the caller's buffer as it was.
class DatafileStorage : public DataFileTest {
 protected:
  // A 2-D float dataset of rows x cols holding 1, 2, 3, ... row by row.
  void make2d(const char* name, xsize rows, xsize cols, xsize maxrows) {
    DsetParams p;
    // HDF5 lets a dataset grow only when it is chunked. Each chunk here is one full row, and
    // maxrows decides whether rows can be added.
    xfpInitDsetParams(p, 2, true, -1);
    xfpSetDsetDims(p, 0, rows, maxrows, 1);
    xfpSetDsetDims(p, 1, cols, cols, cols);
    std::vector<float> v(rows * cols);
    // The value at row r, column c is r * cols + c + 1, so with 3 columns the element at {2, 1} is
    // 8.
    std::iota(v.begin(), v.end(), 1.0f);
    ASSERT_GE(xfpWriteDsetFloat(file, name, p, v), 0);
  }
  void make1d(xid g, const char* name, std::vector<double> v) {
    DsetParams p;
    xfpInitDsetParams(p, 1, true, -1);
    // Unlimited length, so that appends may extend it.
    xfpSetDsetDims(p, 0, v.size(), XF_UNLIMITED, 10);
    ASSERT_GE(xfpWriteDsetDouble(g, name, p, v), 0);
  }
  void set_num_times(xid g, int n) {
    // Sets the attribute by itself, which lets a test make the count differ from the length of the
    // datasets in the group.
    std::int32_t v = n;
    ASSERT_GE(xfpWriteAttributeInt(g, "NumTimes", 1, std::span<const std::int32_t>(&v, 1)), 0);
  }
  std::vector<float> all(const char* name) {
    std::vector<xsize> dims, maxdims;
    xfpGetSimpleDataspaceInfoFromName(file, name, dims, maxdims);
    // Sized from the extents in the file, so the length of the result also shows whether a dataset
    // has grown.
    std::vector<float> v(dims[0] * dims[1]);
    xfpReadDset2DFloatPortion(file, name, {0, 0}, {dims[0], dims[1]}, v);
    return v;
  }
  int errors() {
    int n = 0;
    datafile_error_count(n);
    return n;
  }
};

TEST_F(DatafileStorage, PortionWriteExtendsWithinTheMaximum) {
  make2d("Open", 4, 2, XF_UNLIMITED);
  make2d("Fixed", 4, 2, 4);
  const std::array<float, 4> block = {51, 52, 61, 62};
  // Row 4 is the first one past the end: the write has to extend the table to 6 rows before it
  // stores the block.
  ASSERT_GE(xfpWriteDset2DFloatPortion(file, "Open", {4, 0}, {2, 2}, block), 0);
  std::vector<float> v = all("Open");
  ASSERT_EQ(v.size(), 12u);
  // The first 4 x 2 = 8 values are the old rows; the new block follows them.
  EXPECT_EQ(std::vector<float>(v.begin() + 8, v.end()), std::vector<float>(block.begin(), block.end()));
  // The same write needs 6 rows where the maximum is 4. It must fail, and the size below must
  // still be 8 values.
  EXPECT_EQ(xfpWriteDset2DFloatPortion(file, "Fixed", {4, 0}, {2, 2}, block), XF_DSET_FAILURE);
  EXPECT_EQ(all("Fixed").size(), 8u);
  // The class of the memory type must be the dataset's: integers into reals are refused.
  const std::array<std::int32_t, 2> iv = {1, 2};
  // The block lies inside the table and the values fill it, so the type is the only thing to
  // refuse.
  EXPECT_EQ(xfpWriteDset2DPortion(file, "Open", {0, 0}, {1, 2}, H5T_NATIVE_INT, std::as_bytes(std::span(iv))),
            XF_DSET_FAILURE);
  // A block larger than the caller's values is refused before anything is written.
  EXPECT_EQ(xfpWriteDset2DFloatPortion(file, "Open", {0, 0}, {3, 2}, block), XF_NO_MEMORY);
  EXPECT_EQ(all("Open")[0], 1.0f);
}

TEST_F(DatafileStorage, RecordsAndAppends) {
  DsetParams p;
  ASSERT_EQ(xfpInitDsetParams(p, 2, true, 3), 1);
  EXPECT_EQ(xfpSetDsetDims(p, 2, 1, 1, 1), XF_WRONG_SIZE);  // index equal to the rank
  EXPECT_EQ(xfpSetDsetDims(p, 1, 2, 2, 2), 1);
  EXPECT_EQ(p.dims[0], XF_UNLIMITED);  // unset dimensions stay -1
  xfpSetDsetShuffle(p, true);
  // Reset with the same rank and without chunks: the chunk list goes, while sizes and flags stay,
  // as the checks below show.
  ASSERT_EQ(xfpResetDsetParams(p, 2, false, -1), 1);
  EXPECT_TRUE(p.chunks.empty());
  EXPECT_EQ(p.flags, XF_FLAG_SHUFFLE);  // flags survive a reset
  EXPECT_EQ(p.dims[1], 2u);             // the same rank keeps its sizes

  make2d("R", 2, 3, XF_UNLIMITED);
  const std::array<float, 6> rows = {7, 8, 9, 10, 11, 12};
  ASSERT_GE(xfpAppendDset2DFloat(file, "R", 2, 3, rows), 0);
  std::vector<float> v = all("R");
  EXPECT_EQ(v.size(), 12u);
  // The appended rows carry on the numbering 1 to 6 of the first two, so the last of the 12 values
  // is 12.
  EXPECT_EQ(v[11], 12.0f);
  EXPECT_EQ(xfpAppendDset2DFloat(file, "R", 1, 2, rows), XF_DSET_FAILURE);  // rows of another length
  const std::array<unsigned char, 3> bytes = {1, 2, 3};
  EXPECT_EQ(xfpAppendDset2DUChar(file, "R", 1, 3, bytes), XF_DSET_FAILURE);  // integers onto reals
  // Columns: a 2 x 1 double dataset grown by two columns.
  DsetParams c;
  xfpInitDsetParams(c, 2, true, -1);
  xfpSetDsetDims(c, 0, 2, 2, 2);
  xfpSetDsetDims(c, 1, 1, XF_UNLIMITED, 1);
  // One column of two rows: 1 on top, 4 below.
  const std::array<double, 2> first = {1, 4};
  ASSERT_GE(xfpWriteDsetDouble(file, "C", c, first), 0);
  // Given row by row, not column by column: 2, 3 extend the first row and 5, 6 the second, which
  // makes the table 1 to 6 in reading order.
  const std::array<double, 4> more = {2, 3, 5, 6};
  ASSERT_GE(xfpAppendDset2DDoubleColumns(file, "C", 2, 2, more), 0);
  std::array<double, 6> back{};
  ASSERT_GE(xfpReadDsetDouble(file, "C", 2, std::array<xsize, 2>{2, 3}, back), 0);
  EXPECT_EQ(back, (std::array<double, 6>{1, 2, 3, 4, 5, 6}));
}

TEST_F(DatafileStorage, AttributesOfOneDimension) {
  std::array<std::int32_t, 2> two = {1, 2}, other = {3, 4};
  ASSERT_GE(xfpWriteAttributeInt(file, "I", 2, two), 0);
  ASSERT_GE(xfpWriteAttributeInt(file, "I", 2, other), 0);  // overwritten
  std::array<std::int32_t, 2> back{};
  ASSERT_GE(xfpReadAttributeInt(file, "I", 2, back), 0);
  EXPECT_EQ(back, other);
  // An existing attribute can be overwritten only at its own length; one value for a stored pair
  // is refused.
  EXPECT_EQ(xfpWriteAttributeInt(file, "I", 1, two), XF_WRONG_SIZE);
  EXPECT_EQ(xfpReadAttributeInt(file, "I", 1, back), XF_WRONG_SIZE);
  // 0.5 is exact in float as well as in double, so the read as float further down can be compared
  // for equality.
  std::array<double, 1> d = {0.5};
  ASSERT_GE(xfpWriteAttributeDouble(file, "D", 1, d), 0);
  EXPECT_LT(xfpWriteAttributeDouble(file, "D", 1, d), 0);  // created only once
  EXPECT_EQ(xfpReadAttributeInt(file, "D", 1, back), XF_WRONG_CLASS);
  std::array<float, 1> f = {0};
  // Emptied first, so that the count of 0 below speaks for this one read: an absent attribute is
  // reported by status alone, with no message stored.
  xfpClearErrorStore();
  EXPECT_EQ(xfpReadAttributeFloat(file, "Absent", 1, f), XF_FAILURE);
  EXPECT_EQ(errors(), 0);
  ASSERT_GE(xfpReadAttributeFloat(file, "D", 1, f), 0);
  EXPECT_EQ(f[0], 0.5f);
  ASSERT_GE(xfpWriteAttributeString(file, "S", "DATASET SCALAR"), 0);
  std::string s;
  ASSERT_GE(xfpReadAttributeString(file, "S", s), 0);
  EXPECT_EQ(s, "DATASET SCALAR");
  EXPECT_EQ(xfpReadAttributeString(file, "I", s), XF_WRONG_CLASS);
  bool e = false;
  xfpDoesAttributeExist(file, "S", e);
  EXPECT_TRUE(e);
}

TEST_F(DatafileStorage, ForeignTextAttributesOfVariableLength) {
  // Other producers write texts of variable length; they read the same.
  xid g = -1;
  ASSERT_GT(group_create_generic(file, "G", g), 0);
  hid_t t = H5Tcopy(H5T_C_S1);
  // The file then stores a reference to the text instead of a fixed number of characters, which a
  // reader has to handle separately.
  H5Tset_size(t, H5T_VARIABLE);
  hid_t sp = H5Screate(H5S_SCALAR);
  hid_t a = H5Acreate2(g, "Units", t, sp, H5P_DEFAULT, H5P_DEFAULT);
  const char* text = "Hours";
  // For text of variable length HDF5 expects the address of the pointer, not the characters
  // themselves.
  H5Awrite(a, t, &text);
  H5Aclose(a);
  H5Sclose(sp);
  H5Tclose(t);
  std::string s;
  ASSERT_GE(xfpReadAttributeString(g, "Units", s), 0);
  EXPECT_EQ(s, "Hours");
  group_close(g);
}

TEST_F(DatafileStorage, DeleteGroupMembersEmptiesTheGroup) {
  xid g = -1;
  ASSERT_GT(group_create_generic(file, "G", g), 0);
  std::array<float, 1> v = {1};
  // Several members are needed to catch a loop that deletes by position while the rest move up:
  // removing position 0, then 1, and so on would take a, c and e and leave b and d.
  for (const char* n : {"a", "b", "c", "d", "e"}) ASSERT_GE(prop_write_float(g, n, 1, v, -1), 0);
  ASSERT_EQ(xfpDeleteGroupMembers(g), 1);
  // Starts true, so the first check passes only if prop_exists stores its answer.
  bool e = true;
  for (const char* n : {"a", "b", "c", "d", "e"}) {
    prop_exists(g, n, e);
    EXPECT_FALSE(e) << n;
  }
  group_close(g);
}

TEST_F(DatafileStorage, DoublePortionReadsReportFailuresOnTheConsole) {
  tavtest::Console con;
  // Sends the storage messages to the console text that con captures; each of the two failing
  // reads must give exactly one line.
  xf_set_message_sink(diag_console_text);
  std::array<double, 2> d{};
  EXPECT_LT(xfpReadDset2DDoublePortion(file, "Nothing", {0, 0}, {1, 2}, d), 0);
  EXPECT_LT(xftReadDset2DDoublePortion(file, "Nothing", {0, 0}, {1, 2}, d), 0);
  std::vector<std::string> lines = con.lines();
  ASSERT_EQ(lines.size(), 2u);
  // rfind with position 0 matches only at the start of the line, so this is a prefix test.
  EXPECT_EQ(lines[0].rfind("xf_storage.cpp:", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(": ERROR in xfpReadDset2DDoublePortion: "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(" Nothing"), std::string::npos) << lines[0];
  // This read also names the HDF5 call that failed, here the opening of a dataset that does not
  // exist.
  EXPECT_NE(lines[1].find(": ERROR in xftReadDset2DDoublePortion: H5Dopen = "), std::string::npos) << lines[1];
  // The sink is not tied to this test's file, so it is taken out again before other tests run.
  xf_set_message_sink(nullptr);
}

TEST_F(DatafileStorage, NumTimesCapsTimeStepDatasets) {
  xid g = -1;
  ASSERT_GT(group_create_generic(file, "S", g), 0);
  // Five times are stored but only three count, as when a dataset is longer than the steps in use.
  make1d(g, "Times", {1, 2, 3, 4, 5});
  set_num_times(g, 3);
  std::array<double, 5> t{};
  EXPECT_GE(xftReadDset1DDouble(g, "Times", 3, t), 0);
  EXPECT_EQ(t[2], 3.0);
  // Five values exist and the buffer holds five; the count of 3 is what refuses the read.
  EXPECT_EQ(xftReadDset1DDouble(g, "Times", 5, t), XF_DSET_FAILURE);
  // An append after the step has been counted ("NumTimes" 4) lands at position 4 of 5.
  set_num_times(g, 4);
  const std::array<double, 1> nine = {9.0};
  // The place follows from the count: 4 steps less 1 new value is offset 3. The 4 becomes 9, the
  // fifth value stays and the length does not change.
  ASSERT_GE(xftAppendDset1DDouble(g, "Times", 1, nine), 0);
  std::vector<xsize> dims, maxdims;
  ASSERT_EQ(xfpGetSimpleDataspaceInfoFromName(g, "Times", dims, maxdims), 1);
  EXPECT_EQ(dims[0], 5u);
  std::array<double, 5> back{};
  // This read ignores "NumTimes", which is 4 here, and returns all five values.
  ASSERT_GE(xfpReadDset1DDouble(g, "Times", 5, back), 0);
  EXPECT_EQ(back, (std::array<double, 5>{1, 2, 3, 9, 5}));
  // Without "NumTimes" the append grows the dataset.
  ASSERT_GE(xfpAppendDset1DDouble(g, "Times", 1, nine), 0);
  xfpGetSimpleDataspaceInfoFromName(g, "Times", dims, maxdims);
  // The group still has "NumTimes" 4, yet the xfp append adds at the end.
  EXPECT_EQ(dims[0], 6u);
  group_close(g);
}

TEST_F(DatafileStorage, PortionReadsFillTheBufferLastDimensionFastest) {
  make2d("A", 4, 3, 4);
  std::array<double, 3> col{};
  // Rows 1 to 3 of the last column. The step from one value to the next is a whole row, hence 6,
  // 9, 12.
  ASSERT_GE(xftReadDset2DDoublePortion(file, "A", {1, 2}, {3, 1}, col), 0);
  EXPECT_EQ(col, (std::array<double, 3>{6, 9, 12}));
  std::array<float, 4> blk{};
  ASSERT_GE(xfpReadDset2DFloatPortion(file, "A", {2, 1}, {2, 2}, blk), 0);
  EXPECT_EQ(blk, (std::array<float, 4>{8, 9, 11, 12}));
  // A block past the end is an invalid selection.
  EXPECT_EQ(xfpReadDset2DFloatPortion(file, "A", {3, 0}, {2, 2}, blk), XF_WRONG_SIZE);
  // Unions and listed points, read and written.
  const std::array<xsize, 4> starts = {0, 0, 3, 2};
  // Starts and counts are read in pairs: one row of two values at {0, 0}, then a single value at
  // {3, 2}. The buffer takes the blocks one after the other.
  const std::array<xsize, 4> counts = {1, 2, 1, 1};
  std::array<float, 3> u{};
  ASSERT_GE(xfpReadDset2DFloatPortions(file, "A", 2, starts, counts, u), 0);
  EXPECT_EQ(u, (std::array<float, 3>{1, 2, 12}));
  std::array<float, 3> w = {-1, -2, -12};
  // The last argument turns the same call into a write; the point read below finds the new values.
  ASSERT_GE(xftReadWriteDset2DFloatPortions(file, "A", 2, starts, counts, w, true), 0);
  // Coordinates as row and column pairs, deliberately not in file order: {3, 2} comes first, so
  // -12 is expected before -2.
  const std::array<xsize, 4> pts = {3, 2, 0, 1};
  std::array<float, 2> pv{};
  ASSERT_GE(xftReadWriteDsetFloatPoints(file, "A", 2, 2, pts, pv, false), 0);
  EXPECT_EQ(pv, (std::array<float, 2>{-12, -2}));
  // Row 4 is one past the last row of the table.
  const std::array<xsize, 2> outside = {4, 0};
  EXPECT_EQ(xftReadWriteDsetFloatPoints(file, "A", 2, 1, outside, pv, false), XF_WRONG_SIZE);
}

TEST_F(DatafileStorage, ReadsRefuseBlocksLargerThanTheBuffer) {
  make2d("A", 4, 3, 4);
  make1d(file, "T", {1, 2, 3});
  std::array<float, 4> f{};
  // A marker that occurs in neither dataset: any value written by a refused read would show in the
  // checks at the end.
  f.fill(-5);
  std::array<double, 4> d{};
  d.fill(-5);
  std::array<std::int32_t, 4> i{};
  const std::array<xsize, 2> starts = {0, 0};
  const std::array<xsize, 2> counts = {2, 3};
  const std::array<xsize, 6> coords = {0, 0, 0, 1, 0, 2};
  struct Case {
    const char* what;
    xid status;
  };
  // The calls run while this table is built, and the loops below only look at the statuses they
  // returned.
  const std::array<Case, 8> cases = {{
      {"2-D float block of 6 into 4", xfpReadDset2DFloatPortion(file, "A", {0, 0}, {2, 3}, f)},
      {"2-D double block of 6 into 4", xftReadDset2DDoublePortion(file, "A", {0, 0}, {2, 3}, d)},
      {"3 doubles into 2", xfpReadDset1DDouble(file, "T", 3, std::span(d).first(2))},
      {"capped 3 doubles into 2", xftReadDset1DDouble(file, "T", 3, std::span(d).first(2))},
      {"union of 6 into 4", xfpReadDset2DFloatPortions(file, "A", 1, starts, counts, f)},
      {"3 points into 2", xftReadWriteDsetFloatPoints(file, "A", 2, 3, coords, std::span(f).first(2), false)},
      {"whole 2-D into 4", xfpReadDsetDouble(file, "A", 2, std::array<xsize, 2>{4, 3}, d)},
      {"int attribute of 1 into 0", xfpReadAttributeInt(file, "X", 1, std::span(i).first(0))},
  }};
  for (const Case& c : cases) EXPECT_LT(c.status, 0) << c.what;
  // The eighth case is left out: this test writes no attribute "X", so for it only a negative
  // status is asked.
  for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(cases[k].status, XF_NO_MEMORY) << cases[k].what;
  EXPECT_EQ(f, (std::array<float, 4>{-5, -5, -5, -5}));
  EXPECT_EQ(d, (std::array<double, 4>{-5, -5, -5, -5}));
}

TEST_F(DatafileStorage, IndicesSpreadValuesAndRefusePositionsOutsideTheBuffer) {
  xid g = -1;
  ASSERT_GT(group_create_generic(file, "S", g), 0);
  DsetParams p;
  xfpInitDsetParams(p, 1, false, -1);
  xfpSetDsetDims(p, 0, 3, 3, 0);
  std::array<double, 3> vals = {30, 99, 10};
  ASSERT_GE(xfpWriteDsetDouble(g, "Values", p, vals), 0);
  // Without "Indices" the values arrive in order.
  std::array<double, 4> out{};
  ASSERT_GE(xfpReadDsetDouble(g, "Values", 1, std::array<xsize, 1>{3}, out), 0);
  EXPECT_EQ(out, (std::array<double, 4>{30, 99, 10, 0}));
  // With "Indices" each value goes to its 0-based position; -1 is skipped.
  std::array<std::int32_t, 3> idx = {2, -1, 0};
  ASSERT_GE(xfpWriteDsetInt(g, "Indices", H5T_NATIVE_INT, p, idx), 0);
  out = {-1, -1, -1, -1};
  ASSERT_GE(xfpReadDsetDouble(g, "Values", 1, std::array<xsize, 1>{3}, out), 0);
  EXPECT_EQ(out, (std::array<double, 4>{10, -1, 30, -1}));
  // A position outside the caller's buffer refuses the whole read, with a message.
  xfpClearErrorStore();
  std::array<double, 2> small = {-1, -1};
  // Index 2 needs a third element. The 10 meant for element 0 would fit, but it must not be stored
  // either, so the positions have to be checked before any value is placed.
  EXPECT_EQ(xfpReadDsetDouble(g, "Values", 1, std::array<xsize, 1>{3}, small), XF_WRONG_SIZE);
  EXPECT_EQ(small, (std::array<double, 2>{-1, -1}));
  std::vector<std::string> msgs;
  ASSERT_EQ(datafile_error_messages(1, msgs), 1);
  EXPECT_NE(msgs[0].find("index 2"), std::string::npos) << msgs[0];
  // Wrong rank or dimensions.
  EXPECT_EQ(xfpReadDsetDouble(g, "Values", 1, std::array<xsize, 1>{4}, out), XF_DSET_FAILURE);
  group_close(g);
}

}  // namespace
