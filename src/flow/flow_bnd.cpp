/*
 * Hands the flow model's arrays and constants to the open-boundary routines and forwards each
 * scheme's boundary step to them. Most step functions ask flow_bnd_fields for a fresh set of
 * views, after a test that boundaries of the kind they serve exist. Building the views also writes
 * to the shared bnd.work.force, so that call has an effect beyond its return value. Wall ghosts
 * are filled directly from the grid, without those views.
 */
#include "flow/flow_bnd.hpp"

#include <algorithm>

#include "boundary/bnd_eval.hpp"
#include "boundary/bnd_explicit.hpp"
#include "boundary/bnd_flux.hpp"
#include "boundary/bnd_implicit.hpp"
#include "boundary/bnd_vars.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_implicit.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "flow/q3d_setup.hpp"
#include "flow/flow_struct.hpp"
#include "flow/wave_fields.hpp"
#include "grid/grid_vars.hpp"

namespace tav {

BndFlowFields flow_bnd_fields() {
  FlowVars& fl = flow;
  BndFlowFields f;
  f.mesh = bnd_mesh();
  f.p = fl.state.p;
  f.h = fl.state.h;
  f.u = fl.state.u;
  f.v = fl.state.v;
  f.eta = fl.state.eta;
  f.iwet = fl.state.iwet;
  f.flux = fl.state.flux;
  f.hk = fl.work.hk;
  f.visk = fl.work.visk;
  f.manning = fric.work.manning;
  f.vis = fl.work.vis;
  f.cfrict = fric.work.cfrict;
  f.uv = fl.work.uv;
  f.dpx = fl.work.dpx;
  f.dpy = fl.work.dpy;
  f.dvx = fl.work.dvx;
  f.dux = fl.work.dux;
  f.us = fl.work.us;
  f.vs = fl.work.vs;
  // Without an allocated array f.fcor keeps the value it was constructed with.
  if (fl.settings.fcor.allocated()) f.fcor = fl.settings.fcor;
  f.h1 = fl.state.h1;
  f.u1 = fl.state.u1;
  f.v1 = fl.state.v1;
  f.dt = run.dtime;
  if (const FricWaveFields* w = wave_fric_fields()) {
    f.wavecur_stress = fric_wavecur_stress;
    f.kstot = fric.state.kstot;
    f.worb = w->worb;
    f.worbrep = w->worbrep;
    f.wper = w->wper;
    f.wang = w->wang;
  }
  f.acoef = fl.work.acoef;
  f.su = fl.work.su;
  f.sv = fl.work.sv;
  f.sp = fl.work.sp;
  f.spu = fl.work.spu;
  f.spv = fl.work.spv;
  f.pp = fl.work.pp;
  f.grav = fl.settings.grav;
  f.gravinv = fl.settings.gravinv;
  f.hmin = fl.settings.hmin;
  f.flow_iter = run.flow_iter;
  f.vel_damping = bnd.settings.vel_damping;
  // This is a reference, so the bindings below stay in bnd.work.force after the return, and
  // flow_bnd_eval hands that same object to hooks.met_update.
  BndForceFields& bf = bnd.work.force;
  bf.u = fl.state.u;
  bf.v = fl.state.v;
  bf.h = fl.state.h;
  bf.us = fl.work.us;
  bf.vs = fl.work.vs;
  bf.fric_aux1 = fric.work.aux1;
  bf.areap = grid.areap;
  bf.wave_mass_flux = fl.settings.wave_mass_flux;
  bf.rhow = fl.settings.rhow;
  bf.ramp = run.ramp;
  // Both switches are needed; with either one off the f3d arrays are not bound here.
  bf.q3d_disp = q3d.settings.on && q3d.settings.to_flow;
  if (bf.q3d_disp) {
    bf.f3dxx = q3d.work.f3dxx;
    bf.f3dxy = q3d.work.f3dxy;
    bf.f3dyy = q3d.work.f3dyy;
  }
  wave_fields_bind_bnd(bf);
  return f;
}

void flow_bnd_eval(const StepHooks& hooks) {
  const StepPhaseScope phase(hooks, StepPhase::kBoundary);
  BndEvalInputs in;
  in.timehrs = run.timehrs;
  in.start_toff = flow.settings.start_toff;
  in.ramp = run.ramp;
  in.h = flow.state.h;
  in.iwet = flow.state.iwet;
  bnd_eval(in);
  // Wind, pressure offset of the level boundaries and station winds of the new time.
  if (hooks.met_update) {
    const StepPhaseScope met_phase(hooks, StepPhase::kMet);
    hooks.met_update(bnd.work.force);
  }
}

void flow_bnd_flux_distribute() {
  if (bnd.nflux > 0) bnd_flux_distribute(flow_bnd_fields());
}

void flow_bnd_flux_faces() {
  // One call serves both kinds of boundary, so either count alone is enough to make it.
  if (bnd.nflux + bnd.nxshore > 0) bnd_flux_faces(flow_bnd_fields());
  if (struct_any()) struct_face_flux(flow_struct_fields());
}

void flow_bnd_wsevel_implicit() {
  // Made without a count test, unlike the string-based calls; structures add their coefficients
  // after it.
  bnd_wsevel_implicit(flow_bnd_fields());
  if (struct_any()) struct_pres_coef(flow_struct_fields());
}

void flow_bnd_semi_implicit() {
  if (bnd.nstr > 0) bnd_semi_implicit(flow_bnd_fields());
}

void flow_bnd_level_ghosts_semi() {
  if (bnd.nstr > 0) bnd_level_ghosts_semi(flow_bnd_fields());
}

void flow_bnd_flux_ghosts_semi() {
  if (bnd.nflux > 0) bnd_flux_ghosts_semi(flow_bnd_fields());
}

void flow_bnd_explicit() {
  if (bnd.nstr > 0) bnd_explicit(flow_bnd_fields());
}

void flow_wall_ghost_levels() {
  FlowVars::State& s = flow.state;
  const GridVars& g = grid;
  const real gravinv = flow.settings.gravinv, hmin = flow.settings.hmin;
  for (int n = 1; n <= bnd.ncell; ++n) {
    const int c = bnd.icell(n);
    const int k = g.cell2cell(bnd.kface(n), c);
    s.p(k) = s.p(c);
    // With p = 9.81 in the cell and gravity 9.81 the level is 1 m. A ghost bed at -2 m then gives
    // a depth of 3 m, while one at 1.5 m would give -0.5 m, so hmin is used.
    s.h(k) = std::max(hmin, s.p(k) * gravinv - g.state.zb(k));
  }
}

}  // namespace tav
