#include "datafile/xf_files.hpp"

#include <filesystem>
#include <system_error>
#include <utility>

#include "datafile/xf_driver.hpp"
#include "datafile/xf_h5.hpp"
#include "datafile/xf_props.hpp"
#include "datafile/xf_storage.hpp"

namespace tav {

namespace {

// File-access list with the strong close degree: closing the file closes everything in it. A
// file opened to be written goes through the ordered driver, so a process killed while it
// writes leaves the file's earlier state readable.
hid_t access_list(bool in_memory, bool ordered, herr_t& status) {
  status = 0;
  hid_t fapl = H5Pcreate(H5P_FILE_ACCESS);
  if (fapl < 0) {
    status = static_cast<herr_t>(fapl);
    return fapl;
  }
  H5Pset_fclose_degree(fapl, H5F_CLOSE_STRONG);
  if (in_memory) {
    status = H5Pset_fapl_core(fapl, 10000, 0);
    if (status < 0) {
      H5Pclose(fapl);
      return -1;
    }
  }
  if (ordered) {
    const hid_t driver = xf_ordered_driver();
    status = driver < 0 ? static_cast<herr_t>(driver) : H5Pset_driver(fapl, driver, nullptr);
    if (status < 0) {
      H5Pclose(fapl);
      return -1;
    }
  }
  return fapl;
}

void start_file_operation() {
  xf_ensure_init();
  xfpClearErrorStore();
  xf_install_error_walker();
}

xid create_file(std::string_view name, bool overwrite, bool in_memory, xid& file) {
  file = -1;
  start_file_operation();
  herr_t st = 0;
  PlistH fapl(access_list(in_memory, false, st));
  if (!fapl.ok()) return st < 0 ? st : fapl.get();
  H5check();
  std::string fn = xf_text(name);
  hid_t f = H5Fcreate(fn.c_str(), overwrite ? H5F_ACC_TRUNC : H5F_ACC_EXCL, H5P_DEFAULT, fapl.get());
  fapl.reset();
  file = f;
  if (f < 0) return f;
  xid s = xfpWriteDsetString(f, "File Type", "Xmdf");
  if (s >= 0) {
    float version = XF_LIB_VERSION;
    s = prop_write_float(f, "File Version", 1, std::span<const float>(&version, 1), -1);
  }
  if (s < 0) {
    H5Fclose(f);
    file = -1;
    return s;
  }
  return f;
}

}  // namespace

xid datafile_create(std::string_view name, bool overwrite, xid& file) {
  return create_file(name, overwrite, false, file);
}

xid datafile_create_in_memory(std::string_view name, xid& file) { return create_file(name, true, true, file); }

xid datafile_open(std::string_view name, bool read_only, xid& file) {
  file = -1;
  start_file_operation();
  std::string fn = xf_text(name);
  // Only a regular file can be a model data file: a pipe or a device would block or never end.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fn, ec)) return XF_NOT_HDF5;
  if (H5Fis_hdf5(fn.c_str()) <= 0) return XF_NOT_HDF5;
  herr_t st = 0;
  PlistH fapl(access_list(false, !read_only, st));
  if (!fapl.ok()) return st < 0 ? st : fapl.get();
  H5check();
  hid_t f = H5Fopen(fn.c_str(), read_only ? H5F_ACC_RDONLY : H5F_ACC_RDWR, fapl.get());
  fapl.reset();
  // A file HDF5 refuses to open (locked, no permission) cannot show its identification.
  if (f < 0) return XF_NOT_XMDF;
  std::string type;
  if (xfpReadDsetString(f, "File Type", type) < 0 || type != "Xmdf") {
    H5Fclose(f);
    return XF_NOT_XMDF;
  }
  file = f;
  return f;
}

namespace {
bool close_failed = false;
}  // namespace

void xf_note_close_failure() { close_failed = true; }

bool xf_take_close_failure() { return std::exchange(close_failed, false); }

xid datafile_close(xid file) {
  // Everything still cached for the file goes out first, so a failed write is seen here.
  unsigned intent = 0;
  const bool writable = H5Fget_intent(file, &intent) >= 0 && (intent & H5F_ACC_RDWR) != 0;
  const herr_t flushed = writable ? H5Fflush(file, H5F_SCOPE_LOCAL) : 0;
  const herr_t closed = H5Fclose(file);
  const bool lost = xf_take_close_failure();
  // What the file's writes left on HDF5's free lists (the many small records of its chunk
  // index, dataspaces and selections) goes back to the allocator, instead of staying held
  // until the next write of another dataset.
  H5garbage_collect();
  if (closed < 0) return closed;
  if (flushed < 0) return flushed;
  return lost ? -1 : closed;
}

xid datafile_lib_version(float& version) {
  version = XF_LIB_VERSION;
  return 1;
}

xid datafile_file_version(xid file, float& version) {
  return prop_read_float(file, "File Version", 1, std::span<float>(&version, 1));
}

}  // namespace tav
