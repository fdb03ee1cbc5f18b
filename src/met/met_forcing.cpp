/*
 * Turns wind and air pressure from single curves or stations into the forcing the flow solver
 * uses, and hands gridded fields to their own update. The read and init routines run once: they
 * leave time series in met.work as wind components, in hours from the run's start, plus fixed
 * station weights per cell. Each step, met_step_forcing interpolates those series at run.timehrs,
 * derives winds, stresses or boundary level offsets, and then binds the results to the boundary
 * force record. In the Lagrangian frame the stress is left out of that update, because it depends
 * on the flow velocity; met_wind_stress builds its coefficient from the current velocities
 * instead.
 */
#include "met/met_forcing.hpp"

#include <array>
#include <cmath>
#include <filesystem>

#include "base/fixfmt.hpp"
#include "boundary/bnd_vars.hpp"
#include "common/diag.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "coords/proj.hpp"
#include "flow/flow_vars.hpp"
#include "grid/geom_cartesian.hpp"
#include "grid/grid_vars.hpp"
#include "input/lagrange.hpp"
#include "input/time_series.hpp"
#include "met/met_fields.hpp"
#include "met/met_series.hpp"
#include "met/met_vars.hpp"
#include "met/met_wind.hpp"
#include "numerics/series_utils.hpp"

namespace tav {

namespace {

// Speeds below -90 or directions below -900 mark a missing observation: a calm there.
constexpr real kMissingSpeed = -90.0f, kMissingDir = -900.0f;

// Linear interpolation of curves in time: the weights of the two points about t (the first and
// last values held outside), with the search start kept by the caller.
struct CurveFit {
  std::array<real, 3> w{};
  int nord = -1, s = 1;
  // Fits once per time and evaluates many: the weights depend only on the times, so one fit serves
  // both wind components. The search position is read from and written back to the caller's start,
  // and s keeps its value for the evaluation.
  CurveFit(int n, View1<const real> times, real t, int& start) {
    plagr_fit(n, times, t, View1<real>(w.data(), 1, 3), 1, nord, start);
    s = start;
  }
  real operator()(View1<const real> y) const { return plagr_eval(y, View1<const real>(w.data(), 1, 3), nord, s); }
};

// A curve file lies beside the card file.
std::string beside_cards(const std::string& name) { return file_find(run.flow_path, name); }

// The run's end as a day number.
double end_day(double start) { return start + static_cast<double>(flow.settings.duration_hrs) / 24.0; }

}  // namespace

void met_wind_curve_read() {
  MetVars::Settings& s = met.settings;
  MetVars::Work& w = met.work;
  std::string folder, base, ext;
  fileparts(s.wind_file, folder, base, ext);
  w.wind_crv_n = 0;
  // The format follows from the extension: "txt", or a name with no extension, means yearly
  // station files, and anything else goes to the speed and direction reader.
  if (ext == "txt" || (ext.empty() && !base.empty())) {
    // A station's yearly files: the station name is the file name up to its first point, the
    // folder that of the curve's companion.
    const std::string id = base.substr(0, base.find('.'));
    const double t0 = met_start_day();
    met_read_station_file(id, s.wind_path, t0, end_day(t0), w.wind_crv_n, w.wind_crv_time, w.wind_crv_vx,
                          w.wind_crv_vy);
  } else {
    // An .xys speed curve has its direction in the file of WIND_DIRECTION_CURVE.
    if (ext == "xys" && s.wind_path.empty())
      diag_print_error("No wind direction curve for the wind speed curve: ", s.wind_file,
                       "  Give the directions on a WIND_DIRECTION_CURVE card (an .xys file of the same times)");
    // The names found are written back into the settings, so later uses see the resolved files.
    // Only an .xys curve has a second file to resolve.
    if (ext == "xys" || ext == "tsd") {
      s.wind_file = beside_cards(s.wind_file);
      if (ext == "xys") s.wind_path = beside_cards(s.wind_path);
    }
    met_read_speed_dir(s.wind_file, s.wind_path, ext, w.wind_crv_n, w.wind_crv_time, w.wind_crv_vx, w.wind_crv_vy);
  }
  // Until here the two arrays hold speed and direction; this call turns them in place into
  // components along the grid axes, scaled by the height conversion times the user's factor. It
  // must run once per reading, since a second pass would take components for speed and direction.
  met_wind_components(w.wind_crv_n, wind_height_conv(s.wind_anem_height) * s.wind_factor, grid.settings.angle,
                      w.wind_crv_vx, w.wind_crv_vy);
}

void met_pres_curve_read() {
  MetVars::Settings& s = met.settings;
  MetVars::Work& w = met.work;
  std::string folder, base, ext;
  fileparts(s.press_file, folder, base, ext);
  s.press_file = beside_cards(s.press_file);
  if (!file_exists(s.press_file)) diag_print_error("Could not find atmospheric pressure curve file: ", s.press_file);
  if (ext == "tsd") {
    std::string title, label;
    int ncols = 0;
    double start = 0.0;
    Array2<real> values;
    read_tsd(s.press_file, title, label, ncols, w.press_crv_n, start, w.press_crv_time, values);
    w.press_crv_val = Array1<real>(w.press_crv_n);
    // Hours from the run's start to the file's own start, negative when the file begins earlier: a
    // file starting half a day before the run gives -12.
    const double shift = 24.0 * (start - met_start_day());
    for (int i = 1; i <= w.press_crv_n; ++i) {
      w.press_crv_val(i) = values(i, 1);
      // File times are in seconds and the model compares in hours: 7200 s with a shift of -12
      // becomes 2 - 12 = -10 h.
      w.press_crv_time(i) = static_cast<real>(w.press_crv_time(i) / 3600.0 + shift);
    }
  } else if (ext == "xys") {
    read_xys(s.press_file, w.press_crv_n, w.press_crv_time, w.press_crv_val);
  } else {
    diag_print_error("Invalid file format for pressure curve", s.press_file);
  }
  // A curve without points has no pressure to give at any time.
  if (w.press_crv_n <= 0) diag_print_error("No points in atmospheric pressure curve file: ", s.press_file);
  // The curve gives the pressure itself in Pa: a value outside the range of sea-level pressures
  // (none, a sign lost, millibars or kPa) would set a level offset of metres at the boundaries.
  for (int i = 1; i <= w.press_crv_n; ++i) {
    // The range test below is written as a negated "inside", so a NaN, which fails both
    // comparisons, is rejected as well.
    const real p = w.press_crv_val(i);
    if (!(p >= kMetPressLo && p <= kMetPressHi))
      diag_print_error("Atmospheric pressure curve holds a pressure outside " + met_press_range() + ": ",
                       s.press_file,
                       "  Point " + std::to_string(i) + " at " + trim(fmt_f(w.press_crv_time(i), 16, 4)) +
                           " hrs: " + trim(fmt_f(p, 16, 2)) + " Pa");
  }
}

// Sets the uniform wind at the model time and, outside the Lagrangian frame, its stress. A curve
// without points gives a calm.
void met_wind_curve_update() {
  const MetVars::Settings& s = met.settings;
  MetVars::Work& w = met.work;
  if (w.wind_crv_n > 0) {
    const CurveFit fit(w.wind_crv_n, w.wind_crv_time, run.timehrs, w.wind_crv_start);
    w.wind_velx = fit(w.wind_crv_vx);
    w.wind_vely = fit(w.wind_crv_vy);
  } else {
    w.wind_velx = w.wind_vely = 0.0f;
  }
  if (s.wind_lagrangian == MetWindFrame::kLagrangian) return;
  // (quadratic drag law, tau / rho_w = (rho_a / rho_w) Cd |W| W)
  const real W = std::sqrt(w.wind_velx * w.wind_velx + w.wind_vely * w.wind_vely);
  // The ramp multiplies the stress only; wind_velx and wind_vely stay unramped, which is why
  // met_wind_stress brings the ramp in through its own factor.
  const real c = run.ramp * s.wind_rho_ratio * W * wind_drag_coef(W, s.wind_drag_kappa);
  w.wind_taux = c * w.wind_velx;
  w.wind_tauy = c * w.wind_vely;
}

// Turns the pressure curve into a water level offset at the tidal and water level boundaries.
// Unlike the wind update it has no branch for an empty curve, so it needs at least one point.
void met_pres_curve_update() {
  const MetVars::Settings& s = met.settings;
  MetVars::Work& w = met.work;
  const CurveFit fit(w.press_crv_n, w.press_crv_time, run.timehrs, w.press_crv_start);
  const real p = fit(w.press_crv_val);
  // Inverse barometer: pressure below ambient raises the level. With 1000 Pa below ambient,
  // gravity 9.81 and density 1025, the offset is 1000 / 10055, about 0.099 m at full ramp.
  const real deta = run.ramp * (s.patm_amb - p) / (flow.settings.grav * flow.settings.rhow);
  // The offset is added to the level already stored, so the boundary levels must be set afresh for
  // the step before this runs; a repeated call would add it twice.
  auto raise = [deta](auto& r) {
    for (int j = 1; j <= r.cs_ncells; ++j) r.wse_cell(j) += deta;
  };
  for (int k = 1; k <= bnd.ntide; ++k) raise(bnd.tidal(k));
  for (int k = 1; k <= bnd.nwse; ++k) raise(bnd.wse(k));
}

// Two passes per cell: raw inverse-distance weights and their sum, then division so that they add
// up to one. Stations at distances 1 and 2 with power 2 give 1 and 0.25, sum 1.25, hence 0.8 and
// 0.2. Each station may have its own power.
void met_station_weights(int n, int nsta, View1<const real> sx, View1<const real> sy, View1<const real> pw,
                         View1<const real> x, View1<const real> y, View2<real> wt) {
  for (int i = 1; i <= n; ++i) {
    double sum = 0.0;
    int at = 0;  // a station standing on the cell centre
    for (int k = 1; k <= nsta; ++k) {
      const double dx = static_cast<double>(sx(k)) - x(i), dy = static_cast<double>(sy(k)) - y(i);
      const double d = std::sqrt(dx * dx + dy * dy);
      // The first station at zero distance takes the whole weight and the others get none, as d to
      // a negative power has no finite value there. A second station at the same point is
      // therefore ignored for that cell.
      if (d <= 0.0 && at == 0) at = k;
      // (inverse-distance weighting, w_k = d_k^-p)
      const double wk = d > 0.0 ? std::pow(d, -static_cast<double>(pw(k))) : 0.0;
      wt(k, i) = static_cast<real>(wk);
      sum += wk;
    }
    for (int k = 1; k <= nsta; ++k)
      wt(k, i) = at > 0 ? (k == at ? 1.0f : 0.0f) : static_cast<real>(wt(k, i) / sum);
  }
}

// Prepares the stations in a fixed order: positions, then series, then weights, because the
// weights need stations and cell centres in the same coordinates.
void met_station_init() {
  MetVars::Settings& s = met.settings;
  MetVars::Work& w = met.work;
  const int ns = w.nsta;
  // Positions: geographic stations into the grid's projection.
  if (s.proj.hproj == 0 && ns > 0) {
    // The stations take the grid's horizontal datum before the conversion.
    s.proj.hdatum = grid.settings.proj.hdatum;
    Array1<real> x(ns), y(ns);
    for (int k = 1; k <= ns; ++k) {
      x(k) = w.sta[k - 1].lon;
      y(k) = w.sta[k - 1].lat;
    }
    proj_horiz_conv(s.proj, grid.settings.proj, ns, x, y, {grid.settings.latavg, grid.settings.latavg_given});
    for (int k = 1; k <= ns; ++k) {
      w.sta[k - 1].x = x(k);
      w.sta[k - 1].y = y(k);
    }
  }
  const double t0 = met_start_day();
  for (MetStationRec& r : w.sta) {
    std::string folder, base, ext;
    fileparts(r.file, folder, base, ext);
    if (!base.empty()) {
      if (!ext.empty()) r.file = beside_cards(r.file);
      if (!ext.empty() && !file_exists(r.file)) diag_print_error("Could not Find Meteorological File: ", r.file);
    }
    // Reached both for a blank file name and for a name without extension; either way the
    // station's name replaces it.
    if (ext.empty()) {
      // Yearly station files named after the station, in the station's folder.
      r.file = r.name;
      r.path = r.path.empty() ? s.wind_path : file_beside(run.flow_path, r.path);
      met_read_station_file(r.file, r.path, t0, end_day(t0), r.ntimes, r.times, r.wspd, r.wdir);
    } else {
      if (ext == "xys") r.path = beside_cards(r.path);
      met_read_speed_dir(r.file, r.path, ext, r.ntimes, r.times, r.wspd, r.wdir);
    }
    // Zeroing the speed is enough, since a zero speed gives zero components whatever the
    // direction. It has to come before the conversion, after which the arrays no longer hold
    // speeds and directions to compare with the marks.
    for (int i = 1; i <= r.ntimes; ++i)
      if (r.wspd(i) < kMissingSpeed || r.wdir(i) < kMissingDir) r.wspd(i) = 0.0f;
    met_wind_components(r.ntimes, wind_height_conv(r.zanem) * r.wfac, grid.settings.angle, r.wspd, r.wdir);
    // Smoothing works on the components, which avoids the jump of a direction between 359 and 1
    // degrees, whose plain mean would point the opposite way.
    if (r.smooth_iter > 0 && r.smooth_width > 1) {
      int m = r.smooth_width;
      smooth_series(r.smooth_iter, m, r.ntimes, r.wspd);
      smooth_series(r.smooth_iter, m, r.ntimes, r.wdir);
    }
  }
  // Weights of every station at every active cell, stations of a cell side by side.
  Array1<real> sx(ns), sy(ns), pw(ns);
  for (int k = 1; k <= ns; ++k) {
    sx(k) = w.sta[k - 1].x;
    sy(k) = w.sta[k - 1].y;
    pw(k) = w.sta[k - 1].power;
  }
  // At least one row is allocated even with no stations; the loops still run to the true count.
  w.sta_wt = Array2<real>(std::max(ns, 1), grid.ncells);
  grid_global_centres();
  met_station_weights(grid.ncells, ns, sx, sy, pw, grid.xglob, grid.yglob, w.sta_wt);
  w.sta_u = Array1<real>(std::max(ns, 1));
  w.sta_v = Array1<real>(std::max(ns, 1));
}

// Weighted sum of the station winds at each cell. As the weights of a cell add up to one, equal
// winds at all stations are reproduced unchanged; with no stations the result is zero.
void met_stations_kernel(int n, int nsta, View2<const real> wt, View1<const real> uc, View1<const real> vc,
                         View1<real> wu, View1<real> wv) {
  for (int i = 1; i <= n; ++i) {
    real su = 0.0f, sv = 0.0f;
    for (int k = 1; k <= nsta; ++k) {
      su += wt(k, i) * uc(k);
      sv += wt(k, i) * vc(k);
    }
    wu(i) = su;
    wv(i) = sv;
  }
}

// Stress divided by water density, from the cell wind alone. A calm cell gets zero without any
// division by the speed.
void met_cell_stress_kernel(int n, real rho_ratio, real kappa, View1<const real> wu, View1<const real> wv,
                            View1<real> tx, View1<real> ty) {
  for (int i = 1; i <= n; ++i) {
    // (quadratic drag law, tau / rho_w = (rho_a / rho_w) Cd |W| W)
    const real W = std::sqrt(wu(i) * wu(i) + wv(i) * wv(i));
    const real c = rho_ratio * W * wind_drag_coef(W, kappa);
    tx(i) = c * wu(i);
    ty(i) = c * wv(i);
  }
}

void met_stations_update() {
  const MetVars::Settings& s = met.settings;
  MetVars::Work& w = met.work;
  for (int k = 1; k <= w.nsta; ++k) {
    MetStationRec& r = w.sta[k - 1];
    if (r.ntimes > 0) {
      const CurveFit fit(r.ntimes, r.times, run.timehrs, r.istart);
      // After the conversion in met_station_init, wspd and wdir hold the two components. The ramp
      // is applied to the wind itself here, so the stress kernel called below takes no ramp
      // argument.
      r.ucur = run.ramp * fit(r.wspd);
      r.vcur = run.ramp * fit(r.wdir);
    } else {
      r.ucur = r.vcur = 0.0f;
    }
    w.sta_u(k) = r.ucur;
    w.sta_v(k) = r.vcur;
  }
  met_stations_kernel(grid.ncells, w.nsta, w.sta_wt, w.sta_u, w.sta_v, w.wind_u, w.wind_v);
  if (s.wind_lagrangian == MetWindFrame::kEulerian)
    met_cell_stress_kernel(grid.ncells, s.wind_rho_ratio, s.wind_drag_kappa, w.wind_u, w.wind_v, w.wind_tauxc,
                           w.wind_tauyc);
}

// Stores a scalar per cell, not a stress: multiplied by a relative wind component it gives the
// drag over the cell's area. For wind 10 along x, flow 1 and us 0, the relative speed is 9, and
// the drag coefficient is taken at 9 rather than 10.
void met_aux_kernel(int n, real c, real kappa, View1<const real> wu, View1<const real> wv, View1<const real> u,
                    View1<const real> v, View1<const real> us, View1<const real> vs, View1<const real> areap,
                    View1<real> aux) {
  // (quadratic drag law on the wind relative to the flow, Wr = W - U + Us: Cd |Wr| A)
  for (int i = 1; i <= n; ++i) {
    const real rx = wu(i) - u(i) + us(i), ry = wv(i) - v(i) + vs(i);
    const real W = std::sqrt(rx * rx + ry * ry);
    aux(i) = c * W * wind_drag_coef(W, kappa) * areap(i);
  }
}

// Same coefficient as met_aux_kernel, with one wind for the whole grid, so a curve needs no cell
// arrays of wind.
void met_aux_uniform_kernel(int n, real c, real kappa, real wx, real wy, View1<const real> u, View1<const real> v,
                            View1<const real> us, View1<const real> vs, View1<const real> areap, View1<real> aux) {
  // (quadratic drag law on the wind relative to the flow, Wr = W - U + Us: Cd |Wr| A)
  for (int i = 1; i <= n; ++i) {
    const real rx = wx - u(i) + us(i), ry = wy - v(i) + vs(i);
    const real W = std::sqrt(rx * rx + ry * ry);
    aux(i) = c * W * wind_drag_coef(W, kappa) * areap(i);
  }
}

// Reads the current flow velocities, so its result holds only for the velocities present at the
// call. A wind curve takes precedence over cell winds; with neither, wind_aux is left untouched.
// The frame is not tested here, so that choice belongs to the caller.
void met_wind_stress() {
  const MetVars::Settings& s = met.settings;
  MetVars::Work& w = met.work;
  const FlowVars& f = flow;
  const real c = run.ramp * s.wind_rho_ratio;
  if (s.wind_curve_on)
    met_aux_uniform_kernel(grid.ncells, c, s.wind_drag_kappa, w.wind_velx, w.wind_vely, f.state.u, f.state.v,
                           f.work.us, f.work.vs, grid.areap, w.wind_aux);
  else if (met_cell_wind_on())
    met_aux_kernel(grid.ncells, c, s.wind_drag_kappa, w.wind_u, w.wind_v, f.state.u, f.state.v, f.work.us, f.work.vs,
                   grid.areap, w.wind_aux);
}

// Brings the active sources to the model time. One field update serves wind and pressure together,
// so it runs once even when both are on.
void met_step_update() {
  const MetVars::Settings& s = met.settings;
  if (s.wind_curve_on) met_wind_curve_update();
  if (s.press_curve_on) met_pres_curve_update();
  if (s.wind_field_on || s.press_field_on) met_field_update();
  if (s.sta_on) met_stations_update();
}

void met_bind_force(BndForceFields& bf) {
  const MetVars::Settings& s = met.settings;
  const MetVars::Work& w = met.work;
  bf.wind_lagrangian = s.wind_lagrangian == MetWindFrame::kLagrangian;
  bf.wind_curve_on = s.wind_curve_on;
  // Uses the same test as met_wind_stress for choosing cell winds, rather than the gridded field
  // switch alone, so the two agree on where the wind comes from.
  bf.wind_field_on = met_cell_wind_on();
  bf.wind_velx = w.wind_velx;
  bf.wind_vely = w.wind_vely;
  bf.wind_taux = w.wind_taux;
  bf.wind_tauy = w.wind_tauy;
  bf.wind_u = w.wind_u;
  bf.wind_v = w.wind_v;
  bf.wind_tauxc = w.wind_tauxc;
  bf.wind_tauyc = w.wind_tauyc;
  bf.wind_aux = w.wind_aux;
  bf.press_field_on = s.press_field_on;
  bf.dpatmx = w.dpatmx;
  bf.dpatmy = w.dpatmy;
}

// The update comes first so that the bound values belong to this step; in the other order the
// uniform wind and stress would lag one step behind.
void met_step_forcing(BndForceFields& bf) {
  met_step_update();
  met_bind_force(bf);
}

}  // namespace tav
