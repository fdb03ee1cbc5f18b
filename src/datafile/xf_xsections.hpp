// Cross sections in a model data file. A container typed "XSECS" (made by group_create_xsec)
// holds, each in a typed sub-group, the identifying data of all cross sections ("XSECS"), the
// geometry of each ("CrossSectionGeometry" i), the line-property catalogue with the zones of each
// cross section ("LineProperties" i) and the enumerated values of each line property
// ("Material Enums" i), the point-property catalogue with the values of each cross section
// ("PointProperties" i), and the topographic profiles ("Profiles"). Numbered groups are named by
// their base name and the index counted from 0 ("CrossSectionGeometry0"); index arguments below
// count from 0 likewise.
//
// Every item is a one-dimensional property dataset. Integer and real arrays are chunked and
// deflated at the caller's level only when the level is above 0 and the array has 50 values or
// more; texts are count fixed-length strings of (length + 1) bytes, chunked and deflated at
// level 9. Items are created once: writing one that exists fails with HDF5's status.
//
// Results: writes return the property write's status (for numbered groups the open's status when
// the group does not open). Reads and size queries return 1 once the item's group is open, or
// the open's negative status; a missing item, or one that cannot be read as its kind, leaves the
// outputs as they were. A read whose stored length exceeds the caller's span is refused with
// XF_NO_MEMORY and a message in the error store, nothing written.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "datafile/xf_frame.hpp"

namespace tav {

// Number of cross sections n ("XSECS" in "XSECS"); the write also creates the numbered groups
// 0..n-1 of geometry, line properties and point properties (existing ones of the right type are
// kept) and returns the status of opening "PointProperties": a second call fails only on the
// count dataset and still succeeds.
xid xsec_write_count(xid group, int n, int compression);
xid xsec_read_count(xid group, int& n);
// Number of line properties m ("Line Prop. Number"); the write creates "Material Enums" 0..m-1.
xid xsec_write_lprop_number(xid group, int m, int compression);
xid xsec_read_lprop_number(xid group, int& m);
// Number of enumerated values of line property index ("Number of Enums").
xid xsec_write_enum_count(xid group, int index, int n, int compression);
xid xsec_read_enum_count(xid group, int index, int& n);

// Identifying data, one entry per cross section ("XSECS" group).
xid xsec_write_cs_id(xid group, int count, std::span<const std::int32_t> values, int compression);
xid xsec_read_cs_id(xid group, int& count, std::span<std::int32_t> values);
xid xsec_write_cs_name(xid group, int count, int length, std::span<const std::string> texts);
xid xsec_read_cs_name(xid group, int& count, int& size, std::vector<std::string>& texts);
xid xsec_cs_name_size(xid group, int& count, int& size);
xid xsec_write_reach_name(xid group, int count, int length, std::span<const std::string> texts);
xid xsec_read_reach_name(xid group, int& count, int& size, std::vector<std::string>& texts);
xid xsec_reach_name_size(xid group, int& count, int& size);
xid xsec_write_topo_id(xid group, int count, int length, std::span<const std::string> texts);
xid xsec_read_topo_id(xid group, int& count, int& size, std::vector<std::string>& texts);
xid xsec_topo_id_size(xid group, int& count, int& size);
xid xsec_write_station(xid group, int count, std::span<const double> values, int compression);
xid xsec_read_station(xid group, int& count, std::span<double> values);
xid xsec_write_type(xid group, int count, std::span<const std::int32_t> values, int compression);
xid xsec_read_type(xid group, int& count, std::span<std::int32_t> values);
xid xsec_write_ptype(xid group, int count, std::span<const std::int32_t> values, int compression);
xid xsec_read_ptype(xid group, int& count, std::span<std::int32_t> values);
xid xsec_write_csdblink(xid group, int count, std::span<const std::int32_t> values, int compression);
xid xsec_read_csdblink(xid group, int& count, std::span<std::int32_t> values);
xid xsec_write_note(xid group, int count, int length, std::span<const std::string> texts);
xid xsec_read_note(xid group, int& count, int& size, std::vector<std::string>& texts);
xid xsec_note_size(xid group, int& count, int& size);

// Geometry of cross section index: map coordinates x, y, distance along the section d and
// elevation z of its points.
xid xsec_write_geom_x(xid group, int index, int count, std::span<const double> values, int compression);
xid xsec_read_geom_x(xid group, int index, int& count, std::span<double> values);
xid xsec_write_geom_y(xid group, int index, int count, std::span<const double> values, int compression);
xid xsec_read_geom_y(xid group, int index, int& count, std::span<double> values);
xid xsec_write_geom_d(xid group, int index, int count, std::span<const double> values, int compression);
xid xsec_read_geom_d(xid group, int index, int& count, std::span<double> values);
xid xsec_write_geom_z(xid group, int index, int count, std::span<const double> values, int compression);
xid xsec_read_geom_z(xid group, int index, int& count, std::span<double> values);

// Line-property catalogue ("LineProperties" group).
xid xsec_write_lprop_id(xid group, int count, std::span<const std::int32_t> values, int compression);
xid xsec_read_lprop_id(xid group, int& count, std::span<std::int32_t> values);
xid xsec_write_lprop_name(xid group, int count, int length, std::span<const std::string> texts);
xid xsec_read_lprop_name(xid group, int& count, int& size, std::vector<std::string>& texts);
xid xsec_lprop_name_size(xid group, int& count, int& size);
xid xsec_write_lprop_desc(xid group, int count, int length, std::span<const std::string> texts);
xid xsec_read_lprop_desc(xid group, int& count, int& size, std::vector<std::string>& texts);
xid xsec_lprop_desc_size(xid group, int& count, int& size);
xid xsec_write_lprop_category(xid group, int count, std::span<const std::int32_t> values, int compression);
xid xsec_read_lprop_category(xid group, int& count, std::span<std::int32_t> values);
xid xsec_write_lprop_fdefault(xid group, int count, std::span<const double> values, int compression);
xid xsec_read_lprop_fdefault(xid group, int& count, std::span<double> values);
xid xsec_write_lprop_exclusive(xid group, int count, std::span<const std::int32_t> values, int compression);
xid xsec_read_lprop_exclusive(xid group, int& count, std::span<std::int32_t> values);

// Line-property zones of cross section index: from-to ranges with their property type and
// integer or real value.
xid xsec_write_line_from(xid group, int index, int count, std::span<const double> values, int compression);
xid xsec_read_line_from(xid group, int index, int& count, std::span<double> values);
xid xsec_write_line_to(xid group, int index, int count, std::span<const double> values, int compression);
xid xsec_read_line_to(xid group, int index, int& count, std::span<double> values);
xid xsec_write_line_type(xid group, int index, int count, std::span<const std::int32_t> values, int compression);
xid xsec_read_line_type(xid group, int index, int& count, std::span<std::int32_t> values);
xid xsec_write_line_ivalue(xid group, int index, int count, std::span<const std::int32_t> values, int compression);
xid xsec_read_line_ivalue(xid group, int index, int& count, std::span<std::int32_t> values);
xid xsec_write_line_fvalue(xid group, int index, int count, std::span<const double> values, int compression);
xid xsec_read_line_fvalue(xid group, int index, int& count, std::span<double> values);

// Enumerated values of line property index ("Material Enums" index).
xid xsec_write_enum_ids(xid group, int index, int count, std::span<const std::int32_t> values, int compression);
xid xsec_read_enum_ids(xid group, int index, int& count, std::span<std::int32_t> values);
xid xsec_write_enum_values(xid group, int index, int count, std::span<const std::int32_t> values, int compression);
xid xsec_read_enum_values(xid group, int index, int& count, std::span<std::int32_t> values);
xid xsec_write_enum_names(xid group, int index, int count, int length, std::span<const std::string> texts);
xid xsec_read_enum_names(xid group, int index, int& count, int& size, std::vector<std::string>& texts);
xid xsec_enum_names_size(xid group, int index, int& count, int& size);

// Point-property catalogue ("PointProperties" group).
xid xsec_write_pprop_id(xid group, int count, std::span<const std::int32_t> values, int compression);
xid xsec_read_pprop_id(xid group, int& count, std::span<std::int32_t> values);
xid xsec_write_pprop_name(xid group, int count, int length, std::span<const std::string> texts);
xid xsec_read_pprop_name(xid group, int& count, int& size, std::vector<std::string>& texts);
xid xsec_pprop_name_size(xid group, int& count, int& size);
xid xsec_write_pprop_desc(xid group, int count, int length, std::span<const std::string> texts);
xid xsec_read_pprop_desc(xid group, int& count, int& size, std::vector<std::string>& texts);
xid xsec_pprop_desc_size(xid group, int& count, int& size);
xid xsec_write_pprop_exclusive(xid group, int count, std::span<const std::int32_t> values, int compression);
xid xsec_read_pprop_exclusive(xid group, int& count, std::span<std::int32_t> values);

// Point values of cross section index.
xid xsec_write_point_measure(xid group, int index, int count, std::span<const double> values, int compression);
xid xsec_read_point_measure(xid group, int index, int& count, std::span<double> values);
xid xsec_write_point_type(xid group, int index, int count, std::span<const std::int32_t> values, int compression);
xid xsec_read_point_type(xid group, int index, int& count, std::span<std::int32_t> values);

// Topographic profiles ("Profiles" group).
xid xsec_write_topo_name(xid group, int count, int length, std::span<const std::string> texts);
xid xsec_read_topo_name(xid group, int& count, int& size, std::vector<std::string>& texts);
xid xsec_topo_name_size(xid group, int& count, int& size);
xid xsec_write_topo_desc(xid group, int count, int length, std::span<const std::string> texts);
xid xsec_read_topo_desc(xid group, int& count, int& size, std::vector<std::string>& texts);
xid xsec_topo_desc_size(xid group, int& count, int& size);

}  // namespace tav
