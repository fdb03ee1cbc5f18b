// The dispatcher of the projection package: codes and units checked, the input point taken to
// geographic coordinates by the inverse of its projection, then into the output projection.
#include <cmath>

#include "coords/proj_pkg.hpp"

namespace tav {

namespace {

struct Routine {
  void (*init)(int, ProjParams&);
  void (*forward)(const ProjPair&, ProjPair&);
  void (*inverse)(const ProjPair&, ProjPair&);
};

#define TAV_ROUTINE(NAME) {NAME##_init, NAME##_forward, NAME##_inverse}
// Routines of systems 1..21 (entry 0 unused: geographic has none).
const Routine kRoutines[22] = {
    {nullptr, nullptr, nullptr}, TAV_ROUTINE(PJ01Z0), TAV_ROUTINE(PJ02Z0), TAV_ROUTINE(PJ03Z0),
    TAV_ROUTINE(PJ04Z0),         TAV_ROUTINE(PJ05Z0), TAV_ROUTINE(PJ06Z0), TAV_ROUTINE(PJ07Z0),
    TAV_ROUTINE(PJ08Z0),         TAV_ROUTINE(PJ09Z0), TAV_ROUTINE(PJ10Z0), TAV_ROUTINE(PJ11Z0),
    TAV_ROUTINE(PJ12Z0),         TAV_ROUTINE(PJ13Z0), TAV_ROUTINE(PJ14Z0), TAV_ROUTINE(PJ15Z0),
    TAV_ROUTINE(PJ16Z0),         TAV_ROUTINE(PJ17Z0), TAV_ROUTINE(PJ18Z0), TAV_ROUTINE(PJ19Z0),
    TAV_ROUTINE(PJ20Z0),         TAV_ROUTINE(PJ21Z0),
};
#undef TAV_ROUTINE

// The unit a system works in: radians for geographic, US survey feet for state plane, else
// metres.
int system_unit(int sys) { return sys == 0 ? 0 : sys == 2 ? 1 : 2; }

// An angle in radians as a packed degrees-minutes-seconds value.
double rad_to_packed(double rad) {
  ProjDms d;
  proj_rad_to_dms(rad, d);
  const double v = d.deg * 1000000.0 + d.min * 1000.0 + d.sec;
  return rad < 0.0 ? -v : v;
}

}  // namespace

void proj_transform(const ProjPair& in, int in_sys, int in_zone, ProjParams& in_params, int in_unit,
                    int& in_spheroid, int print_errors, int print_params, ProjPair& out, int out_sys,
                    int out_zone, ProjParams& out_params, int out_unit, int& out_spheroid, int& err) {
  auto& w = proj_pkg.work;
  w.print_errors = print_errors;
  w.print_params = print_params;
  w.current_system = in_sys;
  if (!w.first_done) {
    w.ellipsoid.e = 0.0;
    w.ellipsoid.es = 0.0;
    proj_spheroid_default(w.default_pair);
    w.first_done = true;
  }
  in_spheroid = std::abs(in_spheroid);
  out_spheroid = std::abs(out_spheroid);

  if (in_sys < 0 || in_sys > 21) { err = 1001; return; }
  if (out_sys < 0 || out_sys > 21) { err = 1002; return; }
  if (in_unit < 0 || in_unit > 4) { err = 1003; return; }
  if (out_unit < 0 || out_unit > 4) { err = 1004; return; }
  double in_factor = 0.0, out_factor = 0.0;
  int flag = 0;
  proj_unit_factor(in_unit, system_unit(in_sys), in_factor, flag);
  if (flag != 0) { err = 1005; return; }
  w.point = {in[0] * in_factor, in[1] * in_factor};
  proj_unit_factor(system_unit(out_sys), out_unit, out_factor, flag);
  if (flag != 0) { err = 1006; return; }

  // Same system, zone and spheroid: only the units change.
  if (in_sys == out_sys && std::abs(in_zone) == out_zone && in_zone > 0 && in_spheroid == out_spheroid) {
    out = {w.point[0] * out_factor, w.point[1] * out_factor};
    err = 0;
    return;
  }

  // Input stage: the point to geographic radians.
  if (in_sys != 0) {
    if (std::abs(in_zone) <= 60 && in_sys != 1) { err = 1007; return; }
    w.current_system = in_sys;
    if (in_sys > 2) proj_spheroid(in_spheroid, in_params);
    const Routine& r = kRoutines[in_sys];
    if (in_sys == 1) {
      if (in_zone != 0 || slot(in_params, 1) == 0.0) {
        slot(in_params, 1) = (6.0 * std::abs(in_zone) - 183.0) * 1000000.0;  // central meridian
        slot(in_params, 2) = in_zone < 0 ? -40000000.0 : 40000000.0;         // 40 S or 40 N
      }
      r.init(in_zone, in_params);
    } else {
      r.init(std::abs(in_zone), in_params);
    }
    if (w.error == 0) r.inverse(w.point, out);
    err = w.error;
    if (err != 0) return;
    w.point = out;
  }

  if (out_sys == 0) {
    out = {w.point[0] * out_factor, w.point[1] * out_factor};
    err = 0;
    return;
  }

  // Output stage: geographic radians into the output projection.
  if (out_zone <= 60 && out_sys != 1) { err = 1008; return; }
  w.current_system = out_sys;
  if (out_sys > 2) proj_spheroid(out_spheroid, out_params);
  const Routine& r = kRoutines[out_sys];
  if (out_sys == 1) {
    // The point itself, so that zone 0 takes the zone of the point.
    slot(out_params, 1) = rad_to_packed(w.point[0]);
    slot(out_params, 2) = rad_to_packed(w.point[1]);
  }
  r.init(out_zone, out_params);
  if (w.error == 0) r.forward(w.point, out);
  err = w.error;
  out = {out[0] * out_factor, out[1] * out_factor};
}

}  // namespace tav
