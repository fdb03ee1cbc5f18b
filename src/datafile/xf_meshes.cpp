// Unstructured meshes: node locations, element types and node numbers, and the mesh's property
// groups. Every HDF5 object opened here is closed before return (held by the RAII handles).
#include "datafile/xf_meshes.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "datafile/xf_groups.hpp"
#include "datafile/xf_h5.hpp"
#include "datafile/xf_storage.hpp"

namespace tav {

namespace {

constexpr const char* kNodes = "Nodes";
constexpr const char* kElems = "Elements";
constexpr const char* kNodeLocs = "NodeLocs";
constexpr const char* kTypes = "Types";
constexpr const char* kNodeIds = "Nodeids";

// Storage of the large mesh datasets: rows x cols (cols 0 for one-dimensional data). A level
// below 0, or small data at a level above 0, is not worth chunking; level 0 keeps the deflate
// filter at level 0 (files of other producers expect the filter there).
DsetParams mesh_params(hsize_t rows, hsize_t cols, int level) {
  const int rank = cols > 0 ? 2 : 1;
  const bool chunked = rows > 0 && (level == 0 || (level > 0 && rows >= 50));
  DsetParams p;
  xfpInitDsetParams(p, rank, chunked, chunked ? level : -1);
  hsize_t chunk = 0;
  if (chunked) {
    chunk = std::clamp<hsize_t>(rows / 100, 10, 1000);
    chunk = std::min(chunk, rows);
  }
  xfpSetDsetDims(p, 0, rows, rows, chunk);
  if (rank == 2) xfpSetDsetDims(p, 1, cols, cols, cols);
  return p;
}

// Reads the one-value integer attribute name of group; value untouched when the read fails.
xid read_count(hid_t group, const char* name, int& value) {
  std::int32_t v = 0;
  xid st = xfpReadAttributeInt(group, name, 1, std::span<std::int32_t>(&v, 1));
  if (st >= 0) value = v;
  return st;
}

xid write_count(xid group, const char* sub, const char* name, int value) {
  GroupH g(H5Gopen2(group, sub, H5P_DEFAULT));
  if (!g.ok()) return g.get();
  std::int32_t v = value;
  return xfpWriteAttributeInt(g.get(), name, 1, std::span<const std::int32_t>(&v, 1));
}

// The stored count equals expected (a count that cannot be read counts as a mismatch).
bool count_matches(hid_t g, const char* name, int expected) {
  int stored = 0;
  return read_count(g, name, stored) >= 0 && stored == expected;
}

// Writes column (0 x, 1 y, 2 z) of "NodeLocs", creating the dataset first for the x column.
xid write_node_column(xid group, int n, std::span<const double> v, int column, bool create, int level,
                      std::string_view routine) {
  GroupH nodes(H5Gopen2(group, kNodes, H5P_DEFAULT));
  if (!nodes.ok()) return nodes.get();
  if (!count_matches(nodes.get(), "NumNodes", n) || n < 0) return XF_MESH_NUM_NODES;
  if (!xf_fits(static_cast<std::size_t>(n), v.size(), routine, kNodeLocs)) return XF_NO_MEMORY;
  const hsize_t rows = static_cast<hsize_t>(n);
  DsetH d;
  if (create) {
    xf_ensure_init();
    DsetParams p = mesh_params(rows, 3, level);
    SpaceH sp(xfpCreateDataspace(p));
    PlistH pl(xfpCreateDsetPropertyList(p));
    if (!sp.ok() || !pl.ok()) return XF_FAILURE;
    d.reset(H5Dcreate2(nodes.get(), kNodeLocs, datafile.double_type, sp.get(), H5P_DEFAULT, pl.get(), H5P_DEFAULT));
  } else {
    d.reset(H5Dopen2(nodes.get(), kNodeLocs, H5P_DEFAULT));
  }
  if (!d.ok()) return d.get();
  if (rows == 0) return 0;
  SpaceH fs(H5Dget_space(d.get()));
  if (!fs.ok()) return fs.get();
  const hsize_t start[2] = {0, static_cast<hsize_t>(column)};
  const hsize_t count[2] = {rows, 1};
  herr_t st = H5Sselect_hyperslab(fs.get(), H5S_SELECT_SET, start, nullptr, count, nullptr);
  if (st < 0) return st;
  // A "NodeLocs" of other extents (written by another producer) cannot take the column.
  if (H5Sselect_valid(fs.get()) <= 0) return XF_WRONG_SIZE;
  SpaceH ms(H5Screate_simple(1, &rows, nullptr));
  if (!ms.ok()) return ms.get();
  return H5Dwrite(d.get(), H5T_NATIVE_DOUBLE, ms.get(), fs.get(), H5P_DEFAULT, v.data());
}

// Opens member sub of a mesh group for a read: XF_MESH_NOT_MESH for a group of another type,
// HDF5's status when the member does not open.
xid open_member(xid group, const char* sub, GroupH& g) {
  if (!xfpIsGroupOfType(group, "MESH")) return XF_MESH_NOT_MESH;
  g.reset(H5Gopen2(group, sub, H5P_DEFAULT));
  return g.ok() ? 1 : g.get();
}

// Opens a mesh dataset of the given rank; XF_MESH_BAD_DSET when missing, not simple or of
// another rank.
xid open_dset(hid_t g, const char* name, int rank, DsetH& d, std::vector<hsize_t>& dims) {
  d.reset(xf_probe_dataset(g, name));
  if (!d.ok()) return XF_MESH_BAD_DSET;
  SpaceH sp(H5Dget_space(d.get()));
  std::vector<hsize_t> maxdims;
  if (xf_space_info(sp.get(), dims, maxdims) != rank) return XF_MESH_BAD_DSET;
  return 1;
}

xid read_node_column(xid group, int n, std::span<double> v, int column, std::string_view routine) {
  GroupH nodes;
  xid st = open_member(group, kNodes, nodes);
  if (st < 0) return st;
  DsetH d;
  std::vector<hsize_t> dims;
  st = open_dset(nodes.get(), kNodeLocs, 2, d, dims);
  if (st < 0) return st;
  if (n < 0 || dims[0] != static_cast<hsize_t>(n) || dims[1] != 3) return XF_MESH_BAD_DSET;
  if (!xf_fits(static_cast<std::size_t>(n), v.size(), routine, kNodeLocs)) return XF_NO_MEMORY;
  if (n == 0) return 0;
  SpaceH fs(H5Dget_space(d.get()));
  const hsize_t rows = static_cast<hsize_t>(n);
  const hsize_t start[2] = {0, static_cast<hsize_t>(column)};
  const hsize_t count[2] = {rows, 1};
  herr_t hs = H5Sselect_hyperslab(fs.get(), H5S_SELECT_SET, start, nullptr, count, nullptr);
  if (hs < 0) return hs;
  SpaceH ms(H5Screate_simple(1, &rows, nullptr));
  if (!ms.ok()) return ms.get();
  return H5Dread(d.get(), H5T_NATIVE_DOUBLE, ms.get(), fs.get(), H5P_DEFAULT, v.data());
}

// Opens "PROPERTIES" at path below the mesh, creating it when absent.
xid props_at(xid group, const char* path, xid& id) {
  hid_t g = xf_probe_group(group, path);
  if (g < 0) g = xfpCreateGroup(group, path, "PROPERTIES");
  id = g;
  return g;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Writes

xid xmesh_write_num_nodes(xid group, int n) { return write_count(group, kNodes, "NumNodes", n); }

xid xmesh_write_node_x(xid group, int n, std::span<const double> x, int compression) {
  return write_node_column(group, n, x, 0, true, compression, "xmesh_write_node_x");
}

xid xmesh_write_node_y(xid group, int n, std::span<const double> y) {
  return write_node_column(group, n, y, 1, false, -1, "xmesh_write_node_y");
}

xid xmesh_write_node_z(xid group, int n, std::span<const double> z) {
  return write_node_column(group, n, z, 2, false, -1, "xmesh_write_node_z");
}

xid xmesh_write_num_elems(xid group, int e) { return write_count(group, kElems, "NumElems", e); }

xid xmesh_write_elem_type_all(xid group, int type) {
  GroupH g(H5Gopen2(group, kElems, H5P_DEFAULT));
  if (!g.ok()) return g.get();
  const std::int32_t v = type;
  return xfpWriteDsetInt(g.get(), kTypes, H5T_STD_I32LE, mesh_params(1, 0, -1), std::span<const std::int32_t>(&v, 1));
}

xid xmesh_write_elem_types(xid group, int e, std::span<const std::int32_t> types, int compression) {
  GroupH g(H5Gopen2(group, kElems, H5P_DEFAULT));
  if (!g.ok()) return g.get();
  if (!count_matches(g.get(), "NumElems", e) || e < 0) return XF_MESH_NUM_ELEMS;
  if (!xf_fits(static_cast<std::size_t>(e), types.size(), "xmesh_write_elem_types", kTypes)) return XF_NO_MEMORY;
  return xfpWriteDsetInt(g.get(), kTypes, H5T_STD_I32LE, mesh_params(static_cast<hsize_t>(e), 0, compression),
                         types.first(static_cast<std::size_t>(e)));
}

xid xmesh_write_elem_nodes(xid group, int e, int m, std::span<const std::int32_t> ids, int compression) {
  GroupH g(H5Gopen2(group, kElems, H5P_DEFAULT));
  if (!g.ok()) return g.get();
  if (!count_matches(g.get(), "NumElems", e) || e < 0) return XF_MESH_NUM_ELEMS;
  if (e == 0) return 1;
  if (m < 1) {
    xfpPushErrorMessage(fmt::format("Error in xmesh_write_elem_nodes: {} nodes per element refused", m));
    return XF_WRONG_SIZE;
  }
  const std::size_t need = static_cast<std::size_t>(e) * static_cast<std::size_t>(m);
  if (!xf_fits(need, ids.size(), "xmesh_write_elem_nodes", kNodeIds)) return XF_NO_MEMORY;
  return xfpWriteDsetInt(g.get(), kNodeIds, H5T_STD_I32LE,
                         mesh_params(static_cast<hsize_t>(e), static_cast<hsize_t>(m), compression), ids.first(need));
}

// ---------------------------------------------------------------------------------------------
// Reads

xid xmesh_read_num_nodes(xid group, int& n) {
  GroupH g;
  xid st = open_member(group, kNodes, g);
  return st < 0 ? st : read_count(g.get(), "NumNodes", n);
}

xid xmesh_read_node_x(xid group, int n, std::span<double> x) {
  return read_node_column(group, n, x, 0, "xmesh_read_node_x");
}
xid xmesh_read_node_y(xid group, int n, std::span<double> y) {
  return read_node_column(group, n, y, 1, "xmesh_read_node_y");
}
xid xmesh_read_node_z(xid group, int n, std::span<double> z) {
  return read_node_column(group, n, z, 2, "xmesh_read_node_z");
}

namespace {
// Opens the element-type dataset of a mesh with its extent. The dataset stays open after its
// group is closed here.
xid open_elem_types(xid group, DsetH& d, std::vector<hsize_t>& dims) {
  GroupH g;
  const xid st = open_member(group, kElems, g);
  return st < 0 ? st : open_dset(g.get(), kTypes, 1, d, dims);
}
}  // namespace

xid xmesh_read_num_elems(xid group, int& e) {
  GroupH g;
  xid st = open_member(group, kElems, g);
  return st < 0 ? st : read_count(g.get(), "NumElems", e);
}

xid xmesh_elem_types_uniform(xid group, bool& uniform) {
  DsetH d;
  std::vector<hsize_t> dims;
  const xid st = open_elem_types(group, d, dims);
  if (st < 0) return st;
  uniform = dims[0] == 1;
  return 1;
}

xid xmesh_read_elem_type_all(xid group, int& type) {
  DsetH d;
  std::vector<hsize_t> dims;
  const xid st = open_elem_types(group, d, dims);
  if (st < 0) return st;
  if (dims[0] != 1) return XF_MESH_BAD_DSET;
  std::int32_t v = 0;
  herr_t r = H5Dread(d.get(), H5T_NATIVE_INT32, H5S_ALL, H5S_ALL, H5P_DEFAULT, &v);
  if (r >= 0) type = v;
  return r;
}

xid xmesh_read_elem_types(xid group, int e, std::span<std::int32_t> types) {
  DsetH d;
  std::vector<hsize_t> dims;
  const xid st = open_elem_types(group, d, dims);
  if (st < 0) return st;
  // One stored value stands for every element; any other length must be the count asked for,
  // so that the read never runs past the e entries the caller expects.
  if (e < 0 || (dims[0] != 1 && dims[0] != static_cast<hsize_t>(e))) return XF_MESH_BAD_DSET;
  if (!xf_fits(static_cast<std::size_t>(e), types.size(), "xmesh_read_elem_types", kTypes)) return XF_NO_MEMORY;
  if (e == 0) return 0;
  if (dims[0] == 1) {
    std::int32_t v = 0;
    herr_t r = H5Dread(d.get(), H5T_NATIVE_INT32, H5S_ALL, H5S_ALL, H5P_DEFAULT, &v);
    if (r < 0) return r;
    std::fill_n(types.begin(), e, v);
    return r;
  }
  return H5Dread(d.get(), H5T_NATIVE_INT32, H5S_ALL, H5S_ALL, H5P_DEFAULT, types.data());
}

xid xmesh_read_max_elem_nodes(xid group, int& m) {
  GroupH g;
  xid st = open_member(group, kElems, g);
  if (st < 0) return st;
  DsetH d;
  std::vector<hsize_t> dims;
  st = open_dset(g.get(), kNodeIds, 2, d, dims);
  if (st < 0) return st;
  m = static_cast<int>(dims[1]);
  return 1;
}

xid xmesh_read_elem_nodes(xid group, int e, int m, std::span<std::int32_t> ids) {
  GroupH g;
  xid st = open_member(group, kElems, g);
  if (st < 0) return st;
  if (e <= 0) return 1;
  DsetH d;
  std::vector<hsize_t> dims;
  st = open_dset(g.get(), kNodeIds, 2, d, dims);
  if (st < 0) return st;
  if (m < 0 || dims[0] != static_cast<hsize_t>(e) || dims[1] != static_cast<hsize_t>(m)) return XF_MESH_BAD_DSET;
  const std::size_t need = static_cast<std::size_t>(e) * static_cast<std::size_t>(m);
  if (!xf_fits(need, ids.size(), "xmesh_read_elem_nodes", kNodeIds)) return XF_NO_MEMORY;
  return H5Dread(d.get(), H5T_NATIVE_INT32, H5S_ALL, H5S_ALL, H5P_DEFAULT, ids.data());
}

xid xmesh_check_elem_nodes(xid group, int first, int pad, int& element) {
  element = 0;
  int n = 0;
  xid st = xmesh_read_num_nodes(group, n);
  if (st < 0) return st;
  GroupH g;
  st = open_member(group, kElems, g);
  if (st < 0) return st;
  DsetH d;
  std::vector<hsize_t> dims;
  if (open_dset(g.get(), kNodeIds, 2, d, dims) < 0) {
    // A mesh without elements has no "Nodeids".
    int e = -1;
    return read_count(g.get(), "NumElems", e) >= 0 && e == 0 ? 1 : XF_MESH_BAD_DSET;
  }
  const std::size_t rows = dims[0], cols = dims[1];
  std::vector<std::int32_t> ids(rows * cols);
  if (!ids.empty()) {
    herr_t r = H5Dread(d.get(), H5T_NATIVE_INT32, H5S_ALL, H5S_ALL, H5P_DEFAULT, ids.data());
    if (r < 0) return r;
  }
  const long long lo = first, hi = static_cast<long long>(first) + n - 1;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const std::int32_t id = ids[i];
    if (id == pad || (id >= lo && id <= hi)) continue;
    element = static_cast<int>(i / cols) + 1;
    xfpPushErrorMessage(fmt::format("Error in mesh element {}: node {} is {}, outside the nodes {} to {}", element,
                                    i % cols + 1, id, lo, hi));
    return XF_MESH_NODE_ID;
  }
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Property groups

xid xmesh_props_group(xid group, xid& id) { return props_at(group, "PROPERTIES", id); }
xid xmesh_node_props_group(xid group, xid& id) { return props_at(group, "Nodes/PROPERTIES", id); }
xid xmesh_elem_props_group(xid group, xid& id) { return props_at(group, "Elements/PROPERTIES", id); }

}  // namespace tav
