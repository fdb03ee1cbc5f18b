// Universal Transverse Mercator coordinates of one point, with the Universal Polar Stereographic
// grid beyond 84 N and 80 S: zone and band of a position, and the conversions between geographic
// degrees and UTM metres on the Clarke 1866, WGS 84 or GRS 80 ellipsoid. Messages go to the
// console only; a conversion that cannot be made returns false with its outputs unwritten.
#pragma once

namespace tav {

// A UTM zone and latitude band. The band index is the nearest integer to (latitude + 80)/8, so
// the band latitude 8*band - 80 is a multiple of 8, not the edge of a lettered band.
struct UtmZoneRec {
  int zone = 0;  // zone number 1..60
  int band = 0;  // latitude band index
};

// Zone number, band index and central meridian [rad] of a position given in degrees (east and
// north positive). No bound is put on the zone: longitude 180 gives zone 61.
void utm_zone(double lon, double lat, UtmZoneRec& z, double& cm);

// Central meridian [rad] of a zone record, from its band latitude and the zone's western edge.
// A zone outside 1..60 writes "Invalid grid zone format: " with zone and band; status -1.
int utm_zone_meridian(const UtmZoneRec& z, double& cm);

// Geographic degrees to UTM (or polar) easting and northing [m] about the central meridian cm
// [rad]; datum 1 Clarke 1866, 2 WGS 84, 3 GRS 80. False for an unknown datum.
bool utm_from_geo(double lon, double lat, double& easting, double& northing, double cm, int datum);

// UTM (or polar) easting and northing [m] of a zone record to geographic degrees. The band
// gives the hemisphere and the polar case. False for an unknown datum or a zone outside 1..60.
bool utm_to_geo(double easting, double northing, double& lon, double& lat, const UtmZoneRec& z,
                int datum);

}  // namespace tav
