/*
 * Converts arrays of points in place from one horizontal coordinate system to another, and turns
 * projection codes and state plane zone names into their table entries. The main entry rejects
 * mixed datums and drops identical or local records, then hands NAD27 points one by one to the
 * projection package and NAD83 points to loops over the UTM and state plane routines. The package
 * parameters and the flag for the hemisphere warning sit in one global, so they carry over from
 * call to call. Results are worked out in double precision and stored as real.
 */
#include "coords/proj.hpp"

#include <cmath>
#include <numbers>
#include <string>

#include <fmt/format.h>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/strings.hpp"
#include "coords/spcs.hpp"
#include "coords/utm.hpp"

namespace tav {

ProjConvVars proj_conv;

namespace {

// The table position is the code minus the table's first code, and a position outside the table
// gives an empty view. Vertical units start at 1, so code 2 reads position 1, METERS, while code 0
// gives -1 and an empty name.
template <std::size_t N>
std::string_view lookup(const std::array<std::string_view, N>& table, int code, int first) {
  int i = code - first;
  if (i < 0 || i >= static_cast<int>(N)) return {};
  return table[static_cast<std::size_t>(i)];
}

// Degrees per radian as the state plane inverse applies it: the single-precision value of 180/pi
// (the stored results are single precision).
const double kDegPerRad = static_cast<double>(static_cast<float>(180.0 / std::numbers::pi));

constexpr int kDatumNad27 = 0, kDatumNad83 = 1, kDatumLocal = 2;
constexpr int kGeographic = 0, kUtm = 1, kStatePlane = 2;
constexpr int kUtmEllipsoid = 3;  // GRS 80

std::string point_text(int i, real x, real y) {
  return fmt::format("   Point {}: {}, {}", i, x, y);
}

void no_local_conversion(const char* what) {
  diag_print_warning(what, "   No horizontal projection conversion applied");
}

void geo_to_utm(int zone, int n, View1<real> x, View1<real> y, const ProjLatitude& latavg) {
  // An empty set returns before the zone is tested, so a bad zone number stops the run only when
  // there are points to convert.
  if (n < 1) return;
  if (zone < 1 || zone > 60)
    diag_print_error("Cannot convert geographic coordinates to UTM", "   UTM zone " + std::to_string(zone) +
                                                                         " is outside 1 to 60");
  UtmZoneRec zr;
  double cm = 0.0;
  // The zone number is turned into the longitude of the middle of its six-degree strip: zone 1
  // gives -177, zone 17 gives -81 and zone 60 gives 177. The latitude passed along is the grid
  // average, so one zone record and one central meridian serve the whole set.
  utm_zone(6.0 * (zone - 1) - 177.0, latavg.deg, zr, cm);
  for (int i = 1; i <= n; ++i) {
    double e = 0.0, nn = 0.0;
    utm_from_geo(x(i), y(i), e, nn, cm, kUtmEllipsoid);
    x(i) = static_cast<real>(e);
    y(i) = static_cast<real>(nn);
  }
}

void utm_to_geographic(int zone, int n, View1<real> x, View1<real> y, const ProjLatitude& latavg) {
  if (n < 1) return;
  UtmZoneRec zr;
  double cm = 0.0;
  utm_zone(6.0 * (zone - 1) - 177.0, latavg.deg, zr, cm);
  // A zone outside 1..60 would land in a neighbouring zone here; keep it so that it is refused.
  if (zone < 1 || zone > 60) zr.zone = zone;
  // The flag lives in the run-wide state, so the warning appears once however many sets are
  // converted. Empty sets have already returned and do not use it up.
  if (!latavg.given && !proj_conv.work.hemisphere_warned) {
    proj_conv.work.hemisphere_warned = true;
    diag_print_warning("UTM coordinates are taken as northern hemisphere",
                       "   No AVERAGE_LATITUDE card or cell-latitude dataset gives the grid's latitude");
  }
  for (int i = 1; i <= n; ++i) {
    double lon = 0.0, lat = 0.0;
    // The results go to locals first, so x and y still hold the UTM values when the error text
    // quotes the point.
    if (!utm_to_geo(x(i), y(i), lon, lat, zr, kUtmEllipsoid))
      diag_print_error("Cannot convert UTM coordinates to geographic",
                       "   UTM zone " + std::to_string(zone) + " is outside 1 to 60", point_text(i, x(i), y(i)));
    x(i) = static_cast<real>(lon);
    y(i) = static_cast<real>(lat);
  }
}

void geo_to_state_plane(int zone, int n, View1<real> x, View1<real> y) {
  const SpcsZoneList zones{zone, 0, 0};
  for (int i = 1; i <= n; ++i) {
    double north = 0.0, east = 0.0;
    // The longitude goes in without its sign, so -81.5 is passed as 81.5. The results come back
    // northing first, hence the crossed assignment to y and x below.
    if (!spcs_geo2sp(std::abs(static_cast<double>(x(i))), y(i), zones, false, north, east))
      diag_print_error("Cannot convert geographic coordinates to state plane",
                       "   State plane zone " + std::to_string(zone) + " has no zone constants",
                       point_text(i, x(i), y(i)));
    x(i) = static_cast<real>(east);
    y(i) = static_cast<real>(north);
  }
}

void state_plane_to_geo(int zone, int n, View1<real> x, View1<real> y) {
  const SpcsZoneList zones{zone, 0, 0};
  for (int i = 1; i <= n; ++i) {
    double lat = 0.0, lon = 0.0;
    if (!spcs_sp2geo(y(i), x(i), zones, lat, lon))
      diag_print_error("Cannot convert state plane coordinates to geographic",
                       "   State plane zone " + std::to_string(zone) + " has no zone constants",
                       point_text(i, x(i), y(i)));
    // West-positive longitude to east-positive degrees.
    const double lam = lon * kDegPerRad;
    x(i) = static_cast<real>(lam < 180.0 ? -lam : lam);
    y(i) = static_cast<real>(lat * kDegPerRad);
  }
}

}  // namespace

// These values repeat the member initialisers of ProjRec; change both together.
void proj_default(ProjRec& rec) {
  rec.hdatum = 2;   // LOCAL
  rec.hproj = 22;   // LOCAL
  rec.hunits = 2;   // METERS
  rec.vdatum = 9;   // LOCAL
  rec.vunits = 2;   // METERS
  rec.voffset = 0.0f;
}

std::string_view proj_datum_name(int code) { return lookup(proj_datum_names, code, 0); }
std::string_view proj_name(int code) { return lookup(proj_names, code, 0); }
std::string_view proj_unit_name(int code) { return lookup(proj_unit_names, code, 0); }
std::string_view proj_vdatum_name(int code) { return lookup(proj_vdatum_names, code, 0); }
std::string_view proj_vunit_name(int code) { return lookup(proj_vunit_names, code, 1); }

void spcs_zone_code(std::string_view name, std::string& code) {
  std::string work(name.substr(0, std::min<std::size_t>(name.size(), 100)));
  underscore2blank(work);
  uppercase(work);
  // Trimming comes after the underscore replacement, so trailing underscores vanish too. Leading
  // blanks stay and prevent a match.
  work = rtrim(work);
  if (work.empty()) return;  // an empty name matches no zone
  for (int row = 1; row <= spcs_zone_count(); ++row) {
    const SpcsZoneName& z = spcs_zone_name(row);
    if (z.name == work) {
      code = std::string(z.code);
      return;
    }
  }
}

void proj_horiz_conv_general(const ProjRec& src, const ProjRec& tgt, int n, View1<real> x, View1<real> y) {
  auto& w = proj_conv.work;
  for (int i = 1; i <= n; ++i) {
    w.pair_in = {x(i), y(i)};
    // The package takes the spheroid codes by reference and may rewrite them, so they start again
    // from 0 for each point.
    int sph_in = 0, sph_out = 0, err = 0;
    proj_transform(w.pair_in, src.hproj, src.hzone, w.params_in, src.hunits, sph_in, 0, 0, w.pair_out, tgt.hproj,
                   tgt.hzone, w.params_out, tgt.hunits, sph_out, err);
    // A refused point would otherwise take the previous point's result or a geographic pair in
    // radians.
    if (err != 0)
      diag_print_error("Cannot convert coordinates from " + std::string(proj_name(src.hproj)) + " to " +
                           std::string(proj_name(tgt.hproj)),
                       fmt::format("   Systems {} (zone {}) to {} (zone {})", src.hproj, src.hzone, tgt.hproj, tgt.hzone),
                       point_text(i, x(i), y(i)), "   Projection error code: " + std::to_string(err));
    x(i) = static_cast<real>(w.pair_out[0]);
    y(i) = static_cast<real>(w.pair_out[1]);
  }
}

void proj_horiz_conv_nad83(const ProjRec& src, const ProjRec& tgt, int n, View1<real> x, View1<real> y,
                           const ProjLatitude& latavg) {
  const int s = src.hproj, t = tgt.hproj;
  // A source system outside these three returns silently with the points untouched, whereas a
  // supported source with an unsupported target, such as UTM to state plane, reaches the error at
  // the end of the chain.
  if (s != kGeographic && s != kUtm && s != kStatePlane) return;
  if (s == kGeographic && t == kUtm)
    geo_to_utm(tgt.hzone, n, x, y, latavg);
  else if (s == kGeographic && t == kStatePlane)
    geo_to_state_plane(tgt.hzone, n, x, y);
  else if (s == kUtm && t == kGeographic)
    utm_to_geographic(src.hzone, n, x, y, latavg);
  else if (s == kStatePlane && t == kGeographic)
    state_plane_to_geo(src.hzone, n, x, y);
  else
    diag_print_error("Cannot convert from ", pad(proj_name(s), 40), " to ", pad(proj_name(t), 40));
}

void proj_horiz_conv(const ProjRec& src, const ProjRec& tgt, int n, View1<real> x, View1<real> y,
                     const ProjLatitude& latavg) {
  // Past this test the datums are either equal or at least one is LOCAL, which the branches below
  // rely on.
  if (src.hdatum != tgt.hdatum && src.hdatum != kDatumLocal && tgt.hdatum != kDatumLocal)
    diag_print_error("Cannot convert between different Horizontal Projections");
  if (src.hdatum == tgt.hdatum && src.hproj == tgt.hproj && src.hunits == tgt.hunits) return;
  // Two LOCAL records that differ in system or units also end here, without a warning and with the
  // points unchanged.
  if (src.hdatum == kDatumLocal) {
    if (tgt.hdatum != kDatumLocal) no_local_conversion("Cannot convert from a local horizontal projection");
    return;
  }
  if (tgt.hdatum == kDatumLocal) {
    no_local_conversion("Cannot convert to a local horizontal projection");
    return;
  }
  // Both datums are equal by now, so the source alone picks the route.
  if (src.hdatum == kDatumNad27)
    proj_horiz_conv_general(src, tgt, n, x, y);
  else if (src.hdatum == kDatumNad83)
    proj_horiz_conv_nad83(src, tgt, n, x, y, latavg);
}

}  // namespace tav
