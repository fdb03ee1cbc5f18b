// Meshes: node locations and elements written and read back, the storage rule of the large
// datasets, the mesh failure codes, the node-number check and the property groups.
#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <vector>

#include "datafile/xf_testutil.hpp"

using namespace tav;
using tavtest::DataFileTest;
using tavtest::h5dump;

namespace {

// Writes meshes through the xmesh functions and checks them by reading back and, for the layout in
// the file, with h5dump after the file is closed. Most tests start from make_mesh, which stores
// the nodes and returns an open group that the test must close, and then add elements. The order
// of writes matters: the node count comes before the coordinates, x before y and z, and the
// element count before the types and node numbers. The test of the failure codes builds its mesh
// step by step, because it needs the states in between.
class DatafileMesh : public DataFileTest {
 protected:
  // A mesh at path with n nodes (x = i, y = 10 i, z = -i) at the given level.
  xid make_mesh(const std::string& path, int n, int level) {
    xid g = -1;
    // EXPECT is used because a fatal ASSERT can only stand in a function that returns void.
    EXPECT_GT(group_create_mesh(file, path, g), 0);
    std::vector<double> x(static_cast<std::size_t>(n)), y(x.size()), z(x.size());
    for (int i = 0; i < n; ++i) {
      // The three axes get different multiples of i, so values stored in the wrong column would
      // show.
      x[static_cast<std::size_t>(i)] = i;
      y[static_cast<std::size_t>(i)] = 10.0 * i;
      z[static_cast<std::size_t>(i)] = -i;
    }
    // Each coordinate write compares its count with this attribute, so it is stored first.
    EXPECT_GE(xmesh_write_num_nodes(g, n), 0);
    // Writing x creates the N x 3 dataset, which is why only this call takes the level; y and z
    // fill the remaining columns.
    EXPECT_GE(xmesh_write_node_x(g, n, x, level), 0);
    EXPECT_GE(xmesh_write_node_y(g, n, y), 0);
    EXPECT_GE(xmesh_write_node_z(g, n, z), 0);
    return g;
  }
};

// Two triangles and a quadrilateral over five nodes; the triangles' rows padded with 0.
const std::vector<std::int32_t> kIds = {1, 2, 3, 0, 2, 4, 3, 0, 1, 3, 4, 5};
// One entry for each row of kIds, which is stored row after row, 4 numbers wide.
const std::vector<std::int32_t> kTypes = {3, 3, 4};

}  // namespace

TEST_F(DatafileMesh, NodesAndElementsReadBack) {
  xid g = make_mesh("Mesh/Bay", 5, -1);
  ASSERT_GE(xmesh_write_num_elems(g, 3), 0);
  ASSERT_GE(xmesh_write_elem_types(g, 3, kTypes, -1), 0);
  // 3 elements of 4 numbers each take the 12 entries of kIds.
  ASSERT_GE(xmesh_write_elem_nodes(g, 3, 4, kIds, -1), 0);
  group_close(g);
  reopen(true);
  ASSERT_GE(group_open(file, "Mesh/Bay", g), 0);

  int n = 0, e = 0, m = 0;
  EXPECT_GE(xmesh_read_num_nodes(g, n), 0);
  EXPECT_GE(xmesh_read_num_elems(g, e), 0);
  EXPECT_GE(xmesh_read_max_elem_nodes(g, m), 0);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(e, 3);
  // No maximum was written as such: 4 is the width of the stored node numbers, padding included.
  EXPECT_EQ(m, 4);
  std::vector<double> x(5), y(5), z(5);
  EXPECT_GE(xmesh_read_node_x(g, 5, x), 0);
  EXPECT_GE(xmesh_read_node_y(g, 5, y), 0);
  EXPECT_GE(xmesh_read_node_z(g, 5, z), 0);
  EXPECT_EQ(x, (std::vector<double>{0, 1, 2, 3, 4}));
  EXPECT_EQ(y, (std::vector<double>{0, 10, 20, 30, 40}));
  EXPECT_EQ(z, (std::vector<double>{0, -1, -2, -3, -4}));
  // Starts as true, so that the call has to set it to false.
  bool uniform = true;
  EXPECT_GE(xmesh_elem_types_uniform(g, uniform), 0);
  EXPECT_FALSE(uniform);
  std::vector<std::int32_t> types(3), ids(12);
  EXPECT_GE(xmesh_read_elem_types(g, 3, types), 0);
  EXPECT_EQ(types, kTypes);
  EXPECT_GE(xmesh_read_elem_nodes(g, 3, 4, ids), 0);
  EXPECT_EQ(ids, kIds);
  int element = -1;
  // The arguments give 1 as the number of the first node and 0 as the padding, so the zeros in the
  // triangles' rows are passed over. Elements are reported from 1, and 0 means that none is at
  // fault.
  EXPECT_EQ(xmesh_check_elem_nodes(g, 1, 0, element), 1);
  EXPECT_EQ(element, 0);
  group_close(g);
  close();

  // An independent reader sees the layout: typed groups, N x 3 doubles, E x M integers.
  std::string out = h5dump("-g /Mesh/Bay", path);
  for (const char* type : {"\"MESH\"", "\"NodeGroup\"", "\"ElemGroup\""})
    EXPECT_NE(out.find(type), std::string::npos) << type << "\n" << out;
  std::string locs = h5dump("-H -d /Mesh/Bay/Nodes/NodeLocs", path);
  EXPECT_NE(locs.find("H5T_IEEE_F64LE"), std::string::npos) << locs;
  // The maximum extents equal the current ones, so the dataset has a fixed size.
  EXPECT_NE(locs.find("( 5, 3 ) / ( 5, 3 )"), std::string::npos) << locs;
  std::string nodes = h5dump("-H -d /Mesh/Bay/Elements/Nodeids", path);
  EXPECT_NE(nodes.find("H5T_STD_I32LE"), std::string::npos) << nodes;
  EXPECT_NE(nodes.find("( 3, 4 ) / ( 3, 4 )"), std::string::npos) << nodes;
  EXPECT_NE(h5dump("-a /Mesh/Bay/Nodes/NumNodes", path).find("(0): 5"), std::string::npos);
  EXPECT_NE(h5dump("-a /Mesh/Bay/Elements/NumElems", path).find("(0): 3"), std::string::npos);
}

TEST_F(DatafileMesh, OneTypeForAllElements) {
  xid g = make_mesh("M", 3, -1);
  ASSERT_GE(xmesh_write_num_elems(g, 5), 0);
  ASSERT_GE(xmesh_write_elem_type_all(g, 3), 0);
  bool uniform = false;
  EXPECT_GE(xmesh_elem_types_uniform(g, uniform), 0);
  EXPECT_TRUE(uniform);
  int type = 0;
  EXPECT_GE(xmesh_read_elem_type_all(g, type), 0);
  EXPECT_EQ(type, 3);
  std::vector<std::int32_t> types(5, 0);
  // The single stored type is expanded to one copy per element for a caller that wants the full
  // list.
  EXPECT_GE(xmesh_read_elem_types(g, 5, types), 0);
  EXPECT_EQ(types, std::vector<std::int32_t>(5, 3));
  // A buffer of four cannot take five copies.
  std::vector<std::int32_t> small(4, -1);
  EXPECT_EQ(xmesh_read_elem_types(g, 5, small), XF_NO_MEMORY);
  // The buffer is unchanged, so its size is checked before the first copy is made.
  EXPECT_EQ(small, std::vector<std::int32_t>(4, -1));
  group_close(g);
}

TEST_F(DatafileMesh, LargeDatasetsChunkedByRowCountAndLevel) {
  struct Case {
    int nodes;
    int level;
    const char* layout;  // h5dump's layout of "NodeLocs"
    const char* filter;  // its deflate line, or "" for none
  };
  // At level 5, 49 rows stay contiguous while 50 are chunked by 10, and 250000 rows get chunks of
  // 1000. Level 0 chunks even 5 rows, in a chunk of 5, as HDF5 does not let a chunk exceed a fixed
  // extent. Level -1 leaves 5000 rows contiguous.
  const std::array<Case, 6> cases{{{49, 5, "CONTIGUOUS", ""},
                                   {50, 5, "CHUNKED ( 10, 3 )", "DEFLATE { LEVEL 5 }"},
                                   {250000, 5, "CHUNKED ( 1000, 3 )", "DEFLATE { LEVEL 5 }"},
                                   {20, 0, "CHUNKED ( 10, 3 )", "DEFLATE { LEVEL 0 }"},
                                   {5, 0, "CHUNKED ( 5, 3 )", "DEFLATE { LEVEL 0 }"},
                                   {5000, -1, "CONTIGUOUS", ""}}};
  for (std::size_t i = 0; i < cases.size(); ++i)
    group_close(make_mesh("M" + std::to_string(i), cases[i].nodes, cases[i].level));

  // Element types and node numbers follow the same rule, the chunk spanning whole rows.
  xid g = -1;
  ASSERT_GT(group_open(file, "M1", g), 0);
  std::vector<std::int32_t> types(60, 3), ids(180);
  // The numbers run from 1 to 180 although M1 has 50 nodes: the write does not compare them with
  // the mesh, which is left to xmesh_check_elem_nodes.
  std::iota(ids.begin(), ids.end(), 1);
  ASSERT_GE(xmesh_write_num_elems(g, 60), 0);
  // Level 3 differs from the 5 used for this mesh's nodes, showing that the level belongs to each
  // dataset and not to the mesh.
  ASSERT_GE(xmesh_write_elem_types(g, 60, types, 3), 0);
  ASSERT_GE(xmesh_write_elem_nodes(g, 60, 3, ids, 3), 0);
  group_close(g);
  close();

  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::string out = h5dump("-p -H -d /M" + std::to_string(i) + "/Nodes/NodeLocs", path);
    EXPECT_NE(out.find(cases[i].layout), std::string::npos) << cases[i].nodes << " at " << cases[i].level << "\n"
                                                            << out;
    // An empty filter text means that no deflate line may appear at all; searching for the empty
    // text itself would match anything.
    if (*cases[i].filter)
      EXPECT_NE(out.find(cases[i].filter), std::string::npos) << out;
    else
      EXPECT_EQ(out.find("DEFLATE"), std::string::npos) << out;
  }
  std::string t = h5dump("-p -H -d /M1/Elements/Types", path);
  // The types have one dimension, so the chunk has one too: 10 of the 60 entries.
  EXPECT_NE(t.find("CHUNKED ( 10 )"), std::string::npos) << t;
  EXPECT_NE(t.find("DEFLATE { LEVEL 3 }"), std::string::npos) << t;
  std::string n = h5dump("-p -H -d /M1/Elements/Nodeids", path);
  EXPECT_NE(n.find("CHUNKED ( 10, 3 )"), std::string::npos) << n;
}

TEST_F(DatafileMesh, FailuresGiveTheirCodes) {
  xid g = -1;
  ASSERT_GT(group_create_mesh(file, "M", g), 0);
  std::vector<double> v(4, 1.0);
  ASSERT_GE(xmesh_write_num_nodes(g, 4), 0);

  // Node writes: a count other than "NumNodes" creates nothing; y needs x first; x once only.
  EXPECT_EQ(xmesh_write_node_x(g, 3, v, -1), XF_MESH_NUM_NODES);
  // Set to true beforehand, so that only a real answer from prop_exists can make it false.
  bool exists = true;
  {
    xid nodes = -1;
    group_open(g, "Nodes", nodes);
    prop_exists(nodes, "NodeLocs", exists);
    group_close(nodes);
  }
  EXPECT_FALSE(exists);
  // Without x there is no dataset for the y column to go into.
  EXPECT_LT(xmesh_write_node_y(g, 4, v), 0);
  EXPECT_EQ(xmesh_write_node_x(g, 4, std::span<const double>(v).first(3), -1), XF_NO_MEMORY);
  // This succeeds only because the two refused x writes above created no dataset, since x can be
  // written just once.
  ASSERT_GE(xmesh_write_node_x(g, 4, v, -1), 0);
  EXPECT_LT(xmesh_write_node_x(g, 4, v, -1), 0);

  // Element writes need "NumElems" equal to the count given.
  std::vector<std::int32_t> ids(6, 1);
  // A missing "NumElems" gives the same code as one that differs from the count.
  EXPECT_EQ(xmesh_write_elem_types(g, 2, ids, -1), XF_MESH_NUM_ELEMS);
  EXPECT_EQ(xmesh_write_elem_nodes(g, 2, 3, ids, -1), XF_MESH_NUM_ELEMS);
  ASSERT_GE(xmesh_write_num_elems(g, 2), 0);
  // 3 x 2 and 2 x 3 both need the 6 numbers given, so only the element count can be wrong here.
  EXPECT_EQ(xmesh_write_elem_nodes(g, 3, 2, ids, -1), XF_MESH_NUM_ELEMS);
  EXPECT_EQ(xmesh_write_elem_nodes(g, 2, 3, std::span<const std::int32_t>(ids).first(5), -1), XF_NO_MEMORY);

  // Reads: datasets that are missing or of other extents.
  std::vector<double> out(4);
  std::vector<std::int32_t> iout(6);
  int m = 0;
  bool uniform = false;
  EXPECT_EQ(xmesh_read_node_x(g, 3, out), XF_MESH_BAD_DSET);
  // Asking for 5 rows also exceeds the buffer of 4, yet the extents decide the code, so they are
  // checked first.
  EXPECT_EQ(xmesh_read_node_x(g, 5, out), XF_MESH_BAD_DSET);
  EXPECT_EQ(xmesh_read_elem_nodes(g, 2, 3, iout), XF_MESH_BAD_DSET);
  EXPECT_EQ(xmesh_read_max_elem_nodes(g, m), XF_MESH_BAD_DSET);
  EXPECT_EQ(xmesh_elem_types_uniform(g, uniform), XF_MESH_BAD_DSET);
  // "Nodeids" does not exist yet at this point, so a count of 0 has to succeed without the
  // dataset.
  EXPECT_GE(xmesh_read_elem_nodes(g, 0, 3, iout), 0);  // no elements asked for: nothing read
  ASSERT_GE(xmesh_write_elem_nodes(g, 2, 3, ids, -1), 0);
  // The rows match and the width does not: it has to be the stored 3, not merely fit within it.
  EXPECT_EQ(xmesh_read_elem_nodes(g, 2, 2, iout), XF_MESH_BAD_DSET);
  EXPECT_EQ(xmesh_read_elem_nodes(g, 2, 3, std::span<std::int32_t>(iout).first(5)), XF_NO_MEMORY);
  group_close(g);

  // Every read refuses a group that is not a mesh.
  xid grid = -1;
  ASSERT_GT(group_create_grid(file, "G", grid), 0);
  int n = 0, type = 0;
  // The group exists and is open but has type "GRID"; the reads report that instead of a missing
  // attribute or dataset.
  EXPECT_EQ(xmesh_read_num_nodes(grid, n), XF_MESH_NOT_MESH);
  EXPECT_EQ(xmesh_read_num_elems(grid, n), XF_MESH_NOT_MESH);
  EXPECT_EQ(xmesh_read_node_x(grid, 4, out), XF_MESH_NOT_MESH);
  EXPECT_EQ(xmesh_read_node_y(grid, 4, out), XF_MESH_NOT_MESH);
  EXPECT_EQ(xmesh_read_node_z(grid, 4, out), XF_MESH_NOT_MESH);
  EXPECT_EQ(xmesh_elem_types_uniform(grid, uniform), XF_MESH_NOT_MESH);
  EXPECT_EQ(xmesh_read_elem_type_all(grid, type), XF_MESH_NOT_MESH);
  EXPECT_EQ(xmesh_read_elem_types(grid, 2, iout), XF_MESH_NOT_MESH);
  EXPECT_EQ(xmesh_read_max_elem_nodes(grid, m), XF_MESH_NOT_MESH);
  EXPECT_EQ(xmesh_read_elem_nodes(grid, 2, 3, iout), XF_MESH_NOT_MESH);
  group_close(grid);
}

TEST_F(DatafileMesh, NodeNumbersOutsideTheMeshAreFound) {
  xid g = make_mesh("M", 5, -1);
  ASSERT_GE(xmesh_write_num_elems(g, 3), 0);
  std::vector<std::int32_t> ids = kIds;
  ids[6] = 6;  // element 2, third node: there is no node 6
  ASSERT_GE(xmesh_write_elem_nodes(g, 3, 4, ids, -1), 0);
  int element = 0;
  xfpClearErrorStore();
  // The write accepted the bad number; it is found only by this check. Index 6 in rows of 4 is row
  // 1, column 2 counted from 0, reported as element 2, node 3.
  EXPECT_EQ(xmesh_check_elem_nodes(g, 1, 0, element), XF_MESH_NODE_ID);
  EXPECT_EQ(element, 2);
  // The store was cleared just before, so the one message comes from this check.
  ASSERT_EQ(datafile.errors.size(), 1u);
  EXPECT_NE(datafile.errors[0].find("element 2: node 3 is 6"), std::string::npos) << datafile.errors[0];
  // Counted from 0 the same numbers name nodes 0..4: 5 and 6 are outside.
  EXPECT_EQ(xmesh_check_elem_nodes(g, 0, -1, element), XF_MESH_NODE_ID);
  // Row 1 holds 1, 2, 3 and 0, all valid when nodes count from 0 and the padding is -1. Element 2
  // has the 6, so the check stops there and does not get to the 5 in element 3.
  EXPECT_EQ(element, 2);
  group_close(g);
}

TEST_F(DatafileMesh, PropertyGroupsAreCreatedOnceThenOpened) {
  xid g = make_mesh("M", 2, -1);
  using Op = xid (*)(xid, xid&);
  // Each entry pairs a function with the place where its group must appear: below the mesh, its
  // nodes or its elements.
  const std::array<std::pair<Op, const char*>, 3> ops{{{xmesh_props_group, "/M/PROPERTIES"},
                                                       {xmesh_node_props_group, "/M/Nodes/PROPERTIES"},
                                                       {xmesh_elem_props_group, "/M/Elements/PROPERTIES"}}};
  for (const auto& [op, where] : ops) {
    xid p = -1;
    ASSERT_GT(op(g, p), 0) << where;
    std::array<std::int32_t, 1> v = {7};
    ASSERT_GE(prop_write_int(p, "marker", 1, v, -1), 0);
    group_close(p);
    // The second call opens the same group: the marker is there.
    ASSERT_GT(op(g, p), 0);
    std::array<std::int32_t, 1> r = {0};
    EXPECT_GE(prop_read_int(p, "marker", 1, r), 0);
    EXPECT_EQ(r[0], 7);
    group_close(p);
  }
  group_close(g);
  close();
  // The paths are checked in the closed file, which shows that each marker went to a separate
  // group and not to a shared one.
  for (const auto& [op, where] : ops) {
    std::string out = h5dump("-a " + std::string(where) + "/Grouptype", path);
    EXPECT_NE(out.find("\"PROPERTIES\""), std::string::npos) << where << "\n" << out;
  }
}

TEST_F(DatafileMesh, MeshWithoutElements) {
  xid g = make_mesh("Points", 3, 5);
  ASSERT_GE(xmesh_write_num_elems(g, 0), 0);
  // Empty spans are accepted, and so is the level of 5 although there are no rows to chunk.
  EXPECT_GE(xmesh_write_elem_types(g, 0, std::span<const std::int32_t>(), 5), 0);
  EXPECT_GE(xmesh_write_elem_nodes(g, 0, 3, std::span<const std::int32_t>(), 5), 0);
  std::vector<std::int32_t> none;
  EXPECT_GE(xmesh_read_elem_types(g, 0, none), 0);
  EXPECT_GE(xmesh_read_elem_nodes(g, 0, 3, none), 0);
  int m = -1, element = -1;
  EXPECT_EQ(xmesh_read_max_elem_nodes(g, m), XF_MESH_BAD_DSET);  // no "Nodeids" written
  // With no elements the check has nothing to look at and passes even though "Nodeids" is absent.
  EXPECT_EQ(xmesh_check_elem_nodes(g, 1, 0, element), 1);
  group_close(g);
  close();
  std::string types = h5dump("-H -d /Points/Elements/Types", path);
  // The types are stored as a dataset of extent 0, while for the node numbers no dataset is made.
  EXPECT_NE(types.find("( 0 ) / ( 0 )"), std::string::npos) << types;
}
