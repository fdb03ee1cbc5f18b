// Projections of the sphere: the azimuthal stereographic (PJ10Z0), Lambert equal-area (PJ11Z0)
// and equidistant (PJ12Z0), the perspective gnomonic (PJ13Z0), orthographic (PJ14Z0) and general
// vertical near-side perspective (PJ15Z0), and the world projections sinusoidal (PJ16Z0),
// equirectangular (PJ17Z0), Miller cylindrical (PJ18Z0) and Van der Grinten I (PJ19Z0), by the
// spherical formulas of Snyder (1987).
#include <cmath>
#include <numbers>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "coords/proj_pkg.hpp"

namespace tav {

namespace {

// Converts between longitude and latitude in radians and plane coordinates on a sphere, one init,
// forward and inverse per projection. The inits share sphere_init and store their zone last, which
// the other two hand to proj_entry_ready before they use the constants. The azimuthal and
// perspective projections share their geometry: a forward finds the cosine of the angular distance
// from the centre, turns it into a scale k and leaves the rest to azimuthal_xy, while an inverse
// turns the plane distance into an angle for azimuthal_geo. The world projections work from the
// central meridian with formulas of their own. Each projection has a separate record, so several
// can be set up at once.
constexpr double kPi = std::numbers::pi;
constexpr double kHalfPi = kPi / 2.0;
// Applied to radians, to cosines and, for rho, xp and yp, to plane lengths, so its meaning depends
// on the test.
constexpr double kEps = 1e-10;

// Common initialisation: false when the routine is already set up for this zone.
bool sphere_init(ProjSphere& s, int zone, ProjParams& p) {
  // Reads the slots that the sphere projections have in common. After true the caller adds its own
  // constants, prints, and sets init_zone as its last step; after false it returns at once and the
  // stored constants stay in use.
  proj_pkg.work.error = 0;
  if (proj_init_current(s.init_zone, zone)) return false;
  proj_copy_params(p, 8);
  s.r = proj_figure_sphere(p);
  s.lon0 = proj_dms_to_rad(slot(p, 5));
  s.lat0 = proj_dms_to_rad(slot(p, 6));
  s.sinp = std::sin(s.lat0);
  s.cosp = std::cos(s.lat0);
  s.x0 = slot(p, 7);
  s.y0 = slot(p, 8);
  return true;
}

void print_radius(double r) { proj_print_length(" RADIUS OF SPHERE             =", r); }
void print_false(const ProjSphere& s) {
  proj_print_length(" FALSE EASTING                =", s.x0);
  proj_print_length(" FALSE NORTHING               =", s.y0);
}
// Title, radius, centre and false origin: the azimuthal and perspective prints.
void print_centred(const char* title, const ProjSphere& s) {
  proj_print_title(title);
  print_radius(s.r);
  proj_print_angle(" LONGITUDE OF CENTER          = ", s.lon0);
  proj_print_angle(" LATITUDE  OF CENTER          = ", s.lat0);
  print_false(s);
}
// Title, radius, central meridian and false origin: the world projection prints.
void print_meridian(const char* title, const ProjSphere& s) {
  proj_print_title(title);
  print_radius(s.r);
  proj_print_angle(" LONGITUDE OF C. MERIDIAN     = ", s.lon0);
  print_false(s);
}

// Cosine of the angular distance of (lon, lat) from the centre, with the longitude difference.
double cos_distance(const ProjSphere& s, const ProjPair& geo, double& dlon) {
  // The result is 1 at the centre, 0 at 90 degrees from it and -1 at the antipode, and the
  // forwards test it for points they cannot map. dlon is handed back wrapped because azimuthal_xy
  // needs the same value.
  dlon = proj_adjust_lon(geo[0] - s.lon0);
  return s.sinp * std::sin(geo[1]) + s.cosp * std::cos(geo[1]) * std::cos(dlon);
}

// An azimuthal point at scale k along the direction from the centre (Snyder 1987, eqs. 22-4, 22-5).
void azimuthal_xy(const ProjSphere& s, const ProjPair& geo, double dlon, double k, ProjPair& xy) {
  // With k = 1 a point lies r * sin(z) from the centre, z being its angular distance. Each
  // projection's k is therefore its own plane distance divided by r * sin(z).
  const double c = std::cos(geo[1]);
  xy[0] = s.x0 + s.r * k * c * std::sin(dlon);
  xy[1] = s.y0 + s.r * k * (s.cosp * std::sin(geo[1]) - s.sinp * c * std::cos(dlon));
}

// How an inverse takes the longitude: the azimuthal projections (a zero cosine term gives the
// centre's meridian), the stereographic (only with x' = 0 as well) and the perspective ones
// (x' = 0 as well, and the south-polar centre written with the signs of its own formula).
enum class Family { azimuthal, stereographic, perspective };

// Latitude and longitude of a point at (xp, yp), rho from the centre and z the angular distance
// (Snyder 1987, eqs. 20-14 to 20-17).
void azimuthal_geo(const ProjSphere& s, double xp, double yp, double rho, double z, Family fam, ProjPair& geo) {
  // The direction is undefined at the centre, and rho is a divisor below.
  if (std::abs(rho) <= kEps) {
    geo = {s.lon0, s.lat0};
    return;
  }
  const double sz = std::sin(z), cz = std::cos(z);
  // Has to be set before con, which reads the latitude back from geo[1].
  geo[1] = std::asin(cz * s.sinp + yp * sz * s.cosp / rho);
  // cosp is almost zero here, which would shrink both arguments of the general atan2 to nothing,
  // so the longitude comes from the plane direction alone. Round the north pole, a point straight
  // below the centre gives atan2(0, 1) = 0 and so lon0.
  if (std::abs(std::abs(s.lat0) - kHalfPi) <= kEps) {  // centre at a pole
    if (s.lat0 >= 0.0)
      geo[0] = proj_adjust_lon(s.lon0 + std::atan2(xp, -yp));
    else if (fam == Family::perspective)
      geo[0] = proj_adjust_lon(s.lon0 - std::atan2(-xp, yp));
    else
      geo[0] = proj_adjust_lon(s.lon0 + std::atan2(xp, yp));
    return;
  }
  // Equals cosp * cos(lat) * cos(dlon). The sine term in the last line carries the same factor
  // cosp, which is positive away from the poles, so atan2 still returns dlon.
  const double con = cz - s.sinp * std::sin(geo[1]);
  if (con == 0.0 && (fam == Family::azimuthal || xp == 0.0)) {
    geo[0] = s.lon0;
    return;
  }
  geo[0] = proj_adjust_lon(s.lon0 + std::atan2(xp * sz * s.cosp, con * rho));
}

}  // namespace

// --- Stereographic (Snyder 1987, eqs. 21-2 to 21-4, 20-18) -------------------------------------

void PJ10Z0_init(int zone, ProjParams& p) {
  ProjSphere& s = proj_pkg.work.stereo;
  if (!sphere_init(s, zone, p)) return;
  print_centred("STEREOGRAPHIC", s);
  s.init_zone = zone;
}

void PJ10Z0_forward(const ProjPair& geo, ProjPair& xy) {
  const ProjSphere& s = proj_pkg.work.stereo;
  if (!proj_entry_ready(s.init_zone, "PJ10Z0", 102)) return;
  double dlon = 0.0;
  const double g = cos_distance(s, geo, dlon);
  // 1 + g is the divisor of the scale below; xy is not written on this return.
  if (std::abs(g + 1.0) <= kEps) {  // the antipode of the centre
    proj_error_lines("PJ10Z0", " POINT PROJECTS INTO INFINITY", 103);
    return;
  }
  // The scale is 1 at the centre and 2 at 90 degrees from it, where the plane distance is 2 * r.
  azimuthal_xy(s, geo, dlon, 2.0 / (1.0 + g), xy);
}

void PJ10Z0_inverse(const ProjPair& xy, ProjPair& geo) {
  const ProjSphere& s = proj_pkg.work.stereo;
  if (!proj_entry_ready(s.init_zone, "PJ10Z0", 104)) return;
  const double xp = xy[0] - s.x0, yp = xy[1] - s.y0, rho = std::hypot(xp, yp);
  // Solves rho = 2 * r * tan(z / 2) for z. The arctangent takes any rho, so no range test is
  // needed; rho = 2 * r gives 90 degrees.
  azimuthal_geo(s, xp, yp, rho, 2.0 * std::atan(rho / (2.0 * s.r)), Family::stereographic, geo);
}

// --- Lambert azimuthal equal-area (Snyder 1987, eqs. 24-2, 24-3, 24-16) ------------------------

void PJ11Z0_init(int zone, ProjParams& p) {
  ProjSphere& s = proj_pkg.work.lambaz;
  if (!sphere_init(s, zone, p)) return;
  print_centred("LAMBERT AZIMUTHAL EQUAL-AREA", s);
  s.init_zone = zone;
}

void PJ11Z0_forward(const ProjPair& geo, ProjPair& xy) {
  const ProjSphere& s = proj_pkg.work.lambaz;
  if (!proj_entry_ready(s.init_zone, "PJ11Z0", 112)) return;
  double dlon = 0.0;
  const double g = cos_distance(s, geo, dlon);
  if (std::abs(g + 1.0) <= kEps) {  // the antipode spreads over the bounding circle
    proj_error_lines(nullptr,
                     (" POINT PROJECTS INTO A CIRCLE OF RADIUS =" + fmt_f(2.0 * s.r, 12, 2) + " METERS").c_str(), 113);
    return;
  }
  // This scale makes the plane distance 2 * r * sin(z / 2), which is 1.4142 * r at 90 degrees.
  azimuthal_xy(s, geo, dlon, std::sqrt(2.0 / (1.0 + g)), xy);
}

void PJ11Z0_inverse(const ProjPair& xy, ProjPair& geo) {
  const ProjSphere& s = proj_pkg.work.lambaz;
  if (!proj_entry_ready(s.init_zone, "PJ11Z0", 114)) return;
  const double xp = xy[0] - s.x0, yp = xy[1] - s.y0, rho = std::hypot(xp, yp);
  // This is the sine of half the angular distance, so a value above 1 lies outside the map. rho =
  // 1.4142 * r gives 0.7071, and twice its arcsine is 90 degrees.
  const double z = rho / (2.0 * s.r);
  if (z > 1.0) {
    proj_error_lines("PJ11Z0", " INPUT DATA ERROR", 115);
    return;
  }
  azimuthal_geo(s, xp, yp, rho, 2.0 * std::asin(z), Family::azimuthal, geo);
}

// --- Azimuthal equidistant (Snyder 1987, eqs. 25-2, 25-3, 25-15) -------------------------------

void PJ12Z0_init(int zone, ProjParams& p) {
  ProjSphere& s = proj_pkg.work.azeq;
  if (!sphere_init(s, zone, p)) return;
  print_centred("AZIMUTHAL EQUIDISTANT", s);
  s.init_zone = zone;
}

void PJ12Z0_forward(const ProjPair& geo, ProjPair& xy) {
  const ProjSphere& s = proj_pkg.work.azeq;
  if (!proj_entry_ready(s.init_zone, "PJ12Z0", 122)) return;
  double dlon = 0.0;
  const double g = cos_distance(s, geo, dlon);
  // Taken first because c / sin(c) is 0 / 0 at the centre, and because rounding may leave g just
  // above 1, where acos has no value.
  if (std::abs(g - 1.0) <= kEps) {  // the centre itself
    xy = {s.x0, s.y0};
    return;
  }
  if (std::abs(g + 1.0) <= kEps) {  // the antipode spreads over the bounding circle
    proj_error_lines(nullptr,
                     (" POINT PROJECTS INTO CIRCLE OF RADIUS =" + fmt_f(kPi * s.r, 12, 2) + " METERS").c_str(), 123);
    return;
  }
  const double c = std::acos(g);
  // Makes the plane distance equal to the arc c * r: at 90 degrees k is 1.5708 and so is the
  // distance in radii.
  azimuthal_xy(s, geo, dlon, c / std::sin(c), xy);
}

void PJ12Z0_inverse(const ProjPair& xy, ProjPair& geo) {
  const ProjSphere& s = proj_pkg.work.azeq;
  if (!proj_entry_ready(s.init_zone, "PJ12Z0", 124)) return;
  const double xp = xy[0] - s.x0, yp = xy[1] - s.y0, rho = std::hypot(xp, yp);
  // No point of the sphere is farther from the centre than half its circumference.
  if (rho > kPi * s.r) {
    proj_error_lines("PJ12Z0", " INPUT DATA ERROR", 125);
    return;
  }
  azimuthal_geo(s, xp, yp, rho, rho / s.r, Family::azimuthal, geo);
}

// --- Gnomonic (Snyder 1987, eqs. 22-3 to 22-5, 22-16) ------------------------------------------

void PJ13Z0_init(int zone, ProjParams& p) {
  ProjSphere& s = proj_pkg.work.gnom;
  if (!sphere_init(s, zone, p)) return;
  print_centred("GNOMONIC", s);
  s.init_zone = zone;
}

void PJ13Z0_forward(const ProjPair& geo, ProjPair& xy) {
  const ProjSphere& s = proj_pkg.work.gnom;
  if (!proj_entry_ready(s.init_zone, "PJ13Z0", 132)) return;
  double dlon = 0.0;
  const double g = cos_distance(s, geo, dlon);
  // The rays start at the centre of the sphere, so points 90 degrees away or more never meet the
  // plane.
  if (g <= 0.0) {
    proj_error_lines(nullptr, " POINT MAPS INTO INFINITY", 133);
    return;
  }
  // The plane distance becomes r * tan(z): at 60 degrees g = 0.5, k = 2 and the distance is 1.7321
  // * r.
  azimuthal_xy(s, geo, dlon, 1.0 / g, xy);
}

void PJ13Z0_inverse(const ProjPair& xy, ProjPair& geo) {
  const ProjSphere& s = proj_pkg.work.gnom;
  if (!proj_entry_ready(s.init_zone, "PJ13Z0", 134)) return;
  const double xp = xy[0] - s.x0, yp = xy[1] - s.y0, rho = std::hypot(xp, yp);
  // Any rho gives an angle below 90 degrees, so there is no range test here.
  azimuthal_geo(s, xp, yp, rho, std::atan(rho / s.r), Family::perspective, geo);
}

// --- Orthographic (Snyder 1987, eqs. 20-3, 20-4, 20-19) ----------------------------------------

void PJ14Z0_init(int zone, ProjParams& p) {
  ProjSphere& s = proj_pkg.work.ortho;
  if (!sphere_init(s, zone, p)) return;
  print_centred("ORTHOGRAPHIC", s);
  s.init_zone = zone;
}

void PJ14Z0_forward(const ProjPair& geo, ProjPair& xy) {
  const ProjSphere& s = proj_pkg.work.ortho;
  if (!proj_entry_ready(s.init_zone, "PJ14Z0", 142)) return;
  double dlon = 0.0;
  const double g = cos_distance(s, geo, dlon);
  // The tolerance keeps points on the rim, 90 degrees from the centre, that rounding puts slightly
  // behind it.
  if (!(g > 0.0 || std::abs(g) <= kEps)) {  // the far hemisphere
    proj_error_lines(nullptr, " POINT CANNOT BE PROJECTED", 143);
    return;
  }
  azimuthal_xy(s, geo, dlon, 1.0, xy);
}

void PJ14Z0_inverse(const ProjPair& xy, ProjPair& geo) {
  const ProjSphere& s = proj_pkg.work.ortho;
  if (!proj_entry_ready(s.init_zone, "PJ14Z0", 144)) return;
  const double xp = xy[0] - s.x0, yp = xy[1] - s.y0, rho = std::hypot(xp, yp);
  // rho is r * sin(z) in this projection, so the arcsine below has no value beyond r.
  if (rho > s.r) {
    proj_error_lines("PJ14Z0", " INPUT DATA ERROR", 145);
    return;
  }
  azimuthal_geo(s, xp, yp, rho, std::asin(rho / s.r), Family::perspective, geo);
}

// --- General vertical near-side perspective (Snyder 1987, eqs. 23-1 to 23-3, 23-16) -------------

void PJ15Z0_init(int zone, ProjParams& p) {
  ProjSphere& s = proj_pkg.work.persp;
  if (!sphere_init(s, zone, p)) return;
  const double h = slot(p, 3);  // height of the perspective point above the sphere [m]
  // Distance of the perspective point from the centre of the sphere, in radii: a height equal to
  // the radius gives 2. The inverse divides by p - 1, so the height must not be zero.
  s.p = 1.0 + h / s.r;
  proj_print_title("GENERAL VERTICAL NEAR-SIDE PERSPECTIVE");
  print_radius(s.r);
  proj_print_line(" HEIGHT OF PERSPECTIVE POINT");
  proj_print_length(" ABOVE SPHERE                 =", h);
  proj_print_angle(" LONGITUDE OF CENTER          = ", s.lon0);
  proj_print_angle(" LATITUDE  OF CENTER          = ", s.lat0);
  print_false(s);
  s.init_zone = zone;
}

void PJ15Z0_forward(const ProjPair& geo, ProjPair& xy) {
  const ProjSphere& s = proj_pkg.work.persp;
  if (!proj_entry_ready(s.init_zone, "PJ15Z0", 152)) return;
  double dlon = 0.0;
  const double g = cos_distance(s, geo, dlon);
  // With p = 2 the horizon lies at g = 0.5, 60 degrees from the centre.
  if (g < 1.0 / s.p) {  // beyond the horizon of the perspective point
    proj_error_lines(nullptr, " POINT CANNOT BE PROJECTED", 153);
    return;
  }
  azimuthal_xy(s, geo, dlon, (s.p - 1.0) / (s.p - g), xy);
}

void PJ15Z0_inverse(const ProjPair& xy, ProjPair& geo) {
  const ProjSphere& s = proj_pkg.work.persp;
  if (!proj_entry_ready(s.init_zone, "PJ15Z0", 154)) return;
  const double xp = xy[0] - s.x0, yp = xy[1] - s.y0, rho = std::hypot(xp, yp);
  const double r = rho / s.r, p = s.p;
  // This root is the plane distance of the horizon in radii. For p = 2 it is 0.5774, the same as
  // the forward gives there: k = 1 / 1.5 times sin(60 degrees).
  if (r > std::sqrt((p - 1.0) / (p + 1.0))) {
    proj_error_lines("PJ15Z0", " INPUT DATA ERROR", 155);
    return;
  }
  double z = 0.0;
  // At the centre r is zero and would divide below; z stays 0, and azimuthal_geo returns the
  // centre by its own test of rho.
  if (std::abs(rho) > kEps) {
    // On the horizon for p = 2 the inner root is 0, so sz = 2 / (1.7321 + 0.5774) = 0.8660 and z
    // is 60 degrees.
    const double sz = (p - std::sqrt(1.0 - r * r * (p + 1.0) / (p - 1.0))) / ((p - 1.0) / r + r / (p - 1.0));
    z = std::asin(sz);
  }
  azimuthal_geo(s, xp, yp, rho, z, Family::perspective, geo);
}

// --- Sinusoidal (Snyder 1987, eqs. 30-1 to 30-3) ----------------------------------------------

void PJ16Z0_init(int zone, ProjParams& p) {
  ProjSphere& s = proj_pkg.work.sinus;
  if (!sphere_init(s, zone, p)) return;
  print_meridian("SINUSOIDAL", s);
  s.init_zone = zone;
}

void PJ16Z0_forward(const ProjPair& geo, ProjPair& xy) {
  const ProjSphere& s = proj_pkg.work.sinus;
  if (!proj_entry_ready(s.init_zone, "PJ16Z0", 162)) return;
  const double dlon = proj_adjust_lon(geo[0] - s.lon0);
  // Parallels shrink with the cosine of the latitude, so at 60 degrees an easting is half that on
  // the equator.
  xy = {s.x0 + s.r * dlon * std::cos(geo[1]), s.y0 + s.r * geo[1]};
}

void PJ16Z0_inverse(const ProjPair& xy, ProjPair& geo) {
  const ProjSphere& s = proj_pkg.work.sinus;
  if (!proj_entry_ready(s.init_zone, "PJ16Z0", 163)) return;
  geo[1] = (xy[1] - s.y0) / s.r;
  // The latitude is written before its test: on this error geo[1] holds the value out of range and
  // geo[0] is unchanged.
  if (std::abs(geo[1]) > kHalfPi) {
    proj_error_lines("PJ16Z0", " INPUT DATA ERROR", 164);
    return;
  }
  // The whole parallel shrinks to a point at a pole, where the division by the cosine would fail,
  // so the central meridian is returned.
  if (std::abs(std::abs(geo[1]) - kHalfPi) <= kEps)
    geo[0] = s.lon0;
  else
    geo[0] = proj_adjust_lon(s.lon0 + (xy[0] - s.x0) / (s.r * std::cos(geo[1])));
}

// --- Equirectangular (Snyder 1987, eqs. 12-1 to 12-3) -----------------------------------------

void PJ17Z0_init(int zone, ProjParams& p) {
  ProjSphere& s = proj_pkg.work.equirect;
  if (!sphere_init(s, zone, p)) return;
  // Every easting is scaled by this cosine, 0.5 for a true-scale latitude of 60 degrees. Northings
  // do not use lat0 and count from the equator.
  s.cosl1 = s.cosp;  // slot 6 is the latitude of true scale here
  proj_print_title("EQUIRECTANGULAR");
  print_radius(s.r);
  ProjDms d;
  proj_rad_to_dms(s.lat0, d);
  proj_print_line(" LATITUDE OF TRUE SCALE       = " + d.sign.substr(0, 1) + fmt_i(d.deg, 2) + fmt_i(d.min, 2) +
                  fmt_f(d.sec, 7, 3));
  proj_print_angle(" LONGITUDE OF C. MERIDIAN     = ", s.lon0);
  print_false(s);
  s.init_zone = zone;
}

void PJ17Z0_forward(const ProjPair& geo, ProjPair& xy) {
  const ProjSphere& s = proj_pkg.work.equirect;
  if (!proj_entry_ready(s.init_zone, "PJ17Z0", 172)) return;
  const double dlon = proj_adjust_lon(geo[0] - s.lon0);
  xy = {s.x0 + s.r * dlon * s.cosl1, s.y0 + s.r * geo[1]};
}

void PJ17Z0_inverse(const ProjPair& xy, ProjPair& geo) {
  const ProjSphere& s = proj_pkg.work.equirect;
  if (!proj_entry_ready(s.init_zone, "PJ17Z0", 173)) return;
  geo[1] = (xy[1] - s.y0) / s.r;
  if (std::abs(geo[1]) > kHalfPi) {
    proj_error_lines("PJ17Z0", " INPUT DATA ERROR", 174);
    return;
  }
  // Divides by cosl1, so the latitude of true scale has to lie away from the poles.
  geo[0] = proj_adjust_lon(s.lon0 + (xy[0] - s.x0) / (s.r * s.cosl1));
}

// --- Miller cylindrical (Snyder 1987, eqs. 11-1, 11-2, 11-6) ----------------------------------

void PJ18Z0_init(int zone, ProjParams& p) {
  ProjSphere& s = proj_pkg.work.miller;
  if (!sphere_init(s, zone, p)) return;
  print_meridian("MILLER CYLINDRICAL", s);
  s.init_zone = zone;
}

void PJ18Z0_forward(const ProjPair& geo, ProjPair& xy) {
  const ProjSphere& s = proj_pkg.work.miller;
  if (!proj_entry_ready(s.init_zone, "PJ18Z0", 182)) return;
  const double dlon = proj_adjust_lon(geo[0] - s.lon0);
  // The factor 0.4 keeps the poles at a finite distance: for 90 degrees the tangent is that of 81
  // degrees, 6.3138, its logarithm 1.8427 and the northing 2.3034 * r.
  xy = {s.x0 + s.r * dlon, s.y0 + 1.25 * s.r * std::log(std::tan(kPi / 4.0 + 0.4 * geo[1]))};
}

void PJ18Z0_inverse(const ProjPair& xy, ProjPair& geo) {
  const ProjSphere& s = proj_pkg.work.miller;
  if (!proj_entry_ready(s.init_zone, "PJ18Z0", 183)) return;
  geo[0] = proj_adjust_lon(s.lon0 + (xy[0] - s.x0) / s.r);
  // The factor 2.5 undoes 0.4, and the constant is 2.5 times the pi / 4 of the forward. At y0 the
  // arctangent is pi / 4, so the latitude comes out as 0.
  geo[1] = 2.5 * std::atan(std::exp((xy[1] - s.y0) / (1.25 * s.r))) - 1.9634954084936207;  // 5 pi / 8
}

// --- Van der Grinten I (Snyder 1987, eqs. 29-1 to 29-9; inverse by iteration) -------------------

namespace {

// Ordinate of the forward formulas without the false northing, |y| for |phi| (Snyder eq. 29-2).
double vdg_y(double r, double dlon, double phi) {
  // The equator and the central meridian are handled first, because the general formula divides by
  // sin(theta) and by dlon.
  if (std::abs(phi) <= kEps) return 0.0;
  const double theta = std::asin(std::abs(2.0 * phi / kPi));
  // For 45 degrees theta is 30 degrees, and the ordinate is pi * r * tan(15 degrees) = 0.8418 * r.
  if (std::abs(dlon) <= kEps) return std::copysign(kPi * r * std::tan(theta / 2.0), phi);
  // The sign of dlon is lost here; the forward puts it back on x. 90 degrees either way gives 0.5
  // * (2 - 0.5) = 0.75.
  const double al = 0.5 * std::abs(kPi / dlon - dlon / kPi), asq = al * al;
  const double st = std::sin(theta), ct = std::cos(theta);
  const double g = ct / (st + ct - 1.0);
  const double p = g * (2.0 / st - 1.0), psq = p * p;
  const double q = asq + g;
  const double y = kPi * r * (p * q - al * std::sqrt((asq + 1.0) * (psq + asq) - q * q)) / (psq + asq);
  return std::copysign(y, phi);
}

}  // namespace

void PJ19Z0_init(int zone, ProjParams& p) {
  ProjSphere& s = proj_pkg.work.vdg;
  if (!sphere_init(s, zone, p)) return;
  print_meridian("VAN DER GRINTEN I", s);
  s.init_zone = zone;
}

// Treats the same two special lines as vdg_y before the general case. That case finds x here and
// takes y from vdg_y, which the inverse uses as well, so both directions keep to one ordinate
// formula.
void PJ19Z0_forward(const ProjPair& geo, ProjPair& xy) {
  const ProjSphere& s = proj_pkg.work.vdg;
  if (!proj_entry_ready(s.init_zone, "PJ19Z0", 192)) return;
  const double dlon = proj_adjust_lon(geo[0] - s.lon0), phi = geo[1];
  if (std::abs(phi) <= kEps) {
    xy = {s.x0 + s.r * dlon, s.y0};
    return;
  }
  const double theta = std::asin(std::abs(2.0 * phi / kPi));
  if (std::abs(dlon) <= kEps) {
    xy = {s.x0, s.y0 + std::copysign(kPi * s.r * std::tan(theta / 2.0), phi)};
    return;
  }
  const double al = 0.5 * std::abs(kPi / dlon - dlon / kPi), asq = al * al;
  const double st = std::sin(theta), ct = std::cos(theta);
  const double g = ct / (st + ct - 1.0), gsq = g * g;
  const double p = g * (2.0 / st - 1.0), psq = p * p;
  const double x = kPi * s.r * (al * (g - psq) + std::sqrt(asq * (g - psq) * (g - psq) - (psq + asq) * (gsq - psq))) /
                   (psq + asq);
  xy = {s.x0 + std::copysign(x, dlon), s.y0 + vdg_y(s.r, dlon, phi)};
}

// The longitude has a closed form, while the latitude away from the axes is iterated. Lengths are
// divided by pi * r, which makes the bounding circle a unit circle, and the work is done on
// absolute values with the signs put back at the end.
void PJ19Z0_inverse(const ProjPair& xy, ProjPair& geo) {
  const ProjSphere& s = proj_pkg.work.vdg;
  if (!proj_entry_ready(s.init_zone, "PJ19Z0", 193)) return;
  const double xp = xy[0] - s.x0, yp = xy[1] - s.y0;
  const double yy = std::abs(yp) / (kPi * s.r);
  const double theta0 = 2.0 * std::atan(yy);
  if (std::abs(xp) <= kEps) {
    geo[0] = s.lon0;
    // Undoes the tangent formula of the central meridian: yy = 0.2679 gives theta0 = 30 degrees,
    // whose sine 0.5 gives a latitude of 45 degrees.
    geo[1] = std::copysign(kHalfPi * std::abs(std::sin(theta0)), yp);
    return;
  }
  if (std::abs(yp) <= kEps) {
    geo = {proj_adjust_lon(s.lon0 + xp / s.r), 0.0};
    return;
  }
  if (std::hypot(xp, yp) > kPi * s.r) {
    proj_error_lines("PI19Z0", " INPUT DATA ERROR", 194);
    return;
  }
  const double xx = std::abs(xp) / (kPi * s.r);
  const double bb = (1.0 - xx * xx - yy * yy) / (2.0 * xx);
  // The positive root of a quadratic in the longitude. Near the equator with xx = 0.5, bb is 0.75
  // and the root 1.25, so dl is 0.5 * pi, or 90 degrees.
  const double dl = kPi * (std::sqrt(bb * bb + 1.0) - bb);
  geo[0] = proj_adjust_lon(s.lon0 + (xp < 0.0 ? -dl : dl));
  // The starting value runs from 0 at yy = 0 to 90 degrees at yy = 1, the correct latitudes at
  // both ends.
  double phi = theta0;
  for (int i = 0; i < 35; ++i) {
    double delta = 0.0;
    // yy does not change in the loop, so a point stays with the same method from the first pass to
    // the last.
    if (yy <= 0.7) {
      // Newton-type step on F(phi), the difference of the forward ordinate from y'.
      const double theta = std::asin(2.0 * phi / kPi);
      const double st = std::sin(theta), ct = std::cos(theta);
      const double g = ct / (st + ct - 1.0);
      const double q = yy / st - 1.0 / (1.0 + ct);
      const double t = std::tan(theta / 2.0);
      const double f = xx * xx + yy * yy - t * t - 2.0 * g * q * (2.0 - st);
      const double d = 4.0 * ((yy * ct / (1.0 - ct) + t) * g * (2.0 - st) / (1.0 + ct) - t * (1.0 + t * t) +
                              g * q * ((2.0 * ct * ct + 1.0) / ct + (ct - st) * (2.0 - st) / (st + ct - 1.0)));
      delta = kPi * ct * f / d;
      phi -= delta;
    } else {
      // False position towards the pole.
      const double yphi = vdg_y(s.r, geo[0] - s.lon0, phi);
      // Follows the straight line from the present point to the pole, whose ordinate is pi * r. If
      // yphi is 0.6 and the target 0.8 of that, the step is half of the latitude left.
      delta = (kHalfPi - phi) * (std::abs(yp) - yphi) / (kPi * s.r - yphi);
      phi += delta;
    }
    // phi already includes the step tested here. It is a latitude without sign, so the hemisphere
    // comes from yp.
    if (std::abs(delta) < kEps) {
      geo[1] = yp < 0.0 ? -phi : phi;
      return;
    }
  }
  // On this return geo[0] already holds the new longitude, but geo[1] has not been written.
  proj_error_lines("PI19Z0", (" LATITUDE FAILED TO CONVERGE AFTER" + fmt_i(35, 3) + " ITERATIONS").c_str(), 195);
}

}  // namespace tav
