/*
 * Reads and writes the description of a coordinate system as attributes of the group "Coordinates"
 * in a model data file. A caller creates or opens the group, then passes its identifier to the
 * other functions, each of which handles a single attribute. Integer codes and real values go
 * through four small helpers that move one element at a time, while the WKT text uses the string
 * attribute calls. A read that fails leaves the caller's value as it was, except for the version,
 * which then becomes 1.
 */
#include "datafile/xf_coords.hpp"

#include <cstdint>
#include <span>

#include "datafile/xf_groups.hpp"
#include "datafile/xf_h5.hpp"
#include "datafile/xf_storage.hpp"

namespace tav {

namespace {

xid read_int(xid group, const char* name, int& value) {
  std::int32_t v = 0;
  xid st = xfpReadAttributeInt(group, name, 1, std::span<std::int32_t>(&v, 1));
  if (st >= 0) value = v;
  return st;
}

xid write_int(xid group, const char* name, int value) {
  // The attribute call takes 32-bit integers, so the value is copied into one and passed as a
  // one-element span.
  std::int32_t v = value;
  return xfpWriteAttributeInt(group, name, 1, std::span<const std::int32_t>(&v, 1));
}

xid read_double(xid group, const char* name, double& value) {
  double v = 0.0;
  xid st = xfpReadAttributeDouble(group, name, 1, std::span<double>(&v, 1));
  if (st >= 0) value = v;
  return st;
}

xid write_double(xid group, const char* name, double value) {
  return xfpWriteAttributeDouble(group, name, 1, std::span<const double>(&value, 1));
}

}  // namespace

xid coords_group_create(xid file, xid& group) {
  group = xfpCreateGroup(file, "Coordinates", "Coordinates");
  if (group <= 0) return 0;
  // Marks the group as version 2 at once, since coords_read_version takes a group without the mark
  // for version 1.
  xid st = write_int(group, "Version", 2);
  return st < 0 ? st : 1;
}

// On failure group holds the negative result as well, so test the status before using it.
xid coords_group_open(xid file, xid& group) {
  group = H5Gopen2(file, "Coordinates", H5P_DEFAULT);
  return group;
}

xid coords_read_version(xid group, int& version) {
  xid st;
  {
    // A description without "Version" is of the first version; its absence is normal.
    ErrorsOff quiet;
    // The inner block limits quiet to this read; st is declared outside it because the test below
    // needs it.
    st = read_int(group, "Version", version);
  }
  // Any failed read counts as version 1, not only an absent attribute, and the status becomes 0 so
  // that callers testing for a negative one carry on.
  if (st < 0) {
    version = 1;
    return 0;
  }
  return st;
}

xid coords_read_horiz_datum(xid group, int& value) { return read_int(group, "HorizontalDatum", value); }
xid coords_read_horiz_units(xid group, int& value) { return read_int(group, "HorizontalUnits", value); }
xid coords_read_vert_datum(xid group, int& value) { return read_int(group, "VerticalDatum", value); }
xid coords_read_vert_units(xid group, int& value) { return read_int(group, "VerticalUnits", value); }
xid coords_read_latitude_code(xid group, int& value) { return read_int(group, "Latitude", value); }
xid coords_read_longitude_code(xid group, int& value) { return read_int(group, "Longitude", value); }
xid coords_read_utm_zone(xid group, int& value) { return read_int(group, "UtmZone", value); }
xid coords_read_spc_zone(xid group, int& value) { return read_int(group, "SpcZone", value); }
xid coords_read_hpgn_area(xid group, int& value) { return read_int(group, "HpgnArea", value); }
xid coords_read_ellipse(xid group, int& value) { return read_int(group, "Ellipse", value); }
// Uses the same attribute name as coords_read_latitude_code, but reads a double; the longitude
// pair below shares its name in the same way.
xid coords_read_latitude(xid group, double& value) { return read_double(group, "Latitude", value); }
xid coords_read_longitude(xid group, double& value) { return read_double(group, "Longitude", value); }
xid coords_read_major_r(xid group, double& value) { return read_double(group, "MajorR", value); }
xid coords_read_minor_r(xid group, double& value) { return read_double(group, "MinorR", value); }

xid coords_write_horiz_datum(xid group, int value) { return write_int(group, "HorizontalDatum", value); }
xid coords_write_horiz_units(xid group, int value) { return write_int(group, "HorizontalUnits", value); }
xid coords_write_vert_datum(xid group, int value) { return write_int(group, "VerticalDatum", value); }
xid coords_write_vert_units(xid group, int value) { return write_int(group, "VerticalUnits", value); }
xid coords_write_latitude_code(xid group, int value) { return write_int(group, "Latitude", value); }
xid coords_write_longitude_code(xid group, int value) { return write_int(group, "Longitude", value); }
xid coords_write_utm_zone(xid group, int value) { return write_int(group, "UtmZone", value); }
xid coords_write_spc_zone(xid group, int value) { return write_int(group, "SpcZone", value); }
xid coords_write_hpgn_area(xid group, int value) { return write_int(group, "HpgnArea", value); }
xid coords_write_ellipse(xid group, int value) { return write_int(group, "Ellipse", value); }
xid coords_write_latitude(xid group, double value) { return write_double(group, "Latitude", value); }
xid coords_write_longitude(xid group, double value) { return write_double(group, "Longitude", value); }
xid coords_write_major_r(xid group, double value) { return write_double(group, "MajorR", value); }
xid coords_write_minor_r(xid group, double value) { return write_double(group, "MinorR", value); }

xid coords_write_wkt(xid group, std::string_view text) { return xfpWriteAttributeString(group, "WKT", text); }

// Reads the whole text just to count its characters, so it costs about as much as coords_read_wkt.
xid coords_wkt_length(xid group, int& length) {
  std::string t;
  xid st = xfpReadAttributeString(group, "WKT", t);
  if (st >= 0) length = static_cast<int>(t.size());
  return st;
}

xid coords_read_wkt(xid group, std::string& text) {
  std::string t;
  xid st = xfpReadAttributeString(group, "WKT", t);
  if (st >= 0) text = t;
  return st;
}

xid coords_write_local(xid group, bool local) { return write_int(group, "Local", local ? 1 : 0); }

xid coords_read_local(xid group, bool& local) {
  int v = 0;
  xid st = read_int(group, "Local", v);
  // Only a stored 1 means local; any other number gives false, and a failed read leaves the flag
  // as the caller set it.
  if (st >= 0) local = v == 1;
  return st;
}

}  // namespace tav
