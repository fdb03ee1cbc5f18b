/*
 * Moves, closes and fills the owning handles of files and groups. The openers call the library's
 * identifier overloads with a local xid and store it only when the call succeeds, while the name
 * and path are recorded either way. The four group openers all go through open_below, which
 * differs from the file openers in order: it opens the new group first and closes the old one
 * afterwards.
 */
#include "datafile/xf_handles.hpp"

#include <utility>

#include "datafile/xf_coords.hpp"
#include "datafile/xf_files.hpp"
#include "datafile/xf_groups.hpp"
#include "datafile/xf_h5.hpp"

namespace tav {

namespace {

// The path of a group opened at path below a group at parent_path. A path from the root (a
// leading "/") stays as given.
std::string joined_path(const std::string& parent_path, const std::string& path) {
  // An empty parent path stands for the file root, so "A" stays "A"; below "A", "B" becomes "A/B".
  if (parent_path.empty() || (!path.empty() && path.front() == '/')) return path;
  if (parent_path.back() == '/') return parent_path + path;
  return parent_path + "/" + path;
}

}  // namespace

// The source is left with -1, so its destructor closes nothing.
DataFile::DataFile(DataFile&& o) noexcept : id_(std::exchange(o.id_, -1)), file_(std::exchange(o.file_, {})) {}

DataFile& DataFile::operator=(DataFile&& o) noexcept {
  // Without this test a self-assignment would close the handle's own file.
  if (this != &o) {
    close();
    id_ = std::exchange(o.id_, -1);
    file_ = std::exchange(o.file_, {});
  }
  return *this;
}

xid DataFile::close() {
  if (id_ < 0) return 0;
  // The identifier is cleared before the close runs, so even after a failed close the destructor
  // does not try it again.
  return datafile_close(std::exchange(id_, -1));
}

DataGroup::DataGroup(DataGroup&& o) noexcept
    : id_(std::exchange(o.id_, -1)), file_(std::exchange(o.file_, {})), path_(std::exchange(o.path_, {})) {}

DataGroup& DataGroup::operator=(DataGroup&& o) noexcept {
  if (this != &o) {
    close();
    id_ = std::exchange(o.id_, -1);
    file_ = std::exchange(o.file_, {});
    path_ = std::exchange(o.path_, {});
  }
  return *this;
}

xid DataGroup::close() {
  if (id_ < 0) return 0;
  return group_close(std::exchange(id_, -1));
}

xid DataGroup::open_below(xid parent, const std::string& file, const std::string& parent_path, std::string_view path,
                          bool coordinates) {
  // Opened before the handle lets go of what it holds: the parent may be this very group.
  std::string opened_file = file;
  std::string opened_path = joined_path(parent_path, xf_text(path));
  xid g = -1;
  const xid st = coordinates ? coords_group_open(parent, g) : group_open(parent, path, g);
  close();
  file_ = std::move(opened_file);
  path_ = std::move(opened_path);
  // close() has left id_ at -1, so a failed open leaves the handle empty.
  if (st >= 0 && g >= 0) id_ = g;
  return st;
}

xid datafile_open(std::string_view name, bool read_only, DataFile& file) {
  file.close();
  // close() keeps file_, and xf_text copies before the assignment, so name may be a view of this
  // handle's own file name.
  file.file_ = xf_text(name);
  xid f = -1;
  const xid st = datafile_open(file.file_, read_only, f);
  if (st >= 0 && f >= 0) file.id_ = f;
  return st;
}

xid datafile_create(std::string_view name, bool overwrite, DataFile& file) {
  file.close();
  file.file_ = xf_text(name);
  xid f = -1;
  const xid st = datafile_create(file.file_, overwrite, f);
  if (st >= 0 && f >= 0) file.id_ = f;
  return st;
}

xid group_open(const DataFile& parent, std::string_view path, DataGroup& group) {
  return group.open_below(parent.id(), parent.file(), std::string(), path, false);
}

xid group_open(const DataGroup& parent, std::string_view path, DataGroup& group) {
  return group.open_below(parent.id(), parent.file(), parent.path(), path, false);
}

xid coords_group_open(const DataFile& parent, DataGroup& group) {
  // The name here only feeds the recorded path; the coordinates call itself takes no path.
  return group.open_below(parent.id(), parent.file(), std::string(), "Coordinates", true);
}

xid coords_group_open(const DataGroup& parent, DataGroup& group) {
  return group.open_below(parent.id(), parent.file(), parent.path(), "Coordinates", true);
}

}  // namespace tav
