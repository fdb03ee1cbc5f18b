// Multiple-dataset containers: opening or creating them in a file, their identifier, and the
// container of a mesh or grid.
#include "datafile/xf_multi.hpp"

#include <filesystem>

#include "datafile/xf_files.hpp"
#include "datafile/xf_groups.hpp"
#include "datafile/xf_h5.hpp"
#include "datafile/xf_props.hpp"
#include "datafile/xf_storage.hpp"

namespace tav {

namespace {

constexpr const char* kMulti = "MULTI DATASETS";

// Reads one identifier text of at most XF_GUID_LENGTH characters stored at name.
xid read_guid_at(xid group, const char* name, std::string& guid) {
  std::vector<std::string> t;
  xid st = prop_read_string(group, name, 1, XF_GUID_LENGTH + 1, t);
  if (st >= 0) guid = t[0];
  return st;
}

}  // namespace

xid multi_group_create(xid parent, std::string_view path, std::string_view guid, xid& group) {
  xid g = xfpCreateGroup(parent, xf_text(path), kMulti);
  group = g;
  if (g < 0) return g;
  if (g == 0) return XF_FAILURE;  // a group of another type is there
  xid st = xfpWriteDsetString(g, "Guid", xf_text(guid));
  if (st < 0) {
    H5Gclose(g);
    group = XF_FAILURE;
  }
  return st;
}

xid multi_read_guid(xid group, std::string& guid) { return read_guid_at(group, "Guid", guid); }

xid group_count_multi(xid start, int& count, int& slot_size) {
  return xfpCountGroupsOfType(start, kMulti, count, slot_size);
}

xid group_paths_multi(xid start, int nslots, int slot_size, std::vector<std::string>& paths) {
  return xfpListGroupsOfType(start, kMulti, nslots, slot_size, paths);
}

xid multi_open(std::string_view file_name, std::string_view path, std::string_view subgroup, std::string_view guid,
               int mode, xid& file, xid& group) {
  return multi_open_ex(file_name, path, subgroup, guid, mode, false, file, group);
}

xid multi_open_ex(std::string_view file_name, std::string_view path, std::string_view subgroup, std::string_view guid,
                  int mode, bool in_memory, xid& file, xid& group) {
  const std::string cpath = xf_text(path), sub = xf_text(subgroup), id = xf_text(guid);
  auto create = [&](xid& f) {
    return in_memory ? datafile_create_in_memory(file_name, f) : datafile_create(file_name, true, f);
  };

  // 1. The file.
  xid f = -1;
  bool file_created = false;
  if (mode == XF_MULTI_CREATE) {
    xid st = create(f);
    if (st < 0) return st;
    file_created = true;
  } else if (xid opened = datafile_open(file_name, false, f); opened < 0) {
    // Only a missing file is created: a file that is there but does not open as a model data
    // file (another format, locked) is someone's data and is left alone.
    std::error_code ec;
    if (std::filesystem::exists(xf_text(file_name), ec)) return opened;
    xid st = create(f);
    if (st < 0) return st;
    file_created = true;
  }
  auto give_up = [&](hid_t container) {
    if (container > 0) H5Gclose(container);
    datafile_close(f);
    return XF_FAILURE;
  };

  // 2. The container: an existing one must belong to the same mesh or grid.
  hid_t c = -1;
  bool container_created = false;
  if (!file_created) c = xf_probe_group(f, cpath);
  if (c > 0) {
    std::string stored;
    if (!xfpIsGroupOfType(c, kMulti) || multi_read_guid(c, stored) < 0 || stored != id) return give_up(c);
  } else {
    xid g = -1;
    if (multi_group_create(f, cpath, id, g) < 0 || g <= 0) return give_up(-1);
    c = g;
    container_created = true;
  }

  // 3. No sub-group: the container itself.
  if (sub.empty()) {
    if (mode == XF_MULTI_EMPTY && !container_created) {
      if (xfpDeleteGroupMembers(c) < 0 || xfpWriteDsetString(c, "Guid", id) < 0) return give_up(c);
    }
    file = f;
    group = c;
    return 1;
  }

  // 4. The sub-group: kept when it is already there, created as a "Generic" group otherwise.
  hid_t s = -1;
  if (!file_created && !container_created) {
    s = xf_probe_group(c, sub);
    if (s >= 0 && mode == XF_MULTI_EMPTY && xfpDeleteGroupMembers(s) < 0) {
      H5Gclose(s);
      return give_up(c);
    }
  }
  if (s < 0) {
    xid g = -1;
    if (group_create_generic(c, sub, g) <= 0) return give_up(c);
    s = g;
  }
  H5Gclose(c);
  file = f;
  group = s;
  return 1;
}

xid multi_datasets_group(xid group, xid& id) {
  if (!xfpIsGroupOfType(group, "MESH") && !xfpIsGroupOfType(group, "GRID")) return XF_FAILURE;
  hid_t d = xf_probe_group(group, "Datasets");
  if (d < 0) {
    // The container takes the identifier of its mesh or grid when that has one.
    std::string guid;
    bool has_guid = false;
    {
      DsetH probe(xf_probe_dataset(group, "PROPERTIES/Guid"));
      has_guid = probe.ok() && read_guid_at(group, "PROPERTIES/Guid", guid) >= 0;
    }
    xid g = -1;
    if (has_guid) {
      if (multi_group_create(group, "Datasets", guid, g) < 0) g = XF_FAILURE;
    } else {
      g = xfpCreateGroup(group, "Datasets", kMulti);
    }
    d = g > 0 ? g : XF_FAILURE;
  }
  id = d;
  return d;
}

}  // namespace tav
