/*
 * Creates, opens, names and searches the typed groups of a data file. A path is opened or created
 * one component at a time, and a newly made last component receives the "Grouptype" attribute that
 * later searches compare. A search is meant to run twice over the same recursion: the counting
 * pass gives the number of matches and the longest path, and the listing pass takes these as its
 * limits. Group identifiers handed out belong to the caller, who closes them.
 */
#include "datafile/xf_groups.hpp"

#include <algorithm>

#include "datafile/xf_h5.hpp"
#include "datafile/xf_storage.hpp"

namespace tav {

namespace {

// "a/b" and "a/b/" both give a and b. A path that is empty or starts with '/' gives no parts at
// all, which xfpCreateGroup refuses.
std::vector<std::string> split_path(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t b = 0;
  while (true) {
    std::size_t e = path.find('/', b);
    std::string part = path.substr(b, e == std::string::npos ? std::string::npos : e - b);
    // An empty component ends the walk.
    if (part.empty()) break;
    parts.push_back(part);
    if (e == std::string::npos) break;
    b = e + 1;
  }
  return parts;
}

hid_t create_one(hid_t loc, const std::string& name) {
  PlistH gcpl(H5Pcreate(H5P_GROUP_CREATE));
  // The hint asks HDF5 to start the group's local heap, which holds link names, as small as it
  // can. If the property list could not be made, the group is still created with the defaults.
  if (gcpl.ok()) H5Pset_local_heap_size_hint(gcpl.get(), 1);
  return H5Gcreate2(loc, name.c_str(), H5P_DEFAULT, gcpl.ok() ? gcpl.get() : H5P_DEFAULT, H5P_DEFAULT);
}

// group receives whatever is returned, including 0 for a type mismatch or a negative status, so
// only a value above 0 is an identifier.
xid create_typed(xid parent, std::string_view path, std::string_view type, xid& group) {
  group = xfpCreateGroup(parent, xf_text(path), type);
  return group;
}

// Creates a container of the given type with typed subgroups; XF_FAILURE when any fails.
xid create_with_children(xid parent, std::string_view path, std::string_view type,
                         std::initializer_list<std::pair<const char*, const char*>> children, xid& group) {
  group = XF_FAILURE;
  GroupH top;
  {
    xid g = xfpCreateGroup(parent, xf_text(path), type);
    // Zero counts as failure too: it means that a group of another type already stands at this
    // path.
    if (g <= 0) return XF_FAILURE;
    top.reset(g);
  }
  // Children that already exist with the right type are simply reopened, so a repeated call
  // completes a container that lacks some of them. When one fails, top closes the container, but
  // the groups made so far stay in the file.
  for (const auto& [name, ctype] : children) {
    xid c = xfpCreateGroup(top.get(), name, ctype);
    if (c <= 0) return XF_FAILURE;
    H5Gclose(c);
  }
  group = top.release();
  return group;
}

// State of one search, shared by all levels of the recursion. When counting, count and slot_size
// are results; when listing, slot_size and nslots are limits and the paths go to out.
struct Search {
  std::string type;
  bool list = false;
  int count = 0;
  int slot_size = 0;
  int nslots = 0;
  std::vector<std::string>* out = nullptr;
};

// Depth-first walk in name order. A link or group that cannot be examined is skipped, while a
// negative return from a deeper level ends the whole search.
xid recurse_groups(hid_t g, Search& s) {
  H5G_info_t info;
  herr_t st = H5Gget_info(g, &info);
  if (st < 0) return st;
  for (hsize_t i = 0; i < info.nlinks; ++i) {
    H5L_info_t linfo;
    if (H5Lget_info_by_idx(g, ".", H5_INDEX_NAME, H5_ITER_INC, i, &linfo, H5P_DEFAULT) < 0) continue;
    // Soft and external links are not followed.
    if (linfo.type != H5L_TYPE_HARD) continue;
    H5O_info_t oinfo;
    if (H5Oget_info_by_idx2(g, ".", H5_INDEX_NAME, H5_ITER_INC, i, &oinfo, H5O_INFO_BASIC, H5P_DEFAULT) < 0) continue;
    if (oinfo.type != H5O_TYPE_GROUP) continue;
    ssize_t len = H5Lget_name_by_idx(g, ".", H5_INDEX_NAME, H5_ITER_INC, i, nullptr, 0, H5P_DEFAULT);
    if (len < 0) {
      xfpPushErrorMessage("Error in xfpRecurseCountGroups. The length of a group's name could not be found.");
      return len;
    }
    // The call with a null buffer returned the length without the terminator, hence the extra
    // character.
    std::vector<char> name(static_cast<std::size_t>(len) + 1, '\0');
    H5Lget_name_by_idx(g, ".", H5_INDEX_NAME, H5_ITER_INC, i, name.data(), name.size(), H5P_DEFAULT);
    GroupH member(xf_probe_group(g, name.data()));
    if (!member.ok()) continue;
    std::string type;
    if (xfpReadGroupType(member.get(), type) < 0) {
      // An untyped group is a folder: searched, never a candidate.
      xid r = recurse_groups(member.get(), s);
      if (r < 0) return r;
      continue;
    }
    if (type == s.type) {
      std::string path;
      xfpGetPathName(member.get(), path);
      // Room for the path and its terminator: "Geo/Area" needs 9.
      int need = static_cast<int>(path.size()) + 1;
      if (!s.list) {
        ++s.count;
        s.slot_size = std::max(s.slot_size, need);
      } else {
        // Paths listed before a limit was hit stay in out.
        if (s.slot_size < need || static_cast<int>(s.out->size()) >= s.nslots) return XF_NO_MEMORY;
        s.out->push_back(path);
      }
    }
    // Separate from the match above, so a search for "Generic" reports such a group and then also
    // looks inside it. Groups of other types are not entered, so a typed group nested in a mesh,
    // for instance, is not found.
    if (type == "Generic") {
      xid r = recurse_groups(member.get(), s);
      if (r < 0) return r;
    }
  }
  return 0;
}

// Runs the search from a file (its root) or a group.
xid run_search(xid start, Search& s) {
  H5I_type_t kind = H5Iget_type(start);
  if (kind == H5I_FILE) {
    // The recursion needs a group, so a file identifier is replaced by its root group, whose own
    // type is not tested.
    GroupH root(H5Gopen2(start, "/", H5P_DEFAULT));
    if (!root.ok()) return root.get();
    return recurse_groups(root.get(), s);
  }
  if (kind == H5I_GROUP) return recurse_groups(start, s);
  return XF_FAILURE;
}

}  // namespace

// Returns an open group, 0 when the whole path exists but its last group has another type, or a
// negative status. For "Geo/Area" with neither present, both are created but only Area is typed;
// Geo stays an untyped folder, which the searches walk through.
xid xfpCreateGroup(xid parent, std::string_view path, std::string_view group_type) {
  std::vector<std::string> parts = split_path(std::string(path));
  if (parts.empty()) return XF_FAILURE;
  GroupH current;
  bool created = false;
  for (const std::string& part : parts) {
    hid_t loc = current.ok() ? current.get() : parent;
    hid_t next = xf_probe_group(loc, part);
    if (next < 0) {
      next = create_one(loc, part);
      if (next < 0) return next;
      created = true;
    }
    current.reset(next);  // closes the intermediate group, never the parent
  }
  // Below a new group everything is new, so the flag also tells that the last component was just
  // created and still needs its type.
  if (created) {
    xid st = xfpWriteAttributeString(current.get(), "Grouptype", group_type);
    if (st < 0) return st;
  } else {
    std::string type;
    xid st = xfpReadGroupType(current.get(), type);
    if (st < 0) return st;
    // Here current closes the group, so the caller has nothing to release.
    if (type != group_type) return 0;
  }
  return current.release();
}

xid group_create_generic(xid parent, std::string_view path, xid& group) {
  return create_typed(parent, path, "Generic", group);
}
xid group_create_material_sim(xid parent, std::string_view path, xid& group) {
  return create_typed(parent, path, "Material Simulation", group);
}
xid group_create_station(xid parent, std::string_view path, xid& group) {
  return create_typed(parent, path, "Station", group);
}
xid group_create_grid(xid parent, std::string_view path, xid& group) {
  return create_typed(parent, path, "GRID", group);
}
xid group_create_mesh(xid parent, std::string_view path, xid& group) {
  return create_with_children(parent, path, "MESH", {{"Nodes", "NodeGroup"}, {"Elements", "ElemGroup"}}, group);
}
xid group_create_xsec(xid parent, std::string_view path, xid& group) {
  return create_with_children(parent, path, "XSECS",
                              {{"CrossSectionGeometry", "GeomGroup"},
                               {"LineProperties", "LineGroup"},
                               {"PointProperties", "PointGroup"},
                               {"Profiles", "ProfilesGroup"},
                               {"XSECS", "XSECSGroup"}},
                              group);
}

xid group_open(xid parent, std::string_view path, xid& group) {
  group = H5Gopen2(parent, xf_text(path).c_str(), H5P_DEFAULT);
  return group;
}

xid group_close(xid group) { return H5Gclose(group); }

xid group_open_scalar_child(xid group) { return H5Gopen2(group, "DATASET SCALAR", H5P_DEFAULT); }
xid group_open_vector_child(xid group) { return H5Gopen2(group, "DATASET VECTOR", H5P_DEFAULT); }

// Returns the length without the terminator and with the leading '/'. HDF5 reports 0 for an object
// that has no name, which gives an empty path.
static xid full_path(xid object, std::string& path) {
  ssize_t n = H5Iget_name(object, nullptr, 0);
  if (n < 0) return n;
  std::vector<char> buf(static_cast<std::size_t>(n) + 1, '\0');
  H5Iget_name(object, buf.data(), buf.size());
  path.assign(buf.data());
  return n;
}

// The length counts the leading '/', which group_path leaves out of its text: 9 for "/Geo/Area".
xid group_path_length(xid object, int& length) {
  std::string p;
  xid n = full_path(object, p);
  if (n < 0) return n;
  length = static_cast<int>(n);
  return n;
}

xid group_path(xid object, int length, std::string& text) {
  if (length < 2) return XF_FAILURE;
  std::string p;
  xid n = full_path(object, p);
  if (n < 0) return n;
  // The cut comes before the '/' is dropped, so length must count that character: for "/Geo/Area",
  // 9 gives "Geo/Area" and 5 gives "Geo/".
  p = p.substr(0, static_cast<std::size_t>(length));
  text = p.size() > 1 ? p.substr(1) : std::string();
  return 0;
}

xid xfpGetPathName(xid object, std::string& path) {
  std::string p;
  // The root, whose path is just "/", fails here like an object without a name.
  if (full_path(object, p) < 0 || p.size() <= 1) return XF_FAILURE;
  path = p.substr(1);
  return 0;
}

xid xfpReadGroupType(xid group, std::string& type) { return xfpReadAttributeString(group, "Grouptype", type); }

// A group whose type cannot be read counts as not being of the type.
bool xfpIsGroupOfType(xid group, std::string_view type) {
  std::string t;
  return xfpReadGroupType(group, t) >= 0 && t == type;
}

// The outputs are set only on success; slot_size includes the terminator and is 0 when nothing
// matches.
xid xfpCountGroupsOfType(xid start, std::string_view type, int& count, int& slot_size) {
  Search s;
  s.type = std::string(type);
  xid st = run_search(start, s);
  if (st < 0) return st;
  count = s.count;
  slot_size = s.slot_size;
  return 1;
}

// slot_size is compared with the path from the root, before the start group's part is removed
// below, so it should come from xfpCountGroupsOfType and not from the shorter relative paths.
xid xfpListGroupsOfType(xid start, std::string_view type, int nslots, int slot_size, std::vector<std::string>& paths) {
  Search s;
  s.type = std::string(type);
  s.list = true;
  s.nslots = nslots;
  s.slot_size = slot_size;
  paths.clear();
  s.out = &paths;
  xid st = run_search(start, s);
  // Paths relative to a start group: its own path and the '/' after it are removed.
  std::string base;
  // With start group "Geo", "Geo/Area" becomes "Area". For a file or its root group nothing is
  // removed, as the paths are already relative to the root.
  if (H5Iget_type(start) == H5I_GROUP && xfpGetPathName(start, base) >= 0) {
    std::string prefix = base + "/";
    for (std::string& p : paths)
      if (p.compare(0, prefix.size(), prefix) == 0) p.erase(0, prefix.size());
  }
  return st < 0 ? st : 1;
}

#define XF_TYPED_SEARCH(suffix, type)                                                          \
  xid group_count_##suffix(xid start, int& count, int& slot_size) {                            \
    return xfpCountGroupsOfType(start, type, count, slot_size);                                \
  }                                                                                            \
  xid group_paths_##suffix(xid start, int nslots, int slot_size, std::vector<std::string>& paths) { \
    return xfpListGroupsOfType(start, type, nslots, slot_size, paths);                         \
  }

// The type texts are compared exactly, so they must stay equal to those written on creation, such
// as "GRID" in group_create_grid.
XF_TYPED_SEARCH(meshes, "MESH")
XF_TYPED_SEARCH(grids, "GRID")
XF_TYPED_SEARCH(xsecs, "XSECS")
XF_TYPED_SEARCH(geompaths, "GEOMETRIC PATHS")
XF_TYPED_SEARCH(scalar_dsets, "DATASET SCALAR")
XF_TYPED_SEARCH(vector_dsets, "DATASET VECTOR")
XF_TYPED_SEARCH(stations, "Station")

#undef XF_TYPED_SEARCH

}  // namespace tav
