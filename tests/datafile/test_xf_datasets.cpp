// Scalar and vector datasets: step writes, their layout in the file, limits with null values,
// "NumTimes", fill-value growth, "Active" flags and steps written in pieces.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <vector>

#include "datafile/xf_storage.hpp"
#include "datafile/xf_testutil.hpp"

using namespace tav;
using tavtest::DataFileTest;
using tavtest::h5dump;
using tavtest::section;

namespace {

// Writes datasets through the dset_ calls into the fixture's file, then checks them by reading
// back and, in several tests, by the text h5dump prints. A test creates a group with scalar() or
// vector(), which can add the null value, and then writes steps; "Times", "Values", "Mins" and
// "Maxs" grow along with them. The helpers hand back an open group id that the test has to close.
// The file itself is closed before h5dump looks at it.
class DatasetWrite : public DataFileTest {
 protected:
  xid scalar(const char* path, int compression = -1, bool with_null = false) {
    xid g = -1;
    // EXPECT is used because a gtest ASSERT may only stand in a function returning void. A failed
    // create is reported, but the test goes on with whatever is in g.
    EXPECT_GT(dset_create_scalar(file, path, "m", "Hours", compression, g), 0);
    if (with_null) add_null(g);
    return g;
  }
  xid vector(const char* path, bool with_null = false) {
    xid g = -1;
    EXPECT_GT(dset_create_vector(file, path, "m/s", "Hours", -1, g), 0);
    if (with_null) add_null(g);
    return g;
  }
  // The model's marker of cells without a value.
  void add_null(xid g) {
    xid pg = -1;
    // A failing ASSERT leaves only this helper; the calling test carries on without the null
    // value.
    ASSERT_GT(props_group_create(g, pg), 0);
    float null = -999.0f;
    ASSERT_GE(prop_write_float(pg, "nullvalue", 1, std::span<const float>(&null, 1), -1), 0);
    group_close(pg);
  }
  bool has_attribute(xid g, const char* name) {
    bool e = false;
    xfpDoesAttributeExist(g, name, e);
    // Only the flag is looked at; the status of the query is dropped.
    return e;
  }
};

TEST_F(DatasetWrite, StepsReadBackAfterReopenAndLayoutIsVisibleToHdf5Tools) {
  const std::array<double, 3> times = {0.5, 1.0, 1.5};
  const std::array<std::array<float, 4>, 3> rows = {{{1.5f, -999.0f, 3.25f, 0.0f},
                                                     {2.0f, 4.0f, -1.0f, 8.0f},
                                                     {-999.0f, -999.0f, 7.5f, 6.0f}}};
  // The zeros stand exactly where the rows above hold -999, so a row paired with the wrong flags
  // would show.
  const std::array<std::array<unsigned char, 4>, 3> flags = {{{1, 0, 1, 1}, {1, 1, 1, 1}, {0, 0, 1, 1}}};
  xid gs = scalar("Run/Water_Elevation", -1, true);
  for (int k = 0; k < 3; ++k) {
    // No step number is passed: a step goes behind the last one, and the flags written next belong
    // to it. Reading row k + 1 of both below confirms the pairing.
    ASSERT_GE(dset_write_scalar_step(gs, times[k], 4, rows[k]), 0) << "step " << k + 1;
    ASSERT_GE(dset_write_active_step(gs, 4, flags[k]), 0);
  }
  EXPECT_FALSE(has_attribute(gs, "NumTimes"));
  xid gv = vector("Run/Current_Velocity", true);
  const std::array<float, 6> vel = {3.0f, 4.0f, 0.6f, 0.8f, -999.0f, -999.0f};
  ASSERT_GE(dset_write_vector_step(gv, 0.5, 3, 2, vel), 0);
  group_close(gs);
  group_close(gv);
  reopen(true);

  ASSERT_GT(group_open(file, "Run/Water_Elevation", gs), 0);
  int steps = 0, points = 0;
  ASSERT_EQ(dset_num_times(gs, steps), 1);
  EXPECT_EQ(steps, 3);
  ASSERT_EQ(dset_num_values(gs, points), 1);
  EXPECT_EQ(points, 4);
  std::array<double, 3> t{};
  ASSERT_GE(dset_read_times(gs, 3, t), 0);
  EXPECT_EQ(t, times);
  for (int k = 0; k < 3; ++k) {
    std::array<float, 4> v{};
    // Steps are counted from 1 when read, while k counts from 0.
    ASSERT_GE(dset_read_scalar_step(gs, k + 1, 4, v), 0);
    EXPECT_EQ(v, rows[k]) << "step " << k + 1;
    std::array<unsigned char, 4> a{};
    ASSERT_GE(dset_read_active_step(gs, k + 1, 4, a), 0);
    EXPECT_EQ(a, flags[k]) << "row " << k + 1;
  }
  std::array<float, 3> mins{}, maxs{};
  ASSERT_GE(dset_read_mins(gs, 3, mins), 0);
  ASSERT_GE(dset_read_maxs(gs, 3, maxs), 0);
  // Null values left out: step 1 spans 0..3.25, step 3 spans 6..7.5.
  EXPECT_EQ(mins, (std::array<float, 3>{0.0f, -1.0f, 6.0f}));
  EXPECT_EQ(maxs, (std::array<float, 3>{3.25f, 8.0f, 7.5f}));
  std::string units;
  ASSERT_GE(dset_read_time_units(gs, units), 0);
  EXPECT_EQ(units, "Hours");
  ASSERT_GE(dset_read_units(gs, units), 0);
  EXPECT_EQ(units, "m");

  ASSERT_GT(group_open(file, "Run/Current_Velocity", gv), 0);
  int comps = 0;
  ASSERT_EQ(dset_num_times(gv, steps), 1);
  EXPECT_EQ(steps, 1);
  ASSERT_EQ(dset_num_components(gv, comps), 1);
  EXPECT_EQ(comps, 2);
  std::array<float, 6> v{};
  ASSERT_GE(dset_read_vector_step(gv, 1, 3, 2, v), 0);
  EXPECT_EQ(v, vel);
  float vmin = 0, vmax = 0;
  ASSERT_GE(dset_read_mins(gv, 1, std::span<float>(&vmin, 1)), 0);
  ASSERT_GE(dset_read_maxs(gv, 1, std::span<float>(&vmax, 1)), 0);
  // Magnitudes |(0.6, 0.8)| = 1 and |(3, 4)| = 5; the all-null point is no vector at all.
  EXPECT_FLOAT_EQ(vmin, 1.0f);
  EXPECT_FLOAT_EQ(vmax, 5.0f);
  group_close(gs);
  group_close(gv);
  close();

  // What other HDF5 readers see.
  std::string ft = h5dump("-d '/File Type'", path);
  // Five bytes are the four letters of the type and the terminating null.
  EXPECT_NE(ft.find("STRSIZE 5;"), std::string::npos) << ft;
  EXPECT_NE(ft.find("H5T_STR_NULLTERM"), std::string::npos) << ft;
  EXPECT_NE(ft.find("(0): \"Xmdf\""), std::string::npos) << ft;
  std::string fv = h5dump("-d '/File Version'", path);
  EXPECT_NE(fv.find("H5T_IEEE_F32LE"), std::string::npos) << fv;
  EXPECT_NE(fv.find("(0): 2"), std::string::npos) << fv;
  std::string head = h5dump("-H", path);
  for (const char* name : {"GROUP \"Run\"", "GROUP \"Water_Elevation\"", "GROUP \"Current_Velocity\"",
                           "DATASET \"Times\"", "DATASET \"Values\"", "DATASET \"Mins\"", "DATASET \"Maxs\"",
                           "DATASET \"Active\"", "GROUP \"PROPERTIES\"", "DATASET \"nullvalue\"",
                           "ATTRIBUTE \"Grouptype\"", "ATTRIBUTE \"TimeUnits\"", "ATTRIBUTE \"DatasetUnits\"",
                           "ATTRIBUTE \"DatasetCompression\"", "ATTRIBUTE \"Data Type\""})
    EXPECT_NE(head.find(name), std::string::npos) << name;
  EXPECT_EQ(head.find("NumTimes"), std::string::npos);
  std::string values = section(h5dump("-H -d /Run/Water_Elevation/Values", path), "DATASET");
  EXPECT_NE(values.find("H5T_IEEE_F32LE"), std::string::npos) << values;
  // The first dimension counts steps and may grow without limit; the second counts points and is
  // fixed at the 4 of the first step.
  EXPECT_NE(values.find("( 3, 4 ) / ( H5S_UNLIMITED, 4 )"), std::string::npos) << values;
  std::string vvals = section(h5dump("-H -d /Run/Current_Velocity/Values", path), "DATASET");
  // Vectors add the components as a third dimension, fixed like the points: 1 step, 3 points, 2
  // components.
  EXPECT_NE(vvals.find("( 1, 3, 2 ) / ( H5S_UNLIMITED, 3, 2 )"), std::string::npos) << vvals;
  std::string types = h5dump("-a '/Run/Water_Elevation/Grouptype' -a '/Run/Current_Velocity/Grouptype'", path);
  EXPECT_NE(types.find("\"DATASET SCALAR\""), std::string::npos) << types;
  EXPECT_NE(types.find("\"DATASET VECTOR\""), std::string::npos) << types;
  std::string dtype = h5dump("-a '/Run/Water_Elevation/Data Type'", path);
  // "Data Type" is 0 after float steps; the test of double steps finds 1.
  EXPECT_NE(dtype.find("(0): 0"), std::string::npos) << dtype;
  std::string times_d = h5dump("-d /Run/Water_Elevation/Times", path);
  // Times are stored as doubles even though the values are floats.
  EXPECT_NE(times_d.find("H5T_IEEE_F64LE"), std::string::npos) << times_d;
}

TEST_F(DatasetWrite, NumTimesAppearsOnlyWhenSetAndTheNextStepOverwritesFromThere) {
  xid g = scalar("Depth");
  for (int k = 1; k <= 3; ++k) {
    std::array<float, 2> v = {float(k), float(10 * k)};
    ASSERT_GE(dset_write_scalar_step(g, k, 2, v), 0);
  }
  EXPECT_FALSE(has_attribute(g, "NumTimes"));
  EXPECT_EQ(dset_set_num_times(g, 4), XF_FAILURE);  // more steps than there are
  EXPECT_EQ(dset_set_num_times(g, 0), XF_FAILURE);
  EXPECT_FALSE(has_attribute(g, "NumTimes"));
  // Setting the count to 1 deletes nothing. It moves the place of the next write, which then lands
  // on step 2 instead of step 4.
  ASSERT_GE(dset_set_num_times(g, 1), 0);
  EXPECT_TRUE(has_attribute(g, "NumTimes"));
  int steps = 0;
  dset_num_times(g, steps);
  EXPECT_EQ(steps, 1);
  std::array<float, 2> v = {7.0f, 70.0f};
  ASSERT_GE(dset_write_scalar_step(g, 9.0, 2, v), 0);
  dset_num_times(g, steps);
  // The write raises the count from 1 to 2, so the old third step stays hidden although its row is
  // still stored.
  EXPECT_EQ(steps, 2);
  // Step 2 was overwritten in place; the stored rows stay 3.
  std::array<double, 2> t{};
  ASSERT_GE(dset_read_times(g, 2, t), 0);
  // The time of step 2 was 2.0 and is now 9.0, so the time is replaced together with the values.
  EXPECT_EQ(t, (std::array<double, 2>{1.0, 9.0}));
  std::array<float, 2> row{};
  ASSERT_GE(dset_read_scalar_step(g, 2, 2, row), 0);
  EXPECT_EQ(row, v);
  std::array<float, 2> mins{}, maxs{};
  ASSERT_GE(dset_read_mins(g, 2, mins), 0);
  ASSERT_GE(dset_read_maxs(g, 2, maxs), 0);
  // The limits follow the overwrite as well: step 2 held 2 and 20 and now gives 7 and 70, while
  // step 1 keeps 1 and 10.
  EXPECT_EQ(mins, (std::array<float, 2>{1.0f, 7.0f}));
  EXPECT_EQ(maxs, (std::array<float, 2>{10.0f, 70.0f}));
  std::vector<xsize> dims, maxdims;
  EXPECT_EQ(xfpGetSimpleDataspaceInfoFromName(g, "Values", dims, maxdims), 2);
  EXPECT_EQ(dims[0], 3u);
  EXPECT_EQ(xfpGetSimpleDataspaceInfoFromName(g, "Times", dims, maxdims), 1);
  EXPECT_EQ(dims[0], 3u);
  group_close(g);
}

// One step's values and the limits expected for them. The text in what also becomes the test's
// name, so it must differ between cases.
struct MinMaxCase {
  const char* what;
  bool with_null;
  std::vector<float> values;
  float min, max;
};
// The case's name where the test listing and failure reports show the parameter.
void PrintTo(const MinMaxCase& c, std::ostream* os) { *os << c.what; }

class ScalarLimits : public DatasetWrite, public ::testing::WithParamInterface<MinMaxCase> {};

TEST_P(ScalarLimits, NullValuesAreLeftOutOfMinimumAndMaximum) {
  const MinMaxCase& c = GetParam();
  // The null value has to be in the group before the step is written, since the write is what
  // produces the limits read below.
  xid g = scalar("D", -1, c.with_null);
  ASSERT_GE(dset_write_scalar_step(g, 0.0, static_cast<int>(c.values.size()), c.values), 0);
  float lo = 0, hi = 0;
  ASSERT_GE(dset_read_mins(g, 1, std::span<float>(&lo, 1)), 0);
  ASSERT_GE(dset_read_maxs(g, 1, std::span<float>(&hi, 1)), 0);
  EXPECT_EQ(lo, c.min);
  EXPECT_EQ(hi, c.max);
  group_close(g);
}

// The same values {-999, 2, 5, -999} give 2 and 5 with the null property and -999 and 5 without
// it, so -999 has no special meaning of its own. If every value is null, both limits are the null
// value.
INSTANTIATE_TEST_SUITE_P(
    Datafile, ScalarLimits,
    ::testing::Values(MinMaxCase{"nulls at both ends", true, {-999, 2, 5, -999}, 2, 5},
                      MinMaxCase{"every value null", true, {-999, -999, -999, -999}, -999, -999},
                      MinMaxCase{"no null property", false, {-999, 2, 5, -999}, -999, 5},
                      MinMaxCase{"negative values", true, {-3.5f, -999, -0.25f}, -3.5f, -0.25f}),
    [](const auto& info) {
      // gtest accepts only letters, digits and underscores in parameter names, so "nulls at both
      // ends" becomes "nulls_at_both_ends".
      std::string n = info.param.what;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST_F(DatasetWrite, VectorLimitsAreMagnitudes) {
  xid g = vector("V");
  // Components lie together point by point: (3, 4) has magnitude 5 and (0, 0) has 0. Limits taken
  // per component would give a maximum of 4.
  const std::array<float, 4> v = {3.0f, 4.0f, 0.0f, 0.0f};
  ASSERT_GE(dset_write_vector_step(g, 0.0, 2, 2, v), 0);
  float lo = -1, hi = -1;
  dset_read_mins(g, 1, std::span<float>(&lo, 1));
  dset_read_maxs(g, 1, std::span<float>(&hi, 1));
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 5.0f);
  // Three components: the magnitude of (2, 3, 6) is 7.
  xid g3 = vector("V3");
  const std::array<float, 3> w = {2.0f, 3.0f, 6.0f};
  ASSERT_GE(dset_write_vector_step(g3, 0.0, 1, 3, w), 0);
  dset_read_maxs(g3, 1, std::span<float>(&hi, 1));
  EXPECT_FLOAT_EQ(hi, 7.0f);
  group_close(g);
  group_close(g3);
}

TEST_F(DatasetWrite, DoubleStepsKeepDoublePrecision) {
  xid g = scalar("D8");
  // None of these values is exact in a float, so a detour through single precision anywhere would
  // break the exact comparisons below.
  const std::array<double, 3> v = {0.1, 1.0 / 3.0, 2.0e-12};
  ASSERT_GE(dset_write_scalar_step_double(g, 0.0, 3, v), 0);
  std::array<double, 3> back{};
  ASSERT_GE(dset_read_scalar_step_double(g, 1, 3, back), 0);
  EXPECT_EQ(back, v);
  double lo = 0, hi = 0;
  ASSERT_GE(dset_read_mins_double(g, 1, std::span<double>(&lo, 1)), 0);
  ASSERT_GE(dset_read_maxs_double(g, 1, std::span<double>(&hi, 1)), 0);
  EXPECT_EQ(lo, 2.0e-12);
  EXPECT_EQ(hi, 1.0 / 3.0);
  int kind = -1;
  ASSERT_GE(xfpReadAttributeInt(g, "Data Type", 1, std::span<std::int32_t>(&kind, 1)), 0);
  EXPECT_EQ(kind, 1);
  group_close(g);
}

TEST_F(DatasetWrite, RefusedStepsWriteNothing) {
  xid g = scalar("D");
  std::array<float, 4> v = {1, 2, 3, 4};
  // A count of zero or less is reported as XF_NO_VALUES, apart from the XF_NO_MEMORY given when
  // the span is too short.
  EXPECT_EQ(dset_write_scalar_step(g, 0.0, 0, v), XF_NO_VALUES);
  EXPECT_EQ(dset_write_vector_step(g, 0.0, -1, 2, v), XF_NO_VALUES);
  // More points than the caller's values hold.
  EXPECT_EQ(dset_write_scalar_step(g, 0.0, 5, v), XF_NO_MEMORY);
  int steps = -1;
  // This also shows that the three refused writes left no "Times" behind.
  EXPECT_LT(dset_num_times(g, steps), 0);  // no "Times" yet
  ASSERT_GE(dset_write_scalar_step(g, 0.0, 4, v), 0);
  // Another number of points than the stored steps: refused before the time is appended.
  EXPECT_EQ(dset_write_scalar_step(g, 1.0, 3, v), XF_DSET_FAILURE);
  ASSERT_EQ(dset_num_times(g, steps), 1);
  EXPECT_EQ(steps, 1);
  ASSERT_GE(dset_write_scalar_step(g, 2.0, 4, v), 0);
  std::array<double, 2> t{};
  ASSERT_GE(dset_read_times(g, 2, t), 0);
  // Time 1.0 is absent: had it been appended before the refusal, times and values would be out of
  // step from here on.
  EXPECT_EQ(t, (std::array<double, 2>{0.0, 2.0}));
  group_close(g);
}

TEST_F(DatasetWrite, OnlyOneOfMinsAndMaxsIsRefused) {
  xid g = scalar("D");
  std::array<float, 2> v = {1, 2};
  ASSERT_GE(dset_write_scalar_step(g, 0.0, 2, v), 0);
  // Leave "Mins" alone in a group of its own making.
  xid g2 = scalar("E");
  DsetParams p;
  xfpInitDsetParams(p, 1, true, -1);
  xfpSetDsetDims(p, 0, 1, XF_UNLIMITED, 10);
  float m = 0;
  // One extendable row of "Mins" is written directly, without "Maxs", a pair that a normal step
  // write does not leave behind.
  ASSERT_GE(xfpWriteDsetFloat(g2, "Mins", p, std::span<const float>(&m, 1)), 0);
  EXPECT_EQ(dset_write_scalar_step(g2, 0.0, 2, v), XF_NO_MEMORY);
  group_close(g);
  group_close(g2);
}

TEST_F(DatasetWrite, CreatingAtAnExistingPathReplacesTheDataset) {
  xid g = scalar("Run/D");
  std::array<float, 2> v = {1, 2};
  ASSERT_GE(dset_write_scalar_step(g, 0.0, 2, v), 0);
  group_close(g);
  ASSERT_GT(dset_create_vector(file, "Run/D", "m/s", "Hours", -1, g), 0);
  // The group now has the other type, so the old one was removed and not merely reopened.
  EXPECT_TRUE(xfpIsGroupOfType(g, "DATASET VECTOR"));
  int steps = 0;
  EXPECT_EQ(dset_num_times(g, steps), XF_DSET_FAILURE);  // no "Times" until the first step
  group_close(g);
}

TEST_F(DatasetWrite, FillValueDatasetGrowsInPoints) {
  xid g = -1;
  ASSERT_EQ(dset_create_scalar_fill(file, "F", "m", "Hours", -7.0f, -1, g), 1);
  std::array<float, 2> v = {1, 2};
  ASSERT_GE(dset_write_scalar_step(g, 0.0, 2, v), 0);
  // The dataset must be widened before the 4-point step, because a step has to match the stored
  // number of points.
  ASSERT_GE(dset_extend_values(g, 4), 0);
  std::array<float, 4> w = {5, 6, 7, 8};
  ASSERT_GE(dset_write_scalar_step(g, 1.0, 4, w), 0);
  std::array<float, 4> back{};
  ASSERT_GE(dset_read_scalar_step(g, 1, 4, back), 0);
  // Step 1 was written with 2 points; the two gained by the extension read as the fill value.
  EXPECT_EQ(back, (std::array<float, 4>{1, 2, -7, -7}));
  ASSERT_GE(dset_read_scalar_step(g, 2, 4, back), 0);
  EXPECT_EQ(back, w);
  // Shrinking would cut the stored steps.
  EXPECT_EQ(dset_extend_values(g, 3), XF_FAILURE);
  group_close(g);
  // A dataset made without a fill value cannot grow in points.
  xid h = scalar("G");
  ASSERT_GE(dset_write_scalar_step(h, 0.0, 2, v), 0);
  EXPECT_LT(dset_extend_values(h, 4), 0);
  group_close(h);
  close();
  std::string values = h5dump("-H -p -d /F/Values", path);
  EXPECT_NE(values.find("( 2, 4 ) / ( H5S_UNLIMITED, H5S_UNLIMITED )"), std::string::npos) << values;
  // HDF5 fixes the chunk shape at creation, so it remains 2 points wide although the dataset has
  // grown to 4.
  EXPECT_NE(values.find("CHUNKED ( 1, 2 )"), std::string::npos) << values;  // min(points, 50) at creation
  EXPECT_NE(values.find("VALUE  -7"), std::string::npos) << values;
}

TEST_F(DatasetWrite, StepsWrittenInPieces) {
  xid g = scalar("P");
  int step = 0;
  // This reserves the step with its time, its 4 points and provisional limits, and hands back the
  // step number that the later pieces need.
  ASSERT_GE(dset_init_scalar_step(g, 2.0, 4, 0.0f, 0.0f, step), 0);
  EXPECT_EQ(step, 1);
  std::array<float, 2> a = {1, 2}, b = {3, 4};
  // The arguments after the step are the number of points and the first point, counted from 1. The
  // second half goes in first to show that the order of pieces is free.
  ASSERT_GE(dset_write_scalar_portion(g, step, 2, 3, b), 0);
  ASSERT_GE(dset_write_scalar_portion(g, step, 2, 1, a), 0);
  // The provisional limits were both 0, so the caller supplies the real ones once the pieces are
  // known.
  ASSERT_GE(dset_write_scalar_minmax(g, step, 1.0f, 4.0f), 0);
  std::array<float, 4> back{};
  ASSERT_GE(dset_read_scalar_step(g, 1, 4, back), 0);
  EXPECT_EQ(back, (std::array<float, 4>{1, 2, 3, 4}));
  // Rewriting points recomputes the step's limits.
  std::array<std::int32_t, 2> pts = {4, 2};
  std::array<float, 2> nv = {-5.0f, 9.0f};
  // Points are numbered from 1 and need not be sorted: point 4 becomes -5 and point 2 becomes 9,
  // turning {1, 2, 3, 4} into {1, 9, 3, -5}.
  ASSERT_GE(dset_rewrite_scalar_points(g, 1, 2, pts, nv), 0);
  ASSERT_GE(dset_read_scalar_step(g, 1, 4, back), 0);
  EXPECT_EQ(back, (std::array<float, 4>{1, 9, 3, -5}));
  float lo = 0, hi = 0;
  dset_read_mins(g, 1, std::span<float>(&lo, 1));
  dset_read_maxs(g, 1, std::span<float>(&hi, 1));
  EXPECT_EQ(lo, -5.0f);
  EXPECT_EQ(hi, 9.0f);
  group_close(g);

  xid gv = vector("Q");
  ASSERT_GE(dset_init_vector_step(gv, 0.0, 3, 2, 0.0f, 1.0f, step), 0);
  std::array<float, 2> c = {0.5f, 0.75f};
  // One point with two components is written, starting at point 2 and component 1. With 2
  // components per point it begins at element (2 - 1) * 2 = 2 of the step.
  ASSERT_GE(dset_write_vector_portion(gv, step, 1, 2, 2, 1, c), 0);
  std::array<float, 6> vb{};
  ASSERT_GE(dset_read_vector_step(gv, 1, 3, 2, vb), 0);
  // Only the written point is compared; points 1 and 3 were never given values.
  EXPECT_EQ(vb[2], 0.5f);
  EXPECT_EQ(vb[3], 0.75f);
  group_close(gv);
}

TEST_F(DatasetWrite, CompressionIsAppliedToEveryDatasetOfTheGroup) {
  xid g = scalar("Z", 4);
  std::array<float, 3> v = {1, 2, 3};
  ASSERT_GE(dset_write_scalar_step(g, 0.0, 3, v), 0);
  std::array<unsigned char, 3> f = {1, 1, 0};
  // Flags are written so that "Active" exists for the loop below.
  ASSERT_GE(dset_write_active_step(g, 3, f), 0);
  group_close(g);
  close();
  for (const char* d : {"Times", "Values", "Mins", "Maxs", "Active"}) {
    std::string out = h5dump(std::string("-H -p -d /Z/") + d, path);
    // The -p option makes h5dump print storage properties, where the gzip filter appears as
    // DEFLATE with its level.
    EXPECT_NE(out.find("DEFLATE { LEVEL 4 }"), std::string::npos) << d << "\n" << out;
  }
  std::string values = h5dump("-H -p -d /Z/Values", path);
  EXPECT_NE(values.find("CHUNKED ( 1, 3 )"), std::string::npos) << values;  // one step per chunk
}

}  // namespace
