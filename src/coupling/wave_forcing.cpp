#include "coupling/wave_forcing.hpp"

#include <algorithm>
#include <cmath>

#include "common/diag.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "coupling/cwave.hpp"
#include "coupling/roller_vars.hpp"
#include "coupling/steer.hpp"
#include "coupling/steer_dsets.hpp"
#include "coupling/steer_wave.hpp"
#include "flow/flow_vars.hpp"
#include "flow/wave_fields.hpp"
#include "grid/grid_vars.hpp"
#include "sediment/sed_vars.hpp"
#include "wave/wave_break.hpp"
#include "wave/wave_disp.hpp"

namespace tav {

namespace {

constexpr real kTwoPi = 6.2831855f;

// The roller runs only where the wave model runs in the flow run; with constant waves or wave
// datasets there is no breaking-wave transfer to feed it.
void roller_off_without_wave_model() {
  if (!roller.settings.on) return;
  diag_print_warning("The surface roller needs the wave model run by steering",
                     "  The roller is turned off for this run");
  roller.settings.on = false;
  flow.settings.roller_mass_flux = false;
}

// The ramp factor of the start time, as the time loop forms it: a zero ramp duration gives 1.
real start_ramp() {
  const real r = run.timehrs / run.rampdur;
  return std::isnan(r) ? 1.0f : std::min(r, 1.0f);
}

void implicit_only_warning() {
  if (flow.settings.solution_scheme != kSchemeImplicit)
    diag_print_warning("Wave forcing is applied by the implicit scheme only",
                       "  The explicit and semi-implicit steps leave the wave forcing out");
}

// Wave datasets: step 1 into the older level, step 2 into the newer one (the older copied when
// the datasets hold a single step), the current fields between them.
void dataset_init() {
  SteerVars::Levels& l = steer.levels;
  run.timehrs = run.timesec / 3600.0f;
  steer_dset_check();
  steer_alloc_flow();
  steer.steer_count += 1;
  double t = run.timesec8;
  steer_dset_read(steer.steer_count, true, t);
  l.time_new = std::max(t, run.timesec8);
  l.time_old = std::min(t, run.timesec8);
  steer.steer_count += 1;
  if (!steer_dset_read(steer.steer_count, false, l.time_new)) steer_copy_level(false);
  steer_current_fields(run.timesec8, start_ramp());
  implicit_only_warning();
}

}  // namespace

void wave_forcing_init() {
  wavefl.settings.roller_eff = roller.settings.eff_coef;
  wavefl.settings.roller_diss = roller.settings.diss_coef;
  if (cwave.settings.on) {
    if (steer.steer_on || run.run_mode == kRunCoupled || run.run_mode == kRunCoupledDatasets) {
      diag_print_warning("Constant waves given together with steering cards", "  The steering cards are ignored");
      steer.steer_on = false;
    }
    roller_off_without_wave_model();
    cwave_init();
    return;
  }
  if (run.run_mode == kRunCoupled && steer.steer_on) {
    steer_coupled_init();
    implicit_only_warning();
    return;
  }
  if (run.run_mode == kRunCoupledDatasets && steer.steer_on) {
    roller_off_without_wave_model();
    dataset_init();
  }
}

WaveStepHooks wave_forcing_hooks() {
  WaveStepHooks h;
  if (steer.steer_on) h.waves = steer_run;
  else if (cwave.settings.on) h.waves = cwave_step;
  // The steering cycle (wave model or wave datasets) leaves fields that each step limits and
  // completes on the flow cells; constant waves complete their own.
  if (!cwave.settings.on && steer.steer_on && (run.run_mode == kRunCoupled || run.run_mode == kRunCoupledDatasets))
    h.props = wave_props_flowgrid;
  if (run_with_waves(run.run_mode)) h.break_prob = wave_break_prob;
  return h;
}

void wave_props_kernel(const WavePropsIn& in) {
  for (int i = 1; i <= in.n; ++i) {
    in.whgt(i) = std::min(in.whgt(i), kBreakerRatio * in.h(i));
    real c, cg, sr, k;
    dispersion_current(in.wang(i), in.h(i), in.u(i), in.v(i), kTwoPi / in.wper(i), c, cg, sr, k);
    in.wlen(i) = kTwoPi / k;
    // A dry cell carries no waves and no wave forcing.
    const real w = static_cast<real>(in.iwet(i));
    in.wavestrx(i) *= w;
    in.wavestry(i) *= w;
    in.whgt(i) *= w;
    in.worb(i) = wave_orb_vel(in.h(i), in.whgt(i), in.wper(i), in.wlen(i));
    in.worbrep(i) = wave_orb_rep(in.grav, in.h(i), in.whgt(i), in.wper(i));
  }
  if (in.mass_flux) {
    // Depth-averaged mass-flux velocity along the wave direction: the wave energy per unit density
    // g H^2 / 16 (plus the roller's) over the depth and the phase speed L / T. A dry cell has none.
    // A wet cell holds only the water its faces brought: one just wetted can hold none, so the
    // flux is spread over at least hmin (the depth its momentum is stored over), not over nothing.
    for (int i = 1; i <= in.n; ++i) {
      real q = 0.0f;
      if (in.iwet(i) == 1) {
        real e = 0.0625f * in.grav * in.whgt(i) * in.whgt(i);
        if (in.roller_flux) e += in.rolenergy(i) / in.rhow;
        q = e / std::max(in.h(i), in.hmin) / (in.wlen(i) / in.wper(i));
      } else if (in.roller_flux) {
        in.rolenergy(i) = 0.0f;
      }
      in.us(i) = in.wunitx(i) * q;
      in.vs(i) = in.wunity(i) * q;
    }
  }
  if (in.wet_history)
    for (int i = 1; i <= in.n; ++i) in.wetflag(i) = std::max(in.wetflag(i), static_cast<real>(in.iwet(i)));
}

void wave_props_flowgrid() {
  FlowVars& f = flow;
  WaveFieldVars::Work& w = wavefl.work;
  WavePropsIn in;
  in.n = grid.ncells;
  in.grav = f.settings.grav;
  in.rhow = f.settings.rhow;
  in.hmin = f.settings.hmin;
  in.mass_flux = f.settings.wave_mass_flux;
  in.roller_flux = roller.settings.on && f.settings.roller_mass_flux;
  in.wet_history = sed.settings.on && steer.levels.wetflag.allocated();
  in.h = f.state.h;
  in.u = f.state.u;
  in.v = f.state.v;
  in.iwet = f.state.iwet;
  in.wper = w.wper;
  in.wang = w.wang;
  in.wunitx = w.wunitx;
  in.wunity = w.wunity;
  in.whgt = w.whgt;
  in.wavestrx = w.wavestrx;
  in.wavestry = w.wavestry;
  in.wlen = w.wlen;
  in.worb = w.worb;
  in.worbrep = w.worbrep;
  in.rolenergy = w.rolenergy;
  in.us = f.work.us;
  in.vs = f.work.vs;
  if (in.wet_history) in.wetflag = steer.levels.wetflag;
  wave_props_kernel(in);
}

}  // namespace tav
