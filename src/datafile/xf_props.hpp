// Properties: named one-dimensional datasets of integers, unsigned integers, reals or texts,
// usually in a "PROPERTIES" group below the object they describe ("nullvalue" of an output
// dataset, the cell types and coordinates of a grid). Numeric properties of 50 values or more
// are chunked and deflated when a compression level above 0 is given.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/xf_frame.hpp"

namespace tav {

// Type codes of prop_type.
inline constexpr int XF_PROP_INT = 1;
inline constexpr int XF_PROP_FLOAT = 2;
inline constexpr int XF_PROP_DOUBLE = 3;
inline constexpr int XF_PROP_STRING = 4;
inline constexpr int XF_PROP_UINT = 5;
inline constexpr int XF_PROP_OTHER = 11;

xid props_group_create(xid parent, xid& group);
xid props_group_open(xid parent, xid& group);

// Create the property (a name that exists is refused by HDF5) and write count values.
xid prop_write_int(xid group, std::string_view name, int count, std::span<const std::int32_t> values, int compression);
xid prop_write_uint(xid group, std::string_view name, int count, std::span<const std::uint32_t> values,
                    int compression);
xid prop_write_float(xid group, std::string_view name, int count, std::span<const float> values, int compression);
xid prop_write_double(xid group, std::string_view name, int count, std::span<const double> values, int compression);
// count texts of length characters each (cut or NUL-padded), stored with their NUL.
xid prop_write_string(xid group, std::string_view name, int count, int length, std::span<const std::string> texts);
// One text, stored with its length without trailing blanks.
xid prop_write_string(xid group, std::string_view name, std::string_view text);

// Read the whole property when it has exactly count values of the right class (XF_WRONG_CLASS,
// XF_DSET_FAILURE otherwise; HDF5's status when it is missing). values must hold count.
xid prop_read_int(xid group, std::string_view name, int count, std::span<std::int32_t> values);
xid prop_read_uint(xid group, std::string_view name, int count, std::span<std::uint32_t> values);
xid prop_read_float(xid group, std::string_view name, int count, std::span<float> values);
xid prop_read_double(xid group, std::string_view name, int count, std::span<double> values);
// count texts whose stored size must not exceed size.
xid prop_read_string(xid group, std::string_view name, int count, int size, std::vector<std::string>& texts);
// Learns count and stored size, then reads all texts.
xid prop_read_string_alloc(xid group, std::string_view name, int& count, int& size, std::vector<std::string>& texts);

// First dimension of the named dataset (count untouched on failure).
xid prop_num_values(xid group, std::string_view name, int& count);
xid prop_string_info(xid group, std::string_view name, int& count, int& size);
xid prop_type(xid group, std::string_view name, int& code);
xid prop_exists(xid group, std::string_view name, bool& exists);

}  // namespace tav
