// Owning handles of an open model data file and of an open group: each closes what it holds when
// it goes out of scope (also when a fatal error unwinds) and carries the file name and the group
// path, so that a caller's message can name the file and the dataset. They move but do not copy.
// The openers return the library's status like every other call, and leave the handle empty
// (identifier -1) when they fail; the handle still carries the name and path it was asked for.
// Closing a file closes everything still open in it, so a group handle is declared after (and so
// released before) the handle of its file.
#pragma once
#include <string>
#include <string_view>

#include "datafile/xf_frame.hpp"

namespace tav {

class DataFile {
 public:
  DataFile() = default;
  ~DataFile() { close(); }
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;
  DataFile(DataFile&& o) noexcept;
  DataFile& operator=(DataFile&& o) noexcept;

  xid id() const { return id_; }
  bool is_open() const { return id_ >= 0; }
  // The file name without trailing blanks.
  const std::string& file() const { return file_; }
  // Closes the file now; the status of the close, 0 when nothing was open. The name stays.
  xid close();

 private:
  friend xid datafile_open(std::string_view name, bool read_only, DataFile& file);
  friend xid datafile_create(std::string_view name, bool overwrite, DataFile& file);
  xid id_ = -1;
  std::string file_;
};

class DataGroup {
 public:
  DataGroup() = default;
  ~DataGroup() { close(); }
  DataGroup(const DataGroup&) = delete;
  DataGroup& operator=(const DataGroup&) = delete;
  DataGroup(DataGroup&& o) noexcept;
  DataGroup& operator=(DataGroup&& o) noexcept;

  xid id() const { return id_; }
  bool is_open() const { return id_ >= 0; }
  // The name of the file that holds the group, without trailing blanks.
  const std::string& file() const { return file_; }
  // The group's path from the file root, without trailing blanks.
  const std::string& path() const { return path_; }
  // Closes the group now; the status of the close, 0 when nothing was open. Names stay.
  xid close();

 private:
  friend xid group_open(const DataFile& parent, std::string_view path, DataGroup& group);
  friend xid group_open(const DataGroup& parent, std::string_view path, DataGroup& group);
  friend xid coords_group_open(const DataFile& parent, DataGroup& group);
  friend xid coords_group_open(const DataGroup& parent, DataGroup& group);
  // Closes what the handle holds and opens the group at path below parent (the coordinates
  // group when coordinates is set); the handle takes the file name and the joined path.
  xid open_below(xid parent, const std::string& file, const std::string& parent_path, std::string_view path,
                 bool coordinates);
  xid id_ = -1;
  std::string file_, path_;
};

// Opens and checks the file as datafile_open does; the handle's previous file is closed first.
xid datafile_open(std::string_view name, bool read_only, DataFile& file);
// Creates the file as datafile_create does; the handle's previous file is closed first.
xid datafile_create(std::string_view name, bool overwrite, DataFile& file);

// Opens the group at path below the file root or below another group (its path then extends
// the parent's); the handle's previous group is closed first.
xid group_open(const DataFile& parent, std::string_view path, DataGroup& group);
xid group_open(const DataGroup& parent, std::string_view path, DataGroup& group);

// Opens the "Coordinates" group below the file root or below a group.
xid coords_group_open(const DataFile& parent, DataGroup& group);
xid coords_group_open(const DataGroup& parent, DataGroup& group);

}  // namespace tav
