// Multiple-dataset containers: opening and creating them in their own file by mode, the
// identifier check, emptying, and the container of a mesh or grid.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "datafile/xf_storage.hpp"
#include "datafile/xf_testutil.hpp"

using namespace tav;
using tavtest::h5dump;
using tavtest::TempDir;

namespace {

const std::string kGuid = "3f2504e0-4f89-11d3-9a0c-0305e82c3301";

// Names of the members of the group at path of the file (opened read-only).
std::vector<std::string> members(const std::string& file, const std::string& path) {
  std::vector<std::string> names;
  std::string out = h5dump("-n", file);
  const std::string prefix = " /" + path + "/";
  for (const std::string& line : tavtest::split_lines(out)) {
    std::size_t p = line.find(prefix);
    if (p == std::string::npos) continue;
    std::string rest = line.substr(p + prefix.size());
    if (rest.find('/') == std::string::npos) names.push_back(rest);
  }
  return names;
}

void add_datasets(xid group, int n) {
  for (int i = 0; i < n; ++i) {
    std::array<std::int32_t, 1> v = {i};
    ASSERT_GE(prop_write_int(group, "D" + std::to_string(i), 1, v, -1), 0);
  }
}

class DatafileMulti : public ::testing::Test {
 protected:
  TempDir dir;
  std::string name = dir.file("sol.h5");
};

}  // namespace

TEST_F(DatafileMulti, OpenCreatesFileContainerAndSubgroup) {
  xid f = -1, g = -1;
  ASSERT_EQ(multi_open(name, "Datasets", "Flow", kGuid, 0, f, g), 1);
  EXPECT_GT(f, 0);
  EXPECT_GT(g, 0);
  add_datasets(g, 1);
  group_close(g);
  datafile_close(f);

  EXPECT_NE(h5dump("-a /Datasets/Grouptype", name).find("(0): \"MULTI DATASETS\""), std::string::npos);
  EXPECT_NE(h5dump("-a /Datasets/Flow/Grouptype", name).find("(0): \"Generic\""), std::string::npos);
  std::string guid = h5dump("-d /Datasets/Guid", name);
  EXPECT_NE(guid.find("STRSIZE 37"), std::string::npos) << guid;
  EXPECT_NE(guid.find(kGuid), std::string::npos) << guid;
  EXPECT_NE(h5dump("-d \"/File Type\"", name).find("Xmdf"), std::string::npos);

  // Opened again with the same identifier: the sub-group and its contents are kept.
  ASSERT_EQ(multi_open(name, "Datasets", "Flow", kGuid, 0, f, g), 1);
  std::string id;
  xid c = -1;
  ASSERT_GT(group_open(f, "Datasets", c), 0);
  EXPECT_GE(multi_read_guid(c, id), 0);
  EXPECT_EQ(id, kGuid);
  group_close(c);
  group_close(g);
  datafile_close(f);
  EXPECT_EQ(members(name, "Datasets/Flow"), std::vector<std::string>{"D0"});
  int count = 0, slot = 0;
  ASSERT_GE(datafile_open(name, true, f), 0);
  EXPECT_GE(group_count_multi(f, count, slot), 0);
  EXPECT_EQ(count, 1);
  std::vector<std::string> paths;
  EXPECT_GE(group_paths_multi(f, count, slot, paths), 0);
  EXPECT_EQ(paths, std::vector<std::string>{"Datasets"});
  datafile_close(f);

  // A second container in the same file is added beside the first.
  ASSERT_EQ(multi_open(name, "Waves/Datasets", "", "second-id", 0, f, g), 1);
  group_close(g);
  datafile_close(f);
  ASSERT_GE(datafile_open(name, true, f), 0);
  EXPECT_GE(group_count_multi(f, count, slot), 0);
  EXPECT_EQ(count, 2);
  datafile_close(f);
  EXPECT_EQ(members(name, "Datasets/Flow"), std::vector<std::string>{"D0"});
}

TEST_F(DatafileMulti, AnotherIdentifierLeavesTheFileClosedAndUnchanged) {
  xid f = -1, g = -1;
  ASSERT_EQ(multi_open(name, "Datasets", "", kGuid, 0, f, g), 1);
  add_datasets(g, 2);
  group_close(g);
  datafile_close(f);
  const std::string before = h5dump("", name);

  xid f2 = -77, g2 = -77;
  EXPECT_EQ(multi_open(name, "Datasets", "", "another-identifier", 0, f2, g2), XF_FAILURE);
  EXPECT_EQ(f2, -77);
  EXPECT_EQ(g2, -77);
  EXPECT_EQ(h5dump("", name), before);
  // A group of another type at the path is refused the same way.
  xid f3 = -1;
  ASSERT_GE(datafile_open(name, false, f3), 0);
  xid grid = -1;
  ASSERT_GT(group_create_grid(f3, "Grid", grid), 0);
  group_close(grid);
  datafile_close(f3);
  const std::string with_grid = h5dump("", name);
  EXPECT_EQ(multi_open(name, "Grid", "", kGuid, 0, f2, g2), XF_FAILURE);
  EXPECT_EQ(h5dump("", name), with_grid);

  // A file of another kind under the name is left as it is.
  const std::string notes = dir.write("notes.h5", "survey notes\n");
  EXPECT_LT(multi_open(notes, "Datasets", "", kGuid, 0, f2, g2), 0);
  EXPECT_EQ(tavtest::read_file(notes), "survey notes\n");
}

TEST_F(DatafileMulti, EmptyingModeClearsOnlyTheTargetGroup) {
  xid f = -1, g = -1;
  ASSERT_EQ(multi_open(name, "Datasets", "Waves", kGuid, 0, f, g), 1);
  add_datasets(g, 2);
  group_close(g);
  xid c = -1;
  ASSERT_GT(group_open(f, "Datasets", c), 0);
  add_datasets(c, 5);
  group_close(c);
  datafile_close(f);

  // Mode 2 with a sub-group empties the sub-group and leaves the container's other members.
  ASSERT_EQ(multi_open(name, "Datasets", "Waves", kGuid, XF_MULTI_EMPTY, f, g), 1);
  group_close(g);
  datafile_close(f);
  EXPECT_TRUE(members(name, "Datasets/Waves").empty());
  EXPECT_EQ(members(name, "Datasets").size(), 7u);  // D0..D4, Guid, Waves

  // Mode 2 without a sub-group leaves only a fresh identifier in the container.
  ASSERT_EQ(multi_open(name, "Datasets", "", kGuid, XF_MULTI_EMPTY, f, g), 1);
  std::string id;
  EXPECT_GE(multi_read_guid(g, id), 0);
  EXPECT_EQ(id, kGuid);
  group_close(g);
  datafile_close(f);
  EXPECT_EQ(members(name, "Datasets"), std::vector<std::string>{"Guid"});
}

TEST_F(DatafileMulti, CreateModeReplacesTheFile) {
  xid f = -1, g = -1;
  ASSERT_EQ(multi_open(name, "Old", "", kGuid, 0, f, g), 1);
  group_close(g);
  datafile_close(f);
  ASSERT_EQ(multi_open(name, "New", "Flow", kGuid, XF_MULTI_CREATE, f, g), 1);
  group_close(g);
  datafile_close(f);
  std::string out = h5dump("-H", name);
  EXPECT_EQ(out.find("\"Old\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"New\""), std::string::npos) << out;

  // In memory: nothing reaches the disk.
  const std::string mem = dir.file("memory.h5");
  ASSERT_EQ(multi_open_ex(mem, "Datasets", "", kGuid, XF_MULTI_CREATE, true, f, g), 1);
  group_close(g);
  datafile_close(f);
  EXPECT_FALSE(std::filesystem::exists(mem));
}

TEST_F(DatafileMulti, IdentifierMustBeOneShortText) {
  xid f = -1;
  ASSERT_GE(datafile_create(name, true, f), 0);
  xid g = -1;
  ASSERT_GE(multi_group_create(f, "Long", std::string(37, 'a'), g), 0);
  std::string id = "kept";
  EXPECT_EQ(multi_read_guid(g, id), XF_DSET_FAILURE);
  EXPECT_EQ(id, "kept");
  group_close(g);
  ASSERT_GE(multi_group_create(f, "Exact", std::string(36, 'b'), g), 0);
  EXPECT_GE(multi_read_guid(g, id), 0);
  EXPECT_EQ(id, std::string(36, 'b'));
  group_close(g);
  ASSERT_GT(group_create_generic(f, "Numbers", g), 0);
  std::array<std::int32_t, 1> v = {1};
  ASSERT_GE(prop_write_int(g, "Guid", 1, v, -1), 0);
  EXPECT_EQ(multi_read_guid(g, id), XF_WRONG_CLASS);
  group_close(g);
  // A group of another type at the path is not a container.
  EXPECT_EQ(multi_group_create(f, "Numbers", kGuid, g), XF_FAILURE);
  datafile_close(f);
}

TEST_F(DatafileMulti, ContainerOfAMeshOrGrid) {
  xid f = -1;
  ASSERT_GE(datafile_create(name, true, f), 0);
  xid mesh = -1, props = -1;
  ASSERT_GT(group_create_mesh(f, "Mesh", mesh), 0);
  ASSERT_GT(xmesh_props_group(mesh, props), 0);
  ASSERT_GE(prop_write_string(props, "Guid", kGuid), 0);
  group_close(props);

  xid d = -1;
  ASSERT_GT(multi_datasets_group(mesh, d), 0);
  std::string id;
  EXPECT_GE(multi_read_guid(d, id), 0);
  EXPECT_EQ(id, kGuid);
  add_datasets(d, 1);
  group_close(d);
  // Called again it gives the same container.
  ASSERT_GT(multi_datasets_group(mesh, d), 0);
  bool exists = false;
  prop_exists(d, "D0", exists);
  EXPECT_TRUE(exists);
  group_close(d);
  group_close(mesh);

  // A grid without an identifier gets a container without one.
  xid grid = -1;
  ASSERT_GT(group_create_grid(f, "Grid", grid), 0);
  ASSERT_GT(multi_datasets_group(grid, d), 0);
  prop_exists(d, "Guid", exists);
  EXPECT_FALSE(exists);
  group_close(d);
  group_close(grid);

  xid other = -1;
  ASSERT_GT(group_create_generic(f, "Other", other), 0);
  EXPECT_EQ(multi_datasets_group(other, d), XF_FAILURE);
  group_close(other);
  datafile_close(f);
  EXPECT_NE(h5dump("-a /Mesh/Datasets/Grouptype", name).find("(0): \"MULTI DATASETS\""), std::string::npos);
  EXPECT_NE(h5dump("-a /Grid/Datasets/Grouptype", name).find("(0): \"MULTI DATASETS\""), std::string::npos);
}
