/*
 * Builds the vertical current profile of a wet cell and turns it into dispersion terms and
 * momentum sources. q3d_cell_inputs gathers settings and views of the module arrays into one
 * bundle, and q3d_disp_cells runs a loop compiled for the chosen streamwise and surf-zone forms.
 * In that loop bed_stress comes first, then the surf-zone or the current profile fills a
 * Q3dCellProfile, whose kind steers profile_disp and q3d_profile_dev. Flow and friction fields
 * must be up to date before a pass, and q3d_mom_sources differentiates the finished terms
 * afterwards.
 */
#include "flow/q3d_dispersion.hpp"

#include <algorithm>
#include <cmath>

#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "flow/friction_formulas.hpp"
#include "flow/water_props.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/der_eval.hpp"

namespace tav {

namespace {

// Wave dissipation above which a cell takes the surf-zone profile [W/m^2].
constexpr real kBreakingDiss = 0.001f;

// Bed-stress vector along the current relative to the wave mass-flux velocity, less the
// streaming stress of the wave boundary layer along the wave direction when that is on.
void bed_stress(const Q3dCellIn& in, int i, Q3dCellProfile& p, real& tbx, real& tby) {
  real speed = 0.0f;
  fric_stress_components(in.taubm(i), in.u(i), in.v(i), in.us(i), in.vs(i), p.ue, p.ve, speed, tbx, tby);
  // Both flags are needed: bbl_on comes from the friction settings alone, and without waves the
  // wave views stay unset.
  if (in.waves && in.bbl_on) {
    const real ts = fric_bbl_streaming(in.rhow, in.kstot(i), in.wave.worbrep(i), in.wave.wper(i), in.wave.wlen(i));
    tbx -= ts * in.wave.wunitx(i);
    tby -= ts * in.wave.wunity(i);
  }
}

// The cell wind velocity of the current profile: the field wins over the curve; none is 0.
void cell_wind(const Q3dWind& w, int i, real& wx, real& wy) {
  wx = 0.0f;
  wy = 0.0f;
  if (w.field_on) {
    wx = w.u(i);
    wy = w.v(i);
  } else if (w.curve_on) {
    wx = w.velx;
    wy = w.vely;
  }
}

// Needs p.h set by the caller. With Quad the gradient nu1 stays 0, so the constant-viscosity
// branch is taken.
template <bool Quad>
void surf_zone_profile(const Q3dCellIn& in, int i, real tbx, real tby, Q3dCellProfile& p) {
  real tsx = 0, tsy = 0, ustar_s = 0;
  q3d_surf_stress(in, i, tsx, tsy, ustar_s);
  // The viscosity takes the bed shear velocity (fric_taubmax), the velocity scale it is built on.
  p.nut = q3d_vert_visc(in.visc, p.h, in.taubmax(i), ustar_s);
  // q3d_visc_slope keeps the depth mean at nut and caps the gradient so that the bed value stays
  // at or above the water's viscosity. With h = 2, nut = 0.01, a viscosity of 1e-6 and the cap in
  // force, nu1 = 0.009999 and nu0 = 0.01 - 0.009999 = 1e-6.
  real nu0 = p.nut, nu1 = 0.0f;
  if constexpr (!Quad) q3d_visc_slope(in.visc, p.h, in.wave.whgt(i), p.nut, nu0, nu1);
  // Without room for a gradient (nut at the water's viscosity) the linear viscosity is the
  // constant one, whose profile is the quadratic form.
  if (Quad || !(nu1 > 0.0f)) {
    p.kind = kQ3dKindQuad;
    p.quad = q3d_quad_coefs(in.rhow, p.h, tsx, tsy, tbx, tby, p.nut);
    p.nub = p.nut;
    return;
  }
  // nu1 is positive from here on, which q3d_logvisc_coefs relies on: it divides by nu1 and by h
  // nu1 / nu0.
  p.kind = kQ3dKindLinVisc;
  p.nub = nu0;
  p.slope = nu1;
  p.lin = q3d_logvisc_coefs(in.rhow, p.h, tsx, tsy, tbx, tby, nu0, nu1);
}

template <int Stream>
void current_profile(const Q3dCellIn& in, int i, Q3dCellProfile& p) {
  // With NONE the kind stays kQ3dKindNone, but h, ue and ve are already in p and q3d_wave_velocity
  // still uses the velocities.
  if constexpr (Stream == kQ3dStreamNone) {
    return;
  } else {
    real wx = 0, wy = 0;
    cell_wind(in.wind, i, wx, wy);
    p.wrx = wx - p.ue;
    p.wry = wy - p.ve;
    p.zs = wind_prof_factor(p.wrx, p.wry, in.wind.kappa);
    p.zb = fric_z0h(in.uelwc(i), in.uv(i), in.cfrict(i));
    // Any other setting leaves as, bs and kc at 0, which takes the secondary flow out of the
    // profile. Without a Coriolis array its term is 0 and the curvature alone drives that flow.
    if (in.s.prof_trans == kQ3dTransLinear) {
      // The curvature takes the squared speed: (u^2 dv/dx + uv (dv/dy - du/dx) - v^2 du/dy)/|U|^3.
      const real sp = in.uv(i);
      p.kc = streamline_curvature(p.ue, p.ve, sp * sp, in.dux(i), in.duy(i), in.dvx(i), in.dvy(i));
      const Q3dVec s = q3d_secondary_flow(p.h, p.ue, p.ve, in.has_fcor ? in.fcor(i) : 0.0f, p.zb, p.kc);
      p.as = s.x;
      p.bs = s.y;
    }
    if constexpr (Stream == kQ3dStreamLog) {
      p.kind = kQ3dKindLog;
    } else {
      p.kind = kQ3dKindPower;
      p.mb = fric_log_rough(p.zb);
      p.mw = fric_log_rough(p.zs);
    }
  }
}

// bed_stress has to run before the branch: the surf-zone form reads tbx and tby, the current form
// reads ue and ve. The waves flag is tested first because wdiss is set only with waves. A cell
// exactly at the dissipation limit takes the current profile.
template <int Stream, bool Quad>
Q3dCellProfile cell_profile(const Q3dCellIn& in, int i, bool surf_everywhere) {
  Q3dCellProfile p;
  p.h = in.h(i);
  real tbx = 0, tby = 0;
  bed_stress(in, i, p, tbx, tby);
  if (in.waves && (surf_everywhere || in.wave.wdiss(i) > kBreakingDiss)) surf_zone_profile<Quad>(in, i, tbx, tby, p);
  else current_profile<Stream>(in, i, p);
  return p;
}

Q3dDisp profile_disp(const Q3dCellProfile& p) {
  switch (p.kind) {
    case kQ3dKindLog:
      return q3d_log_disp(p.h, p.ue, p.ve, p.as, p.bs, p.zb, p.wrx, p.wry, p.zs);
    case kQ3dKindPower:
      return q3d_power_disp(p.h, p.ue, p.ve, p.as, p.bs, p.mb, p.wrx, p.wry, p.mw);
    case kQ3dKindQuad:
      return q3d_quad_disp(p.h, p.quad);
    case kQ3dKindLinVisc:
      return q3d_logvisc_disp(p.h, p.lin);
    default:
      return {};
  }
}

template <int Stream, bool Quad, bool Interact>
void disp_loop(const Q3dCellIn& in, View1<real> dxx, View1<real> dxy, View1<real> dyy, View1<real> udsx,
               View1<real> udsy) {
  const real factor = in.s.wave_cur_factor;
  for (int i = 1; i <= in.n; ++i) {
    // Dry cells are passed over before a profile is built, since the stress and viscosity formulas
    // divide by the depth.
    if (in.iwet(i) == 0) {
      dxx(i) = 0.0f;
      dxy(i) = 0.0f;
      dyy(i) = 0.0f;
      continue;
    }
    const Q3dCellProfile p = cell_profile<Stream, Quad>(in, i, false);
    if (p.kind == kQ3dKindNone) continue;  // streamwise NONE: the terms stay as they were
    Q3dDisp d = profile_disp(p);
    // The deviation is stored and also corrects d, so this step must precede the writing of the
    // terms. With factor = 1, h = 2, us = 0.1 and s.x = 0.05, d.xx falls by 2 * 2 * 0.1 * 0.05 =
    // 0.02.
    if constexpr (Interact) {
      const Q3dVec s = q3d_profile_dev(p);
      udsx(i) = s.x;
      udsy(i) = s.y;
      q3d_wavecur_interact(factor, p.h, s.x, s.y, in.us(i), in.vs(i), d);
    }
    dxx(i) = d.xx;
    dxy(i) = d.xy;
    dyy(i) = d.yy;
  }
}

using DispLoop = void (*)(const Q3dCellIn&, View1<real>, View1<real>, View1<real>, View1<real>, View1<real>);
using ProfileFn = Q3dCellProfile (*)(const Q3dCellIn&, int, bool);

template <int Stream, bool Quad>
DispLoop disp_loop_for(bool interact) {
  return interact ? disp_loop<Stream, Quad, true> : disp_loop<Stream, Quad, false>;
}

// Turns the run-time settings into template arguments; a streamwise setting other than LOG or
// POWER ends as NONE.
template <bool Quad>
DispLoop disp_loop_for(int stream, bool interact) {
  if (stream == kQ3dStreamLog) return disp_loop_for<kQ3dStreamLog, Quad>(interact);
  if (stream == kQ3dStreamPower) return disp_loop_for<kQ3dStreamPower, Quad>(interact);
  return disp_loop_for<kQ3dStreamNone, Quad>(interact);
}

// Must map the settings as disp_loop_for does, or the output velocities would follow another
// profile than the dispersion.
template <bool Quad>
ProfileFn profile_for(int stream) {
  if (stream == kQ3dStreamLog) return cell_profile<kQ3dStreamLog, Quad>;
  if (stream == kQ3dStreamPower) return cell_profile<kQ3dStreamPower, Quad>;
  return cell_profile<kQ3dStreamNone, Quad>;
}

}  // namespace

// Settings are copied but the arrays are only viewed, so the bundle has to be built again after an
// array is reallocated.
Q3dCellIn q3d_cell_inputs(const Q3dWaveFields* waves, const Q3dWind* wind) {
  const FlowVars& f = flow;
  Q3dCellIn in;
  in.n = grid.ncells;
  in.s = q3d.settings;
  in.visc = q3d_visc_coef();
  in.rhow = f.settings.rhow;
  in.grav = f.settings.grav;
  in.waves = run_with_waves(run.run_mode) && waves != nullptr;
  in.bbl_on = fric.settings.wave_on;
  in.has_fcor = f.settings.fcor.allocated();
  in.iwet = f.state.iwet;
  in.h = f.state.h;
  in.u = f.state.u;
  in.v = f.state.v;
  in.us = f.work.us;
  in.vs = f.work.vs;
  in.uv = f.work.uv;
  in.dux = f.work.dux;
  in.duy = f.work.duy;
  in.dvx = f.work.dvx;
  in.dvy = f.work.dvy;
  if (in.has_fcor) in.fcor = f.settings.fcor;
  in.areap = grid.areap;
  in.taubm = fric.work.taubm;
  in.taubmax = fric.work.taubmax;
  in.cfrict = fric.work.cfrict;
  in.uelwc = fric.work.uelwc;
  in.kstot = fric.state.kstot;
  if (in.waves) in.wave = *waves;
  if (wind) in.wind = *wind;
  return in;
}

// Picks the form at each call and does not test iwet, so callers must rule out dry cells first.
Q3dCellProfile q3d_cell_profile(const Q3dCellIn& in, int i, bool surf_everywhere) {
  const ProfileFn fn = in.s.prof_surf == kQ3dSurfQuad ? profile_for<true>(in.s.prof_stream)
                                                      : profile_for<false>(in.s.prof_stream);
  return fn(in, i, surf_everywhere);
}

Q3dVec q3d_profile_dev(const Q3dCellProfile& p) {
  switch (p.kind) {
    case kQ3dKindLog:
      return q3d_log_surfdev(p.ue, p.ve, p.as, p.bs, p.zb, p.wrx, p.wry, p.zs);
    case kQ3dKindPower:
      return q3d_power_surfdev(p.ue, p.ve, p.as, p.bs, p.mb, p.wrx, p.wry);
    case kQ3dKindQuad:
      return q3d_quad_surfdev(p.quad);
    case kQ3dKindLinVisc:
      return q3d_logvisc_surfdev(p.lin);
    default:
      return {};
  }
}

void q3d_surf_stress(const Q3dCellIn& in, int i, real& tx, real& ty, real& ustar) {
  tx = 0.0f;
  ty = 0.0f;
  if (in.waves) {
    // Breaking waves and roller: dissipation Dt = wdiss (1 - alpha) + beta E_r alpha g, acting
    // over the wave amplitude relative to the depth, scaled by the surface stress factor.
    const Q3dWaveFields& w = in.wave;
    const real h = in.h(i);
    // For whgt = 1 and h = 2 the ratio is 0.5 / 1.4142 / 2 = 0.177. With roller_eff at its default
    // of 1, wdiss drops out of dt and only the roller counts: rolenergy = 200 and roller_diss =
    // 0.1 give dt = 0.1 * 200 * 9.81 = 196.2.
    const real a = 0.5f * w.whgt(i) / 1.4142135f / h;
    const real dt = w.wdiss(i) * (1.0f - w.roller_eff) + w.roller_diss * w.rolenergy(i) * w.roller_eff * in.grav;
    const real t = a * in.s.visv_eff * dt / std::sqrt(in.grav * h);
    tx = w.wunitx(i) * t;
    ty = w.wunity(i) * t;
  }
  const Q3dWind& w = in.wind;
  if (w.lagrangian == 0) {
    if (w.curve_on) {
      tx += w.taux;
      ty += w.tauy;
    } else if (w.field_on) {
      tx += w.tauxc(i);
      ty += w.tauyc(i);
    }
  } else if (w.curve_on || w.field_on) {
    const real wx = w.curve_on ? w.velx : w.u(i), wy = w.curve_on ? w.vely : w.v(i);
    const real c = w.aux(i) / in.areap(i);
    // The wind acts relative to the current less its mass-flux part: wx = 10, u = 0.5 and us =
    // -0.1 give 10 - 0.6 = 9.4.
    tx += c * (wx - (in.u(i) - in.us(i)));
    ty += c * (wy - (in.v(i) - in.vs(i)));
  }
  ustar = std::sqrt(std::sqrt(tx * tx + ty * ty) / in.rhow);
}

void q3d_disp_cells(const Q3dCellIn& in, View1<real> dxx, View1<real> dxy, View1<real> dyy, View1<real> udsx,
                    View1<real> udsy) {
  // The profile forms are chosen once per pass.
  const DispLoop loop = in.s.prof_surf == kQ3dSurfQuad ? disp_loop_for<true>(in.s.prof_stream, in.s.wave_cur_dev)
                                                       : disp_loop_for<false>(in.s.prof_stream, in.s.wave_cur_dev);
  loop(in, dxx, dxy, dyy, udsx, udsy);
}

void q3d_dispersion(const Q3dWaveFields* waves, const Q3dWind* wind) {
  Q3dVars::Work& w = q3d.work;
  q3d_disp_cells(q3d_cell_inputs(waves, wind), w.f3dxx, w.f3dxy, w.f3dyy, w.udsx, w.udsy);
}

// The symmetric term dxy enters both equations, by its y derivative in x and its x derivative in
// y. Only su and sv carry the ramp and the area: a + b = 0.003, ramp = 0.5 and areap = 100 give
// f3du = -0.003 and lower su by 0.15.
void q3d_mom_sources(const DerCoefRec& rec, int n, real ramp, View1<const real> areap, View1<const real> dxx,
                     View1<const real> dxy, View1<const real> dyy, View1<real> su, View1<real> sv, View1<real> f3du,
                     View1<real> f3dv) {
  for (int i = 1; i <= n; ++i) {
    real a = 0, b = 0;
    der_sumx(rec, i, dxx, a);
    der_sumy(rec, i, dxy, b);
    f3du(i) = -(a + b);
    su(i) -= ramp * areap(i) * (a + b);
    der_sumx(rec, i, dxy, a);
    der_sumy(rec, i, dyy, b);
    f3dv(i) = -(a + b);
    sv(i) -= ramp * (a + b) * areap(i);
  }
}

}  // namespace tav
