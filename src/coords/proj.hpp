// Projection records: the horizontal and vertical coordinate description that travels with every
// set of coordinates the model reads (flow grid, tidal databases, parent models, met sources),
// and the state plane zone names with their four-digit zone codes.
// The conversion package between projections lives beside this and is built on these records.
#pragma once
#include <string>
#include <string_view>

#include "base/types.hpp"

namespace tav {

// Horizontal and vertical description of a coordinate set. The codes index the name tables of
// the grid module (grid_cards.hpp).
struct ProjRec {
  int hdatum = 2;      // horizontal datum: 0 NAD27, 1 NAD83, 2 LOCAL
  int hproj = 22;      // horizontal system 0..22 (0 GEOGRAPHIC, 1 UTM, 2 STATE_PLANE, ..., 22 LOCAL)
  int hzone = 0;       // UTM zone number or state plane zone code (such as 3104)
  int hunits = 2;      // horizontal units: 0 RADIANS, 1 FEET, 2 METERS, 3 SECONDS, 4 DEGREES
  int vdatum = 9;      // vertical datum 0..9 (0 SWL ... 7 NAVD88, 8 NGVD29, 9 LOCAL)
  int vunits = 2;      // vertical units: 1 FEET, 2 METERS, 3 US survey feet, 4 international feet
  real voffset = 0.0f; // vertical offset [vertical units]
};

// Sets a record to the local frame in metres; the zone is left as it was.
void proj_default(ProjRec& rec);

// One row of the state plane zone-name table.
struct SpcsZoneName {
  std::string_view name;  // upper case, words separated by blanks
  std::string_view code;  // four-digit zone code with leading zero ("0101")
};

// The zone-name table, in table order (127 rows).
int spcs_zone_count();
const SpcsZoneName& spcs_zone_name(int row);  // row 1..spcs_zone_count()

// Looks a state plane zone name up in the zone-name table: underscores count as blanks and
// case is ignored (at most the first 100 characters of the name are used). On a match `code`
// receives the four-character zone code; without a match it is left unchanged.
void spcs_zone_code(std::string_view name, std::string& code);

}  // namespace tav
