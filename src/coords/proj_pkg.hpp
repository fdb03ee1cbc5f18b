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

// Conic state (PJ03Z0 Albers, PJ04Z0 Lambert, PJ07Z0 polyconic, PJ08Z0 equidistant conic).
struct ProjConic {
  int init_zone = 0;
  double a = 0.0, e = 0.0, es = 0.0;       // figure of the earth [m], -, -
  double lon0 = 0.0, lat0 = 0.0;           // origin [rad]
  double x0 = 0.0, y0 = 0.0;               // false easting and northing [m]
  double n = 0.0;                          // cone constant
  double c = 0.0;                          // Albers C
  double f = 0.0;                          // Lambert F
  double g = 0.0;                          // equidistant conic G
  double rho0 = 0.0;                       // radius of the parallel of origin [m]
  double e0 = 0.0, e1 = 0.0, e2 = 0.0;     // meridian-distance series
  double ml0 = 0.0;                        // meridian distance of the origin over a
};

// Sphere projections (PJ10Z0..PJ19Z0).
struct ProjSphere {
  int init_zone = 0;
  double r = 0.0;                          // radius [m]
  double lon0 = 0.0, lat0 = 0.0;           // centre or central meridian, centre latitude [rad]
  double sinp = 0.0, cosp = 0.0;           // sine and cosine of lat0
  double x0 = 0.0, y0 = 0.0;               // false easting and northing [m]
  double p = 0.0;                          // vertical perspective: 1 + height / R
  double cosl1 = 0.0;                      // equirectangular: cosine of the latitude of true scale
};

// Polar stereographic (PJ06Z0).
struct ProjPolar {
  int init_zone = 0;
  double a = 0.0, e = 0.0, es = 0.0;
  double lon0 = 0.0;                       // longitude of the y axis [rad]
  double x0 = 0.0, y0 = 0.0;
  double s = 1.0;                          // hemisphere sign
  double mc = 0.0, tc = 0.0;               // m and t of the latitude of true scale
  double e4 = 0.0;                         // sqrt((1+e)^(1+e) (1-e)^(1-e)), true scale at the pole
  bool pole = false;                       // true scale at the pole
};

// Hotine oblique Mercator (PJ20Z0).
struct ProjOblique {
  int init_zone = 0;
  double a = 0.0, e = 0.0, es = 0.0, k0 = 0.0, lat0 = 0.0, x0 = 0.0, y0 = 0.0;
  double bl = 0.0, al = 0.0, d = 0.0, f = 0.0, el = 0.0, g = 0.0;  // B, A, D, F, E, G
  double sing0 = 0.0, cosg0 = 0.0;         // of the skew angle gamma0
  double lon0 = 0.0;                       // longitude of the natural origin [rad]
  double sinal = 0.0, cosal = 0.0;         // of the azimuth of the central line
};

// Space oblique Mercator for a circular orbit (PJ21Z0).
struct ProjSom {
  int init_zone = 0;
  double lon0 = 0.0, a = 0.0, es = 0.0;    // longitude of the ascending node [rad], axis [m], e^2
  double b = 0.0, a2 = 0.0, a4 = 0.0, c1 = 0.0, c3 = 0.0;  // Fourier coefficients
  double q = 0.0, t = 0.0, u = 0.0, w = 0.0, j = 0.0;      // orbit constants
  double p2 = 0.0;                         // period over a day
  double sini = 0.0, cosi = 0.0;           // of the inclination
  double s = 0.0;                          // last value of S (scratch)
  double start = 0.0, ratio = 0.0;         // end-of-path flag, satellite ratio
};

// NAD27 state plane (PJ02Z0): the zone and its projection on Clarke 1866.
struct ProjSp27 {
  int init_zone = 0;
  int row = 0;                             // row of the zone table
  ProjTransMercator tm;                    // transverse Mercator zones [m]
  ProjConic lcc;                           // Lambert zones [m]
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
    ProjSp27 sp27;
    ProjConic albers, lcc, poly, eqdc;
    ProjPolar polar;
    ProjSphere stereo, lambaz, azeq, gnom, ortho, persp, sinus, equirect, miller, vdg;
    ProjOblique omerc;
    ProjSom som;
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
// ellipsoid); proj_write_figure puts the values used back into slots 1 and 2 once the
// initialisation has succeeded.
void proj_figure_ellipsoid(const ProjParams& p, double& a, double& e, double& es);
void proj_write_figure(ProjParams& p, double a, double es);
// Radius of a sphere projection from slot 1 (or the reference sphere), written back.
double proj_figure_sphere(ProjParams& p);
// Forward and inverse frame: false (and the two lines, code set) when never initialised.
bool proj_entry_ready(int init_zone, const char* name, int code);
// Error lines of a routine: " ERROR <name>" and the message (when errors are printed).
void proj_error_lines(const char* name, const char* message, int code);
// Parameter lines (when parameters are printed).
void proj_print_line(const std::string& line);
void proj_print_title(const char* name);
void proj_print_length(const char* label, double metres);
void proj_print_angle(const char* label, double rad);
// The semi-major axis and eccentricity squared lines of the ellipsoidal projections.
void proj_print_figure(double a, double es);

// Space oblique Mercator series terms at lambda' [deg], converted in place to radians: B, A2, A4,
// C1 and C3 integrands; S is kept in the projection's scratch.
void proj_som_series(double& lam, double& fb, double& fa2, double& fa4, double& fc1, double& fc3);

// Transverse Mercator and Lambert conformal conic arithmetic on a given state, shared by the
// projections and the NAD27 state plane zones. The set-ups fill the derived constants; the
// inverse of the transverse Mercator returns 95 when its footpoint latitude does not converge,
// the Lambert ones 44 (pole opposite the apex) and 46 (latitude iteration).
void proj_tm_setup(ProjTransMercator& t);
void proj_tm_forward(const ProjTransMercator& t, const ProjPair& geo, ProjPair& xy);
int proj_tm_inverse(const ProjTransMercator& t, const ProjPair& xy, ProjPair& geo);
void proj_lcc_setup(ProjConic& c, double lat1, double lat2);
int proj_lcc_forward(const ProjConic& c, const ProjPair& geo, ProjPair& xy);
int proj_lcc_inverse(const ProjConic& c, const ProjPair& xy, ProjPair& geo);

// --- Projections -----------------------------------------------------------------------------
// Entries of each routine: initialisation (zone, parameters), forward (geographic radians to
// metres; feet for the state plane), inverse.
#define TAV_PROJ_ROUTINE(NAME)                               \
  void NAME##_init(int zone, ProjParams& p);                 \
  void NAME##_forward(const ProjPair& geo, ProjPair& xy);    \
  void NAME##_inverse(const ProjPair& xy, ProjPair& geo);
TAV_PROJ_ROUTINE(PJ01Z0)  // UTM
TAV_PROJ_ROUTINE(PJ02Z0)  // NAD27 state plane
TAV_PROJ_ROUTINE(PJ03Z0)  // Albers conical equal-area
TAV_PROJ_ROUTINE(PJ04Z0)  // Lambert conformal conic
TAV_PROJ_ROUTINE(PJ05Z0)  // Mercator
TAV_PROJ_ROUTINE(PJ06Z0)  // polar stereographic
TAV_PROJ_ROUTINE(PJ07Z0)  // polyconic
TAV_PROJ_ROUTINE(PJ08Z0)  // equidistant conic
TAV_PROJ_ROUTINE(PJ09Z0)  // transverse Mercator
TAV_PROJ_ROUTINE(PJ10Z0)  // stereographic
TAV_PROJ_ROUTINE(PJ11Z0)  // Lambert azimuthal equal-area
TAV_PROJ_ROUTINE(PJ12Z0)  // azimuthal equidistant
TAV_PROJ_ROUTINE(PJ13Z0)  // gnomonic
TAV_PROJ_ROUTINE(PJ14Z0)  // orthographic
TAV_PROJ_ROUTINE(PJ15Z0)  // general vertical near-side perspective
TAV_PROJ_ROUTINE(PJ16Z0)  // sinusoidal
TAV_PROJ_ROUTINE(PJ17Z0)  // equirectangular
TAV_PROJ_ROUTINE(PJ18Z0)  // Miller cylindrical
TAV_PROJ_ROUTINE(PJ19Z0)  // Van der Grinten I
TAV_PROJ_ROUTINE(PJ20Z0)  // Hotine oblique Mercator
TAV_PROJ_ROUTINE(PJ21Z0)  // space oblique Mercator
#undef TAV_PROJ_ROUTINE

// NAD27 state plane zones: code, name (state and zone, 16 characters each), type (0 transverse
// Mercator, 1 Lambert, 2 Alaska zone of its own formulas) and the defining constants of types 0
// and 1 (sp27_zone_table.cpp).
struct Sp27Zone {
  int code;
  const char* name;
  int type;
  double cm;       // central meridian [deg, positive west]
  double lat0;     // latitude of origin [deg]
  double k0;       // transverse Mercator: scale at the central meridian
  double lat1, lat2;  // Lambert: southern and northern standard parallels [deg]
  double fe, fn;   // false easting and northing [US survey ft]
  double axis;     // factor on the Clarke 1866 axes (Michigan 1.0000382, else 1)
};
constexpr int kSp27Zones = 131;
extern const Sp27Zone sp27_zone_table[kSp27Zones];

// The two Alaska computations of the 1927 zones (x, y in US survey feet; longitude, latitude in
// radians; dir 0 plane to geographic, otherwise geographic to plane).
void proj_sp27_alaska1(int dir, ProjPair& plane, ProjPair& geo);
void proj_sp27_alaska29(int dir, int k, ProjPair& plane, ProjPair& geo);

}  // namespace tav
