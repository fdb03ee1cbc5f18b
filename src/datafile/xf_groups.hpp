// Groups of a model data file and their types: every group the library creates carries the
// text attribute "Grouptype", and readers find content by that type ("MESH", "GRID",
// "DATASET SCALAR", ...). Creating, opening and closing groups, their paths, and the search of a
// file or group for all groups of one type.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "datafile/xf_frame.hpp"

namespace tav {

// Opens the group at path below parent, creating the missing components; a created final group
// gets "Grouptype" = group_type. Returns the group's identifier, HDF5's status when a creation
// failed, or 0 (no group, nothing left open) when the existing final group has another type.
xid xfpCreateGroup(xid parent, std::string_view path, std::string_view group_type);

xid group_create_generic(xid parent, std::string_view path, xid& group);
xid group_create_material_sim(xid parent, std::string_view path, xid& group);
xid group_create_station(xid parent, std::string_view path, xid& group);
xid group_create_grid(xid parent, std::string_view path, xid& group);
// "MESH" with "Nodes" ("NodeGroup") and "Elements" ("ElemGroup"); XF_FAILURE when any fails.
xid group_create_mesh(xid parent, std::string_view path, xid& group);
// "XSECS" with its five typed subgroups; XF_FAILURE when any fails.
xid group_create_xsec(xid parent, std::string_view path, xid& group);

xid group_open(xid parent, std::string_view path, xid& group);
xid group_close(xid group);
xid group_open_scalar_child(xid group);
xid group_open_vector_child(xid group);

// Length of the object's HDF5 path including its leading '/'.
xid group_path_length(xid object, int& length);
// The first length characters of the path, without the leading '/' (length - 1 characters);
// XF_FAILURE when length is below 2.
xid group_path(xid object, int length, std::string& text);
// The object's path without its leading '/'; XF_FAILURE for the root or an unreadable path.
xid xfpGetPathName(xid object, std::string& path);

xid xfpReadGroupType(xid group, std::string& type);
bool xfpIsGroupOfType(xid group, std::string_view type);

// Typed-group search: groups without "Grouptype" and "Generic" groups are searched through;
// groups of any other type are not entered. Count gives the number of groups found and the
// slot size (longest path + 1); list gives their paths relative to start, refusing with
// XF_NO_MEMORY when a path needs more than slot_size characters with its NUL or more than
// nslots are found (the paths listed before stay in paths).
xid xfpCountGroupsOfType(xid start, std::string_view type, int& count, int& slot_size);
xid xfpListGroupsOfType(xid start, std::string_view type, int nslots, int slot_size, std::vector<std::string>& paths);

xid group_count_meshes(xid start, int& count, int& slot_size);
xid group_paths_meshes(xid start, int nslots, int slot_size, std::vector<std::string>& paths);
xid group_count_grids(xid start, int& count, int& slot_size);
xid group_paths_grids(xid start, int nslots, int slot_size, std::vector<std::string>& paths);
xid group_count_xsecs(xid start, int& count, int& slot_size);
xid group_paths_xsecs(xid start, int nslots, int slot_size, std::vector<std::string>& paths);
xid group_count_geompaths(xid start, int& count, int& slot_size);
xid group_paths_geompaths(xid start, int nslots, int slot_size, std::vector<std::string>& paths);
xid group_count_scalar_dsets(xid start, int& count, int& slot_size);
xid group_paths_scalar_dsets(xid start, int nslots, int slot_size, std::vector<std::string>& paths);
xid group_count_vector_dsets(xid start, int& count, int& slot_size);
xid group_paths_vector_dsets(xid start, int nslots, int slot_size, std::vector<std::string>& paths);
xid group_count_stations(xid start, int& count, int& slot_size);
xid group_paths_stations(xid start, int nslots, int slot_size, std::vector<std::string>& paths);

}  // namespace tav
