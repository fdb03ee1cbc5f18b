#include "datafile/xf_frame.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/fixfmt.hpp"
#include "datafile/xf_h5.hpp"

namespace tav {

namespace {
XfMessageSink message_sink = nullptr;
}

void xf_set_message_sink(XfMessageSink sink) { message_sink = sink; }

void xf_message(std::string_view text) {
  if (message_sink) {
    message_sink(text);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

DatafileVars datafile;

// ---------------------------------------------------------------------------------------------
// Initialisation and close-down

// Bytes HDF5 may keep on all its free lists of one kind, and on each single list.
constexpr int kFreeListGlobal = 256 * 1024;
constexpr int kFreeListEach = 64 * 1024;

static void set_storage_types(bool big_endian) {
  H5open();
  // HDF5 keeps the blocks it frees on lists of its own for reuse, without bound by default. The
  // large ones (a chunk of a whole-grid step, its filter buffer) would stay held between output
  // writes and add up across the sizes of the datasets written; small limits send them back to
  // the allocator, where the next write (or the model) can reuse the memory.
  H5set_free_list_limits(kFreeListGlobal, kFreeListEach, kFreeListGlobal, kFreeListEach, kFreeListGlobal,
                         kFreeListEach);
  datafile.float_type = big_endian ? H5T_IEEE_F32BE : H5T_IEEE_F32LE;
  datafile.double_type = big_endian ? H5T_IEEE_F64BE : H5T_IEEE_F64LE;
  datafile.initialised = true;
  // HDF5's own console printing is replaced by the store from the start.
  xf_install_error_walker();
}

xid datafile_lib_init() {
  set_storage_types(false);
  return 0;
}

xid datafile_init_byte_order(int big_endian) {
  set_storage_types(big_endian != 0);
  return 0;
}

void xf_ensure_init() {
  if (!datafile.initialised) set_storage_types(false);
}

void datafile_lib_close_explicitly() { H5dont_atexit(); }

xid datafile_lib_close() {
  H5close();
  // The predefined type identifiers die with the library; a later use initialises again.
  datafile.initialised = false;
  datafile.float_type = -1;
  datafile.double_type = -1;
  return 0;
}

xid datafile_float_type() {
  xf_ensure_init();
  return datafile.float_type;
}

xid datafile_double_type() {
  xf_ensure_init();
  return datafile.double_type;
}

std::int64_t datafile_held_free_bytes() {
  xf_ensure_init();
  std::size_t reg = 0, arr = 0, blk = 0, fac = 0;
  if (H5get_free_list_sizes(&reg, &arr, &blk, &fac) < 0) return -1;
  return static_cast<std::int64_t>(reg + arr + blk + fac);
}

std::int64_t datafile_get_read_block_size() { return datafile.read_block_size; }

xid datafile_set_read_block_size(std::int64_t size) {
  if (size < 1) {
    xfpPushErrorMessage(fmt::format("Error: read block size {} refused; it must be at least 1", size));
    return XF_FAILURE;
  }
  datafile.read_block_size = size;
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Error store

void xfpPushErrorMessage(std::string_view message) {
  if (!datafile.store_exists) {
    datafile.errors.clear();
    datafile.errors.reserve(XF_ERROR_SLOTS);
    datafile.store_exists = true;
  }
  if (static_cast<int>(datafile.errors.size()) >= XF_ERROR_SLOTS) return;
  datafile.errors.emplace_back(message.substr(0, XF_ERROR_LENGTH - 1));
}

void xfpClearErrorStore() {
  datafile.errors.clear();
  datafile.errors.shrink_to_fit();
  datafile.store_exists = false;
}

xid datafile_error_count(int& count) {
  count = static_cast<int>(datafile.errors.size());
  return count;
}

xid datafile_error_messages(int count, std::vector<std::string>& messages) {
  if (!datafile.store_exists || count != static_cast<int>(datafile.errors.size())) return XF_FAILURE;
  messages.assign(datafile.errors.begin(), datafile.errors.end());
  return 1;
}

std::string datafile_system_reason() {
  constexpr std::string_view key = "errno = ";
  for (auto it = datafile.errors.rbegin(); it != datafile.errors.rend(); ++it) {
    const std::size_t at = it->find(key);
    if (at == std::string::npos) continue;
    const int code = std::atoi(it->c_str() + at + key.size());
    if (code > 0) return std::strerror(code);
  }
  return {};
}

static std::string h5_message_text(hid_t msg) {
  char buf[256] = {0};
  H5E_type_t type;
  if (H5Eget_msg(msg, &type, buf, sizeof buf) < 0) return "";
  return buf;
}

// Stores three messages per entry of HDF5's error stack, innermost first. Texts from HDF5 are
// passed as arguments of the formats, never as formats.
static herr_t xfp_error_entry(unsigned n, const H5E_error2_t* err, void*) {
  const char* file = err->file_name ? err->file_name : "";
  const char* func = err->func_name ? err->func_name : "";
  const char* desc = err->desc ? err->desc : "";
  xfpPushErrorMessage(fmt::format("{:{}}#{:03d}: {} line {} in {}(): {}\n", "", 2, n, file, err->line, func, desc));
  xfpPushErrorMessage(fmt::format("{:{}}major({:02d}): {}\n", "", 4, static_cast<long long>(err->maj_num),
                                  h5_message_text(err->maj_num)));
  xfpPushErrorMessage(fmt::format("{:{}}minor({:02d}): {}\n", "", 4, static_cast<long long>(err->min_num),
                                  h5_message_text(err->min_num)));
  return 0;
}

static herr_t xfpErrorWalker(hid_t estack, void*) {
  H5Ewalk2(estack, H5E_WALK_UPWARD, xfp_error_entry, nullptr);
  return 0;
}

void xf_install_error_walker() { H5Eset_auto2(H5E_DEFAULT, xfpErrorWalker, nullptr); }

// ---------------------------------------------------------------------------------------------
// Open objects of a file

xid datafile_open_object_count(xid file, int& count) {
  ssize_t n = H5Fget_obj_count(file, H5F_OBJ_ALL);
  if (n < 0) return n;
  count = static_cast<int>(n);
  return n;
}

xid datafile_open_object_list(xid file, int count, std::vector<OpenObjectRec>& objects) {
  if (count < 0) return XF_OBJ_COUNT_CHANGED;
  std::vector<hid_t> ids(static_cast<std::size_t>(count) + 1);
  // Asking for one more than expected shows whether objects were added meanwhile.
  ssize_t n = H5Fget_obj_ids(file, H5F_OBJ_ALL, ids.size(), ids.data());
  if (n != count) return XF_OBJ_COUNT_CHANGED;
  objects.assign(static_cast<std::size_t>(count), OpenObjectRec{});
  for (int i = 0; i < count; ++i) {
    OpenObjectRec& r = objects[static_cast<std::size_t>(i)];
    r.id = ids[static_cast<std::size_t>(i)];
    char name[512] = {0};
    if (H5Iget_name(r.id, name, sizeof name) < 0) name[0] = '\0';
    r.name = name;
    H5I_type_t t = H5Iget_type(r.id);
    if (t == H5I_BADID) return XF_OBJ_KIND_UNKNOWN;
    r.kind = static_cast<int>(t);
  }
  return 1;
}

xid datafile_close_all(xid file) {
  int count = 0;
  if (datafile_open_object_count(file, count) < 0) return XF_OBJ_COUNT_CHANGED;
  if (count > 0) {
    std::vector<OpenObjectRec> objects;
    xid st = datafile_open_object_list(file, count, objects);
    if (st < 0) return st;
    // Objects inside the files first, the files last: closing a file with the strong close
    // degree would already close its objects and leave stale identifiers in the list.
    for (const OpenObjectRec& r : objects) {
      switch (r.kind) {
        case H5I_GROUP: H5Gclose(r.id); break;
        case H5I_DATATYPE: H5Tclose(r.id); break;
        case H5I_DATASPACE: H5Sclose(r.id); break;
        case H5I_DATASET: H5Dclose(r.id); break;
        case H5I_ATTR: H5Aclose(r.id); break;
        default: break;
      }
    }
    for (const OpenObjectRec& r : objects)
      if (r.kind == H5I_FILE) H5Fclose(r.id);
  }
  xfpClearErrorStore();
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Shared tools

std::string xf_text(std::string_view s) { return rtrim(s); }

hid_t xf_probe_dataset(hid_t loc, const std::string& name) {
  ErrorsOff quiet;
  return H5Dopen2(loc, name.c_str(), H5P_DEFAULT);
}

hid_t xf_probe_group(hid_t loc, const std::string& name) {
  ErrorsOff quiet;
  return H5Gopen2(loc, name.c_str(), H5P_DEFAULT);
}

hid_t xf_probe_attribute(hid_t obj, const std::string& name) {
  ErrorsOff quiet;
  return H5Aopen(obj, name.c_str(), H5P_DEFAULT);
}

hid_t xf_string_type(std::size_t size) {
  hid_t t = H5Tcopy(H5T_C_S1);
  if (t < 0) return t;
  if (H5Tset_size(t, std::max<std::size_t>(size, 1)) < 0 || H5Tset_strpad(t, H5T_STR_NULLTERM) < 0) {
    H5Tclose(t);
    return -1;
  }
  return t;
}

int xf_space_info(hid_t space, std::vector<hsize_t>& dims, std::vector<hsize_t>& maxdims) {
  if (space < 0) return -1;
  if (H5Sis_simple(space) <= 0) return -1;
  int rank = H5Sget_simple_extent_ndims(space);
  if (rank < 0) return rank;
  dims.assign(static_cast<std::size_t>(rank), 0);
  maxdims.assign(static_cast<std::size_t>(rank), 0);
  if (rank > 0 && H5Sget_simple_extent_dims(space, dims.data(), maxdims.data()) < 0) return -1;
  return rank;
}

bool xf_fits(std::size_t need, std::size_t have, std::string_view routine, std::string_view name) {
  if (need <= have) return true;
  xfpPushErrorMessage(fmt::format("Error in {}: {} values of \"{}\" do not fit a buffer of {}", routine, need,
                                  name, have));
  return false;
}

}  // namespace tav
