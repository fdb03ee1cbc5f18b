// Rows of the global-output dataset table for the hydrodynamic model, the friction and the wave
// fields on the flow cells, in the order each group writes them. Derived values go through the
// three scratch arrays of the output module, so a write allocates nothing beyond the dataset
// writers' own buffers.
#include "flow/flow_out_fields.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>

#include "common/out_fields.hpp"
#include "common/out_fields_stat.hpp"
#include "common/out_vars.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_residual.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "flow/friction_formulas.hpp"
#include "flow/water_props.hpp"
#include "flow/wave_fields.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/der_eval.hpp"
#include "numerics/der_vars.hpp"

namespace tav {

namespace {

const OutVars::Settings& os() { return out.settings; }

// --- Water-level group ---------------------------------------------------------------------

void write_pred_wse(const OutSink& w) {
  Array1<real>& a = out.work.s1;
  for (int i = 1; i <= grid.ncellsD; ++i) a(i) = grid.state.zb(i) + flow.work.hpred(i);
  w.scalar("Pred_Water_Elevation", a, "m", kOutWet);
}

// The water-level gradient: the implicit scheme keeps the pressure gradient, the others the level
// gradient.
void write_wse_gradient(const OutSink& w) {
  const FlowVars& f = flow;
  if (f.settings.solution_scheme == kSchemeImplicit) {
    Array1<real>& a = out.work.s1;
    Array1<real>& b = out.work.s2;
    for (int i = 1; i <= grid.ncellsD; ++i) {
      a(i) = f.work.dpx(i) * f.settings.gravinv;
      b(i) = f.work.dpy(i) * f.settings.gravinv;
    }
    w.scalar("detax", a, "none", kOutWet);
    w.scalar("detay", b, "none", kOutWet);
  } else {
    w.scalar("detax", f.work.detax, "none", kOutWet);
    w.scalar("detay", f.work.detay, "none", kOutWet);
  }
}

void write_vol_err(const OutSink& w) {
  Array1<real>& r = out.work.s1;
  flow_volume_residual(r);  // with the net rain the step applied
  // Percent of the cell's water volume; a cell without water has no volume to err on.
  const Array1<real>& h = flow.state.h;
  for (int i = 1; i <= grid.ncells; ++i) {
    const real vol = h(i) * grid.areap(i);
    r(i) = vol > 0.0f ? 100.0f * r(i) / vol : 0.0f;
  }
  w.scalar("Vol_Per_Err", r, "", kOutWet);
}

bool second_order_explicit() {
  return flow.settings.solution_scheme == kSchemeExplicit && flow.settings.explicit_order == 2;
}

// The spacing ratios of the slope limiter do not change in a run: written once, at the start
// time.
bool limiter_ratios_on() {
  return second_order_explicit() && der.limiter > 0 && run.timehrs < 1e-9f && grid.ncellsimple > 0 &&
         der.rgx.allocated();
}

// The discharge per unit width, h u and h v, at the observation cells.
void obs_unit_discharge(const OutObsSink& w) {
  const FlowVars::State& s = flow.state;
  Array1<real>& a = out.work.s1;
  Array1<real>& b = out.work.s2;
  for (int i = 1; i <= grid.ncellsD; ++i) {
    a(i) = s.h(i) * s.u(i);
    b(i) = s.h(i) * s.v(i);
  }
  w.values("Qx", a);
  w.values("Qy", b);
}

// --- Velocity group ------------------------------------------------------------------------

// The current without the wave mass flux (Stokes drift) where the flux is in the flow: the state's
// own arrays, or the difference formed into the first two scratch arrays.
std::pair<const Array1<real>*, const Array1<real>*> current() {
  const FlowVars& f = flow;
  if (!f.settings.wave_mass_flux) return {&f.state.u, &f.state.v};
  Array1<real>& a = out.work.s1;
  Array1<real>& b = out.work.s2;
  for (int i = 1; i <= grid.ncellsD; ++i) {
    a(i) = f.state.u(i) - f.work.us(i);
    b(i) = f.state.v(i) - f.work.vs(i);
  }
  return {&a, &b};
}

// The speed of the very current written beside it: the step's own speed array may be from before
// the last update of the step (the explicit step forms it ahead of its correction).
void write_current_magnitude(const OutSink& w) {
  const auto [cu, cv] = current();
  w.magnitude("Current_Magnitude", grid.ncells, *cu, *cv, "m/s", kOutWet, out.work.s3);
}

void write_current(const OutSink& w) {
  const auto [cu, cv] = current();
  w.vector("Current_Velocity", *cu, *cv, "m/s", kOutWet);
}

void write_total_flux_velocity(const OutSink& w) {
  const FlowVars::State& s = flow.state;
  w.vector("Total_Flux_Velocity", s.u, s.v, "m/s", kOutWet);
  if (os().totvelmag_on) {
    out_magnitude(grid.ncells, s.u, s.v, out.work.s3);
    w.scalar("Total_Flux_Velocity_Magnitude", out.work.s3, "m/s", kOutWet);
  }
}

// Gradients, curvatures and streamline curvature of the current, from one evaluation of the
// gradients.
void write_current_derivatives(const OutSink& w) {
  const OutVars::Settings& s = os();
  Array1<real>& a = out.work.s1;
  Array1<real>& b = out.work.s2;
  Array1<real>& c = out.work.s3;
  out_current_gradients();
  if (s.velgrad_on) {
    const OutVars::Work& g = out.work;
    w.scalar("dux", g.dux, "none", kOutWet);
    w.scalar("duy", g.duy, "none", kOutWet);
    w.scalar("dvx", g.dvx, "none", kOutWet);
    w.scalar("dvy", g.dvy, "none", kOutWet);
  }
  if (s.velcurv_on) {
    out_velocity_curvature(false, a, b);
    w.scalar("d2udx2", a, "1/m/s", kOutWet);
    w.scalar("d2udy2", b, "1/m/s", kOutWet);
    out_velocity_curvature(true, a, b);
    w.scalar("d2vdx2", a, "1/m/s", kOutWet);
    w.scalar("d2vdy2", b, "1/m/s", kOutWet);
  }
  if (s.streamcurv_on) {
    out_streamline_curvature(c);
    w.scalar("Streamwise_Curvature", c, "1/m", kOutWet);
  }
}

// --- Friction group ------------------------------------------------------------------------

void write_norm_app_rough(const OutSink& w) {
  const FricVars::Work& fr = fric.work;
  Array1<real>& a = out.work.s1;
  for (int i = 1; i <= grid.ncells; ++i) a(i) = fric_z0h(fr.uelwc(i), flow.work.uv(i), fr.cfrict(i));
  w.scalar("Norm_App_Rough", a, "-", kOutWet);
}

// Roughness length over the depth; dry cells are not written.
void write_norm_rough(const OutSink& w) {
  Array1<real>& a = out.work.s1;
  const Array1<real>& h = flow.state.h;
  for (int i = 1; i <= grid.ncells; ++i) a(i) = h(i) > 0.0f ? fric.state.kstot(i) / h(i) : 0.0f;
  w.scalar("Norm_Rough", a, "-", kOutWet);
}

// Nikuradse roughness height ks = 30 z0.
void write_rough_height(const OutSink& w) {
  Array1<real>& a = out.work.s1;
  for (int i = 1; i <= grid.ncells; ++i) a(i) = 30.0f * fric.state.kstot(i);
  w.scalar("Roughness_Height_Total", a, "-", kOutWet);
}

void write_manning(const OutSink& w) {
  fric_manning_update();  // the steps may have left it behind the drag coefficient
  w.scalar("Mannings_Coefficient", fric.work.manning, "-", kOutWet);
}

// --- Wave group ----------------------------------------------------------------------------

void write_wave_height_vec(const OutSink& w) {
  const WaveFieldVars::Work& wf = wavefl.work;
  Array1<real>& a = out.work.s1;
  Array1<real>& b = out.work.s2;
  for (int i = 1; i <= grid.ncells; ++i) {
    a(i) = wf.wunitx(i) * wf.whgt(i);
    b(i) = wf.wunity(i) * wf.whgt(i);
  }
  w.vector("Wave_Height_Vec", a, b, "m", kOutWet);
}

void write_wave_rad_str(const OutSink& w) {
  const WaveFieldVars::Work& wf = wavefl.work;
  w.vector("Wave_Rad_Str", wf.wavestrx, wf.wavestry, "none", kOutWet);
  out_magnitude(grid.ncells, wf.wavestrx, wf.wavestry, out.work.s3);
  w.scalar("Wave_Rad_Str_Mag", out.work.s3, "none", kOutWet);
}

void write_wave_flux_velocity(const OutSink& w) {
  const FlowVars::Work& fw = flow.work;
  w.vector("Wave_Flux_Velocity", fw.us, fw.vs, "m/s", kOutWet);
  if (os().wavevelmag_on) {
    out_magnitude(grid.ncells, fw.us, fw.vs, out.work.s3);
    w.scalar("Wave_Flux_Velocity_Magnitude", out.work.s3, "m/s", kOutWet);
  }
}

void write_roller_energy(const OutSink& w) {
  Array1<real>& a = out.work.s1;
  for (int i = 1; i <= grid.ncells; ++i) a(i) = 0.5f * wavefl.work.rolenergy(i);
  w.scalar("Roller_Energy", a, "", kOutWet);
}

void write_roller_stress(const OutSink& w) {
  const WaveFieldVars::Work& wf = wavefl.work;
  w.vector("Roller_Stress", wf.roller_stx, wf.roller_sty, "m/s", kOutWet);
}

// --- Super files ---------------------------------------------------------------------------
// The super files take every cell the point set lists, the ghost cells too in the debug mode.

bool implicit_scheme() { return flow.settings.solution_scheme == kSchemeImplicit; }

// The ghost cells' levels follow from their pressure.
void sup_water_level(const OutSupSink& w) {
  FlowVars& f = flow;
  for (int i = grid.ncells + 1; i <= grid.ncellsD; ++i) f.state.eta(i) = f.state.p(i) * f.settings.gravinv;
  w.scalar("Water_Elevation", "eta", f.state.eta);
}

// The level gradient as the pressure gradient over gravity, whatever the scheme.
void sup_wse_gradient(const OutSupSink& w) {
  const FlowVars& f = flow;
  Array1<real>& a = out.work.s1;
  Array1<real>& b = out.work.s2;
  for (int i = 1; i <= grid.ncellsD; ++i) {
    a(i) = f.work.dpx(i) * f.settings.gravinv;
    b(i) = f.work.dpy(i) * f.settings.gravinv;
  }
  w.scalar("detax", "detax", a);
  w.scalar("detay", "detay", b);
}

bool sup_mass_flux() { return flow.settings.wave_mass_flux && flow.work.us.allocated(); }

void sup_current(const OutSupSink& w) {
  const FlowVars& f = flow;
  if (!sup_mass_flux()) {
    w.vector("Current_Velocity", "vel", f.state.u, f.state.v);
    return;
  }
  Array1<real>& a = out.work.s1;
  Array1<real>& b = out.work.s2;
  for (int i = 1; i <= grid.ncellsD; ++i) {
    a(i) = f.state.u(i) - f.work.us(i);
    b(i) = f.state.v(i) - f.work.vs(i);
  }
  w.vector("Current_Velocity", "vel", a, b);
}

void sup_current_derivatives(const OutSupSink& w) {
  const OutVars::Settings& s = os();
  Array1<real>& a = out.work.s1;
  Array1<real>& b = out.work.s2;
  out_current_gradients();
  if (s.velgrad_on) {
    const OutVars::Work& g = out.work;
    w.scalar("dux", "dux", g.dux);
    w.scalar("duy", "duy", g.duy);
    w.scalar("dvx", "dvx", g.dvx);
    w.scalar("dvy", "dvy", g.dvy);
  }
  if (s.velcurv_on) {
    out_velocity_curvature(false, a, b);
    w.scalar("d2udx2", "d2udx2", a);
    w.scalar("d2udy2", "d2udy2", b);
    out_velocity_curvature(true, a, b);
    w.scalar("d2vdx2", "d2vdx2", a);
    w.scalar("d2vdy2", "d2vdy2", b);
  }
  if (s.streamcurv_on) {
    out_streamline_curvature(a);
    w.scalar("curv", "curv", a);
  }
}

void sup_wave_vector(const OutSupSink& w) {
  const WaveFieldVars::Work& wf = wavefl.work;
  Array1<real>& a = out.work.s1;
  Array1<real>& b = out.work.s2;
  for (int i = 1; i <= grid.ncellsD; ++i) {
    a(i) = wf.whgt(i) * wf.wunitx(i);
    b(i) = wf.whgt(i) * wf.wunity(i);
  }
  w.vector("Wave_Vector", "wav", a, b);
}

void sup_roller_energy(const OutSupSink& w) {
  Array1<real>& a = out.work.s1;
  for (int i = 1; i <= grid.ncellsD; ++i) a(i) = 0.5f * wavefl.work.rolenergy(i);
  w.scalar("Roller_Energy", "rolenergy", a);
}

// --- Save points ---------------------------------------------------------------------------

// The current without the wave mass flux, in the global frame, then the discharge per unit width
// of that current, h u and h v.
void sp_current(const OutSpSink& w) {
  const FlowVars& f = flow;
  Array1<real>& a = out.work.s1;
  Array1<real>& b = out.work.s2;
  const int n = grid.ncells;
  if (f.settings.wave_mass_flux && f.work.us.allocated()) {
    for (int i = 1; i <= n; ++i) {
      a(i) = f.state.u(i) - f.work.us(i);
      b(i) = f.state.v(i) - f.work.vs(i);
    }
    w.to_global(a, b, a, b);
  } else {
    w.to_global(f.state.u, f.state.v, a, b);
  }
  w.vector("uv", a, b);
  for (int i = 1; i <= n; ++i) {
    a(i) *= f.state.h(i);
    b(i) *= f.state.h(i);
  }
  w.vector("flux", a, b);
}

// Wave height along the wave direction, in the global frame.
void sp_wave_vector(const OutSpSink& w) {
  const WaveFieldVars::Work& wf = wavefl.work;
  Array1<real>& a = out.work.s1;
  Array1<real>& b = out.work.s2;
  for (int i = 1; i <= grid.ncells; ++i) {
    a(i) = wf.whgt(i) * wf.wunitx(i);
    b(i) = wf.whgt(i) * wf.wunity(i);
  }
  w.to_global(a, b, a, b);
  w.vector("hgt-vec", a, b);
}

// --- Tecplot files -------------------------------------------------------------------------

// Cell centres, the current, depth, level (from the pressure, value by value), bed, bed shear,
// eddy viscosity and the wet flag.
void tec_flow(const OutTecSink& w) {
  const FlowVars& f = flow;
  const int n = grid.ncellsD;
  w.block(grid.x);
  w.block(grid.y);
  w.block(f.state.u);
  w.block(f.state.v);
  w.block(f.work.uv);
  w.block(f.state.h);
  Array1<real>& zs = out.work.s1;
  if (zs.size() < n) zs.resize(n);
  for (int i = 1; i <= n; ++i) zs(i) = f.state.p(i) * f.settings.gravinv;
  w.block(zs);
  w.block(grid.state.zb);
  w.block(fric.work.taubm);
  w.block(f.work.vis);
  w.block(f.state.iwet);
}

// Radiation stress gradient, height, period, orbital velocity, angle and dissipation of the
// waves.
void tec_waves(const OutTecSink& w) {
  const WaveFieldVars::Work& wf = wavefl.work;
  for (const Array1<real>* a : {&wf.wavestrx, &wf.wavestry, &wf.whgt, &wf.wper, &wf.worb, &wf.wang, &wf.wdiss})
    w.block(*a);
}

// --- Statistics ----------------------------------------------------------------------------
// Each family unpacks its fields and accumulators into views once per sample; the loops run over
// the active cells, only the wet ones where a dry cell has no value to add.

// Water level: extremes and their times, mean, share of the period wet, steepest slope.
enum { kWseMax, kWseMin, kWseMaxTime, kWseMinTime, kWseAvg, kHydroperiod, kWseGradMax };
constexpr OutStatSet kWseSets[] = {
    {.name = "Water_Elevation_Max", .unit = "m", .restore = true},
    {.name = "Water_Elevation_Min", .unit = "m", .start = kStatBig},
    {.name = "Water_Elevation_Max_Time", .unit = "hrs", .keep = true},
    {.name = "Water_Elevation_Min_Time", .unit = "hrs", .keep = true},
    {.name = "Water_Elevation_Avg", .unit = "m"},
    {.name = "Hydroperiod", .unit = "none", .restore = true},
    {.name = "Water_Elevation_Grad_Max_Mag", .unit = "none", .restore = true},
};

void stat_wse_sample(const StatInputs&, const OutStatAcc& a) {
  const FlowVars& f = flow;
  const View1<const real> eta = f.state.eta, dpx = f.work.dpx, dpy = f.work.dpy;
  const View1<const int> iwet = f.state.iwet;
  const View1<real> wmax = a.x(kWseMax), wmin = a.x(kWseMin), wmaxt = a.x(kWseMaxTime), wmint = a.x(kWseMinTime),
                    wavg = a.x(kWseAvg), hyd = a.x(kHydroperiod), wgrad = a.x(kWseGradMax);
  const real t = run.timehrs, gravinv = f.settings.gravinv;
  for (int i = 1; i <= grid.ncells; ++i) {
    if (iwet(i) == 0) continue;
    const real e = eta(i);
    if (e > wmax(i)) wmax(i) = e, wmaxt(i) = t;
    if (e < wmin(i)) wmin(i) = e, wmint(i) = t;
    wavg(i) += e;
    hyd(i) += static_cast<real>(iwet(i));
    // The level gradient is the pressure gradient over gravity.
    wgrad(i) = std::max(wgrad(i), std::sqrt(dpx(i) * dpx(i) + dpy(i) * dpy(i)) * gravinv);
  }
}

// Means over the period in every active cell (a cell never wet keeps 0).
void stat_mean(const OutStatAcc& a, std::initializer_list<int> sets, bool wet_only = false) {
  const View1<const int> iwet = flow.state.iwet;
  for (const int k : sets) {
    const View1<real> v = a.x(k);
    for (int i = 1; i <= grid.ncells; ++i)
      if (!wet_only || iwet(i) != 0) v(i) *= a.ninv;
  }
}

void stat_wse_finish(const OutStatAcc& a) { stat_mean(a, {kWseAvg, kHydroperiod}); }

// Current: the fastest current with its time, the residual (mean) current, the mean streamline
// curvature and the steepest gradient of either component.
enum { kVelMax, kVelMaxMag, kVelMaxTime, kCurRes, kCurResMag, kCurvature, kCurGradMax };
constexpr OutStatSet kVelSets[] = {
    {.name = "Current_Velocity_Max", .unit = "m/s", .vector = true, .restore = true},
    {.name = "Current_Velocity_Max_Mag", .unit = "m/s", .restore = true},
    {.name = "Current_Velocity_Max_Time", .unit = "hrs", .keep = true},
    {.name = "Current_Residual", .unit = "m/s", .vector = true, .restore = true},
    {.name = "Current_Residual_Mag", .unit = "m/s", .restore = true},
    {.name = "Flow_Curvature", .unit = "1/m"},
    {.name = "Cur_Grad_Max_Mag", .unit = "1/s", .restore = true},
};

void stat_vel_sample(const StatInputs&, const OutStatAcc& a) {
  const FlowVars& f = flow;
  const View1<const real> uv = f.work.uv, u = f.state.u, v = f.state.v, dux = f.work.dux, duy = f.work.duy,
                          dvx = f.work.dvx, dvy = f.work.dvy;
  const View1<const int> iwet = f.state.iwet;
  const View1<real> vx = a.x(kVelMax), vy = a.y(kVelMax), vmag = a.x(kVelMaxMag), vt = a.x(kVelMaxTime),
                    crx = a.x(kCurRes), cry = a.y(kCurRes), curv = a.x(kCurvature), cgrad = a.x(kCurGradMax);
  const real t = run.timehrs;
  for (int i = 1; i <= grid.ncells; ++i) {
    if (iwet(i) == 0) continue;
    const real s = uv(i);
    if (s > vmag(i)) vmag(i) = s, vx(i) = u(i), vy(i) = v(i), vt(i) = t;
    crx(i) += u(i);
    cry(i) += v(i);
    curv(i) += streamline_curvature(u(i), v(i), s * s, dux(i), duy(i), dvx(i), dvy(i));
    cgrad(i) = std::max({cgrad(i), std::sqrt(dux(i) * dux(i) + duy(i) * duy(i)),
                         std::sqrt(dvx(i) * dvx(i) + dvy(i) * dvy(i))});
  }
}

void stat_vel_finish(const OutStatAcc& a) {
  const View1<real> crx = a.x(kCurRes), cry = a.y(kCurRes), curv = a.x(kCurvature), mag = a.x(kCurResMag);
  for (int i = 1; i <= grid.ncells; ++i) {
    crx(i) *= a.ninv;
    cry(i) *= a.ninv;
    curv(i) *= a.ninv;
    mag(i) = std::hypot(crx(i), cry(i));
  }
}

// Long-wave celerity sqrt(g h) [m/s] and grid speeds dx/dt, dy/dt [m/s] of a cell; false for a
// cell without depth or size, which has no celerity or crossing time and is left out rather than
// putting an infinity into the maxima.
struct CellSpeeds {
  real c, au, av, sx, sy;
};
bool cell_speeds(int i, View1<const real> u, View1<const real> v, View1<const real> h, View1<const real> dx,
                 View1<const real> dy, real grav, real dt, CellSpeeds& cs) {
  if (!(h(i) > 0.0f && dx(i) > 0.0f && dy(i) > 0.0f)) return false;
  cs.c = std::sqrt(grav * h(i));
  cs.au = std::fabs(u(i));
  cs.av = std::fabs(v(i));
  cs.sx = dx(i) / dt;
  cs.sy = dy(i) / dt;
  return true;
}

// Grid quality of a structured grid: the smoothness of the cell sizes, fixed at set-up, and the
// largest ratios of grid speed to wave speed and of current to wave speed scaled by the grid
// speed.
enum { kSmoothness, kGqCourant, kGqCourantY, kGqFroude, kGqFroudeY };
constexpr OutStatSet kGridQualSets[] = {
    {.name = "Grid_Qual_Smoothness", .unit = "none", .keep = true, .structured = true},
    {.name = "Grid_Qual_Courant_X", .unit = "none", .structured = true},
    {.name = "Grid_Qual_Courant_Y", .unit = "none", .structured = true},
    {.name = "Grid_Qual_Froude_X", .unit = "none", .structured = true},
    {.name = "Grid_Qual_Froude_Y", .unit = "none", .structured = true},
};

// Grid smoothness of every active cell: the largest jump of cell area between neighbours,
// relative to the smaller cell's size and the distance between the centres,
// |A1 - A2| / sqrt(min(A1, A2)) / distance, taken over the largest and smallest cell of the
// cell's own neighbourhood and over each pair (cell, neighbour). Pairs at zero distance are left
// out rather than dividing by zero.
void stat_grid_smoothness(const OutStatAcc& a) {
  if (grid.ncellpoly > 0) return;
  Array1<real>& s = a.x(kSmoothness);
  const GridVars& gr = grid;
  auto dist = [&](int p, int q) { return std::hypot(gr.x(p) - gr.x(q), gr.y(p) - gr.y(q)); };
  auto jump = [&](int p, int q) {
    const real d = dist(p, q);
    const real amin = std::min(gr.areap(p), gr.areap(q));
    return d > 0.0f && amin > 0.0f ? std::fabs(gr.areap(p) - gr.areap(q)) / std::sqrt(amin) / d : 0.0f;
  };
  for (int i = 1; i <= gr.ncells; ++i) {
    s(i) = 0.0f;
    const int n = gr.ncface(i);
    if (n < 1) continue;
    int big = i, small = i;
    for (int k = 1; k <= n; ++k) {
      const int nb = gr.cell2cell(k, i);
      if (nb < 1) continue;
      if (gr.areap(nb) > gr.areap(big)) big = nb;
      if (gr.areap(nb) < gr.areap(small)) small = nb;
    }
    if (big != small) s(i) = jump(big, small);
    for (int k = 1; k <= n; ++k) {
      const int nb = gr.cell2cell(k, i);
      if (nb >= 1) s(i) = std::max(s(i), jump(i, nb));
    }
  }
}

void stat_grid_qual_sample(const StatInputs&, const OutStatAcc& a) {
  if (grid.ncellpoly > 0) return;
  const FlowVars& f = flow;
  const View1<const real> u = f.state.u, v = f.state.v, h = f.state.h, dx = grid.dx, dy = grid.dy;
  const View1<real> gcx = a.x(kGqCourant), gcy = a.x(kGqCourantY), gfx = a.x(kGqFroude), gfy = a.x(kGqFroudeY);
  const real grav = f.settings.grav, dt = run.dtime;
  CellSpeeds cs;
  for (int i = 1; i <= grid.ncells; ++i) {
    if (!cell_speeds(i, u, v, h, dx, dy, grav, dt, cs)) continue;
    gcx(i) = std::max(gcx(i), cs.sx / (cs.au + cs.c));
    gcy(i) = std::max(gcy(i), cs.sy / (cs.av + cs.c));
    gfx(i) = std::max(gfx(i), cs.au * cs.sx / cs.c);
    gfy(i) = std::max(gfy(i), cs.av * cs.sy / cs.c);
  }
}

// Normalised residuals of the momentum and continuity equations: means and maxima over the wet
// samples. A scheme that solves no such equation leaves no residual: it counts as 0, which leaves
// the sums and maxima (from 0) as they are.
enum { kResuAvg, kResvAvg, kRespAvg, kResuMax, kResvMax, kRespMax };
constexpr OutStatSet kResSets[] = {
    {.name = "Vx_Norm_Res_Avg", .unit = "none"}, {.name = "Vy_Norm_Res_Avg", .unit = "none"},
    {.name = "Pres_Norm_Res_Avg", .unit = "none"}, {.name = "Vx_Norm_Res_Max", .unit = "none"},
    {.name = "Vy_Norm_Res_Max", .unit = "none"}, {.name = "Pres_Norm_Res_Max", .unit = "none"},
};

void stat_res_sample(const StatInputs&, const OutStatAcc& a) {
  const FlowVars& f = flow;
  const View1<const int> iwet = f.state.iwet;
  const std::tuple<const Array1<real>&, int, int> eqs[] = {
      {f.work.resu, kResuAvg, kResuMax}, {f.work.resv, kResvAvg, kResvMax}, {f.work.resp, kRespAvg, kRespMax}};
  for (const auto& [res, ka, km] : eqs) {
    if (!res.allocated()) continue;
    const View1<const real> r = res;
    const View1<real> ra = a.x(ka), rm = a.x(km);
    for (int i = 1; i <= grid.ncells; ++i) {
      if (iwet(i) == 0) continue;
      ra(i) += r(i);
      rm(i) = std::max(rm(i), r(i));
    }
  }
}

void stat_res_finish(const OutStatAcc& a) { stat_mean(a, {kResuAvg, kResvAvg, kRespAvg}); }

// Courant numbers (|u| + sqrt(g h)) dt / dx of a structured grid.
constexpr OutStatSet kCourantSets[] = {
    {.name = "Courant_Max_X", .unit = "none", .structured = true},
    {.name = "Courant_Max_Y", .unit = "none", .structured = true},
};

void stat_courant_sample(const StatInputs&, const OutStatAcc& a) {
  if (grid.ncellpoly > 0) return;
  const FlowVars& f = flow;
  const View1<const real> u = f.state.u, v = f.state.v, h = f.state.h, dx = grid.dx, dy = grid.dy;
  const View1<real> cx = a.x(0), cy = a.x(1);
  const real grav = f.settings.grav, dt = run.dtime;
  CellSpeeds cs;
  for (int i = 1; i <= grid.ncells; ++i) {
    if (!cell_speeds(i, u, v, h, dx, dy, grav, dt, cs)) continue;
    cx(i) = std::max(cx(i), (cs.au + cs.c) * dt / dx(i));
    cy(i) = std::max(cy(i), (cs.av + cs.c) * dt / dy(i));
  }
}

// Froude numbers u / sqrt(g h), v / sqrt(g h) with the sign of the velocity component: sampled
// on every grid (a wet cell has a positive depth), written only beside the Courant numbers.
constexpr OutStatSet kFroudeSets[] = {
    {.name = "Froude_Max_X", .unit = "none", .structured = true},
    {.name = "Froude_Max_Y", .unit = "none", .structured = true},
};

void stat_froude_sample(const StatInputs&, const OutStatAcc& a) {
  const FlowVars& f = flow;
  const View1<const real> u = f.state.u, v = f.state.v, h = f.state.h;
  const View1<const int> iwet = f.state.iwet;
  const View1<real> frx = a.x(0), fry = a.x(1);
  const real grav = f.settings.grav;
  for (int i = 1; i <= grid.ncells; ++i) {
    if (iwet(i) == 0) continue;
    const real c = std::sqrt(grav * h(i));
    frx(i) = std::max(frx(i), u(i) / c);
    fry(i) = std::max(fry(i), v(i) / c);
  }
}

// Largest x derivative of the x gradient and y derivative of the y gradient of each component of
// the current, by the wet/dry-aware gradient stencils.
enum { kDudxMax, kDudyMax, kDvdxMax, kDvdyMax };
constexpr OutStatSet kDerivSets[] = {
    {.name = "dudx_Max", .unit = "1/s"}, {.name = "dudy_Max", .unit = "1/s"},
    {.name = "dvdx_Max", .unit = "1/s"}, {.name = "dvdy_Max", .unit = "1/s"},
};

void stat_deriv_sample(const StatInputs&, const OutStatAcc& a) {
  const FlowVars& f = flow;
  const View1<const real> dux = f.work.dux, duy = f.work.duy, dvx = f.work.dvx, dvy = f.work.dvy;
  const View1<const int> iwet = f.state.iwet;
  const View1<real> uxx = a.x(kDudxMax), uyy = a.x(kDudyMax), vxx = a.x(kDvdxMax), vyy = a.x(kDvdyMax);
  const DerCoefRec& der2 = der.opts2;
  for (int i = 1; i <= grid.ncells; ++i) {
    if (iwet(i) == 0) continue;
    // The x stencil on the first field and the y stencil on the second, for u's and v's gradients.
    real gx, gy;
    der_grad_cell(der2, i, dux, duy, gx, gy);
    uxx(i) = std::max(uxx(i), gx);
    uyy(i) = std::max(uyy(i), gy);
    der_grad_cell(der2, i, dvx, dvy, gx, gy);
    vxx(i) = std::max(vxx(i), gx);
    vyy(i) = std::max(vyy(i), gy);
  }
}

// --- Wave statistics: wet cells only, from the wave fields the run hands over ---------------

constexpr OutStatSet kWaveHeightMaxSets[] = {{.name = "Wave_Height_Max", .unit = "m"}};
constexpr OutStatSet kWaveBreakingSets[] = {{.name = "Wave_Breaking_Max", .unit = "none"}};
constexpr OutStatSet kUrsellSets[] = {{.name = "Ursell_Max", .unit = "none"}};
enum { kWaveMean, kWaveMeanVec };
constexpr OutStatSet kWaveMeanSets[] = {
    {.name = "Wave_Height_Mean", .unit = "m"},
    {.name = "Wave_Height_Mean_Vec", .unit = "m", .vector = true},
};
constexpr OutStatSet kWavePeriodSets[] = {{.name = "Wave_Period_Mean", .unit = "sec"}};

// The largest value of field over the period into the family's only dataset.
void stat_wave_max(View1<const real> field, const OutStatAcc& a) {
  const View1<const int> iwet = flow.state.iwet;
  const View1<real> m = a.x(0);
  for (int i = 1; i <= grid.ncells; ++i)
    if (iwet(i) != 0) m(i) = std::max(m(i), field(i));
}

// Ursell number H L^2 / h^3: the weight of nonlinearity in shallow-water waves.
void stat_ursell_sample(const StatInputs& in, const OutStatAcc& a) {
  const View1<const real> whgt = in.wave.whgt, wlen = in.wave.wlen, h = flow.state.h;
  const View1<const int> iwet = flow.state.iwet;
  const View1<real> urs = a.x(0);
  for (int i = 1; i <= grid.ncells; ++i) {
    if (iwet(i) == 0) continue;
    const real d = h(i);
    urs(i) = std::max(urs(i), whgt(i) * wlen(i) * wlen(i) / (d * d * d));
  }
}

// Mean height as the magnitude of the mean height vector along the wave direction.
void stat_wave_mean_sample(const StatInputs& in, const OutStatAcc& a) {
  const View1<const real> whgt = in.wave.whgt, ux = in.wave.wunitx, uy = in.wave.wunity;
  const View1<const int> iwet = flow.state.iwet;
  const View1<real> hx = a.x(kWaveMeanVec), hy = a.y(kWaveMeanVec);
  for (int i = 1; i <= grid.ncells; ++i) {
    if (iwet(i) == 0) continue;
    hx(i) += whgt(i) * ux(i);
    hy(i) += whgt(i) * uy(i);
  }
}

// A cell dry at the end of the period keeps its sums and gets no magnitude.
void stat_wave_mean_finish(const OutStatAcc& a) {
  const View1<const int> iwet = flow.state.iwet;
  const View1<real> hx = a.x(kWaveMeanVec), hy = a.y(kWaveMeanVec), mean = a.x(kWaveMean);
  for (int i = 1; i <= grid.ncells; ++i) {
    if (iwet(i) == 0) continue;
    hx(i) *= a.ninv;
    hy(i) *= a.ninv;
    mean(i) = std::hypot(hx(i), hy(i));
  }
}

void stat_wave_period_sample(const StatInputs& in, const OutStatAcc& a) {
  const View1<const real> wper = in.wave.wper;
  const View1<const int> iwet = flow.state.iwet;
  const View1<real> per = a.x(0);
  for (int i = 1; i <= grid.ncells; ++i)
    if (iwet(i) != 0) per(i) += wper(i);
}

}  // namespace

std::vector<OutField> flow_out_fields() {
  return {
      // Water level.
      {.group = kOutWse, .name = "Water_Elevation", .unit = "m", .array = []() -> const Array1<real>& { return flow.state.eta; },
       .what = "water-surface elevation", .sup = "eta", .sup_write = sup_water_level,
       .tec = " variables = \"x\",\"y\",\"u\",\"v\",\n \"uv\",\"h\",\"zs\",\"zb\",\"taub\",\"vis\",\"iwet\"\n",
       .tec_write = tec_flow, .obs_group = 1, .obs = "eta",
       .obs_write = [](const OutObsSink& w) { w.values("eta", flow.state.eta); }, .sp_group = kSpHydro, .sp = "eta",
       .sp_write = [](const OutSpSink& w) { w.scalar("eta", flow.state.eta); }},
      {.group = kOutWse, .name = "Pres_Norm_Res", .unit = "none", .on = [] { return os().presres_on; },
       .array = []() -> const Array1<real>& { return flow.work.resp; }, .what = "normalised residual of the continuity equation",
       .sup = "rsp"},
      {.group = kOutWse, .name = "Pressure", .unit = "m^2/s^2", .cells = kOutAll, .on = [] { return os().pres_on; },
       .array = []() -> const Array1<real>& { return flow.state.p; }, .what = "water level times gravity", .sup = "p"},
      {.group = kOutWse, .name = "Pressure1", .unit = "m^2/s^2", .cells = kOutAll, .on = [] { return os().pres_on; },
       .array = []() -> const Array1<real>& { return flow.state.p1; }, .what = "the same, one time level back"},
      {.group = kOutWse, .name = "Total_Water_Depth", .unit = "m", .on = [] { return os().depth_on; },
       .array = []() -> const Array1<real>& { return flow.state.h; }, .what = "total water depth", .sup = "h",
       .obs_group = 2, .obs = "Qx Qy", .obs_write = obs_unit_discharge, .sp_group = kSpHydro, .sp = "totdep",
       .sp_write = [](const OutSpSink& w) { w.scalar("totdep", flow.state.h); }},
      {.group = kOutWse, .name = "Pred_Water_Depth", .unit = "m", .on = [] { return os().preddepth_on; },
       .array = []() -> const Array1<real>& { return flow.work.hpred; }, .what = "predicted water depth"},
      {.group = kOutWse, .name = "Pred_Water_Elevation", .unit = "m", .on = [] { return os().predwse_on; },
       .write = write_pred_wse, .what = "predicted water level"},
      {.group = kOutWse, .name = "detax", .unit = "none", .on = [] { return os().wsegrad_on; },
       .write = write_wse_gradient, .what = "water-level gradient, x and y (detax, detay)", .sup = "detax",
       .sup_write = sup_wse_gradient},
      {.group = kOutWse, .name = "dpx", .unit = "none", .cells = kOutAll, .on = [] { return os().presgrad_on; },
       .array = []() -> const Array1<real>& { return flow.work.dpx; }, .what = "x gradient of the pressure", .sup = "dpx"},
      {.group = kOutWse, .name = "dpy", .unit = "none", .cells = kOutAll, .on = [] { return os().presgrad_on; },
       .array = []() -> const Array1<real>& { return flow.work.dpy; }, .what = "y gradient of the pressure", .sup = "dpy"},
      {.group = kOutWse, .name = "Pressure_Correction", .unit = "m^2/s^2", .cells = kOutAll,
       .on = [] { return os().prescor_on; }, .array = []() -> const Array1<real>& { return flow.work.pp; },
       .what = "pressure correction of the implicit step", .sup = "pp",
       .sup_on = [] { return os().prescor_on && implicit_scheme(); }},
      {.group = kOutWse, .name = "dppx", .unit = "m/s^2", .cells = kOutAll, .on = [] { return os().prescorgrad_on; },
       .array = []() -> const Array1<real>& { return flow.work.dppx; }, .what = "x gradient of the pressure correction",
       .sup = "dppx", .sup_on = [] { return os().prescorgrad_on && implicit_scheme(); }},
      {.group = kOutWse, .name = "dppy", .unit = "m/s^2", .cells = kOutAll, .on = [] { return os().prescorgrad_on; },
       .array = []() -> const Array1<real>& { return flow.work.dppy; }, .what = "y gradient of the pressure correction",
       .sup = "dppy", .sup_on = [] { return os().prescorgrad_on && implicit_scheme(); }},
      {.group = kOutWse, .name = "Vol_Per_Err", .unit = "", .on = [] { return os().volres_on; }, .write = write_vol_err,
       .what = "water-volume residual of the step, percent of the cell's volume"},
      {.group = kOutWse, .name = "dhx", .unit = "", .on = second_order_explicit,
       .array = []() -> const Array1<real>& { return flow.work.dhx; }, .what = "x gradient of the depth"},
      {.group = kOutWse, .name = "dhy", .unit = "", .on = second_order_explicit,
       .array = []() -> const Array1<real>& { return flow.work.dhy; }, .what = "y gradient of the depth"},
      {.group = kOutWse, .name = "rgx", .unit = "", .on = limiter_ratios_on,
       .array = []() -> const Array1<real>& { return der.rgx; }, .what = "x spacing ratio of the slope limiter"},
      {.group = kOutWse, .name = "rgy", .unit = "", .on = limiter_ratios_on,
       .array = []() -> const Array1<real>& { return der.rgy; }, .what = "y spacing ratio of the slope limiter"},
      // Velocity.
      {.group = kOutVel, .name = "Current_Magnitude", .unit = "m/s", .on = [] { return os().velmag_on; },
       .write = write_current_magnitude, .what = "current speed (less the wave mass flux)"},
      {.group = kOutVel, .name = "Current_Velocity", .unit = "m/s", .write = write_current,
       .what = "current velocity (less the wave mass flux)", .sup = "vel", .sup_write = sup_current,
       .sp_group = kSpHydro, .sp = "uv flux", .sp_write = sp_current},
      {.group = kOutVel, .name = "Total_Flux_Velocity", .unit = "m/s",
       .on = [] { return flow.settings.wave_mass_flux && os().totvel_on; }, .write = write_total_flux_velocity,
       .what = "current velocity with the wave mass flux, with its magnitude", .sup = "totvel",
       .sup_write = [](const OutSupSink& w) { w.vector("Total_Velocity", "totvel", flow.state.u, flow.state.v); },
       .sup_on = [] { return sup_mass_flux() && os().totvel_on; }, .obs_group = 1, .obs = "u v",
       .obs_write = [](const OutObsSink& w) {
         w.values("u", flow.state.u);
         w.values("v", flow.state.v);
       }},
      {.group = kOutVel, .name = "Predicted_Current_Velocity", .unit = "m/s", .on = [] { return os().predvel_on; },
       .write = [](const OutSink& w) { w.vector("Predicted_Current_Velocity", flow.work.upred, flow.work.vpred, "m/s", kOutWet); },
       .what = "predicted current velocity"},
      {.group = kOutVel, .name = "dux", .unit = "none",
       .on = [] { return os().velgrad_on || os().velcurv_on || os().streamcurv_on; }, .write = write_current_derivatives,
       .what = "gradients, second derivatives and streamline curvature of the current", .sup = "dux",
       .sup_write = sup_current_derivatives},
      // Eddy viscosity.
      {.group = kOutEddy, .name = "Eddy_Viscosity", .unit = "m^2/s",
       .array = []() -> const Array1<real>& { return flow.work.vis; }, .what = "horizontal eddy viscosity", .sup = "vis"},
  };
}

std::vector<OutField> flow_out_fields_residual() {
  return {
      {.group = kOutVel, .name = "Vx_Norm_Res", .unit = "none", .on = [] { return os().velres_on; },
       .array = []() -> const Array1<real>& { return flow.work.resu; }, .what = "normalised residual of the x momentum", .sup = "rsu"},
      {.group = kOutVel, .name = "Vy_Norm_Res", .unit = "none", .on = [] { return os().velres_on; },
       .array = []() -> const Array1<real>& { return flow.work.resv; }, .what = "normalised residual of the y momentum", .sup = "rsv"},
  };
}

std::vector<OutField> fric_out_fields() {
  // Bedform and grain heights exist with the dynamic roughness only.
  return {
      {.group = kOutFric, .name = "Bed_Shear_Stress_Mean", .unit = "Pa", .on = [] { return os().bedshear_on; },
       .array = []() -> const Array1<real>& { return fric.work.taubm; }, .what = "mean bed shear stress"},
      {.group = kOutFric, .name = "Norm_App_Rough", .unit = "-", .on = [] { return os().normapprough_on; },
       .write = write_norm_app_rough, .what = "apparent roughness over the depth"},
      {.group = kOutFric, .name = "Norm_Rough", .unit = "-", .on = [] { return os().normrough_on; },
       .write = write_norm_rough, .what = "roughness length over the depth"},
      {.group = kOutFric, .name = "Roughness_Height_Total", .unit = "-", .on = [] { return os().roughht_on; },
       .write = write_rough_height, .what = "Nikuradse roughness height"},
      {.group = kOutFric, .name = "Roughness_Height_Ripple", .unit = "-",
       .on = [] { return os().roughripple_on && fric.work.ksripple.allocated(); },
       .array = []() -> const Array1<real>& { return fric.work.ksripple; }, .what = "ripple roughness height"},
      {.group = kOutFric, .name = "Roughness_Height_Megaripple", .unit = "-",
       .on = [] { return os().roughmegaripple_on && fric.work.ksmegar.allocated(); },
       .array = []() -> const Array1<real>& { return fric.work.ksmegar; }, .what = "megaripple roughness height"},
      {.group = kOutFric, .name = "Roughness_Height_Dune", .unit = "-",
       .on = [] { return os().roughdune_on && fric.work.ksdune.allocated(); },
       .array = []() -> const Array1<real>& { return fric.work.ksdune; }, .what = "dune roughness height"},
      {.group = kOutFric, .name = "Roughness_Height_Grain", .unit = "-",
       .on = [] { return os().roughgrain_on && fric.work.ksgrain.allocated(); },
       .array = []() -> const Array1<real>& { return fric.work.ksgrain; }, .what = "grain roughness height"},
      {.group = kOutFric, .name = "Roughness_Height_Transport_Current", .unit = "-",
       .on = [] { return os().roughtransp_on && fric.work.kstrans.allocated(); },
       .array = []() -> const Array1<real>& { return fric.work.kstrans; }, .what = "transport roughness height"},
      {.group = kOutFric, .name = "Mannings_Coefficient", .unit = "-", .on = [] { return os().manning_on; },
       .write = write_manning, .what = "Manning's n"},
  };
}

std::vector<OutField> wavefl_out_fields() {
  return {
      {.group = kOutWave, .name = "Wave_Height", .unit = "m", .array = []() -> const Array1<real>& { return wavefl.work.whgt; },
       .what = "significant wave height", .sup = "Hs",
       // Wave blocks in a coupled wave-flow run; the history file names the angle otherwise.
       .tec = " ,\"wavestrx\",\"wavestry\", \"waveh\",\"wavet\",\"waveob\",\"waveangle\",\"wavediss\"\n",
       .tec_his = " ,\"wavestrx\",\"wavestry\",  \"waveh\",\"wavet\",\"waveob\",\"wavangle\",\"wavediss\"\n",
       .tec_on = [] { return run.run_mode == kRunCoupled; }, .tec_write = tec_waves, .sp_group = kSpWaves,
       .sp = "height", .sp_write = [](const OutSpSink& w) { w.scalar("height", wavefl.work.whgt); }},
      {.group = kOutWave, .name = "Wave_Period", .unit = "s", .array = []() -> const Array1<real>& { return wavefl.work.wper; },
       .what = "wave period", .sup = "Tp", .sp_group = kSpWaves, .sp = "period",
       .sp_write = [](const OutSpSink& w) { w.scalar("period", wavefl.work.wper); }},
      {.group = kOutWave, .name = "Wave_Height_Vec", .unit = "m", .write = write_wave_height_vec,
       .what = "wave height along the wave direction", .sup = "wav", .sup_write = sup_wave_vector,
       .sp_group = kSpWaves, .sp = "hgt-vec", .sp_write = sp_wave_vector},
      {.group = kOutWave, .name = "Wave_Dissipation", .unit = "none", .on = [] { return os().wavediss_on; },
       .array = []() -> const Array1<real>& { return wavefl.work.wdiss; }, .what = "wave dissipation", .sup = "wdiss",
       .sp_group = kSpWaves, .sp = "diss", .sp_write = [](const OutSpSink& w) { w.scalar("diss", wavefl.work.wdiss); }},
      {.group = kOutWave, .name = "Wave_Breaking", .unit = "none", .on = [] { return os().wavebrkidx_on; },
       .array = []() -> const Array1<real>& { return wavefl.work.wbrkind; }, .what = "wave breaking index", .sup = "wbrkind"},
      {.group = kOutWave, .name = "Wave_Rad_Str", .unit = "none", .on = [] { return os().waverad_on; },
       .write = write_wave_rad_str, .what = "wave radiation stress gradient, with its magnitude", .sup = "rad",
       .sup_write = [](const OutSupSink& w) { w.vector("Wave_Stress", "rad", wavefl.work.wavestrx, wavefl.work.wavestry); }},
      {.group = kOutWave, .name = "Wave_Bot_Orb_Vel", .unit = "m/s", .on = [] { return os().waveorb_on; },
       .array = []() -> const Array1<real>& { return wavefl.work.worb; }, .what = "bottom orbital velocity", .sup = "wOrb"},
      {.group = kOutWave, .name = "Wave_Length", .unit = "m", .on = [] { return os().wavelen_on; },
       .array = []() -> const Array1<real>& { return wavefl.work.wlen; }, .what = "wave length", .sup = "wLen"},
      {.group = kOutWave, .name = "Wave_Flux_Velocity", .unit = "m/s", .on = [] { return os().wavevel_on; },
       .write = write_wave_flux_velocity, .what = "wave mass-flux velocity, with its magnitude", .sup = "wvel",
       .sup_write = [](const OutSupSink& w) { w.vector("Wave_Flux_Velocity", "wvel", flow.work.us, flow.work.vs); }},
      {.group = kOutWave, .name = "Roller_Energy", .unit = "", .on = [] { return os().rollenergy_on; },
       .write = write_roller_energy, .what = "roller energy", .sup = "rolenergy", .sup_write = sup_roller_energy},
      {.group = kOutWave, .name = "Roller_Stress", .unit = "m/s", .on = [] { return os().rollstress_on; },
       .write = write_roller_stress, .what = "roller stress", .sup = "rolstress",
       .sup_write = [](const OutSupSink& w) {
         w.vector("Roller_Stress", "rolstress", wavefl.work.roller_stx, wavefl.work.roller_sty);
       }},
      {.group = kOutWave, .name = "Roller_Dissipation", .unit = "", .on = [] { return os().rolldiss_on; },
       .array = []() -> const Array1<real>& { return wavefl.work.roller_diss; }, .what = "roller dissipation", .sup = "roldiss"},
  };
}

std::vector<OutStat> flow_stat_fields() {
  return {
      {.group = kStatFlow, .sets = kWseSets, .sample = stat_wse_sample, .finish = stat_wse_finish,
       .what = "water level: extremes and their times, mean, hydroperiod, steepest slope"},
      {.group = kStatFlow, .sets = kVelSets, .sample = stat_vel_sample, .finish = stat_vel_finish,
       .what = "current: fastest and its time, residual current, curvature, steepest gradient"},
      {.group = kStatFlow, .sets = kGridQualSets, .init = stat_grid_smoothness, .sample = stat_grid_qual_sample,
       .what = "grid quality of a structured grid"},
      {.group = kStatFlow, .sets = kResSets, .sample = stat_res_sample, .finish = stat_res_finish,
       .what = "normalised residuals of the momentum and continuity equations"},
      {.group = kStatFlow, .sets = kCourantSets, .sample = stat_courant_sample, .what = "Courant numbers"},
      {.group = kStatFlow, .sets = kFroudeSets, .sample = stat_froude_sample, .what = "Froude numbers"},
      {.group = kStatFlow, .sets = kDerivSets, .sample = stat_deriv_sample,
       .what = "second derivatives of the current"},
  };
}

std::vector<OutStat> wavefl_stat_fields() {
  return {
      {.group = kStatWave, .sets = kWaveHeightMaxSets,
       .sample = [](const StatInputs& in, const OutStatAcc& a) { stat_wave_max(in.wave.whgt, a); },
       .what = "highest wave"},
      {.group = kStatWave, .sets = kWaveBreakingSets,
       .sample = [](const StatInputs& in, const OutStatAcc& a) { stat_wave_max(in.wave.wdiss, a); },
       .what = "strongest breaking dissipation"},
      {.group = kStatWave, .sets = kUrsellSets, .sample = stat_ursell_sample, .what = "largest Ursell number"},
      {.group = kStatWave, .sets = kWaveMeanSets, .sample = stat_wave_mean_sample, .finish = stat_wave_mean_finish,
       .what = "mean wave height along the wave direction"},
      {.group = kStatWave, .sets = kWavePeriodSets, .sample = stat_wave_period_sample,
       .finish = [](const OutStatAcc& a) { stat_mean(a, {0}, true); }, .what = "mean wave period"},
  };
}

void out_current_gradients() {
  const FlowVars& f = flow;
  OutVars::Work& g = out.work;
  // The flow's own gradients are the first estimate of the reconstruction on skewed cells, as
  // they are for the flow's next evaluation.
  for (auto [from, to] : {std::tie(f.work.dux, g.dux), std::tie(f.work.duy, g.duy), std::tie(f.work.dvx, g.dvx),
                          std::tie(f.work.dvy, g.dvy)})
    if (from.size() == to.size()) std::copy(from.begin(), from.end(), to.begin());
  der_gradvec_eval(der.opts2, der.limiter, f.state.u, f.state.v, g.dux, g.duy, g.dvx, g.dvy);
}

void out_velocity_curvature(bool of_v, Array1<real>& dx2, Array1<real>& dy2) {
  const OutVars::Work& g = out.work;
  if (of_v)
    der_grad_all(der.opts2, g.dvx, g.dvy, dx2, dy2);
  else
    der_grad_all(der.opts2, g.dux, g.duy, dx2, dy2);
}

void out_streamline_curvature(Array1<real>& c) {
  const FlowVars& f = flow;
  const OutVars::Work& g = out.work;
  // The curvature takes the squared speed of the current it is given.
  const bool stokes = f.settings.wave_mass_flux && f.work.us.allocated();
  for (int i = 1; i <= grid.ncells; ++i) {
    const real uc = stokes ? f.state.u(i) - f.work.us(i) : f.state.u(i);
    const real vc = stokes ? f.state.v(i) - f.work.vs(i) : f.state.v(i);
    const real sp = f.work.uv(i);
    c(i) = streamline_curvature(uc, vc, sp * sp, g.dux(i), g.duy(i), g.dvx(i), g.dvy(i));
  }
}

}  // namespace tav
