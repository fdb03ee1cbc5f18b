// Cross sections: every item is a property dataset in a fixed group of the container; the
// operations differ only in the group, the dataset name and the element kind, so they are
// written once here and named below.
#include "datafile/xf_xsections.hpp"

#include <fmt/format.h>

#include <type_traits>

#include "datafile/xf_groups.hpp"
#include "datafile/xf_h5.hpp"
#include "datafile/xf_props.hpp"

namespace tav {

namespace {

// Where an item lives: the family group below the container and, for items of one cross
// section or one line property, the base name of the numbered group inside it.
struct Item {
  // The three pointers are stored as they are and not copied, so an Item must be built from
  // strings that outlive it; the literals used below do.
  const char* family;
  const char* base;  // nullptr: the item is in the family group itself
  // Unique only within its group: "Line Prop. ID" names a dataset in "LineProperties" and another
  // in each "Material Enums" group.
  const char* name;  // dataset name
};

// The index follows the base with no separator or padding, so "Material Enums" and 3 give
// "Material Enums3". Creation and item access both build names here and must keep agreeing.
std::string numbered(const char* base, int index) { return fmt::format("{}{}", base, index); }

// Opens the group of an item; 1 or the open's negative status.
xid open_item_group(xid group, const Item& it, int index, GroupH& g) {
  // The path is relative to the container: family "LineProperties", base "Material Enums" and
  // index 2 give "LineProperties/Material Enums2". Without a base the index is ignored, and
  // callers pass 0.
  std::string path = it.family;
  if (it.base) path += "/" + numbered(it.base, index);
  g.reset(H5Gopen2(group, path.c_str(), H5P_DEFAULT));
  return g.ok() ? 1 : g.get();
}

// T must be named by the caller. Any T but double takes the integer branch, and if constexpr drops
// the other branch, so an integer span is never compiled against the double writer.
template <class T>
xid write_numeric(xid group, const Item& it, int index, int count, std::span<const T> values, int compression) {
  GroupH g;
  xid st = open_item_group(group, it, index, g);
  // Item writes do not create groups. A numbered group has to exist already, made by
  // xsec_write_count or, for "Material Enums", by xsec_write_lprop_number; otherwise the open's
  // status is returned here.
  if (st < 0) return st;
  if constexpr (std::is_same_v<T, double>)
    return prop_write_double(g.get(), it.name, count, values, compression);
  else
    return prop_write_int(g.get(), it.name, count, values, compression);
}

// Here length leaves out the terminating NUL, while the size that text_info reports includes it.
// Texts written with length 40 come back with size 41, so pass size - 1 to write a copy of the
// same width.
xid write_texts(xid group, const Item& it, int index, int count, int length, std::span<const std::string> texts) {
  GroupH g;
  xid st = open_item_group(group, it, index, g);
  if (st < 0) return st;
  return prop_write_string(g.get(), it.name, count, length, texts);
}

// Reads the whole item when it exists and can be read as T; count and values change only then.
template <class T>
xid read_numeric(xid group, const Item& it, int index, int& count, std::span<T> values, std::string_view routine) {
  GroupH g;
  xid st = open_item_group(group, it, index, g);
  if (st < 0) return st;
  // The status of prop_exists is not looked at; starting from false makes an item count as missing
  // when the call sets nothing.
  bool exists = false;
  prop_exists(g.get(), it.name, exists);
  // A missing item is not an error. The status is the same 1 as after a full read, so a caller
  // that must know the difference presets count and sees whether it changed.
  if (!exists) return 1;
  int n = 0;
  if (prop_num_values(g.get(), it.name, n) < 0) return 1;
  // This must come before the read, which is asked for all n stored values. With 12 stored and a
  // span of 10 the call ends here and count keeps its old value; a span longer than n is accepted.
  if (!xf_fits(static_cast<std::size_t>(n), values.size(), routine, it.name)) return XF_NO_MEMORY;
  xid r;
  if constexpr (std::is_same_v<T, double>)
    r = prop_read_double(g.get(), it.name, n, values);
  else
    r = prop_read_int(g.get(), it.name, n, values);
  // A failed read still returns 1, and only the unchanged count shows it.
  if (r >= 0) count = n;
  return 1;
}

// Count and stored string size (with the NUL) of a text item. The count is set as soon as the
// item's length is known; size (and the texts of a read) only when the item holds texts.
xid text_info(xid group, const Item& it, int index, int& count, int& size, std::vector<std::string>* texts) {
  GroupH g;
  xid st = open_item_group(group, it, index, g);
  if (st < 0) return st;
  bool exists = false;
  prop_exists(g.get(), it.name, exists);
  if (!exists) return 1;
  int n = 0;
  if (prop_num_values(g.get(), it.name, n) < 0) return 1;
  // Set before the string query, so data that is not text can change count while size stays as it
  // was. A caller that needs texts should test size, not count.
  count = n;
  int c = 0, s = 0;
  if (prop_string_info(g.get(), it.name, c, s) < 0) return 1;
  // A null texts marks a pure size query, which skips the read.
  if (texts) {
    // The texts are read into a local vector and moved out only on success, so a failed read
    // leaves the caller's vector untouched.
    std::vector<std::string> t;
    if (prop_read_string(g.get(), it.name, c, s, t) < 0) return 1;
    *texts = std::move(t);
  }
  size = s;
  return 1;
}

// Writes a one-value integer count item.
xid write_one(xid group, const Item& it, int index, int value, int compression) {
  // The local copy gives the span an object of the stored type to point at; it lives until the
  // write returns.
  const std::int32_t v = value;
  return write_numeric<std::int32_t>(group, it, index, 1, std::span<const std::int32_t>(&v, 1), compression);
}

// Status 1 alone does not prove that a value was read, so value is set only when count became 1.
// An empty item leaves it alone, and one with two or more values does not fit the one-element span
// and returns XF_NO_MEMORY.
xid read_one(xid group, const Item& it, int index, int& value, std::string_view routine) {
  std::int32_t v = 0;
  int count = 0;
  xid st = read_numeric<std::int32_t>(group, it, index, count, std::span<std::int32_t>(&v, 1), routine);
  if (st >= 0 && count == 1) value = v;
  return st;
}

// Creates numbered groups base0..base(n-1) of the given type in family; returns the status of
// opening family. Creation failures are left to the item writes that need the groups.
xid create_numbered(xid group, const char* family, const char* base, const char* type, int n) {
  GroupH f(H5Gopen2(group, family, H5P_DEFAULT));
  if (!f.ok()) return f.get();
  // For n = 3 this makes indices 0, 1 and 2; a zero or negative n makes none and still returns 1.
  for (int i = 0; i < n; ++i) {
    xid g = xfpCreateGroup(f.get(), numbered(base, i), type);
    // Item calls reopen the group by path, so the handle is closed at once; keeping it would leak
    // one HDF5 id per group.
    if (g > 0) H5Gclose(g);
  }
  return 1;
}

// Group and dataset share a name: the path is "XSECS/XSECS".
constexpr Item kCount{"XSECS", nullptr, "XSECS"};
constexpr Item kLpropNumber{"LineProperties", nullptr, "Line Prop. Number"};
// The only one of the three constants with a base, so its index matters: it selects the line
// property.
constexpr Item kEnumCount{"LineProperties", "Material Enums", "Number of Enums"};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Counts and the numbered groups

xid xsec_write_count(xid group, int n, int compression) {
  {
    // Opened only as a check, so that a container without "XSECS" is refused before any group is
    // created. The block closes it again before the write.
    GroupH x(H5Gopen2(group, "XSECS", H5P_DEFAULT));
    if (!x.ok()) return x.get();
  }
  // The status is dropped because the dataset can be created only once. Calling with 3 and later
  // with 5 leaves 3 stored, yet adds groups 3 and 4.
  write_one(group, kCount, 0, n, compression);
  create_numbered(group, "CrossSectionGeometry", "CrossSectionGeometry", "GeomGroup", n);
  create_numbered(group, "LineProperties", "LineProperties", "LineGroup", n);
  return create_numbered(group, "PointProperties", "PointProperties", "PointGroup", n);
}

xid xsec_read_count(xid group, int& n) { return read_one(group, kCount, 0, n, "xsec_read_count"); }

xid xsec_write_lprop_number(xid group, int m, int compression) {
  {
    GroupH f(H5Gopen2(group, "LineProperties", H5P_DEFAULT));
    if (!f.ok()) return f.get();
  }
  xid st = write_one(group, kLpropNumber, 0, m, compression);
  // These groups are counted by line property and sit beside the "LineProperties" groups, which
  // are counted by cross section. They are created even when the count write fails, but st still
  // reports that failure.
  create_numbered(group, "LineProperties", "Material Enums", "LineGroup", m);
  return st;
}

xid xsec_read_lprop_number(xid group, int& m) { return read_one(group, kLpropNumber, 0, m, "xsec_read_lprop_number"); }

xid xsec_write_enum_count(xid group, int index, int n, int compression) {
  return write_one(group, kEnumCount, index, n, compression);
}

xid xsec_read_enum_count(xid group, int index, int& n) {
  return read_one(group, kEnumCount, index, n, "xsec_read_enum_count");
}

// ---------------------------------------------------------------------------------------------
// The items

#define XSEC_NUMERIC(suffix, T, family, name)                                                           \
  xid xsec_write_##suffix(xid group, int count, std::span<const T> values, int compression) {           \
    return write_numeric<T>(group, Item{family, nullptr, name}, 0, count, values, compression);         \
  }                                                                                                     \
  xid xsec_read_##suffix(xid group, int& count, std::span<T> values) {                                  \
    return read_numeric<T>(group, Item{family, nullptr, name}, 0, count, values, "xsec_read_" #suffix); \
  }

// The suffix is pasted into both function names and into the routine name for messages: geom_x
// gives xsec_write_geom_x and xsec_read_geom_x. Each use needs matching declarations in the
// header.
#define XSEC_NUMERIC_I(suffix, T, family, base, name)                                                    \
  xid xsec_write_##suffix(xid group, int index, int count, std::span<const T> values, int compression) { \
    return write_numeric<T>(group, Item{family, base, name}, index, count, values, compression);         \
  }                                                                                                      \
  xid xsec_read_##suffix(xid group, int index, int& count, std::span<T> values) {                        \
    return read_numeric<T>(group, Item{family, base, name}, index, count, values, "xsec_read_" #suffix); \
  }

// Read and size query share text_info and differ only in the texts pointer, so they report the
// same count and size for an item.
#define XSEC_TEXT(suffix, family, name)                                                           \
  xid xsec_write_##suffix(xid group, int count, int length, std::span<const std::string> texts) { \
    return write_texts(group, Item{family, nullptr, name}, 0, count, length, texts);              \
  }                                                                                               \
  xid xsec_read_##suffix(xid group, int& count, int& size, std::vector<std::string>& texts) {     \
    return text_info(group, Item{family, nullptr, name}, 0, count, size, &texts);                 \
  }                                                                                               \
  xid xsec_##suffix##_size(xid group, int& count, int& size) {                                    \
    return text_info(group, Item{family, nullptr, name}, 0, count, size, nullptr);                \
  }

using I32 = std::int32_t;

// These names are the file format. After a change to one, existing files read as if the item were
// missing, with status 1 and no message.
XSEC_NUMERIC(cs_id, I32, "XSECS", "CS ID")
XSEC_TEXT(cs_name, "XSECS", "CS Name")
XSEC_TEXT(reach_name, "XSECS", "Reach Name")
XSEC_TEXT(topo_id, "XSECS", "Topo ID")
XSEC_NUMERIC(station, double, "XSECS", "Station")
XSEC_NUMERIC(type, I32, "XSECS", "Type")
XSEC_NUMERIC(ptype, I32, "XSECS", "pType")
XSEC_NUMERIC(csdblink, I32, "XSECS", "CSDBlink")
XSEC_TEXT(note, "XSECS", "Note")

XSEC_NUMERIC_I(geom_x, double, "CrossSectionGeometry", "CrossSectionGeometry", "Geometry X")
XSEC_NUMERIC_I(geom_y, double, "CrossSectionGeometry", "CrossSectionGeometry", "Geometry Y")
XSEC_NUMERIC_I(geom_d, double, "CrossSectionGeometry", "CrossSectionGeometry", "Geometry D")
XSEC_NUMERIC_I(geom_z, double, "CrossSectionGeometry", "CrossSectionGeometry", "Geometry Z")

XSEC_NUMERIC(lprop_id, I32, "LineProperties", "Line Prop. ID")
XSEC_TEXT(lprop_name, "LineProperties", "Line Prop. Name")
XSEC_TEXT(lprop_desc, "LineProperties", "Line Prop. Description")
XSEC_NUMERIC(lprop_category, I32, "LineProperties", "Line Prop. Category")
XSEC_NUMERIC(lprop_fdefault, double, "LineProperties", "Line Prop. F-Default")
XSEC_NUMERIC(lprop_exclusive, I32, "LineProperties", "Line Prop. Exclusive")

XSEC_NUMERIC_I(line_from, double, "LineProperties", "LineProperties", "Line Prop. From")
XSEC_NUMERIC_I(line_to, double, "LineProperties", "LineProperties", "Line Prop. To")
XSEC_NUMERIC_I(line_type, I32, "LineProperties", "LineProperties", "Line Prop. Type")
XSEC_NUMERIC_I(line_ivalue, I32, "LineProperties", "LineProperties", "Line Prop. I-Value")
XSEC_NUMERIC_I(line_fvalue, double, "LineProperties", "LineProperties", "Line Prop. F-Value")

XSEC_NUMERIC_I(enum_ids, I32, "LineProperties", "Material Enums", "Line Prop. ID")
XSEC_NUMERIC_I(enum_values, I32, "LineProperties", "Material Enums", "Line Prop. Enum")

xid xsec_write_enum_names(xid group, int index, int count, int length, std::span<const std::string> texts) {
  // Written out by hand because XSEC_TEXT has no form with an index, and this is the only text
  // item in numbered groups.
  return write_texts(group, Item{"LineProperties", "Material Enums", "Line Prop. Name"}, index, count, length, texts);
}
xid xsec_read_enum_names(xid group, int index, int& count, int& size, std::vector<std::string>& texts) {
  return text_info(group, Item{"LineProperties", "Material Enums", "Line Prop. Name"}, index, count, size, &texts);
}
xid xsec_enum_names_size(xid group, int index, int& count, int& size) {
  return text_info(group, Item{"LineProperties", "Material Enums", "Line Prop. Name"}, index, count, size, nullptr);
}

// Catalogue items lie directly in "PointProperties", the values of each cross section in its
// numbered groups. The topo items go to "Profiles", which xsec_write_count does not create, so it
// must exist beforehand.
XSEC_NUMERIC(pprop_id, I32, "PointProperties", "Point Prop. ID")
XSEC_TEXT(pprop_name, "PointProperties", "Point Prop. Name")
XSEC_TEXT(pprop_desc, "PointProperties", "Point Prop. Desc")
XSEC_NUMERIC(pprop_exclusive, I32, "PointProperties", "Point Prop. Exclusive")

XSEC_NUMERIC_I(point_measure, double, "PointProperties", "PointProperties", "Point Prop. Measure")
XSEC_NUMERIC_I(point_type, I32, "PointProperties", "PointProperties", "Point Prop. Type")

XSEC_TEXT(topo_name, "Profiles", "Topo Name")
XSEC_TEXT(topo_desc, "Profiles", "Topo Desc")

#undef XSEC_NUMERIC
#undef XSEC_NUMERIC_I
#undef XSEC_TEXT

}  // namespace tav
