// The "Coordinates" group at the root of a model data file: codes of the horizontal and vertical
// datum and units, projection zones, ellipsoid data, a reference latitude and longitude, and a
// well-known-text description of the coordinate system. Readers return HDF5's status when an
// attribute is absent, XF_WRONG_CLASS for the wrong class, XF_SPACE_NOT_SIMPLE when not
// one-dimensional and XF_WRONG_SIZE when not of one value.
#pragma once
#include <string>
#include <string_view>

#include "datafile/xf_frame.hpp"

namespace tav {

// Creates or reuses "Coordinates" and writes "Version" = 2: 1 on success, 0 when the group
// could not be created, else the attribute's status.
xid coords_group_create(xid file, xid& group);
xid coords_group_open(xid file, xid& group);
// "Version", or 1 with result 0 when it cannot be read.
xid coords_read_version(xid group, int& version);

xid coords_read_horiz_datum(xid group, int& value);
xid coords_read_horiz_units(xid group, int& value);
xid coords_read_vert_datum(xid group, int& value);
xid coords_read_vert_units(xid group, int& value);
xid coords_read_latitude_code(xid group, int& value);
xid coords_read_longitude_code(xid group, int& value);
xid coords_read_utm_zone(xid group, int& value);
xid coords_read_spc_zone(xid group, int& value);
xid coords_read_hpgn_area(xid group, int& value);
xid coords_read_ellipse(xid group, int& value);
xid coords_read_latitude(xid group, double& value);
xid coords_read_longitude(xid group, double& value);
xid coords_read_major_r(xid group, double& value);
xid coords_read_minor_r(xid group, double& value);

// Integer writers create or overwrite; real writers create and fail when the name exists.
xid coords_write_horiz_datum(xid group, int value);
xid coords_write_horiz_units(xid group, int value);
xid coords_write_vert_datum(xid group, int value);
xid coords_write_vert_units(xid group, int value);
xid coords_write_latitude_code(xid group, int value);
xid coords_write_longitude_code(xid group, int value);
xid coords_write_utm_zone(xid group, int value);
xid coords_write_spc_zone(xid group, int value);
xid coords_write_hpgn_area(xid group, int value);
xid coords_write_ellipse(xid group, int value);
xid coords_write_latitude(xid group, double value);
xid coords_write_longitude(xid group, double value);
xid coords_write_major_r(xid group, double value);
xid coords_write_minor_r(xid group, double value);

xid coords_write_wkt(xid group, std::string_view text);
// Length of "WKT" without its NUL (untouched when the read fails).
xid coords_wkt_length(xid group, int& length);
// "WKT" (text untouched when the read fails).
xid coords_read_wkt(xid group, std::string& text);
xid coords_write_local(xid group, bool local);
xid coords_read_local(xid group, bool& local);

}  // namespace tav
