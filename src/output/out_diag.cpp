/*
 * Dumps the fields of the flow solver, and of sediment, waves and wind where those are switched
 * on, as one time step per dataset at the current model time. Two small lambdas pass each field to
 * the dataset writers, which open the file, append the step and close it again on every call.
 * Derived fields are formed in shared work arrays that are refilled from one dataset to the next,
 * so each must be written before its array is reused. A third work array stays zero throughout and
 * stands in for fields that are not held.
 */
#include "output/out_diag.hpp"

#include <cmath>
#include <string>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_vars.hpp"
#include "flow/wave_fields.hpp"
#include "grid/grid_vars.hpp"
#include "met/met_vars.hpp"
#include "output/out_dataset.hpp"
#include "output/out_super.hpp"
#include "sediment/sed_vars.hpp"

namespace tav {

namespace {

// Passed as allcells to the writers, which compare it with 1: under kWet dry cells hold the null
// value, under kAll they keep their own.
constexpr int kWet = 0;
constexpr int kAll = 1;

}  // namespace

void out_diag_write() {
  const OutVars::Settings& s = out.settings;
  FlowVars& f = flow;
  const int n = grid.ncellsD;
  Array1<real>& a = out.work.s1;
  Array1<real>& b = out.work.s2;
  Array1<real>& zero = out.work.s3;
  const std::string& file = s.diag_file;
  // The writer joins group path and name with no separator, so the slash must be here: label
  // "run1" gives "run1_diag/Depth_Debug".
  const std::string path = rtrim(s.sim_label) + "_diag/";
  // Fields a scheme does not keep are dumped as zeros, so every dump has the same datasets.
  zero.fill(0.0f);
  // Allocation is tested before size, and an array shorter than n counts as not kept, since the
  // writers index it by active cell. The result is a reference, so zero must not be overwritten
  // after its fill.
  auto kept = [&](const Array1<real>& x) -> const Array1<real>& { return x.allocated() && x.size() >= n ? x : zero; };
  auto scalar = [&](const char* name, const Array1<real>& v, const char* units, int cells) {
    out_write_scalar(file, path, name, kept(v), units, run.timehrs, cells);
  };
  // Each component is replaced on its own, so a missing y still leaves the real x in the dataset.
  auto vector = [&](const char* name, const Array1<real>& x, const Array1<real>& y, const char* units, int cells) {
    out_write_vector(file, path, name, kept(x), kept(y), units, run.timehrs, cells);
  };

  for (int i = 1; i <= n; ++i) a(i) = -grid.state.zb(i);
  scalar("Depth_Debug", a, "m", kAll);
  // Needs kAll: with kWet the dry cells would become null and the 0 of the flag would never
  // appear.
  for (int i = 1; i <= n; ++i) a(i) = f.state.iwet(i) == 1 ? 1.0f : 0.0f;
  scalar("Wet_Debug", a, "m", kAll);
  scalar("Total_Depth_Debug", f.state.h, "m", kAll);
  // The level of the dump stays in eta: wet cells p/g, dry cells the null value.
  for (int i = 1; i <= n; ++i) f.state.eta(i) = f.state.iwet(i) == 1 ? f.state.p(i) * f.settings.gravinv : kOutNull;
  scalar("Water_Elevation_Debug", f.state.eta, "m", kWet);
  vector("Current_Velocity_Debug", f.state.u, f.state.v, "m/s", kWet);
  scalar("dux_Debug", f.work.dux, "m/s", kWet);
  scalar("duy_Debug", f.work.duy, "m/s", kWet);
  scalar("dvx_Debug", f.work.dvx, "m/s", kWet);
  scalar("dvy_Debug", f.work.dvy, "m/s", kWet);
  scalar("Current_Magnitude_Debug", f.work.uv, "m/s", kWet);
  scalar("Eddy_Viscosity_Debug", f.work.vis, "m^2/s", kWet);
  scalar("Pressure_Debug", f.state.p, "m^2/s^2", kAll);
  scalar("dpx_Debug", f.work.dpx, "m/s^2", kAll);
  scalar("dpy_Debug", f.work.dpy, "m/s^2", kAll);
  scalar("Pressure_Correction_Debug", f.work.pp, "m^2/s^2", kAll);
  scalar("dppx_Debug", f.work.dppx, "m/s^2", kAll);
  scalar("dppy_Debug", f.work.dppy, "m/s^2", kAll);
  scalar("Vx_Norm_Res", f.work.resu, "none", kAll);
  scalar("Vy_Norm_Res", f.work.resv, "none", kAll);
  scalar("Pres_Norm_Res", f.work.resp, "none", kAll);
  if (sed.settings.on) {
    scalar("Concentration_Debug", sed.work.ctot, "kg/m^3", kWet);
    if (sed.settings.model != SedModel::kExner) scalar("Capacity_Debug", sed.work.cstot, "kg/m^3", kWet);
    vector("Total_Sediment_Transport_Debug", sed.work.qtx, sed.work.qty, "m^2/s", kWet);
    const SedVars::Work& sw = sed.work;
    scalar("alphat_Debug", sw.alphat, "", kWet);
    if (sed.settings.adapt_tot == SedAdaptTotal::kMaxBedSuspLength ||
        sed.settings.adapt_tot == SedAdaptTotal::kWghtAvgBedSuspLength) {
      scalar("vLsus_Debug", sw.vlsus, "", kWet);
      scalar("vLtot_Debug", sw.vltot, "", kWet);
    }
    // The correction factors of the first size class.
    auto class1 = [&](const Array2<real>& x) -> const Array1<real>& {
      if (!x.allocated() || x.size(1) < n) return zero;
      for (int i = 1; i <= n; ++i) b(i) = x(i, 1);
      return b;
    };
    scalar("Beta_t_Debug", class1(sw.btk), "", kWet);
    scalar("Beta_s_Debug", class1(sw.betas), "", kWet);
    if (!sed.settings.single) {
      // The array is cleared first so that no value of the previous dataset can remain in it.
      // Diameters are scaled by 1000 for output, so 0.0005 m is written as 0.5 mm.
      auto diam_mm = [&](const char* name, real pct) {
        a.fill(0.0f);
        sed_percentile_diameter(pct, a);
        for (int i = 1; i <= grid.ncells; ++i) a(i) *= 1000.0f;
        scalar(name, a, "mm", kAll);
      };
      // The bound is tested per cell, so a d50 array that is absent or ends early gives 0 for the
      // cells it lacks.
      for (int i = 1; i <= n; ++i) a(i) = sw.d50.allocated() && i <= sw.d50.ubound() ? sw.d50(i) * 1000.0f : 0.0f;
      scalar("D50", a, "mm", kAll);
      // The size test comes first because layer(1) cannot be read from an empty array. The first
      // layer's input mode picks both the percentiles and the dataset names: D16 and D84, or else
      // D35 and D90.
      const bool d16 = sed.settings.layer.size() >= 1 && sed.settings.layer(1).comp_mode == SedCompInput::kD16D50D84;
      diam_mm(d16 ? "D16" : "D35", d16 ? 16.0f : 35.0f);
      diam_mm(d16 ? "D84" : "D90", d16 ? 84.0f : 90.0f);
    }
  }
  if (s.steer_on) {
    const WaveFieldVars::Work& wf = wavefl.work;
    // Resolved before use because the loops below index these arrays directly, outside the lambdas
    // that would substitute zeros.
    const Array1<real>& hs = kept(wf.whgt);
    const Array1<real>& ux = kept(wf.wunitx);
    const Array1<real>& uy = kept(wf.wunity);
    // The wave height carries the units text "m/s" in this dump's layout.
    scalar("Wave_Height_Debug", hs, "m/s", kWet);
    scalar("Wave_Period_Debug", wf.wper, "s", kWet);
    // Scales the unit vector by the height: height 2 with direction (0.6, 0.8) gives (1.2, 1.6).
    for (int i = 1; i <= n; ++i) {
      a(i) = hs(i) * ux(i);
      b(i) = hs(i) * uy(i);
    }
    vector("Wave_Height_Vec", a, b, "m", kWet);
    const Array1<real>& sx = kept(wf.wavestrx);
    const Array1<real>& sy = kept(wf.wavestry);
    vector("Wave_Rad_Stress_Debug", sx, sy, "none", kWet);
    for (int i = 1; i <= n; ++i) a(i) = std::sqrt(sx(i) * sx(i) + sy(i) * sy(i));
    scalar("Wave_Rad_Str_Mag_Debug", a, "none", kWet);
  }
  // The curve takes precedence when both wind options are on; with neither, no wind dataset is
  // written.
  if (met.settings.wind_curve_on) {
    // One curve: its uniform kinematic stress in every cell.
    a.fill(met.work.wind_taux);
    b.fill(met.work.wind_tauy);
    vector("Wind_Stress_Debug", a, b, "none", kWet);
  } else if (met.settings.wind_field_on) {
    vector("Wind_Stress_Debug", met.work.wind_tauxc, met.work.wind_tauyc, "none", kWet);
  }

  if (grid.ncellpoly > 0 && s.super_on) {
    const std::string prefix = rtrim(run.flow_path) + rtrim(run.out_label);
    out_sup_scalar(prefix, "Pressure_Debug", "pres", f.state.p);
    out_sup_scalar(prefix, "dpx_Debug", "dpx", kept(f.work.dpx));
    out_sup_scalar(prefix, "dpy_Debug", "dpy", kept(f.work.dpy));
    out_sup_scalar(prefix, "Pressure_Correction_Debug", "pp", kept(f.work.pp));
    // Formed again because the sections above may have reused both work arrays since the first
    // depth dataset.
    for (int i = 1; i <= n; ++i) b(i) = -grid.state.zb(i);
    out_sup_scalar(prefix, "Depth_Debug", "depth", b);
    out_sup_scalar(prefix, "Total_Depth_Debug", "depth", f.state.h);
    out_sup_scalar(prefix, "Eddy_Viscosity_Debug", "vis", kept(f.work.vis));
    out_sup_vector(prefix, "Current_Velocity_Debug", "vel", f.state.u, f.state.v);
    out_sup_scalar(prefix, "Vx_Norm_Res", "rsu", kept(f.work.resu));
    out_sup_scalar(prefix, "Vy_Norm_Res", "rsv", kept(f.work.resv));
    out_sup_scalar(prefix, "Pres_Norm_Res", "rsp", kept(f.work.resp));
  }
}

}  // namespace tav
