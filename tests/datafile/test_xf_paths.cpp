// Geometric paths: steps that add paths, the null value of paths before they existed, refused
// steps that change nothing, running limits, the three location reads, and locations of other
// than three values.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "datafile/xf_storage.hpp"
#include "datafile/xf_testutil.hpp"

using namespace tav;
using tavtest::DataFileTest;
using tavtest::h5dump;

namespace {

// Checks how geometric path groups grow step by step and how their locations are read back. The
// fixture creates one group with kNull as its null value; tests append steps with
// geompath_write_step, which also maintains the times and the minimum and maximum of each
// component. Most test values encode step, path and component, so a read from the wrong place
// shows up as a wrong number. Steps and paths are counted from 1, and the number of values per
// location is settled by the first step written.
constexpr double kNull = -99999.0;

// Keeps the open path group in paths for the length of a test. A test that closes the group itself
// must reopen it or set paths to -1.
class DatafilePaths : public DataFileTest {
 protected:
  // The base set-up comes first because the group is created in its file. The 4 is the compression
  // level, seen again as DEFLATE level 4 in the stored locations.
  void SetUp() override {
    DataFileTest::SetUp();
    ASSERT_GE(geompath_group_create(file, "Particles/Run1", "0f8e0c1a-aaaa-bbbb-cccc-1234567890ab", 4, paths, kNull),
              0);
    ASSERT_GT(paths, 0);
  }
  // Closes the group before the base tear-down runs. The check skips it when set-up failed or the
  // test has already closed it and reset the id.
  void TearDown() override {
    if (paths > 0) group_close(paths);
    DataFileTest::TearDown();
  }
  // Locations of path p (1-based) at step t: x = 100 t + p, y = -p, z = t.
  static std::vector<double> step_values(int t, int npaths) {
    std::vector<double> v;
    for (int p = 1; p <= npaths; ++p) v.insert(v.end(), {100.0 * t + p, -1.0 * p, 1.0 * t});
    return v;
  }
  // n must be the number of components of the group: 3 for x, y, z or 2 for x, y. A failed read is
  // reported with the attribute's name and the test goes on.
  std::vector<double> attribute(const char* name, int n) {
    std::vector<double> v(static_cast<std::size_t>(n));
    EXPECT_GE(xfpReadAttributeDouble(paths, name, n, v), 0) << name;
    return v;
  }
  // Ignores the status; the start value -1 can't be mistaken for a real count.
  int times() {
    int t = -1;
    geompath_num_times(paths, t);
    return t;
  }
  xid paths = -1;
};

}  // namespace

TEST_F(DatafilePaths, PathsAddedLaterReadNullBeforeTheyExisted) {
  ASSERT_GE(geompath_write_step(paths, 3, 0.5, 4, step_values(1, 4)), 0);
  int np = 0, nt = 0, nd = 0;
  EXPECT_EQ(geompath_num_paths(paths, np), 1);
  EXPECT_EQ(geompath_num_times(paths, nt), 1);
  EXPECT_EQ(geompath_num_dims(paths, nd), 1);
  EXPECT_EQ((std::array<int, 3>{nt, np, nd}), (std::array<int, 3>{1, 4, 3}));
  // Two more paths than before: the path dimension grows from 4 to 6, and step 1 gets places for
  // paths 5 and 6 that were never written.
  ASSERT_GE(geompath_write_step(paths, 3, 1.5, 6, step_values(2, 6)), 0);
  EXPECT_GE(geompath_num_paths(paths, np), 0);
  EXPECT_GE(geompath_num_times(paths, nt), 0);
  EXPECT_EQ(np, 6);
  EXPECT_EQ(nt, 2);
  // The group id belongs to the open file, so it is closed before the file is reopened and fetched
  // anew afterwards. The reads below then see what was stored.
  group_close(paths);
  reopen(true);
  ASSERT_GT(group_open(file, "Particles/Run1", paths), 0);

  std::vector<double> t(2);
  EXPECT_GE(geompath_read_times(paths, 2, t), 0);
  EXPECT_EQ(t, (std::vector<double>{0.5, 1.5}));
  double null = 0;
  EXPECT_GE(geompath_read_nullvalue(paths, null), 0);
  EXPECT_EQ(null, kNull);

  // Step 1: paths 1 to 4 as written, paths 5 and 6 the null value.
  std::vector<double> at1(18);
  EXPECT_GE(geompath_read_paths_at_time(paths, 1, 1, 6, at1), 0);
  // 4 paths of 3 values give 12 numbers, and 6 null values fill the buffer of 18.
  std::vector<double> want = step_values(1, 4);
  want.insert(want.end(), 6, kNull);
  EXPECT_EQ(at1, want);
  // Path 5 over both steps.
  std::vector<double> p5(6);
  // Arguments after the path are the first step and the number of steps. Path 5 did not exist at
  // step 1, and at step 2 its x is 100 * 2 + 5 = 205.
  EXPECT_GE(geompath_read_path_over_times(paths, 5, 1, 2, p5), 0);
  EXPECT_EQ(p5, (std::vector<double>{kNull, kNull, kNull, 205.0, -5.0, 2.0}));
  group_close(paths);
  // Keeps TearDown from closing the group a second time.
  paths = -1;
  close();

  std::string type = h5dump("-a /Particles/Run1/Grouptype", path);
  EXPECT_NE(type.find("(0): \"GEOMETRIC PATHS\""), std::string::npos) << type;
  std::string out = h5dump("-H -g /Particles/Run1", path);
  for (const char* name :
       {"Guid", "GeompathCompression", "GeompathNullvalue", "Times", "Locations", "GeompathMins", "GeompathMaxs"})
    EXPECT_NE(out.find("\"" + std::string(name) + "\""), std::string::npos) << name;
  std::string locs = h5dump("-p -H -d /Particles/Run1/Locations", path);
  // The dimensions are steps, paths and values per location. Steps and paths may grow without
  // limit, while the last stays at 3.
  EXPECT_NE(locs.find("( 2, 6, 3 ) / ( H5S_UNLIMITED, H5S_UNLIMITED, 3 )"), std::string::npos) << locs;
  EXPECT_NE(locs.find("CHUNKED ( 1, 20, 3 )"), std::string::npos) << locs;
  EXPECT_NE(locs.find("DEFLATE { LEVEL 4 }"), std::string::npos) << locs;
  EXPECT_NE(locs.find("-99999"), std::string::npos) << locs;  // the fill value
  std::string times = h5dump("-p -H -d /Particles/Run1/Times", path);
  EXPECT_NE(times.find("( 2 ) / ( H5S_UNLIMITED )"), std::string::npos) << times;
  EXPECT_NE(times.find("CHUNKED ( 10 )"), std::string::npos) << times;
  EXPECT_NE(h5dump("-d /Particles/Run1/Guid", path).find("0f8e0c1a-aaaa-bbbb-cccc-1234567890ab"), std::string::npos);
}

TEST_F(DatafilePaths, RefusedStepsChangeNothing) {
  ASSERT_GE(geompath_write_step(paths, 3, 0.0, 4, step_values(1, 4)), 0);
  // After the first step these are 101, -4 and 1.
  const std::vector<double> mins = attribute("GeompathMins", 3);
  struct Case {
    int ndims;
    int npaths;
    std::size_t nvalues;  // values handed over
    xid expected;
    const char* message;
  };
  // The group holds 4 paths of 3 values. In the first four cases the buffer has exactly ndims *
  // npaths values, so the refusal can't come from its size; the last needs 5 * 3 = 15 and gets 14.
  const std::array<Case, 5> cases{{{3, 3, 9, XF_FAILURE, "Error-Can't reduce the number of Geometric Paths"},
                                   {3, 0, 0, XF_FAILURE, "Error-Trying to save a timestep with 0 Geometric Paths"},
                                   {2, 4, 8, XF_FAILURE, "Error-Can't get Geometric Paths data info"},
                                   {0, 4, 0, XF_FAILURE, "values per Geometric Path location"},
                                   {3, 5, 14, XF_NO_MEMORY, "do not fit a buffer of 14"}}};
  for (const Case& c : cases) {
    // Emptied for each case, so that the last message is known to come from this call.
    xfpClearErrorStore();
    // -1000 lies below every stored minimum, so limits touched by a refused step would differ from
    // mins.
    std::vector<double> v(c.nvalues, -1000.0);
    EXPECT_EQ(geompath_write_step(paths, c.ndims, 9.0, c.npaths, v), c.expected) << c.message;
    ASSERT_FALSE(datafile.errors.empty()) << c.message;
    EXPECT_NE(datafile.errors.back().find(c.message), std::string::npos) << datafile.errors.back();
    // Times, locations and limits all as after the first step.
    EXPECT_EQ(times(), 1) << c.message;
    int np = 0;
    geompath_num_paths(paths, np);
    EXPECT_EQ(np, 4) << c.message;
    EXPECT_EQ(attribute("GeompathMins", 3), mins) << c.message;
  }
}

TEST_F(DatafilePaths, RunningLimitsPerComponent) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN must not take part in the limits. For x only 5 and -2 count, giving -2 and 5; for y the
  // values 1, 2 and 3 give 1 and 3.
  ASSERT_GE(geompath_write_step(paths, 3, 0.0, 2, std::vector<double>{5.0, 1.0, 0.0, nan, 2.0, 0.0}), 0);
  ASSERT_GE(geompath_write_step(paths, 3, 1.0, 2, std::vector<double>{-2.0, 3.0, 0.0, nan, nan, 7.0}), 0);
  EXPECT_EQ(attribute("GeompathMins", 3), (std::vector<double>{-2.0, 1.0, 0.0}));
  EXPECT_EQ(attribute("GeompathMaxs", 3), (std::vector<double>{5.0, 3.0, 7.0}));

  // A path group with only one of the two limits refuses every step before writing anything.
  xid other = -1;
  ASSERT_GE(geompath_group_create(file, "Other", "id", -1, other, kNull), 0);
  std::array<double, 3> lim = {0, 0, 0};
  // Only the minimum is written, so the pair is incomplete.
  ASSERT_GE(xfpWriteAttributeDouble(other, "GeompathMins", 3, lim), 0);
  xfpClearErrorStore();
  EXPECT_EQ(geompath_write_step(other, 3, 0.0, 1, std::vector<double>{1, 2, 3}), XF_FAILURE);
  ASSERT_FALSE(datafile.errors.empty());
  EXPECT_EQ(datafile.errors.back(), "Error-Inconsistend mins and maxes of Geometric Paths");
  int nt = 0;
  EXPECT_LT(geompath_num_times(other, nt), 0);  // no "Times" written
  group_close(other);
}

TEST_F(DatafilePaths, LocationReadsByStepPathAndList) {
  for (int t = 1; t <= 3; ++t) ASSERT_GE(geompath_write_step(paths, 3, t, 4, step_values(t, 4)), 0);

  // A list with a path twice: for each step the paths in ascending order, each once.
  std::vector<std::int32_t> list = {3, 1, 3};
  // 2 steps of 2 distinct paths with 3 values each make 12, although the list has three entries.
  std::vector<double> got(12);
  ASSERT_GE(geompath_read_path_list(paths, 3, list, 2, 2, got), 0);
  std::vector<double> want;
  for (int t = 2; t <= 3; ++t)
    for (int p : {1, 3}) want.insert(want.end(), {100.0 * t + p, -1.0 * p, 1.0 * t});
  EXPECT_EQ(got, want);

  struct Case {
    int step;
    int first;
    int count;
    std::size_t room;
    xid expected;
  };
  // The first case reads paths 2 to 4, the last existing ones, into a buffer that fits exactly.
  // The final one asks for no paths and must succeed with an empty buffer.
  const std::array<Case, 6> cases{{{3, 2, 3, 9, 0},
                                   {4, 1, 1, 3, XF_WRONG_SIZE},  // one step past the last
                                   {1, 4, 2, 6, XF_WRONG_SIZE},  // path 5 does not exist
                                   {0, 1, 1, 3, XF_WRONG_SIZE},  // steps count from 1
                                   {1, 1, 4, 11, XF_NO_MEMORY},  // 12 values, room for 11
                                   {1, 1, 0, 0, 0}}};
  for (const Case& c : cases) {
    std::vector<double> v(c.room, 0.0);
    xid st = geompath_read_paths_at_time(paths, c.step, c.first, c.count, v);
    if (c.expected < 0)
      EXPECT_EQ(st, c.expected) << c.step << " " << c.first;
    else
      EXPECT_GE(st, 0) << c.step << " " << c.first;
  }
  std::vector<double> over(6);
  // Two steps from step 3 would need step 4, but only three were written.
  EXPECT_EQ(geompath_read_path_over_times(paths, 2, 3, 2, over), XF_WRONG_SIZE);
  EXPECT_GE(geompath_read_path_over_times(paths, 2, 2, 2, over), 0);
  EXPECT_EQ(over, (std::vector<double>{202.0, -2.0, 2.0, 302.0, -2.0, 3.0}));
  EXPECT_EQ(geompath_read_path_list(paths, 1, std::vector<std::int32_t>{5}, 1, 1, over), XF_WRONG_SIZE);

  // A group without locations.
  xid empty = -1;
  // A freshly created group has no locations until its first step, so both reads must report a
  // missing dataset instead of a wrong size.
  ASSERT_GE(geompath_group_create(file, "Empty", "id", -1, empty, kNull), 0);
  EXPECT_EQ(geompath_read_paths_at_time(empty, 1, 1, 1, over), XF_DSET_FAILURE);
  EXPECT_EQ(geompath_read_path_list(empty, 1, list, 1, 1, over), XF_DSET_FAILURE);
  group_close(empty);
}

TEST_F(DatafilePaths, LocationsOfTwoValuesAreKeptWhole) {
  // x, y only: every step, limit and read works on two values per location.
  ASSERT_GE(geompath_write_step(paths, 2, 0.0, 3, std::vector<double>{1, 10, 2, 20, 3, 30}), 0);
  // Path 4 is added here. With both steps, x runs from -1 to 8 and y from 5 to 35.
  ASSERT_GE(geompath_write_step(paths, 2, 1.0, 4, std::vector<double>{-1, 15, 4, 25, 6, 35, 8, 5}), 0);
  int nd = 0;
  EXPECT_GE(geompath_num_dims(paths, nd), 0);
  EXPECT_EQ(nd, 2);
  EXPECT_EQ(attribute("GeompathMins", 2), (std::vector<double>{-1, 5}));
  EXPECT_EQ(attribute("GeompathMaxs", 2), (std::vector<double>{8, 35}));
  std::vector<double> v(4);
  // Path 4 is null at step 1, with two null values and not three.
  EXPECT_GE(geompath_read_path_over_times(paths, 4, 1, 2, v), 0);
  EXPECT_EQ(v, (std::vector<double>{kNull, kNull, 8, 5}));
  // Three values per location no longer fit this group.
  EXPECT_EQ(geompath_write_step(paths, 3, 2.0, 4, std::vector<double>(12, 0.0)), XF_FAILURE);
  EXPECT_EQ(times(), 2);
}
