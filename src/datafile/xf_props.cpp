/*
 * Writes and reads named one-dimensional HDF5 datasets below a group and answers questions about
 * them. The numeric writers turn count and compression into a creation record with numeric_params
 * and hand it, with exactly count values, to the xfpWriteDset helpers, which create the dataset
 * and fill it. The numeric readers go the other way through xf_read_1d, while texts are unpacked
 * here from fixed-width slots. No state is kept between calls: each one finds its property by
 * name, and only the two group functions leave an open handle with the caller.
 */
#include "datafile/xf_props.hpp"

#include <algorithm>
#include <cstring>

#include "datafile/xf_groups.hpp"
#include "datafile/xf_h5.hpp"
#include "datafile/xf_storage.hpp"

namespace tav {

namespace {

// Storage rule of numeric properties: chunked and deflated only when compression is asked for
// and the property is large enough to gain from it; chunk = count / 100 within [10, 1000] and
// never more than count.
DsetParams numeric_params(int count, int compression) {
  // A level of 0 or less, or fewer than 50 values, gives an unchunked dataset; the -1 passed on
  // the next lines is what xfpCreateDsetPropertyList takes as "no deflate filter".
  bool compressed = compression > 0 && count >= 50;
  DsetParams p;
  xfpInitDsetParams(p, 1, compressed, compressed ? compression : -1);
  xsize chunk = 0;
  if (compressed) {
    // 50 values give 50 / 100 = 0, raised to 10; 25000 give 250; 400000 give 4000, cut to 1000.
    int c = count / 100;
    c = std::max(c, 10);
    c = std::min(c, 1000);
    c = std::min(c, count);
    chunk = static_cast<xsize>(c);
  }
  // The maximum equals the size, so a property cannot be appended to later. The chunk of 0 is
  // ignored when the record is not chunked.
  xfpSetDsetDims(p, 0, static_cast<xsize>(count), static_cast<xsize>(count), chunk);
  return p;
}

// The sign is tested first, since a negative count cast to size_t would become a huge number.
bool count_ok(int count, std::size_t have, std::string_view routine, std::string_view name) {
  return count >= 0 && xf_fits(static_cast<std::size_t>(count), have, routine, name);
}

}  // namespace

// The handle comes back twice, as the result and in group, and is not closed here: that is left to
// the caller.
xid props_group_create(xid parent, xid& group) {
  group = xfpCreateGroup(parent, "PROPERTIES", "PROPERTIES");
  return group;
}

xid props_group_open(xid parent, xid& group) {
  group = H5Gopen2(parent, "PROPERTIES", H5P_DEFAULT);
  return group;
}

// The size test has to come before values.first(count), which is undefined when the span holds
// fewer than count values.
xid prop_write_int(xid group, std::string_view name, int count, std::span<const std::int32_t> values, int compression) {
  std::string n = xf_text(name);
  if (!count_ok(count, values.size(), "prop_write_int", n)) return XF_NO_MEMORY;
  return xfpWriteDsetInt(group, n, H5T_NATIVE_INT, numeric_params(count, compression), values.first(count));
}

// The unsigned file type is what lets prop_type tell these properties from those of
// prop_write_int.
xid prop_write_uint(xid group, std::string_view name, int count, std::span<const std::uint32_t> values,
                    int compression) {
  std::string n = xf_text(name);
  if (!count_ok(count, values.size(), "prop_write_uint", n)) return XF_NO_MEMORY;
  return xfpWriteDsetUInt(group, n, H5T_NATIVE_UINT, numeric_params(count, compression), values.first(count));
}

xid prop_write_float(xid group, std::string_view name, int count, std::span<const float> values, int compression) {
  std::string n = xf_text(name);
  if (!count_ok(count, values.size(), "prop_write_float", n)) return XF_NO_MEMORY;
  return xfpWriteDsetFloat(group, n, numeric_params(count, compression), values.first(count));
}

xid prop_write_double(xid group, std::string_view name, int count, std::span<const double> values, int compression) {
  std::string n = xf_text(name);
  if (!count_ok(count, values.size(), "prop_write_double", n)) return XF_NO_MEMORY;
  return xfpWriteDsetDouble(group, n, numeric_params(count, compression), values.first(count));
}

// There is no count_ok here because xfpWriteDsetStrings makes both tests itself and refuses a
// count below 1.
xid prop_write_string(xid group, std::string_view name, int count, int length, std::span<const std::string> texts) {
  return xfpWriteDsetStrings(group, xf_text(name), count, length, texts);
}

xid prop_write_string(xid group, std::string_view name, std::string_view text) {
  // The slot is sized from the prepared copy: a text of 5 characters is stored in 6 bytes, the
  // last one its NUL.
  std::string t = xf_text(text);
  return xfpWriteDsetStrings(group, xf_text(name), 1, static_cast<int>(t.size()), std::span<const std::string>(&t, 1));
}

// The class test accepts signed and unsigned integers of any width; HDF5 converts them to the type
// of the buffer.
xid prop_read_int(xid group, std::string_view name, int count, std::span<std::int32_t> values) {
  std::string n = xf_text(name);
  if (!count_ok(count, values.size(), "prop_read_int", n)) return XF_NO_MEMORY;
  return xf_read_1d(group, n, count, true, H5T_INTEGER, H5T_NATIVE_INT, values.data());
}

xid prop_read_uint(xid group, std::string_view name, int count, std::span<std::uint32_t> values) {
  std::string n = xf_text(name);
  if (!count_ok(count, values.size(), "prop_read_uint", n)) return XF_NO_MEMORY;
  return xf_read_1d(group, n, count, true, H5T_INTEGER, H5T_NATIVE_UINT, values.data());
}

xid prop_read_float(xid group, std::string_view name, int count, std::span<float> values) {
  std::string n = xf_text(name);
  if (!count_ok(count, values.size(), "prop_read_float", n)) return XF_NO_MEMORY;
  return xf_read_1d(group, n, count, true, H5T_FLOAT, H5T_NATIVE_FLOAT, values.data());
}

xid prop_read_double(xid group, std::string_view name, int count, std::span<double> values) {
  std::string n = xf_text(name);
  if (!count_ok(count, values.size(), "prop_read_double", n)) return XF_NO_MEMORY;
  return xf_read_1d(group, n, count, true, H5T_FLOAT, H5T_NATIVE_DOUBLE, values.data());
}

xid prop_read_string(xid group, std::string_view name, int count, int size, std::vector<std::string>& texts) {
  std::string n = xf_text(name);
  DsetH d(H5Dopen2(group, n.c_str(), H5P_DEFAULT));
  if (!d.ok()) return d.get();
  TypeH ft(H5Dget_type(d.get()));
  if (!ft.ok()) return ft.get();
  if (H5Tget_class(ft.get()) != H5T_STRING) return XF_WRONG_CLASS;
  // For variable-length texts HDF5 reports the size of a descriptor, not of the text, so the size
  // test below would mean nothing.
  if (H5Tis_variable_str(ft.get()) > 0) return XF_DSET_FAILURE;
  std::size_t stored = H5Tget_size(ft.get());
  // The stored size counts the NUL: a text written with length 5 needs a size of at least 6 here.
  if (size < 0 || stored > static_cast<std::size_t>(size)) return XF_DSET_FAILURE;
  std::vector<hsize_t> dims, maxdims;
  SpaceH sp(H5Dget_space(d.get()));
  if (xf_space_info(sp.get(), dims, maxdims) != 1 || count < 0 || dims[0] != static_cast<hsize_t>(count))
    return XF_DSET_FAILURE;
  // texts is replaced only after all checks have passed; a refused property leaves it as it was.
  texts.assign(static_cast<std::size_t>(count), std::string());
  if (count == 0) return 0;
  // One byte more than stored, so that a text filling its whole slot keeps its last character.
  std::size_t slot = stored + 1;
  TypeH mt(xf_string_type(slot));
  std::vector<char> buf(slot * static_cast<std::size_t>(count), '\0');
  herr_t st = H5Dread(d.get(), mt.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, buf.data());
  if (st < 0) return st;
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
    const char* b = buf.data() + i * slot;
    // strnlen ends the text at its first NUL and cannot run into the next slot.
    texts[i].assign(b, strnlen(b, slot));
  }
  return st;
}

xid prop_read_string_alloc(xid group, std::string_view name, int& count, int& size, std::vector<std::string>& texts) {
  // count and size come from the dataset itself, so the comparisons in prop_read_string hold. A
  // variable-length text gets through this call and is refused by the next one.
  xid st = prop_string_info(group, name, count, size);
  if (st < 0) return st;
  return prop_read_string(group, name, count, size, texts);
}

xid prop_num_values(xid group, std::string_view name, int& count) {
  DsetH d(H5Dopen2(group, xf_text(name).c_str(), H5P_DEFAULT));
  if (!d.ok()) return d.get();
  std::vector<hsize_t> dims, maxdims;
  SpaceH sp(H5Dget_space(d.get()));
  int rank = xf_space_info(sp.get(), dims, maxdims);
  if (rank < 0) return XF_SPACE_NOT_SIMPLE;
  // A scalar dataset holds one value.
  count = rank == 0 ? 1 : static_cast<int>(dims[0]);
  return 1;
}

// Unlike prop_num_values, this wants rank 1 exactly, so a scalar text is refused. count and size
// are set only on success.
xid prop_string_info(xid group, std::string_view name, int& count, int& size) {
  DsetH d(H5Dopen2(group, xf_text(name).c_str(), H5P_DEFAULT));
  if (!d.ok()) return d.get();
  TypeH ft(H5Dget_type(d.get()));
  if (!ft.ok()) return ft.get();
  if (H5Tget_class(ft.get()) != H5T_STRING) return XF_WRONG_CLASS;
  std::vector<hsize_t> dims, maxdims;
  SpaceH sp(H5Dget_space(d.get()));
  if (xf_space_info(sp.get(), dims, maxdims) != 1) return XF_SPACE_NOT_SIMPLE;
  count = static_cast<int>(dims[0]);
  size = static_cast<int>(H5Tget_size(ft.get()));
  return 1;
}

xid prop_type(xid group, std::string_view name, int& code) {
  DsetH d(H5Dopen2(group, xf_text(name).c_str(), H5P_DEFAULT));
  if (!d.ok()) return d.get();
  TypeH t(H5Dget_type(d.get()));
  if (!t.ok()) return t.get();
  // Set first, so that a float that is neither 4 nor 8 bytes wide, or an unlisted class, keeps
  // this code.
  code = XF_PROP_OTHER;
  switch (H5Tget_class(t.get())) {
    case H5T_INTEGER: {
      H5T_sign_t s = H5Tget_sign(t.get());
      if (s == H5T_SGN_2) code = XF_PROP_INT;
      else if (s == H5T_SGN_NONE) code = XF_PROP_UINT;
      break;
    }
    case H5T_FLOAT: {
      std::size_t n = H5Tget_size(t.get());
      if (n == 4) code = XF_PROP_FLOAT;
      else if (n == 8) code = XF_PROP_DOUBLE;
      break;
    }
    case H5T_STRING: code = XF_PROP_STRING; break;
    default: break;
  }
  return 1;
}

// A missing property is an answer, not a failure: the result is 1 either way.
xid prop_exists(xid group, std::string_view name, bool& exists) {
  DsetH d(xf_probe_dataset(group, xf_text(name)));
  exists = d.ok();
  return 1;
}

}  // namespace tav
