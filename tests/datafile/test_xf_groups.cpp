// Typed groups: creation along a path, reuse, type conflicts, paths, and the search for all
// groups of one type.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "datafile/xf_storage.hpp"
#include "datafile/xf_testutil.hpp"

using namespace tav;
using tavtest::DataFileTest;

namespace {

// Creates groups along paths below the file root and checks their types, their path texts and what
// the searches by type find. The helpers take a path, open or create the group, and close it again
// before they return. That matters where a test counts the open objects after calling one of them.
// Tests that need the id itself call the group functions directly and close what they get.
class DatafileGroups : public DataFileTest {
 protected:
  // A path that cannot be opened counts as not having the type.
  bool typed(xid parent, const char* path, const char* type) {
    xid g = -1;
    if (group_open(parent, path, g) < 0) return false;
    bool ok = xfpIsGroupOfType(g, type);
    group_close(g);
    return ok;
  }
  bool has_type(xid parent, const char* path) {
    xid g = -1;
    if (group_open(parent, path, g) < 0) return false;
    // Starting from true, a query that does not set the flag makes the callers' EXPECT_FALSE fail.
    // A path that does not open also gives false.
    bool e = true;
    xfpDoesAttributeExist(g, "Grouptype", e);
    group_close(g);
    return e;
  }
  void make(xid parent, const char* path, const char* type) {
    xid g = xfpCreateGroup(parent, path, type);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_GT(g, 0) << path;
    group_close(g);
  }
};

TEST_F(DatafileGroups, PathIsCreatedAndOnlyTheLastGroupIsTyped) {
  xid c = -1;
  ASSERT_GT(group_create_generic(file, "A/B/C", c), 0);
  EXPECT_TRUE(xfpIsGroupOfType(c, "Generic"));
  EXPECT_FALSE(has_type(file, "A"));
  EXPECT_FALSE(has_type(file, "A/B"));
  group_close(c);
  ASSERT_GT(group_create_generic(file, "A/B/C", c), 0);  // reused as it is
  int length = 0;
  group_path_length(c, length);
  // The length counts the terminating NUL: "A/B/C" has 5 characters, so 6.
  EXPECT_EQ(length, 6);
  group_close(c);
  // Only the final group's type is compared: a path through other types is fine.
  make(file, "A/B/C/Mesh", "MESH");
  int count = 0;
  group_count_meshes(file, count, length);
  // The search gets to the mesh through the untyped A and A/B and the "Generic" C.
  EXPECT_EQ(count, 1);
}

TEST_F(DatafileGroups, AGroupOfAnotherTypeIsNotReused) {
  xid g = -1;
  ASSERT_GT(group_create_generic(file, "G", g), 0);
  group_close(g);
  // A type conflict gives 0 and not a negative status, so callers have to test for an id greater
  // than 0.
  EXPECT_EQ(group_create_grid(file, "G", g), 0);
  EXPECT_EQ(g, 0);
  EXPECT_TRUE(typed(file, "G", "Generic"));
  int n = 0;
  datafile_open_object_count(file, n);
  // Both the refused create and the typed() call before this must have closed what they opened.
  EXPECT_EQ(n, 1);  // nothing left open but the file
}

TEST_F(DatafileGroups, APathThroughADatasetCannotBeCreated) {
  std::array<float, 1> v = {1};
  ASSERT_GE(prop_write_float(file, "D", 1, v, -1), 0);
  xid g = 1;
  EXPECT_LT(group_create_generic(file, "D/E", g), 0);
  // Opening is as strict as creating: a dataset is not a group, and an empty path names none.
  EXPECT_LT(group_open(file, "D", g), 0);
  EXPECT_LT(group_open(file, "", g), 0);
}

TEST_F(DatafileGroups, ContainersComeWithTheirTypedSubgroups) {
  xid m = -1, x = -1;
  ASSERT_GT(group_create_mesh(file, "Mesh", m), 0);
  ASSERT_GT(group_create_xsec(file, "Sections", x), 0);
  // Creating the container is enough; the test makes none of these subgroups itself.
  EXPECT_TRUE(typed(m, "Nodes", "NodeGroup"));
  EXPECT_TRUE(typed(m, "Elements", "ElemGroup"));
  for (auto [name, type] : {std::pair{"CrossSectionGeometry", "GeomGroup"}, {"LineProperties", "LineGroup"},
                            {"PointProperties", "PointGroup"}, {"Profiles", "ProfilesGroup"}, {"XSECS", "XSECSGroup"}})
    EXPECT_TRUE(typed(x, name, type)) << name;
  group_close(m);
  group_close(x);
  // A container whose path is taken by another type fails whole.
  make(file, "Other", "Generic");
  // Unlike group_create_grid on a taken path, which gives 0, this conflict is reported as
  // XF_FAILURE.
  EXPECT_EQ(group_create_mesh(file, "Other", m), XF_FAILURE);
}

TEST_F(DatafileGroups, SearchFindsTypedGroupsThroughFoldersOnly) {
  make(file, "M1", "MESH");
  make(file, "M1/M5", "MESH");  // inside a mesh: not searched
  make(file, "F", "Generic");
  make(file, "F/M2", "MESH");
  make(file, "U/M3", "MESH");  // U is created untyped on the way
  make(file, "G", "GRID");
  make(file, "G/M4", "MESH");  // inside a grid: not searched
  int count = 0, slot = 0;
  ASSERT_EQ(group_count_meshes(file, count, slot), 1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(slot, 5);  // "F/M2" and its NUL
  std::vector<std::string> paths;
  ASSERT_EQ(group_paths_meshes(file, count, slot, paths), 1);
  // Sorted first, so that the test does not depend on the order in which the search meets the
  // groups.
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{"F/M2", "M1", "U/M3"}));
  xid f = -1;
  ASSERT_GT(group_open(file, "F", f), 0);
  // Paths are relative to the group searched from, so the mesh is "M2" and not "F/M2". Slots
  // larger than needed are accepted.
  ASSERT_EQ(group_paths_meshes(f, 1, 8, paths), 1);
  EXPECT_EQ(paths, (std::vector<std::string>{"M2"}));
  group_close(f);
  // Slots too small, or too few: refused, the paths found before kept.
  EXPECT_EQ(group_paths_meshes(file, 3, 4, paths), XF_NO_MEMORY);
  // The slots are long enough for each path, but there are two for three meshes; the two that fit
  // are kept.
  EXPECT_EQ(group_paths_meshes(file, 2, 5, paths), XF_NO_MEMORY);
  EXPECT_EQ(paths.size(), 2u);
  ASSERT_EQ(group_count_grids(file, count, slot), 1);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(group_count_scalar_dsets(file, count, slot), 1);
  // Finding nothing is a success with a count of 0.
  EXPECT_EQ(count, 0);
}

TEST_F(DatafileGroups, PathsOfAGroup) {
  xid b = -1;
  ASSERT_GT(group_create_generic(file, "A/B", b), 0);
  int length = 0;
  // The status repeats the length: 3 characters and the NUL.
  ASSERT_EQ(group_path_length(b, length), 4);
  EXPECT_EQ(length, 4);
  struct Case {
    int length;
    xid status;
    const char* text;
  };
  // A length of 3 leaves room for 2 characters and the NUL, so the text is cut to "A/" without an
  // error. A length of 1 has no room for a character: the call fails and the text stays as it was.
  for (const Case& c : {Case{4, 0, "A/B"}, Case{3, 0, "A/"}, Case{1, XF_FAILURE, "unchanged"}}) {
    std::string t = "unchanged";
    EXPECT_EQ(group_path(b, c.length, t), c.status) << c.length;
    EXPECT_EQ(t, c.text) << c.length;
  }
  std::string p;
  EXPECT_EQ(xfpGetPathName(b, p), 0);
  EXPECT_EQ(p, "A/B");
  EXPECT_EQ(xfpGetPathName(file, p), XF_FAILURE);  // the root has no name
  group_close(b);
}

TEST_F(DatafileGroups, ChildrenNamedByTheirType) {
  xid g = -1, d = -1;
  ASSERT_GT(group_create_generic(file, "Run", g), 0);
  ASSERT_GT(dset_create_scalar(g, "DATASET SCALAR", "m", "Hours", -1, d), 0);
  group_close(d);
  // The child is found by its type alone, without the name "m", and is returned open for the
  // caller to close.
  xid c = group_open_scalar_child(g);
  EXPECT_GT(c, 0);
  EXPECT_TRUE(xfpIsGroupOfType(c, "DATASET SCALAR"));
  group_close(c);
  EXPECT_LT(group_open_vector_child(g), 0);
  group_close(g);
}

}  // namespace
