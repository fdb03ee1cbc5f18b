// Model data files: creation with the identification datasets "File Type" = "Xmdf" and
// "File Version" = 2.0 at the root, opening with the identification check, closing, and the
// version queries. File names are taken without trailing blanks.
#pragma once
#include <string_view>

#include "datafile/xf_frame.hpp"

namespace tav {

inline constexpr float XF_LIB_VERSION = 2.0f;

// Creates the file (overwrite: an existing file is emptied; otherwise it makes the creation
// fail). Returns the file identifier, also in file, or a negative status (file then -1 or
// HDF5's negative result).
xid datafile_create(std::string_view name, bool overwrite, xid& file);
// As datafile_create with overwrite, but the file lives in memory only.
xid datafile_create_in_memory(std::string_view name, xid& file);
// Opens and checks the file: XF_NOT_HDF5 when it is no HDF5 file (or missing), XF_NOT_XMDF when
// HDF5 refuses it or its "File Type" is not "Xmdf" (the file is then closed and file is -1).
xid datafile_open(std::string_view name, bool read_only, xid& file);
// Closes the file and, with the strong close degree, everything still open in it.
xid datafile_close(xid file);
xid datafile_lib_version(float& version);
xid datafile_file_version(xid file, float& version);

// Test hook of the writes of files opened to be written: from now on only `count` more writes
// reach the disk and the rest are dropped, as if the process were killed there (negative: no
// limit); and the count of writes issued since the hook was last set.
void datafile_test_keep_writes(long count);
long datafile_test_writes_issued();

}  // namespace tav
