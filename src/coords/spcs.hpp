// State Plane Coordinate System of 1983 (NAD83, GRS 80): the zone-constants table and the
// conversions of one point between geographic coordinates and the northing and easting [m] of a
// zone (Lambert conformal conic, transverse Mercator, or the oblique Mercator of Alaska zone 1).
// Messages go to the console only; a conversion whose zones all fail returns false with its
// outputs unwritten.
#pragma once
#include <array>
#include <string_view>

namespace tav {

constexpr int kSpcsZoneRows = 135;

// One zone row: its code (0 for rows no code selects), short id, kind (T transverse Mercator,
// L Lambert conformal conic with two standard parallels, O oblique Mercator, N no constants) and
// six defining constants, whose meaning depends on the kind (spcs_zone_table.cpp).
struct SpcsZoneRow {
  int code;
  std::string_view id;
  char kind;
  std::array<double, 6> c;
};
extern const std::array<SpcsZoneRow, kSpcsZoneRows> spcs_zone_table;

// Row 1..135 of the table.
const SpcsZoneRow& spcs_zone_row(int row);
// Row of a zone code, 0 when no row has it. Row 134 (Kentucky single zone, 1600) is found
// before the others.
int spcs_zone_find(int code);

// Up to three zone codes; a 0 ends the list.
using SpcsZoneList = std::array<int, 3>;

// Checks the codes of a list: a code without a row or with a row of kind N writes its console
// line and sets status -1; status 0 when all convert.
void spcs_zone_check(const SpcsZoneList& zones, int& status);

// Geographic degrees (longitude positive west; with `east` set, positive east and taken as
// 360 - lon) to northing and easting [m], through every zone of the list in turn (the last that
// converts wins). False when none converts.
bool spcs_geo2sp(double lon, double lat, const SpcsZoneList& zones, bool east, double& northing,
                 double& easting);

// Northing and easting [m] to latitude and longitude [rad], longitude positive west.
bool spcs_sp2geo(double northing, double easting, const SpcsZoneList& zones, double& lat, double& lon);

// Constants of a Lambert conformal conic zone with two standard parallels (Stem 1989, NOS NGS 5).
struct SpcsLambert {
  double e2, e;    // eccentricity squared and eccentricity
  double sinphi0;  // sine of the central parallel (cone constant)
  double rb;       // mapping radius at the origin latitude [m]
  double k;        // mapping radius at the equator [m]
};
// Semi-major axis a [m], inverse flattening, southern, northern and origin parallels [rad].
SpcsLambert spcs_lambert_const(double a, double invf, double phis, double phin, double phib);

}  // namespace tav
