// Attribute helpers of the storage layer: one-dimensional attributes of texts, integers and
// reals on files, groups and datasets.
#include <fmt/format.h>

#include <cstring>

#include "datafile/xf_h5.hpp"
#include "datafile/xf_storage.hpp"

namespace tav {

namespace {

// HDF5 takes C strings, and a string_view need not end in NUL, so the name is copied. A temporary
// made inside a call's arguments lives until that call returns, which keeps S(name).c_str() valid
// there.
std::string S(std::string_view s) { return std::string(s); }

// Checks an open attribute: class want (else XF_WRONG_CLASS), a simple one-dimensional space
// (else XF_SPACE_NOT_SIMPLE) of exactly count elements (else XF_WRONG_SIZE).
xid check_numeric(hid_t a, H5T_class_t want, int count) {
  TypeH t(H5Aget_type(a));
  if (!t.ok()) return t.get();
  // Only the class is compared, not size or sign: a 64-bit integer attribute passes as
  // H5T_INTEGER, and H5Aread later converts it to the memory type.
  if (H5Tget_class(t.get()) != want) return XF_WRONG_CLASS;
  SpaceH sp(H5Aget_space(a));
  std::vector<hsize_t> dims, maxdims;
  if (xf_space_info(sp.get(), dims, maxdims) != 1) return XF_SPACE_NOT_SIMPLE;
  // The sign is tested before the cast, since -1 would turn into a huge unsigned size.
  if (count < 0 || dims[0] != static_cast<hsize_t>(count)) return XF_WRONG_SIZE;
  return 1;
}

// H5Aread takes no buffer length and writes the whole attribute, so the element count is first
// pinned to count and count then compared with have, the elements the caller's buffer holds.
// Success gives H5Aread's status, not the 1 of check_numeric.
xid read_numeric(hid_t a, H5T_class_t want, int count, hid_t memtype, void* buf, std::size_t have,
                 std::string_view routine, std::string_view name) {
  xid st = check_numeric(a, want, count);
  if (st < 0) return st;
  if (!xf_fits(static_cast<std::size_t>(count), have, routine, name)) return XF_NO_MEMORY;
  return H5Aread(a, memtype, buf);
}

// Creates a one-dimensional attribute of count elements of the file type and writes it.
xid create_and_write(hid_t obj, const std::string& name, hid_t file_type, hid_t mem_type, int count, const void* buf) {
  if (count < 1) return XF_WRONG_SIZE;
  hsize_t n = static_cast<hsize_t>(count);
  SpaceH sp(H5Screate_simple(1, &n, nullptr));
  if (!sp.ok()) return sp.get();
  // H5Acreate2 fails on a name the object already has, so a caller that wants to overwrite must
  // look for the attribute first.
  AttrH a(H5Acreate2(obj, name.c_str(), file_type, sp.get(), H5P_DEFAULT, H5P_DEFAULT));
  if (!a.ok()) return a.get();
  return H5Awrite(a.get(), mem_type, buf);
}

}  // namespace

// The answer is in exists alone; the status is 1 whether or not the probe opens the attribute.
xid xfpDoesAttributeExist(xid object, std::string_view name, bool& exists) {
  AttrH a(xf_probe_attribute(object, S(name)));
  exists = a.ok();
  return 1;
}

xid xfpReadAttributeString(xid object, std::string_view name, int count, std::vector<std::string>& texts) {
  AttrH a(xf_probe_attribute(object, S(name)));
  if (!a.ok()) return a.get();
  TypeH ft(H5Aget_type(a.get()));
  if (!ft.ok()) return ft.get();
  if (H5Tget_class(ft.get()) != H5T_STRING) return XF_WRONG_CLASS;
  SpaceH sp(H5Aget_space(a.get()));
  if (!sp.ok() || H5Sis_simple(sp.get()) <= 0) return XF_SPACE_NOT_SIMPLE;
  int rank = H5Sget_simple_extent_ndims(sp.get());
  hssize_t n = H5Sget_simple_extent_npoints(sp.get());
  // A scalar space counts as one text, which the numeric readers do not accept. With rank 1 the
  // count must match exactly: 3 stored texts and count 2 are refused.
  bool shape_ok = (rank == 0 && count == 1) || (rank == 1 && count >= 0 && n == count);
  if (!shape_ok) return XF_WRONG_SIZE;
  // Refusals above leave texts as it was; from here on it holds count entries, which stay empty if
  // the read fails.
  texts.assign(static_cast<std::size_t>(count), std::string());
  if (count == 0) return 0;
  if (H5Tis_variable_str(ft.get()) > 0) {
    // Texts of variable length, as some other producers write them.
    TypeH mt(H5Tcopy(H5T_C_S1));
    // With H5T_VARIABLE each element in memory is a char pointer to a string that HDF5 allocates
    // during the read.
    H5Tset_size(mt.get(), H5T_VARIABLE);
    std::vector<char*> p(static_cast<std::size_t>(count), nullptr);
    herr_t st = H5Aread(a.get(), mt.get(), p.data());
    if (st < 0) return st;
    for (std::size_t i = 0; i < p.size(); ++i) {
      texts[i] = p[i] ? p[i] : "";
      // The string came from HDF5's allocator, so it must go back through H5free_memory once
      // copied.
      if (p[i]) H5free_memory(p[i]);
    }
    return st;
  }
  // One byte more than stored leaves room for a NUL after a text that fills its element. For
  // stored size 8 and count 3, size is 9, the buffer has 28 bytes and the texts start at 0, 9 and
  // 18.
  std::size_t size = H5Tget_size(ft.get()) + 1;
  TypeH mt(xf_string_type(size));
  std::vector<char> buf(size * static_cast<std::size_t>(count) + 1, '\0');
  herr_t st = H5Aread(a.get(), mt.get(), buf.data());
  if (st < 0) return st;
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
    const char* b = buf.data() + i * size;
    // The length search stops at the element's end, so it cannot run into the next text.
    texts[i].assign(b, strnlen(b, size));
  }
  return st;
}

xid xfpReadAttributeString(xid object, std::string_view name, std::string& text) {
  std::vector<std::string> t;
  xid st = xfpReadAttributeString(object, name, 1, t);
  // A successful read with count 1 leaves exactly one entry; on failure the caller's text is
  // unchanged.
  if (st >= 0) text = t[0];
  return st;
}

xid xfpReadAttributeInt(xid object, std::string_view name, int count, std::span<std::int32_t> values) {
  AttrH a(H5Aopen(object, S(name).c_str(), H5P_DEFAULT));
  if (!a.ok()) return a.get();
  return read_numeric(a.get(), H5T_INTEGER, count, H5T_NATIVE_INT, values.data(), values.size(),
                      "xfpReadAttributeInt", name);
}

xid xfpReadAttributeDouble(xid object, std::string_view name, int count, std::span<double> values) {
  AttrH a(H5Aopen(object, S(name).c_str(), H5P_DEFAULT));
  if (!a.ok()) return a.get();
  return read_numeric(a.get(), H5T_FLOAT, count, H5T_NATIVE_DOUBLE, values.data(), values.size(),
                      "xfpReadAttributeDouble", name);
}

xid xfpReadAttributeFloat(xid object, std::string_view name, int count, std::span<float> values) {
  AttrH a(xf_probe_attribute(object, S(name)));
  // Any failed probe becomes XF_FAILURE, whereas the int and double readers hand back the negative
  // id from H5Aopen.
  if (!a.ok()) return XF_FAILURE;
  return read_numeric(a.get(), H5T_FLOAT, count, H5T_NATIVE_FLOAT, values.data(), values.size(),
                      "xfpReadAttributeFloat", name);
}

xid xfpWriteAttributeString(xid object, std::string_view name, std::string_view text) {
  std::string t(text);
  // The size includes the terminator: "abc" is stored with size 4 and an empty text with size 1,
  // as HDF5 refuses strings of size 0.
  TypeH st(xf_string_type(t.size() + 1));
  if (!st.ok()) return st.get();
  return create_and_write(object, S(name), st.get(), st.get(), 1, t.c_str());
}

xid xfpWriteAttributeInt(xid object, std::string_view name, int count, std::span<const std::int32_t> values) {
  if (count < 1) return XF_WRONG_SIZE;
  if (!xf_fits(static_cast<std::size_t>(count), values.size(), "xfpWriteAttributeInt", name)) return XF_NO_MEMORY;
  AttrH a(xf_probe_attribute(object, S(name)));
  if (a.ok()) {
    // Overwrite in place; the attribute must hold as many values as the caller gives.
    SpaceH sp(H5Aget_space(a.get()));
    if (!sp.ok() || H5Sget_simple_extent_npoints(sp.get()) != count) return XF_WRONG_SIZE;
    // The attribute keeps the file type it was created with; HDF5 converts from native int while
    // writing.
    return H5Awrite(a.get(), H5T_NATIVE_INT, values.data());
  }
  return create_and_write(object, S(name), H5T_NATIVE_INT, H5T_NATIVE_INT, count, values.data());
}

xid xfpWriteAttributeFloat(xid object, std::string_view name, int count, std::span<const float> values) {
  if (count < 1) return XF_WRONG_SIZE;
  if (!xf_fits(static_cast<std::size_t>(count), values.size(), "xfpWriteAttributeFloat", name)) return XF_NO_MEMORY;
  // Must stay ahead of the read of datafile.float_type, the shared setting that decides the stored
  // type. The memory type is native float regardless, and HDF5 converts if the two differ.
  xf_ensure_init();
  return create_and_write(object, S(name), datafile.float_type, H5T_NATIVE_FLOAT, count, values.data());
}

xid xfpWriteAttributeDouble(xid object, std::string_view name, int count, std::span<const double> values) {
  if (count < 1) return XF_WRONG_SIZE;
  if (!xf_fits(static_cast<std::size_t>(count), values.size(), "xfpWriteAttributeDouble", name)) return XF_NO_MEMORY;
  xf_ensure_init();
  return create_and_write(object, S(name), datafile.double_type, H5T_NATIVE_DOUBLE, count, values.data());
}

}  // namespace tav
