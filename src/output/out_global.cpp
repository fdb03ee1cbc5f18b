// The global solution datasets: for each due output group, one time step of each of its datasets
// in the group's file, under the simulation label. "wet" datasets hold values at wet cells only
// (others the null value), "all" datasets at every active cell.
#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "common/time.hpp"
#include "flow/flow_vars.hpp"
#include "flow/water_props.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/der_eval.hpp"
#include "numerics/der_vars.hpp"
#include "output/out_dataset.hpp"
#include "output/out_group_writer.hpp"
#include "output/out_write.hpp"
#include "salinity/sal_vars.hpp"

namespace tav {

namespace {

constexpr int kWet = kOutWet;
constexpr int kAll = kOutAll;
using GroupWriter = OutGroupWriter;

void write_wse(const GroupWriter& w) {
  const OutVars::Settings& s = out.settings;
  FlowVars& f = flow;
  Array1<real>& a = out.work.s1;
  Array1<real>& b = out.work.s2;
  const int scheme = f.settings.solution_scheme;
  w.scalar("Water_Elevation", f.state.eta, "m", kWet);
  if (s.presres_on) w.scalar("Pres_Norm_Res", f.work.resp, "none", kWet);
  if (s.pres_on) {
    w.scalar("Pressure", f.state.p, "m^2/s^2", kAll);
    w.scalar("Pressure1", f.state.p1, "m^2/s^2", kAll);
  }
  if (s.depth_on) w.scalar("Total_Water_Depth", f.state.h, "m", kWet);
  if (s.preddepth_on) w.scalar("Pred_Water_Depth", f.work.hpred, "m", kWet);
  if (s.predwse_on) {
    for (int i = 1; i <= grid.ncellsD; ++i) a(i) = grid.state.zb(i) + f.work.hpred(i);
    w.scalar("Pred_Water_Elevation", a, "m", kWet);
  }
  if (s.wsegrad_on) {
    if (scheme == kSchemeImplicit) {
      for (int i = 1; i <= grid.ncellsD; ++i) {
        a(i) = f.work.dpx(i) * f.settings.gravinv;
        b(i) = f.work.dpy(i) * f.settings.gravinv;
      }
      w.scalar("detax", a, "none", kWet);
      w.scalar("detay", b, "none", kWet);
    } else {
      w.scalar("detax", f.work.detax, "none", kWet);
      w.scalar("detay", f.work.detay, "none", kWet);
    }
  }
  if (s.presgrad_on) {
    w.scalar("dpx", f.work.dpx, "none", kAll);
    w.scalar("dpy", f.work.dpy, "none", kAll);
  }
  if (s.prescor_on) w.scalar("Pressure_Correction", f.work.pp, "m^2/s^2", kAll);
  if (s.prescorgrad_on) {
    w.scalar("dppx", f.work.dppx, "m/s^2", kAll);
    w.scalar("dppy", f.work.dppy, "m/s^2", kAll);
  }
  out_write_vol_err(w);
  if (scheme == kSchemeExplicit && f.settings.explicit_order == 2) {
    w.scalar("dhx", f.work.dhx, "", kWet);
    w.scalar("dhy", f.work.dhy, "", kWet);
  }
  out_write_limiter_ratios(w);
}

void write_vel(const GroupWriter& w) {
  const OutVars::Settings& s = out.settings;
  FlowVars& f = flow;
  Array1<real>& a = out.work.s1;
  Array1<real>& b = out.work.s2;
  Array1<real>& c = out.work.s3;
  const bool mass_flux = f.settings.wave_mass_flux;
  // The current without the wave mass flux (Stokes drift) where the flux is in the flow.
  const Array1<real>* cu = &f.state.u;
  const Array1<real>* cv = &f.state.v;
  if (mass_flux) {
    for (int i = 1; i <= grid.ncellsD; ++i) {
      a(i) = f.state.u(i) - f.work.us(i);
      b(i) = f.state.v(i) - f.work.vs(i);
    }
    cu = &a;
    cv = &b;
  }
  // The speed of the very current written beside it: the step's own speed array may be from
  // before the last update of the step (the explicit step forms it ahead of its correction).
  if (s.velmag_on) {
    out_magnitude(*cu, *cv, c);
    w.scalar("Current_Magnitude", c, "m/s", kWet);
  }
  w.vector("Current_Velocity", *cu, *cv, "m/s", kWet);
  if (mass_flux && s.totvel_on) {
    w.vector("Total_Flux_Velocity", f.state.u, f.state.v, "m/s", kWet);
    if (s.totvelmag_on) {
      out_magnitude(f.state.u, f.state.v, c);
      w.scalar("Total_Flux_Velocity_Magnitude", c, "m/s", kWet);
    }
  }
  if (s.predvel_on) w.vector("Predicted_Current_Velocity", f.work.upred, f.work.vpred, "m/s", kWet);
  if (s.velgrad_on || s.velcurv_on || s.streamcurv_on) out_current_gradients();
  if (s.velgrad_on) {
    const OutVars::Work& g = out.work;
    w.scalar("dux", g.dux, "none", kWet);
    w.scalar("duy", g.duy, "none", kWet);
    w.scalar("dvx", g.dvx, "none", kWet);
    w.scalar("dvy", g.dvy, "none", kWet);
  }
  if (s.velcurv_on) {
    out_velocity_curvature(false, a, b);
    w.scalar("d2udx2", a, "1/m/s", kWet);
    w.scalar("d2udy2", b, "1/m/s", kWet);
    out_velocity_curvature(true, a, b);
    w.scalar("d2vdx2", a, "1/m/s", kWet);
    w.scalar("d2vdy2", b, "1/m/s", kWet);
  }
  if (s.streamcurv_on) {
    out_streamline_curvature(c);
    w.scalar("Streamwise_Curvature", c, "1/m", kWet);
  }
  out_write_vel_q3d(w);
  if (s.velres_on) {
    w.scalar("Vx_Norm_Res", f.work.resu, "none", kWet);
    w.scalar("Vy_Norm_Res", f.work.resv, "none", kWet);
  }
}

}  // namespace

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

namespace {

void write_morph(const GroupWriter& w) {
  Array1<real>& a = out.work.s1;
  const Array1<real>& zb = grid.state.zb;
  for (int i = 1; i <= grid.ncells; ++i) a(i) = -zb(i);
  w.scalar("Depth", a, "m", kAll);
  if (out.settings.morph_on && grid.state.zb0.allocated()) {
    for (int i = 1; i <= grid.ncells; ++i) a(i) = zb(i) - grid.state.zb0(i);
    w.scalar("Morphology_Change", a, "m", kAll);
  }
}

}  // namespace

void out_progress_line(bool& progress) {
  if (progress) return;
  diag_print_message(" ", " WRITING GLOBAL OUTPUT - " + time_sec2str(run.timesec8));
  progress = true;
}

void out_global_write(bool& progress) {
  if (out_time_due(kOutWse)) {
    out_progress_line(progress);
    write_wse(GroupWriter(kOutWse));
  }
  if (out_time_due(kOutVel)) {
    out_progress_line(progress);
    write_vel(GroupWriter(kOutVel));
  }
  if (out_time_due(kOutEddy)) {
    out_progress_line(progress);
    GroupWriter(kOutEddy).scalar("Eddy_Viscosity", flow.work.vis, "m^2/s", kWet);
  }
  if (out_time_due(kOutSed)) {
    out_progress_line(progress);
    out_write_sed(GroupWriter(kOutSed));
  }
  if (out_time_due(kOutMorph)) {
    out_progress_line(progress);
    write_morph(GroupWriter(kOutMorph));
  }
  if (out_time_due(kOutSalt)) GroupWriter(kOutSalt).scalar("Salinity", sal.state.sal, "ppt", kWet);
  if (out_time_due(kOutWave)) {
    out_progress_line(progress);
    out_write_wave(GroupWriter(kOutWave));
  }
  if (out_time_due(kOutMet)) out_write_met(GroupWriter(kOutMet), progress);
  if (out_time_due(kOutBedcomp)) out_write_bedcomp(GroupWriter(kOutBedcomp));
  if (out_time_due(kOutFric)) out_write_fric(GroupWriter(kOutFric));
}

}  // namespace tav
