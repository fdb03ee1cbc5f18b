// Reads of dataset groups: counts, times, steps, series and listed points, "NumTimes" and the
// "Indices" of files from other producers.
#include <gtest/gtest.h>
#include <hdf5.h>

#include <array>
#include <vector>

#include "datafile/xf_storage.hpp"
#include "datafile/xf_testutil.hpp"

using namespace tav;
using tavtest::DataFileTest;

namespace {

// Builds small dataset groups in the fixture's file with the write calls, then reads them back and
// compares with values worked out by hand. Steps and points are numbered from 1, and blocks come
// back step by step, with the points of a step together and a point's components side by side.
// Refusals are checked by status: XF_NO_MEMORY for a buffer that is too small, XF_DSET_FAILURE for
// a wrong group type, a wrong value type or a count past "NumTimes". Some tests write "Indices" or
// "Values" straight into a group to stand for files the dataset calls did not write.
class DatasetRead : public DataFileTest {
 protected:
  // "D": 3 steps of 4 points, step k holding 10k + 1 .. 10k + 4.
  xid three_steps() {
    xid g = -1;
    // The ASSERT macros return without a value, so a helper that hands back the group id has to
    // use EXPECT. The caller closes the id with group_close.
    EXPECT_GT(dset_create_scalar(file, "D", "m", "Hours", -1, g), 0);
    for (int k = 1; k <= 3; ++k) {
      std::array<float, 4> v;
      for (int i = 0; i < 4; ++i) v[i] = 10.0f * k + i + 1;
      // The times are 0.25, 0.5 and 0.75. Step 2 holds 21 to 24, so a value names both its step
      // and its point.
      EXPECT_GE(dset_write_scalar_step(g, 0.25 * k, 4, v), 0);
    }
    return g;
  }
  // Adds "Indices" of rows x columns point numbers.
  void add_indices(xid g, xsize rows, xsize cols, const std::vector<std::int32_t>& idx) {
    DsetParams p;
    // A fixed-size table needs no chunks: the maximum equals the current size, and the chunk sizes
    // of 0 below go with that.
    xfpInitDsetParams(p, 2, false, -1);
    xfpSetDsetDims(p, 0, rows, rows, 0);
    xfpSetDsetDims(p, 1, cols, cols, 0);
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_GE(xfpWriteDsetInt(g, "Indices", H5T_NATIVE_INT, p, idx), 0);
  }
};

TEST_F(DatasetRead, StepsSeriesAndPointsOfAScalarDataset) {
  xid g = three_steps();
  int steps = 0, points = 0;
  ASSERT_EQ(dset_num_times(g, steps), 1);
  ASSERT_EQ(dset_num_values(g, points), 1);
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(points, 4);
  std::array<float, 4> row{};
  ASSERT_GE(dset_read_scalar_step(g, 2, 4, row), 0);
  EXPECT_EQ(row, (std::array<float, 4>{21, 22, 23, 24}));
  std::array<float, 3> series{};
  // Point 2 from step 1 for 3 steps: the second value of each row.
  ASSERT_GE(dset_read_scalar_series(g, 2, 1, 3, series), 0);
  EXPECT_EQ(series, (std::array<float, 3>{12, 22, 32}));
  std::array<double, 2> s8{};
  // Here the series starts late: point 4 from step 2 for 2 steps gives 24 and 34.
  ASSERT_GE(dset_read_scalar_series_double(g, 4, 2, 2, s8), 0);
  EXPECT_EQ(s8, (std::array<double, 2>{24, 34}));
  const std::array<std::int32_t, 2> pts = {4, 1};
  std::array<float, 4> listed{};
  // Two points from step 2 for 2 steps. Within each step the values follow the order of the list,
  // not of the file: point 4 then point 1, so 24, 21 and then 34, 31.
  ASSERT_GE(dset_read_scalar_points(g, 2, pts, 2, 2, listed), 0);
  EXPECT_EQ(listed, (std::array<float, 4>{24, 21, 34, 31}));
  // Out of range: a step beyond the stored rows, a point 0, a count past the points.
  EXPECT_LT(dset_read_scalar_step(g, 4, 4, row), 0);
  const std::array<std::int32_t, 1> zero = {0};
  EXPECT_LT(dset_read_scalar_points(g, 1, zero, 1, 1, listed), 0);
  std::array<float, 5> five{};
  // The buffer has room for five, so the refusal comes from the four points stored.
  EXPECT_LT(dset_read_scalar_step(g, 1, 5, five), 0);
  // Buffers smaller than the block asked for are refused untouched.
  std::array<float, 3> short_row = {-1, -1, -1};
  EXPECT_EQ(dset_read_scalar_step(g, 1, 4, short_row), XF_NO_MEMORY);
  EXPECT_EQ(dset_read_scalar_points(g, 2, pts, 1, 2, short_row), XF_NO_MEMORY);
  // Four steps are also more than the three stored. The status still has to be XF_NO_MEMORY, so
  // the buffer must be checked before the range.
  EXPECT_EQ(dset_read_scalar_series(g, 1, 1, 4, short_row), XF_NO_MEMORY);
  EXPECT_EQ(short_row, (std::array<float, 3>{-1, -1, -1}));
  std::array<double, 2> t2{};
  EXPECT_EQ(dset_read_times(g, 3, t2), XF_NO_MEMORY);
  // Integer reads need integer values.
  std::array<std::int32_t, 4> iv{};
  // The buffer fits the four points; what is refused is reading real values as integers.
  EXPECT_EQ(dset_read_scalar_step_int(g, 1, 4, iv), XF_DSET_FAILURE);
  group_close(g);
}

TEST_F(DatasetRead, NumTimesLimitsTheStepsAndTheirTimes) {
  xid g = three_steps();
  // Lowers the count without removing the third row, so the stored rows and "NumTimes" now
  // disagree.
  ASSERT_GE(dset_set_num_times(g, 2), 0);
  int steps = 0;
  dset_num_times(g, steps);
  EXPECT_EQ(steps, 2);
  std::array<double, 3> t{};
  EXPECT_GE(dset_read_times(g, 2, t), 0);
  EXPECT_EQ(t[1], 0.5);
  // The array has room for three and three times were written, so the cap of 2 is the sole ground
  // for refusal. The read of the maxima below works the same way.
  EXPECT_EQ(dset_read_times(g, 3, t), XF_DSET_FAILURE);
  std::array<float, 3> m{};
  EXPECT_GE(dset_read_mins(g, 2, m), 0);
  EXPECT_EQ(dset_read_maxs(g, 3, m), XF_DSET_FAILURE);
  // Rows beyond "NumTimes" are still addressed directly by step reads.
  std::array<float, 4> row{};
  EXPECT_GE(dset_read_scalar_step(g, 3, 4, row), 0);
  EXPECT_EQ(row[0], 31.0f);
  group_close(g);
}

TEST_F(DatasetRead, ReadsRequireTheirGroupType) {
  xid s = three_steps();
  xid v = -1, plain = -1;
  ASSERT_GT(dset_create_vector(file, "V", "m/s", "Hours", -1, v), 0);
  const std::array<float, 4> w = {1, 2, 3, 4};
  ASSERT_GE(dset_write_vector_step(v, 0.0, 2, 2, w), 0);
  ASSERT_GT(group_create_generic(file, "G", plain), 0);
  // Large enough for each read below, so a failure cannot come from the buffer size.
  std::array<float, 8> buf{};
  std::array<double, 3> t{};
  int n = 0;
  EXPECT_EQ(dset_read_vector_step(s, 1, 2, 2, buf), XF_DSET_FAILURE);
  EXPECT_EQ(dset_read_scalar_step(v, 1, 2, buf), XF_DSET_FAILURE);
  EXPECT_EQ(dset_read_times(plain, 1, t), XF_DSET_FAILURE);
  EXPECT_EQ(dset_num_times(plain, n), XF_DSET_FAILURE);
  EXPECT_EQ(dset_num_components(s, n), XF_DSET_FAILURE);
  EXPECT_EQ(dset_num_values(plain, n), XF_DSET_FAILURE);
  group_close(s);
  group_close(v);
  group_close(plain);
}

TEST_F(DatasetRead, VectorStepsKeepThePointsComponentsTogether) {
  xid g = -1;
  ASSERT_GT(dset_create_vector(file, "V", "m/s", "Hours", -1, g), 0);
  const std::array<float, 4> s1 = {1, 2, 3, 4}, s2 = {5, 6, 7, 8};
  ASSERT_GE(dset_write_vector_step(g, 1.0, 2, 2, s1), 0);
  ASSERT_GE(dset_write_vector_step(g, 2.0, 2, 2, s2), 0);
  int n = 0;
  dset_num_values(g, n);
  // Counts points, not floats: a step stores 2 x 2 = 4 numbers.
  EXPECT_EQ(n, 2);
  std::array<float, 4> v{};
  ASSERT_GE(dset_read_vector_step(g, 1, 2, 2, v), 0);
  EXPECT_EQ(v, s1);
  std::array<double, 4> v8{};
  ASSERT_GE(dset_read_vector_step_double(g, 2, 2, 2, v8), 0);
  EXPECT_EQ(v8, (std::array<double, 4>{5, 6, 7, 8}));
  // Point 2 over steps 1 and 2, both components each time: 3, 4 from the first step and 7, 8 from
  // the second.
  ASSERT_GE(dset_read_vector_series(g, 2, 1, 2, 2, v), 0);
  EXPECT_EQ(v, (std::array<float, 4>{3, 4, 7, 8}));
  const std::array<std::int32_t, 1> p2 = {2};
  std::array<float, 4> listed{};
  ASSERT_GE(dset_read_vector_points(g, 1, p2, 1, 2, 2, listed), 0);
  EXPECT_EQ(listed, (std::array<float, 4>{3, 4, 7, 8}));
  std::array<float, 3> small{};
  EXPECT_EQ(dset_read_vector_step(g, 1, 2, 2, small), XF_NO_MEMORY);
  group_close(g);
}

TEST_F(DatasetRead, IndicesPlaceValuesAtTheirPointNumbers) {
  xid g = -1;
  ASSERT_GT(dset_create_scalar(file, "I", "m", "Hours", -1, g), 0);
  // With row 1 of the "Indices" below (3, -1, 1), 30 belongs to point 3, 99 to no point and 10 to
  // point 1. In row 2 (2, 7, 0) only the 5 has a place, at point 2.
  const std::array<float, 3> r1 = {30, 99, 10}, r2 = {5, 6, 7};
  ASSERT_GE(dset_write_scalar_step(g, 1.0, 3, r1), 0);
  ASSERT_GE(dset_write_scalar_step(g, 2.0, 3, r2), 0);
  // Row 2 lists point numbers outside 1..count, which are skipped.
  add_indices(g, 2, 3, {3, -1, 1, 2, 7, 0});
  int n = 0;
  ASSERT_EQ(dset_num_values(g, n), 1);
  // Two, not the three stored columns: row 1 names two points and has one -1.
  EXPECT_EQ(n, 2);
  std::int64_t saved = datafile_get_read_block_size();
  // One block size far above the row length and two below it. The results must not depend on how a
  // read is cut into pieces.
  for (std::int64_t block : {std::int64_t{2000000}, std::int64_t{2}, std::int64_t{1}}) {
    datafile_set_read_block_size(block);
    std::array<float, 3> v = {0, 0, 0};
    ASSERT_GE(dset_read_scalar_step(g, 1, 3, v), 0) << block;
    EXPECT_EQ(v, (std::array<float, 3>{10, 0, 30})) << block;
    // Starting from -1 instead of 0 shows that points the step does not list keep the caller's
    // value and are not zeroed.
    v = {-1, -1, -1};
    ASSERT_GE(dset_read_scalar_step(g, 2, 3, v), 0) << block;
    EXPECT_EQ(v, (std::array<float, 3>{-1, 5, -1})) << block;
    // A caller asking for 2 points gets point 1 only; point 3 does not fit its buffer.
    std::array<float, 2> two = {0, 0};
    ASSERT_GE(dset_read_scalar_step(g, 1, 2, two), 0) << block;
    EXPECT_EQ(two, (std::array<float, 2>{10, 0})) << block;
    std::array<double, 3> v8 = {0, 0, 0};
    ASSERT_GE(dset_read_scalar_step_double(g, 1, 3, v8), 0) << block;
    EXPECT_EQ(v8, (std::array<double, 3>{10, 0, 30})) << block;
    EXPECT_EQ(dset_num_values(g, n), 1);
    EXPECT_EQ(n, 2) << block;
    // A series follows its point to the column the first step lists it in.
    std::array<float, 2> s{};
    // Row 1 lists point 3 in column 1, and that column is then used for both steps: 30, then 5,
    // although row 2 gives column 1 to point 2.
    ASSERT_GE(dset_read_scalar_series(g, 3, 1, 2, s), 0) << block;
    EXPECT_EQ(s, (std::array<float, 2>{30, 5})) << block;
    // Point 2 appears in row 2 only. The column is looked up in the first step, so the series is
    // refused.
    EXPECT_EQ(dset_read_scalar_series(g, 2, 1, 2, s), XF_DSET_FAILURE) << block;
  }
  // The block size is set without naming a file, so it would carry over to later tests in the same
  // process.
  datafile_set_read_block_size(saved);
  group_close(g);
}

TEST_F(DatasetRead, IndicesOfVectorSteps) {
  xid g = -1;
  ASSERT_GT(dset_create_vector(file, "V", "m/s", "Hours", -1, g), 0);
  const std::array<float, 6> s1 = {1, 2, 3, 4, 5, 6};
  ASSERT_GE(dset_write_vector_step(g, 1.0, 3, 2, s1), 0);
  add_indices(g, 1, 3, {2, -1, 9});
  std::array<float, 4> v = {0, 0, 0, 0};
  // Point 2 takes the first pair and fills elements 2 and 3. The pair 3, 4 is skipped by its -1,
  // and 5, 6 is dropped because point 9 lies outside the two asked for.
  ASSERT_GE(dset_read_vector_step(g, 1, 2, 2, v), 0);
  EXPECT_EQ(v, (std::array<float, 4>{0, 0, 1, 2}));
  group_close(g);
}

TEST_F(DatasetRead, UnitsActiveFlagsAndIntegerValues) {
  xid g = three_steps();
  std::string u = "before";
  ASSERT_GE(dset_read_time_units(g, u), 0);
  EXPECT_EQ(u, "Hours");
  // Starts at -1 so that the 0 below proves the call stored a count: a dataset without flags
  // succeeds with none.
  int n = -1;
  EXPECT_EQ(dset_num_active(g, n), 1);
  EXPECT_EQ(n, 0);
  const std::array<unsigned char, 4> f = {1, 0, 0, 1};
  ASSERT_GE(dset_write_active_step(g, 4, f), 0);
  ASSERT_GE(dset_write_active_step(g, 4, f), 0);
  EXPECT_EQ(dset_num_active(g, n), 1);
  EXPECT_EQ(n, 4);
  std::array<unsigned char, 2> col{};
  // Point 4 over both flag rows; each write added a row.
  ASSERT_GE(dset_read_active_series(g, 4, 1, 2, col), 0);
  EXPECT_EQ(col, (std::array<unsigned char, 2>{1, 1}));
  group_close(g);
  // Units too long for the model's texts are refused and leave the caller's text alone.
  xid h = -1;
  ASSERT_GT(dset_create_scalar(file, "L", std::string(101, 'u'), std::string(26, 't'), -1, h), 0);
  u = "before";
  EXPECT_EQ(dset_read_time_units(h, u), XF_DSET_FAILURE);
  EXPECT_EQ(dset_read_units(h, u), XF_DSET_FAILURE);
  EXPECT_EQ(u, "before");
  group_close(h);
  // The longest units accepted, one character less than those refused above. Creating "L" again
  // succeeds, and the new units are the ones read.
  ASSERT_GT(dset_create_scalar(file, "L", std::string(100, 'u'), std::string(25, 't'), -1, h), 0);
  EXPECT_GE(dset_read_time_units(h, u), 0);
  EXPECT_GE(dset_read_units(h, u), 0);
  EXPECT_EQ(u.size(), 100u);
  // Integer values of another producer.
  DsetParams p;
  xfpInitDsetParams(p, 2, false, -1);
  xfpSetDsetDims(p, 0, 1, 1, 0);
  xfpSetDsetDims(p, 1, 3, 3, 0);
  const std::array<std::int32_t, 3> types = {1, 0, 2};
  // Written directly as a 1 x 3 table, because the step writes used here store reals. The group
  // has no steps of its own yet, so this row becomes step 1.
  ASSERT_GE(xfpWriteDsetInt(h, "Values", H5T_NATIVE_INT, p, types), 0);
  std::array<std::int32_t, 3> back{};
  ASSERT_GE(dset_read_scalar_step_int(h, 1, 3, back), 0);
  EXPECT_EQ(back, types);
  group_close(h);
}

}  // namespace
