// The map-projection package: one point at a time from one of 22 horizontal systems to another
// through geographic coordinates (the inverse of the input projection, then the forward of the
// output projection). `proj_transform` is its entry; the projections are routines PJ01Z0 to
// PJ21Z0, each with an initialisation, a forward and an inverse entry that share the spheroid
// table, unit factors, packed degrees-minutes-seconds angles and latitude iterations below.
// Failures are integer codes (0 success); the package writes its own error and parameter lines
// on the console only (each kind only while its print switch is 0) and never stops the run.
#pragma once
#include <array>
#include <string>

namespace tav {

// Projection parameters, slots 1..15 (slot k is element k-1): angles in packed
// degrees-minutes-seconds (sign * (D*1e6 + M*1e3 + S)), lengths [m].
using ProjParams = std::array<double, 15>;
// A point: (longitude, latitude) [rad] or (easting, northing) [m], or in the caller's units.
using ProjPair = std::array<double, 2>;

inline double& slot(ProjParams& p, int k) { return p[static_cast<std::size_t>(k - 1)]; }
inline double slot(const ProjParams& p, int k) { return p[static_cast<std::size_t>(k - 1)]; }

// The package ellipsoid.
struct ProjEllipsoid {
  double a = 0.0;           // semi-major axis [m]
  double e = 0.0;           // eccentricity
  double es = 0.0;          // eccentricity squared
  double e0 = 0.0, e1 = 0.0, e2 = 0.0, e3 = 0.0;  // meridian-distance and polar series constants
  double ref_sphere = 0.0;  // radius of the sphere projections [m]
};

// Mercator state (PJ05Z0).
struct ProjMercator {
  int init_zone = 0;                       // zone of the last initialisation, 0 never
  double a = 0.0, e = 0.0, es = 0.0;       // figure of the earth [m], -, -
  double lon0 = 0.0;                       // central longitude [rad]
  double x0 = 0.0, y0 = 0.0;               // false easting and northing [m]
  double m1 = 0.0;                         // cos(phi1)/sqrt(1 - e^2 sin^2 phi1) at true scale
};

// Transverse Mercator state (PJ09Z0); UTM runs on it.
struct ProjTransMercator {
  int init_zone = 0;
  double a = 0.0, es = 0.0, esp = 0.0;     // semi-major axis [m], e^2, e'^2
  double k0 = 0.0;                         // scale at the central meridian
  double lon0 = 0.0, lat0 = 0.0;           // central meridian and origin latitude [rad]
  double x0 = 0.0, y0 = 0.0;               // false easting and northing [m]
  double e0 = 0.0, e1 = 0.0, e2 = 0.0;     // meridian-distance series
  double e3 = 0.0;                         // its sixth-order term, 35 e^6 / 3072
  double ml0 = 0.0;                        // meridian distance of the origin [m]
};

// UTM state (PJ01Z0): its zone mark and the transverse Mercator parameters of that zone.
struct ProjUtm {
  int init_zone = 0;
  ProjParams tm{};
};

// Package state for the run: all work state, rebuilt by the calls themselves (no settings from
// cards, nothing a hot start keeps).
struct ProjPkgVars {
  struct Work {
    ProjEllipsoid ellipsoid;    // package ellipsoid
    int error = 0;              // code of the last package operation, 0 success
    int print_errors = 0;       // 0: error lines on the console
    int print_params = 0;       // 0: parameter and spheroid lines on the console
    int current_system = 0;     // system being initialised
    ProjPair point{};           // the point between the two stages
    bool first_done = false;    // the first-call spheroid default was set
    ProjPair default_pair{};    // parameters of the first-call default
    ProjParams param_buf{};     // the slots last copied by an initialisation
    ProjUtm utm;
    ProjMercator merc;
    ProjTransMercator tm;
  } work;
};
extern ProjPkgVars proj_pkg;

// --- Dispatcher -----------------------------------------------------------------------------
// Converts one point. Systems 0..21 (0 geographic), units 0 radians, 1 US survey feet, 2 metres,
// 3 seconds of arc, 4 degrees; the spheroid codes are replaced by their absolute values; the
// parameter arrays may receive the figure of the earth used. err: 0, 1001..1008, or the code of
// the projection that failed.
void proj_transform(const ProjPair& in, int in_sys, int in_zone, ProjParams& in_params, int in_unit,
                    int& in_spheroid, int print_errors, int print_params, ProjPair& out, int out_sys,
                    int out_zone, ProjParams& out_params, int out_unit, int& out_spheroid, int& err);

// --- Support routines -----------------------------------------------------------------------
void proj_spheroid(int& code, ProjParams& params);
void proj_spheroid_default(ProjPair& pair);
void proj_unit_factor(int from, int to, double& factor, int& flag);
double proj_adjust_lon(double x);
double proj_dms_to_sec(double packed);
double proj_dms_to_rad(double packed);
// The split form of an angle: sign "-   " or four blanks, degrees, minutes, seconds.
struct ProjDms {
  std::string sign = "    ";
  int deg = 0, min = 0;
  float sec = 0.0f;
};
void proj_dms_split(double packed, ProjDms& d);
void proj_rad_to_dms(double rad, ProjDms& d);
double proj_dms_rec_to_sec(const ProjDms& d);
double proj_series_e0(double es);
double proj_series_e1(double es);
double proj_series_e2(double es);
double proj_series_e3(double e);
double proj_meridian_dist(double e0, double e1, double e2, double phi);
double proj_small_m(double e, double sinphi, double cosphi);
double proj_small_q(double e, double sinphi);
double proj_small_t(double e, double phi, double sinphi);
// Latitude iterations (at most 15 steps to 1e-10); a failure writes its lines, sets the package
// error 1..4 and returns the tabled value.
double PHI1Z0(double e, double q);
double PHI2Z0(double e, double t);
double PHI3Z0(double ml, double e0, double e1, double e2);
double PHI4Z0(double es, double e0, double e1, double e2, double a, double b, double& c);

// --- Projection routine contract (shared steps of every initialisation and entry) ------------
// Step 2 of every initialisation: true when the routine is initialised for this zone already.
bool proj_init_current(int init_zone, int zone);
// Copies slots 1..n into the parameter buffer.
void proj_copy_params(const ProjParams& p, int n);
// Figure of the earth of an ellipsoidal projection from slots 1 and 2 (or the package
// ellipsoid), written back into slots 1 and 2.
void proj_figure_ellipsoid(ProjParams& p, double& a, double& e, double& es);
// Radius of a sphere projection from slot 1 (or the reference sphere), written back.
double proj_figure_sphere(ProjParams& p);
// Forward and inverse frame: false (and the two lines, code set) when never initialised.
bool proj_entry_ready(int init_zone, const char* name, int code);
// Error lines of a routine: " ERROR <name>" and the message (when errors are printed).
void proj_error_lines(const char* name, const char* message, int code);
// Parameter lines (when parameters are printed).
void proj_print_line(const std::string& line);
void proj_print_title(const char* name, bool split = false);
void proj_print_length(const char* label, double metres);
void proj_print_angle(const char* label, double rad);

// --- Projections of this build ---------------------------------------------------------------
void PJ01Z0_init(int zone, ProjParams& p);  // UTM
void PJ01Z0_forward(const ProjPair& geo, ProjPair& xy);
void PJ01Z0_inverse(const ProjPair& xy, ProjPair& geo);
void PJ05Z0_init(int zone, ProjParams& p);  // Mercator
void PJ05Z0_forward(const ProjPair& geo, ProjPair& xy);
void PJ05Z0_inverse(const ProjPair& xy, ProjPair& geo);
void PJ09Z0_init(int zone, ProjParams& p);  // transverse Mercator
void PJ09Z0_forward(const ProjPair& geo, ProjPair& xy);
void PJ09Z0_inverse(const ProjPair& xy, ProjPair& geo);

}  // namespace tav
