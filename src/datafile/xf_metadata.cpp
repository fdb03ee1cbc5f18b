// Metadata export: reads the optional items of the "Metadata" group and its sub-groups and
// joins them into the mark-up text.
#include "datafile/xf_metadata.hpp"

#include <fmt/format.h>

#include <cmath>
#include <optional>
#include <vector>

#include "datafile/xf_calendar.hpp"
#include "datafile/xf_h5.hpp"
#include "datafile/xf_props.hpp"

namespace tav {

namespace {

// The status of prop_exists is dropped and e starts as false, so callers get a plain yes or no and
// never have to handle an error from the lookup.
bool exists(hid_t g, const char* name) {
  bool e = false;
  prop_exists(g, name, e);
  return e;
}

// First text of a text item; empty when the item is missing or unreadable.
std::string single_text(hid_t g, const char* name) {
  // Every item is optional, so absence is settled here before a read is attempted.
  if (!exists(g, name)) return {};
  int count = 0, size = 0;
  std::vector<std::string> t;
  // The read may succeed and still deliver no text; the empty test is what keeps t[0] valid.
  if (prop_read_string_alloc(g, name, count, size, t) < 0 || t.empty()) return {};
  return t[0];
}

// All texts of a repeated item; none when missing, unreadable or empty.
std::vector<std::string> all_texts(hid_t g, const char* name) {
  std::vector<std::string> t;
  if (!exists(g, name)) return t;
  int count = 0, size = 0;
  // The reader needs the number of texts and their size in advance, so both are queried first; a
  // count or size of zero or less ends with an empty list.
  if (prop_string_info(g, name, count, size) < 0 || count <= 0 || size <= 0) return t;
  // Clearing after a failed read keeps partly filled results from being exported as if they were
  // complete.
  if (prop_read_string(g, name, count, size, t) < 0) t.clear();
  return t;
}

// The optional keeps a stored 0.0 apart from a missing item: a bound of 0.0 is shown as 0.000000,
// while a missing one leaves its element empty.
std::optional<double> number(hid_t g, const char* name) {
  if (!exists(g, name)) return std::nullopt;
  double v = 0.0;
  if (prop_read_double(g, name, 1, std::span<double>(&v, 1)) < 0) return std::nullopt;
  return v;
}

// Appends to out, so the order of the calls is the order of the elements. Empty content still
// produces the opening and closing tag.
void element(std::string& out, std::string_view tag, std::string_view content) {
  out += fmt::format("<{0}>{1}</{0}>", tag, content);
}

// Month/day/year of a Julian day; years before the common era are shown negative. Day numbers
// that are not finite or lie far beyond any calendar (about 2.7 million years) give no date, so
// the conversion never works on a number it cannot hold.
std::string date_text(double julian) {
  if (!std::isfinite(julian) || std::fabs(julian) > 1.0e9) return {};
  bool era = true;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  datafile_julian2cal(era, year, month, day, hour, minute, second, julian);
  // The widths pad with blanks, not zeros: 5 March 2020 becomes " 3/ 5/2020". The conversion
  // returns the year as a count within its era, so year 44 before the common era is negated to
  // -44.
  return fmt::format("{:2d}/{:2d}/{:4d}", month, day, era ? year : -year);
}

std::string bound_text(const std::optional<double>& v) { return v ? fmt::format("{:.6f}", *v) : std::string(); }

}  // namespace

// The result is built in a local string and moved into text only at the end. meta_export depends
// on the early return leaving text alone.
xid meta_export_profile(xid group, std::string& text) {
  GroupH g(xf_probe_group(group, "Profile"));
  if (!g.ok()) return g.get();
  // Each pair is the item name in the file and the tag it is written under; the array order is the
  // output order.
  static constexpr std::pair<const char*, const char*> fields[] = {{"Address", "address"},
                                                                   {"Address Type", "addresstype"},
                                                                   {"Contact Person", "contactperson"},
                                                                   {"Contact Position", "contactposition"},
                                                                   {"Email", "email"},
                                                                   {"Fax", "fax"},
                                                                   {"Organization", "organization"},
                                                                   {"Phone", "phone"}};
  std::string out = "<profile>";
  for (const auto& [name, tag] : fields) element(out, tag, single_text(g.get(), name));
  out += "</profile>";
  text = std::move(out);
  return 1;
}

xid meta_export_source(xid group, std::string& text) {
  GroupH g(xf_probe_group(group, "Source"));
  if (!g.ok()) return g.get();
  std::string out = "<source>";
  // Repeated item: one element per stored text, and no element at all when there is none.
  for (const std::string& t : all_texts(g.get(), "QOR Generated")) element(out, "qorgenerated", t);
  element(out, "userdefined", single_text(g.get(), "User Defined"));
  out += "</source>";
  text = std::move(out);
  return 1;
}

xid meta_export_spatial(xid group, std::string& text) {
  GroupH g(xf_probe_group(group, "Spatial"));
  if (!g.ok()) return g.get();
  std::string out = "<spatial>";
  // The four bounds are looked up independently, so one missing bound does not affect the others.
  element(out, "bottombound", bound_text(number(g.get(), "Bottom Bound")));
  element(out, "leftbound", bound_text(number(g.get(), "Left Bound")));
  element(out, "rightbound", bound_text(number(g.get(), "Right Bound")));
  element(out, "topbound", bound_text(number(g.get(), "Top Bound")));
  out += "</spatial>";
  text = std::move(out);
  return 1;
}

xid meta_export(xid group, std::string& text) {
  GroupH g(xf_probe_group(group, "Metadata"));
  if (!g.ok()) return g.get();
  const hid_t m = g.get();
  const std::string abstract = single_text(m, "Abstract");
  const std::vector<std::string> comments = all_texts(m, "Generic Comments");
  const std::vector<std::string> topics = all_texts(m, "Generic Topics");
  std::string profile, source, spatial;
  // The status is ignored on purpose of the format: without the sub-group, profile stays empty and
  // adds nothing below. The source and spatial calls work the same way.
  meta_export_profile(m, profile);
  const std::string purpose = single_text(m, "Purpose");
  meta_export_source(m, source);
  meta_export_spatial(m, spatial);
  // A missing start date becomes day 0 and is still converted to a date, unlike a missing bound,
  // which stays empty.
  const double start = number(m, "Start Date").value_or(0.0);
  const std::string title = single_text(m, "Title");
  // Everything has been read into local strings by now. The identifier m refers to the group
  // released here and must not be used after this line.
  g.reset();

  // The elements follow a fixed output order that differs from the order of the reads above.
  std::string out = "<metadata>";
  element(out, "title", title);
  element(out, "abstract", abstract);
  element(out, "purpose", purpose);
  element(out, "startdate", date_text(start));
  for (const std::string& t : topics) element(out, "generictopic", t);
  for (const std::string& c : comments) element(out, "genericcomment", c);
  out += profile;
  out += source;
  out += spatial;
  out += "</metadata>";
  text = std::move(out);
  return 1;
}

}  // namespace tav
