/*
 * Stores and reads small descriptive values as one-element attributes of an HDF5 object. The
 * location and local-coordinates functions go through write_int and read_int, while the reference
 * time uses the double attribute calls directly. The group variants forward to the dset ones, so
 * both share the name "Reftime".
 */
#include "datafile/xf_attributes.hpp"

#include <cstdint>
#include <span>

#include "datafile/xf_storage.hpp"

namespace tav {

namespace {

xid write_int(xid group, const char* name, int value) {
  std::int32_t v = value;
  return xfpWriteAttributeInt(group, name, 1, std::span<const std::int32_t>(&v, 1));
}

// Reads into a local first, so that value keeps what the caller had when the attribute cannot be
// read.
xid read_int(xid group, const char* name, int& value) {
  std::int32_t v = 0;
  xid st = xfpReadAttributeInt(group, name, 1, std::span<std::int32_t>(&v, 1));
  if (st >= 0) value = v;
  return st;
}

}  // namespace

xid dset_write_reftime(xid group, double julian) {
  return xfpWriteAttributeDouble(group, "Reftime", 1, std::span<const double>(&julian, 1));
}
xid group_write_reftime(xid object, double julian) { return dset_write_reftime(object, julian); }

xid dset_reftime_exists(xid object, bool& exists) { return xfpDoesAttributeExist(object, "Reftime", exists); }
xid group_reftime_exists(xid object, bool& exists) { return dset_reftime_exists(object, exists); }

xid dset_read_reftime(xid object, double& julian) {
  double v = 0.0;
  xid st = xfpReadAttributeDouble(object, "Reftime", 1, std::span<double>(&v, 1));
  if (st >= 0) julian = v;
  return st;
}
xid group_read_reftime(xid object, double& julian) { return dset_read_reftime(object, julian); }

xid dset_write_location(xid group, int code) { return write_int(group, "DatasetLocation", code); }

xid dset_write_location_ij(xid group, int code_i, int code_j) {
  xid st = write_int(group, "DatasetLocationI", code_i);
  if (st < 0) return st;
  return write_int(group, "DatasetLocationJ", code_j);
}

xid dset_write_location_ijk(xid group, int code_i, int code_j, int code_k) {
  xid st = dset_write_location_ij(group, code_i, code_j);
  if (st < 0) return st;
  return write_int(group, "DatasetLocationK", code_k);
}

xid dset_read_location(xid group, int& code) { return read_int(group, "DatasetLocation", code); }

xid dset_read_location_ij(xid group, int& code_i, int& code_j) {
  xid st = read_int(group, "DatasetLocationI", code_i);
  if (st < 0) return st;
  return read_int(group, "DatasetLocationJ", code_j);
}

// A failure on K leaves code_i and code_j already set; use the codes only when the status is not
// negative.
xid dset_read_location_ijk(xid group, int& code_i, int& code_j, int& code_k) {
  xid st = dset_read_location_ij(group, code_i, code_j);
  if (st < 0) return st;
  return read_int(group, "DatasetLocationK", code_k);
}

xid dset_write_local_coords(xid group) { return write_int(group, "LocalCoords", 1); }

xid dset_read_local_coords(xid group, bool& local) {
  int v = 0;
  xid st = read_int(group, "LocalCoords", v);
  // Set on failure too, unlike the codes above: a missing attribute gives false with a negative
  // status, a stored 2 gives false with a good one.
  local = st >= 0 && v == 1;
  return st;
}

}  // namespace tav
