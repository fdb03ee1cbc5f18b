// Projection records: the horizontal and vertical coordinate description that travels with every
// set of coordinates the model reads (flow grid, tidal databases, parent models, met sources),
// and the state plane zone names with their four-digit zone codes.
// The conversion package between projections lives beside this and is built on these records.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "base/array.hpp"
#include "base/types.hpp"
#include "coords/proj_pkg.hpp"

namespace tav {

// Horizontal and vertical description of a coordinate set. The codes index the name tables below.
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

// Name tables of the projection codes (ProjRec). Names outside a table's codes read as "".
constexpr std::array<std::string_view, 3> proj_datum_names{"NAD27", "NAD83", "LOCAL"};
constexpr std::array<std::string_view, 23> proj_names{
    "GEOGRAPHIC", "UTM", "STATE_PLANE", "ALBERS_CONICAL_EQUAL-AREA", "LAMBERT_CONFORMAL_CONIC",
    "MERCATOR", "POLAR_STEREOGRAPHIC", "POLYCONIC", "EQUIDISTANT_CONIC", "TRANSVERSE_MERCATOR",
    "STEREOGRAPHIC", "LAMBERT_AZIMUTHAL_EQUAL-AREA", "AZIMUTHAL_EQUIDISTANT", "GNOMONIC",
    "ORTHOGRAPHIC", "GENERAL_VERTICAL_NEAR-SIDE_PERSPECTIVE", "SINUSOIDAL", "EQUIRECTANGULAR",
    "MILLER_CYLINDRICAL", "VAN_DER_GRINTEN_I", "OBLIQUE_MERCATOR", "SPACE_OBLIQUE_MERCATOR", "LOCAL"};
constexpr std::array<std::string_view, 7> proj_unit_names{"RADIANS", "FEET",    "METERS",   "SECONDS",
                                                          "DEGREES", "US_FEET", "INTL_FEET"};
constexpr std::array<std::string_view, 10> proj_vdatum_names{"SWL", "MSL", "MTL",    "MLLW",   "MLW",
                                                             "MHHW", "MHW", "NAVD88", "NGVD29", "LOCAL"};
// Vertical units are coded from 1; the names are six characters wide, so US_FEET and INTL_FEET
// are held as their first six characters.
constexpr std::array<std::string_view, 4> proj_vunit_names{"FEET", "METERS", "US_FEE", "INTL_F"};

std::string_view proj_datum_name(int code);   // 0..2
std::string_view proj_name(int code);         // 0..22
std::string_view proj_unit_name(int code);    // 0..6
std::string_view proj_vdatum_name(int code);  // 0..9
std::string_view proj_vunit_name(int code);   // 1..4

// The grid's average latitude as the conversions need it: the UTM inverse takes the hemisphere
// (and the polar case) from it.
struct ProjLatitude {
  real deg = 0.0f;     // average latitude [deg]
  bool given = false;  // set by the AVERAGE_LATITUDE card or a cell-latitude dataset
};

// Conversion state that lives for the run (work state only: nothing from cards, nothing a hot
// start keeps).
struct ProjConvVars {
  struct Work {
    bool hemisphere_warned = false;  // the northern-hemisphere assumption was reported
    // Projection parameters of the two sides of a NAD27 conversion: zero at start; the package
    // writes the figure of the earth it used into them, so later points reuse it.
    ProjParams params_in{}, params_out{};
    ProjPair pair_in{}, pair_out{};  // the point handed to the package and its result
  } work;
};
extern ProjConvVars proj_conv;

// Converts n points (x, y) in place from the system of `src` to that of `tgt`. Geographic points
// are longitude in x and latitude in y [deg], east and north positive; projected points easting
// in x and northing in y. Two different datums (neither LOCAL) are fatal; a LOCAL record on one
// side warns and leaves the points; NAD27 goes through the projection package; NAD83 converts
// between geographic degrees and UTM or state plane metres. A point that cannot be converted
// stops the run.
void proj_horiz_conv(const ProjRec& src, const ProjRec& tgt, int n, View1<real> x, View1<real> y,
                     const ProjLatitude& latavg);

// Every point through the projection package (the NAD27 row), whatever the datums: all
// parameters zero, spheroid 0, errors and parameters printed on the console. A point the
// package refuses stops the run naming the two systems, the point and the code.
void proj_horiz_conv_general(const ProjRec& src, const ProjRec& tgt, int n, View1<real> x, View1<real> y);

// The NAD83 rows alone, decided on the two systems only (no datum, equality or LOCAL test).
void proj_horiz_conv_nad83(const ProjRec& src, const ProjRec& tgt, int n, View1<real> x, View1<real> y,
                           const ProjLatitude& latavg);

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
