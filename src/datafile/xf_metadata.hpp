// Descriptive metadata of a model data file, read from its "Metadata" group (title, abstract,
// purpose, start date, topics, comments, and the "Profile", "Source" and "Spatial" sub-groups)
// and rendered as one mark-up text with fixed element names for display or export. Every item is
// optional: a missing single item leaves its element empty, a missing repeated item leaves no
// element. Texts are copied unchanged (nothing is escaped). The library only reads metadata.
#pragma once
#include <string>

#include "datafile/xf_frame.hpp"

namespace tav {

// Each renders the group of its name found below group into text and returns 1; when that group
// does not open, HDF5's negative status and text is left as it was.
// "<metadata>...</metadata>" with title, abstract, purpose, start date, topics, comments and the
// profile, source and spatial elements (each of the last three only when its group exists).
// The start date (a Julian day, day 0 when absent) shows as month/day/year, "%2d/%2d/%4d", with
// years before the common era negative; a day number outside the calendar leaves it empty.
xid meta_export(xid group, std::string& text);
xid meta_export_profile(xid group, std::string& text);
xid meta_export_source(xid group, std::string& text);
// Bounds with six decimals; a bound missing from the file leaves its element empty.
xid meta_export_spatial(xid group, std::string& text);

}  // namespace tav
