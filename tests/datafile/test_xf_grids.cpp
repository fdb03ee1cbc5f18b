// Structured grids: the description attributes and coordinates written and read back, range
// checks, the extrusion counts, presence queries and property groups.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "datafile/xf_storage.hpp"
#include "datafile/xf_testutil.hpp"

using namespace tav;
using tavtest::DataFileTest;
using tavtest::h5dump;

namespace {

// Writes grid attributes and coordinates through the xgrid functions and checks what comes back,
// both by reading and, in two tests, with h5dump on the closed file. Each test starts with a new
// grid group "Grids/Inlet" whose id is kept in grid. A test that closes the file first closes that
// group, then opens it again or sets grid to -1, so that TearDown has no stale id to close. The
// table tests of refused values make a new group per case, so no case sees attributes left by
// another.
class DatafileGrid : public DataFileTest {
 protected:
  void SetUp() override {
    DataFileTest::SetUp();
    ASSERT_GT(group_create_grid(file, "Grids/Inlet", grid), 0);
  }
  void TearDown() override {
    // Both -1 and 0 mean that no group is open. The group is closed before the base fixture ends,
    // while its file can still be open.
    if (grid > 0) group_close(grid);
    DataFileTest::TearDown();
  }
  xid grid = -1;
};

}  // namespace

TEST_F(DatafileGrid, DescriptionAndCoordinatesReadBack) {
  ASSERT_GE(xgrid_write_type(grid, 1), 0);
  // The dimension count has to precede "CoordsK", whose write looks it up and is refused unless
  // the grid is 3-dimensional.
  ASSERT_GE(xgrid_write_num_dims(grid, 3), 0);
  ASSERT_GE(xgrid_write_extrude_type(grid, 0), 0);
  ASSERT_GE(xgrid_write_origin(grid, 1000.5, 2000.25, -3.0), 0);
  ASSERT_GE(xgrid_write_orientation(grid, 1), 0);
  ASSERT_GE(xgrid_write_bearing(grid, 30.0), 0);
  ASSERT_GE(xgrid_write_dip(grid, 1.5), 0);
  ASSERT_GE(xgrid_write_roll(grid, -2.5), 0);
  // Unlike the type and orientation codes, this value and the direction are plain integers here: 7
  // and -4 are stored as given.
  ASSERT_GE(xgrid_write_comp_origin(grid, 7), 0);
  ASSERT_GE(xgrid_write_direction(grid, -4), 0);
  ASSERT_GE(xgrid_write_num_i(grid, 3), 0);
  ASSERT_GE(xgrid_write_num_j(grid, 2), 0);
  ASSERT_GE(xgrid_write_num_k(grid, 1), 0);
  // Each axis has one coordinate more than it has cells: 3 x 2 x 1 cells give 4, 3 and 2 values.
  const std::vector<double> ci = {0, 10, 20, 30}, cj = {0, 5, 10}, ck = {-1, 0};
  ASSERT_GE(xgrid_write_coords_i(grid, 4, ci), 0);
  ASSERT_GE(xgrid_write_coords_j(grid, 3, cj), 0);
  ASSERT_GE(xgrid_write_coords_k(grid, 2, ck), 0);
  const std::vector<double> ev = {1, 2};
  // Extrusion kind 0, stored above, wants one value per layer, so 2 layers go with 2 values. The
  // kind must be in the file before this call.
  ASSERT_GE(xgrid_write_extrusion(grid, 2, 2, ev), 0);
  group_close(grid);
  reopen(true);
  ASSERT_GT(group_open(file, "Grids/Inlet", grid), 0);

  // The integer readers share one signature, so a table of function pointers covers them all.
  struct IntCase {
    xid (*read)(xid, int&);
    int expected;
  };
  const std::array<IntCase, 10> ints{{{xgrid_read_type, 1},
                                      {xgrid_read_num_dims, 3},
                                      {xgrid_read_extrude_type, 0},
                                      {xgrid_read_orientation, 1},
                                      {xgrid_read_comp_origin, 7},
                                      {xgrid_read_direction, -4},
                                      {xgrid_read_num_i, 3},
                                      {xgrid_read_num_j, 2},
                                      {xgrid_read_num_k, 1},
                                      {xgrid_read_extrude_layers, 2}}};
  for (std::size_t i = 0; i < ints.size(); ++i) {
    // No expected value is -99, so a reader that reports success without setting its output still
    // fails the comparison.
    int v = -99;
    EXPECT_GE(ints[i].read(grid, v), 0) << i;
    EXPECT_EQ(v, ints[i].expected) << i;
  }
  double x = 0, y = 0, z = 0, b = 0, d = 0, r = 0;
  EXPECT_GE(xgrid_read_origin(grid, x, y, z), 0);
  EXPECT_GE(xgrid_read_bearing(grid, b), 0);
  EXPECT_GE(xgrid_read_dip(grid, d), 0);
  EXPECT_GE(xgrid_read_roll(grid, r), 0);
  // All six numbers have exact binary forms, so they can be compared without a tolerance.
  EXPECT_EQ(std::vector<double>({x, y, z, b, d, r}), std::vector<double>({1000.5, 2000.25, -3.0, 30.0, 1.5, -2.5}));
  std::vector<double> ri(4), rj(3), rk(2), re(2);
  EXPECT_GE(xgrid_read_coords_i(grid, 4, ri), 0);
  EXPECT_GE(xgrid_read_coords_j(grid, 3, rj), 0);
  EXPECT_GE(xgrid_read_coords_k(grid, 2, rk), 0);
  EXPECT_GE(xgrid_read_extrude_vals(grid, 2, re), 0);
  EXPECT_EQ(ri, ci);
  EXPECT_EQ(rj, cj);
  EXPECT_EQ(rk, ck);
  EXPECT_EQ(re, ev);
  group_close(grid);
  // With the group closed and grid at -1, the file can be closed too, and h5dump then reads it in
  // its finished state.
  grid = -1;
  close();

  std::string out = h5dump("-g /Grids/Inlet", path);
  EXPECT_NE(out.find("\"GRID\""), std::string::npos) << out;
  // The names are searched with their quotes, so that "Origin" is not found merely inside
  // "CompOrigin".
  for (const char* name :
       {"Gridtype", "Numdimensions", "Extrudetype", "Origin", "Orientation", "Bearing", "Dip", "Roll", "CompOrigin",
        "Direction", "NumI", "NumJ", "NumK", "Extrudelayers", "CoordsI", "CoordsJ", "CoordsK", "Extrudevals"})
    EXPECT_NE(out.find("\"" + std::string(name) + "\""), std::string::npos) << name;
  // The origin is one attribute of three little-endian doubles, not three attributes.
  std::string origin = h5dump("-a /Grids/Inlet/Origin", path);
  EXPECT_NE(origin.find("H5T_IEEE_F64LE"), std::string::npos) << origin;
  EXPECT_NE(origin.find("( 3 )"), std::string::npos) << origin;
  EXPECT_NE(h5dump("-p -H -d /Grids/Inlet/CoordsI", path).find("CONTIGUOUS"), std::string::npos);
}

TEST_F(DatafileGrid, CodesOutOfRangeAreRefusedAndWriteNothing) {
  struct Case {
    xid (*write)(xid, int);
    int value;
    xid expected;  // 0: accepted
    // The name looked up after the write, to see whether a refused value left anything behind.
    const char* attribute;
  };
  // The values sit on the edges of each range: the type takes 0 and 3 but not -1 or 4, the
  // dimension count takes 2 but not 1 or 4, the orientation takes 0 but not 2.
  const std::array<Case, 12> cases{{{xgrid_write_type, 4, XF_GRID_BAD_CODE, "Gridtype"},
                                    {xgrid_write_type, -1, XF_GRID_BAD_CODE, "Gridtype"},
                                    {xgrid_write_type, 0, 0, "Gridtype"},
                                    {xgrid_write_type, 3, 0, "Gridtype"},
                                    {xgrid_write_num_dims, 1, XF_GRID_BAD_DIMS, "Numdimensions"},
                                    {xgrid_write_num_dims, 4, XF_GRID_BAD_DIMS, "Numdimensions"},
                                    {xgrid_write_num_dims, 2, 0, "Numdimensions"},
                                    {xgrid_write_extrude_type, 4, XF_GRID_BAD_CODE, "Extrudetype"},
                                    {xgrid_write_extrude_type, 1, 0, "Extrudetype"},
                                    {xgrid_write_orientation, 2, XF_GRID_BAD_CODE, "Orientation"},
                                    {xgrid_write_orientation, 0, 0, "Orientation"},
                                    {xgrid_write_comp_origin, -123, 0, "CompOrigin"}}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    xid g = -1;
    ASSERT_GT(group_create_grid(file, "T" + std::to_string(i), g), 0);
    xid st = c.write(g, c.value);
    bool exists = false;
    xfpDoesAttributeExist(g, c.attribute, exists);
    // The 0 in the table only marks acceptance; an accepted write may return any status that is
    // not negative, while a refusal must give the exact code.
    if (c.expected < 0) {
      EXPECT_EQ(st, c.expected) << c.attribute << " " << c.value;
      EXPECT_FALSE(exists) << c.attribute << " " << c.value;
    } else {
      EXPECT_GE(st, 0) << c.attribute << " " << c.value;
      EXPECT_TRUE(exists) << c.attribute << " " << c.value;
    }
    group_close(g);
  }
}

TEST_F(DatafileGrid, ExtrusionCountFollowsItsKind) {
  // The expected extrusion count is derived from the stored "NumI" and "NumJ", so both are needed
  // before any extrusion is written.
  ASSERT_GE(xgrid_write_num_i(grid, 3), 0);
  ASSERT_GE(xgrid_write_num_j(grid, 2), 0);
  std::vector<double> v(48, 1.0);
  // No "Extrudetype": the failed read is returned.
  EXPECT_LT(xgrid_write_extrusion(grid, 4, 48, v), 0);
  // Kind 1 can be stored as a type, but writing values for it is refused with a code of its own.
  // The case of 49 values asks for more than v holds and still expects the count code, so the
  // count is checked before the buffer.
  struct Case {
    int kind;
    int layers;
    int n;
    xid expected;  // 0: written
  };
  // Kind 2: a value per node, (3 + 1) x (2 + 1) x 4 = 48; kind 3: per cell, 3 x 2 x 4 = 24;
  // kind 0: per layer.
  const std::array<Case, 8> cases{{{2, 4, 47, XF_GRID_EXTRUDE_COUNT},
                                   {2, 4, 49, XF_GRID_EXTRUDE_COUNT},
                                   {2, 4, 48, 0},
                                   {3, 4, 48, XF_GRID_EXTRUDE_COUNT},
                                   {3, 4, 24, 0},
                                   {0, 4, 24, XF_GRID_EXTRUDE_COUNT},
                                   {0, 4, 4, 0},
                                   {1, 4, 4, XF_GRID_EXTRUDE_TYPE}}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    xid g = -1;
    ASSERT_GT(group_create_grid(file, "E" + std::to_string(i), g), 0);
    ASSERT_GE(xgrid_write_num_i(g, 3), 0);
    ASSERT_GE(xgrid_write_num_j(g, 2), 0);
    ASSERT_GE(xgrid_write_extrude_type(g, c.kind), 0);
    // The kind is not passed: the call takes it from the group, together with the cell counts.
    xid st = xgrid_write_extrusion(g, c.layers, c.n, v);
    bool has_layers = false;
    // A refused count must be noticed before the layer number is written, or a group would hold
    // "Extrudelayers" without its values.
    xfpDoesAttributeExist(g, "Extrudelayers", has_layers);
    if (c.expected < 0) {
      EXPECT_EQ(st, c.expected) << c.kind << " " << c.n;
      EXPECT_FALSE(has_layers);
    } else {
      EXPECT_GE(st, 0) << c.kind << " " << c.n;
      std::vector<double> r(static_cast<std::size_t>(c.n));
      EXPECT_GE(xgrid_read_extrude_vals(g, c.n, r), 0);
      int layers = 0;
      EXPECT_GE(xgrid_read_extrude_layers(g, layers), 0);
      EXPECT_EQ(layers, c.layers);
    }
    group_close(g);
  }
  // A count larger than the caller's values is not written from past them.
  ASSERT_GE(xgrid_write_extrude_type(grid, 2), 0);
  // The count of 48 is right for kind 2 with 4 layers, so only the span of 47 values can cause
  // this refusal.
  EXPECT_EQ(xgrid_write_extrusion(grid, 4, 48, std::span<const double>(v).first(47)), XF_NO_MEMORY);
}

TEST_F(DatafileGrid, RewritesPresenceAndCoordinateChecks) {
  // Real attributes are written once; integer attributes are overwritten.
  ASSERT_GE(xgrid_write_bearing(grid, 10.0), 0);
  EXPECT_LT(xgrid_write_bearing(grid, 20.0), 0);
  double b = 0;
  EXPECT_GE(xgrid_read_bearing(grid, b), 0);
  // The refused second write leaves the first value in place.
  EXPECT_EQ(b, 10.0);
  ASSERT_GE(xgrid_write_num_i(grid, 5), 0);
  ASSERT_GE(xgrid_write_num_i(grid, 6), 0);
  int ni = 0;
  EXPECT_GE(xgrid_read_num_i(grid, ni), 0);
  EXPECT_EQ(ni, 6);

  // Presence: status 1 either way, and an absence leaves no message.
  xfpClearErrorStore();
  using Has = xid (*)(xid, bool&);
  // Each flag starts at the opposite of the expected answer, so a query that does not set it
  // fails.
  for (Has has : {xgrid_has_origin, xgrid_has_dip, xgrid_has_roll, xgrid_has_comp_origin, xgrid_has_direction}) {
    bool e = true;
    EXPECT_EQ(has(grid, e), 1);
    EXPECT_FALSE(e);
  }
  bool e = false;
  EXPECT_EQ(xgrid_has_bearing(grid, e), 1);
  EXPECT_TRUE(e);
  EXPECT_TRUE(datafile.errors.empty());

  // Origin outputs change only on success.
  double x = 7, y = 8, z = 9;
  EXPECT_LT(xgrid_read_origin(grid, x, y, z), 0);
  // No origin was written, so the read fails and the starting values have to survive.
  EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({7, 8, 9}));

  // "CoordsK" needs a 3-dimensional grid; without "Numdimensions" the read's failure.
  std::vector<double> c = {1, 2, 3};
  EXPECT_LT(xgrid_write_coords_k(grid, 3, c), 0);
  ASSERT_GE(xgrid_write_num_dims(grid, 2), 0);
  EXPECT_EQ(xgrid_write_coords_k(grid, 3, c), XF_GRID_BAD_DIMS);

  // Coordinate reads must ask for exactly the stored count.
  ASSERT_GE(xgrid_write_coords_i(grid, 3, c), 0);
  std::vector<double> r(4);
  // The buffer of 4 is large enough for both wrong counts, so the refusals come from comparing
  // them with the 3 values stored.
  EXPECT_EQ(xgrid_read_coords_i(grid, 4, r), XF_DSET_FAILURE);
  EXPECT_EQ(xgrid_read_coords_i(grid, 2, r), XF_DSET_FAILURE);
  EXPECT_EQ(xgrid_read_coords_j(grid, 3, r), XF_DSET_FAILURE);  // missing
  // Here the count matches and the buffer is one short, which gives a different code.
  EXPECT_EQ(xgrid_read_coords_i(grid, 3, std::span<double>(r).first(2)), XF_NO_MEMORY);
}

TEST_F(DatafileGrid, PropertyGroupsAreCreatedOnceThenOpened) {
  using Op = xid (*)(xid, xid&);
  const std::array<std::pair<Op, const char*>, 3> ops{{{xgrid_props_group, "PROPERTIES"},
                                                       {xgrid_cell_props_group, "GridCellProps"},
                                                       {xgrid_node_props_group, "GridNodeProps"}}};
  for (const auto& [op, name] : ops) {
    xid p = -1;
    ASSERT_GT(op(grid, p), 0) << name;
    std::array<double, 1> v = {2.5};
    // The marker can be read after the second call only if that call opens the group made by the
    // first.
    ASSERT_GE(prop_write_double(p, "marker", 1, v, -1), 0);
    group_close(p);
    ASSERT_GT(op(grid, p), 0);
    std::array<double, 1> got = {0};
    EXPECT_GE(prop_read_double(p, "marker", 1, got), 0) << name;
    EXPECT_EQ(got[0], 2.5);
    group_close(p);
  }
  group_close(grid);
  grid = -1;
  close();
  for (const auto& [op, name] : ops) {
    std::string out = h5dump("-a /Grids/Inlet/" + std::string(name) + "/Grouptype", path);
    // The three groups differ in name but carry the same type, "PROPERTIES".
    EXPECT_NE(out.find("\"PROPERTIES\""), std::string::npos) << name << "\n" << out;
  }
}
