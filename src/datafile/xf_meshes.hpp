// Unstructured meshes in a model data file. A mesh is a group typed "MESH" (made by
// group_create_mesh) holding "Nodes" with the attribute "NumNodes" and the N x 3 doubles
// "NodeLocs" (x, y, z of each node), "Elements" with the attribute "NumElems", the element type
// codes "Types" (one value when every element has the same type) and the E x M node numbers
// "Nodeids", and property groups for the mesh, its nodes and its elements. Type codes and node
// numbers are stored as given: the library fixes neither their meaning nor whether nodes count
// from 0 or 1 (xmesh_check_elem_nodes checks a numbering the caller names).
//
// The large datasets follow one storage rule for a compression level: below 0, or above 0 with
// fewer than 50 rows, contiguous and uncompressed; otherwise chunked along the rows (rows / 100,
// at least 10, at most 1000, never more than the rows; a chunk spans whole rows) and deflated at
// that level. All mesh datasets have fixed extents: a mesh is written once.
#pragma once
#include <cstdint>
#include <span>

#include "datafile/xf_frame.hpp"

namespace tav {

// Writes. The node-location writes require "NumNodes" = n (else XF_MESH_NUM_NODES, nothing
// created); the x write creates "NodeLocs" and must come first. The element writes other than
// the single type require "NumElems" = e (else XF_MESH_NUM_ELEMS). ids holds e rows of m node
// numbers; rows of elements with fewer nodes are padded with whatever the caller chose.
xid xmesh_write_num_nodes(xid group, int n);
xid xmesh_write_node_x(xid group, int n, std::span<const double> x, int compression);
xid xmesh_write_node_y(xid group, int n, std::span<const double> y);
xid xmesh_write_node_z(xid group, int n, std::span<const double> z);
xid xmesh_write_num_elems(xid group, int e);
xid xmesh_write_elem_type_all(xid group, int type);
xid xmesh_write_elem_types(xid group, int e, std::span<const std::int32_t> types, int compression);
// Writes nothing (and succeeds) when "NumElems" is 0.
xid xmesh_write_elem_nodes(xid group, int e, int m, std::span<const std::int32_t> ids, int compression);

// Reads. Each requires a group typed "MESH" (else XF_MESH_NOT_MESH); a dataset that is missing,
// not simple or not of the shape asked for gives XF_MESH_BAD_DSET; a caller's buffer smaller
// than the values asked for gives XF_NO_MEMORY with a message in the error store.
xid xmesh_read_num_nodes(xid group, int& n);
xid xmesh_read_node_x(xid group, int n, std::span<double> x);
xid xmesh_read_node_y(xid group, int n, std::span<double> y);
xid xmesh_read_node_z(xid group, int n, std::span<double> z);
xid xmesh_read_num_elems(xid group, int& e);
// uniform: "Types" holds a single value shared by every element.
xid xmesh_elem_types_uniform(xid group, bool& uniform);
xid xmesh_read_elem_type_all(xid group, int& type);
// A single stored value is copied into all e entries; otherwise "Types" must hold exactly e.
xid xmesh_read_elem_types(xid group, int e, std::span<std::int32_t> types);
// m: the second extent of "Nodeids" (the largest number of nodes of an element).
xid xmesh_read_max_elem_nodes(xid group, int& m);
// Reads nothing (and succeeds) when e is 0 or less; otherwise "Nodeids" must be e x m.
xid xmesh_read_elem_nodes(xid group, int e, int m, std::span<std::int32_t> ids);

// Checks "Nodeids" against "NumNodes": every entry must be a node number first..first+N-1, or
// equal pad (the filler of rows of elements with fewer nodes). The first offending entry gives
// XF_MESH_NODE_ID with its element (1-based row) in element and a message naming element,
// position and value; 1 when all fit (element 0).
xid xmesh_check_elem_nodes(xid group, int first, int pad, int& element);

// Property groups of the mesh ("PROPERTIES"), of its nodes ("Nodes/PROPERTIES") and of its
// elements ("Elements/PROPERTIES"): opened, or created typed "PROPERTIES" when absent. The
// identifier is returned and stored in id; the caller closes it.
xid xmesh_props_group(xid group, xid& id);
xid xmesh_node_props_group(xid group, xid& id);
xid xmesh_elem_props_group(xid group, xid& id);

}  // namespace tav
