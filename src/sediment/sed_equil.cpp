/*
 * Refreshes the hiding factors and the transport capacity from the module state, and can start the
 * concentrations at equilibrium. Data runs from the bed fractions to varsigma, from there with the
 * flow and wave fields into one of two capacity kernels, and then through ctstarp to the
 * concentrations. The capacity update takes varsigma as it stands, so the hiding update has to
 * come first whenever the fractions have changed.
 */
#include "sediment/sed_equil.hpp"

#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "flow/wave_fields.hpp"
#include "grid/grid_vars.hpp"
#include "sediment/sed_capacity.hpp"
#include "sediment/sed_hiding.hpp"
#include "sediment/sed_lundkemo.hpp"
#include "sediment/sed_vars.hpp"

namespace tav {

void sed_hiding_update() {
  const SedVars::Settings& s = sed.settings;
  SedVars::Work& w = sed.work;
  if (s.hidexp == SedHiding::kNone || !w.varsigma.allocated()) return;
  const Array3<real>& pbk = sed.state.pbk;
  // Lays a cell-by-class view over the first layer of pbk without copying; this relies on layer 1
  // lying first in the storage, with the layer index varying slowest.
  const View2<const real> frac(pbk.data(), 1, pbk.size(1), 1, pbk.size(2));
  sed_hiding(s.hidexp, grid.ncells, s.nsed, w.diam, frac, w.d50, s.hidexp_coef, s.hidexp_min, s.hidexp_max,
             w.varsigma);
}

void sed_capacity_all() {
  sed_hiding_update();
  sed_capacity_update(false, nullptr);
}

void sed_capacity_update(bool wave_transport, SedBreakProbFn break_prob) {
  const SedVars::Settings& s = sed.settings;
  SedVars::Work& w = sed.work;
  const FlowVars& f = flow;
  const WaveFieldVars::Work& wv = wavefl.work;
  const int n = grid.ncells;
  // Waves count only if the run mode has them and worb holds at least one entry per cell, so a run
  // mode with waves alone is not enough.
  const bool waves = run_with_waves(run.run_mode) && wv.worb.size() >= n;
  // An empty view stands for no hiding; the condition mirrors the early return of
  // sed_hiding_update.
  const View2<const real> xi =
      s.hidexp != SedHiding::kNone && w.varsigma.allocated() ? View2<const real>(w.varsigma) : View2<const real>();
  auto wave = [&](const Array1<real>& a) { return waves ? View1<const real>(a) : View1<const real>(); };
  if (s.capform == SedCapForm::kLundKemo) {
    SedLkSettings ls;
    ls.waves = waves;
    ls.blsf = s.scale_bed;
    ls.slsf = s.scale_susp;
    ls.cap_max = s.cap_max;
    ls.rhos = s.rhosed;
    ls.rhow = f.settings.rhow;
    ls.g = f.settings.grav;
    ls.hmin = f.settings.hmin;
    // The wave-induced transport only where asked for; the capacity does not depend on it.
    ls.wave_on = wave_transport && s.wave_on;
    ls.wfac_bed_on = s.wfac_bed_on;
    ls.wfac_sus_on = s.wfac_sus_on;
    ls.wfac_sus_off = s.wfac_sus_off;
    ls.wfac_bed_off = s.wfac_bed_off;
    ls.break_prob = break_prob;
    SedLkFields lf{f.state.h, f.work.uv, f.state.u, f.state.v, w.d50, f.state.iwet,
                   wave(wv.worb), wave(wv.wper), wave(wv.wang), wave(wv.wdiss),
                   wave(wv.whgt), wave(wv.whgt), wave(wv.wlen), wave(wv.worbrep)};
    sed_cap_lundkemo(n, s.nsed, ls, lf, w.diam, w.dstar, w.wsfall, w.tau_cr, xi, w.ctstarp, w.rsk, w.ikwork2,
                     w.ikwork3, ls.wave_on ? View2<real>(w.qwave) : View2<real>());
    // LUND-KEMO has filled ctstarp and rsk itself; going on would overwrite them through the
    // general kernel.
    return;
  }
  SedCapSettings cs;
  cs.formula = s.capform;
  cs.waves = waves;
  cs.blsf = s.scale_bed;
  cs.slsf = s.scale_susp;
  cs.cap_max = s.cap_max;
  cs.rhos = s.rhosed;
  cs.rhow = f.settings.rhow;
  cs.g = f.settings.grav;
  cs.watanabe_k = s.watanabe_k;
  cs.hmin = f.settings.hmin;
  SedCapFields cf{f.state.h,         f.work.uv,      f.state.u,       f.state.v,     f.state.iwet,
                  fric.work.taubm,   fric.work.manning, fric.work.cfrict, w.d50,      w.d90,
                  wave(wv.worb),     wave(wv.worbrep),  wave(wv.wper),    wave(wv.wang)};
  SedCapClasses cc{s.nsed, w.diam, w.dstar, w.wsfall, w.tau_cr};
  sed_capacity(n, cs, cf, cc, xi, w.ctstarp, w.rsk);
}

void sed_equilibrium_start() {
  sed_capacity_all();
  SedVars::Work& w = sed.work;
  const Array3<real>& pbk = sed.state.pbk;
  // ctstarp is the capacity of a bed made of one class alone, so the class's share scales it: a
  // capacity of 2 with a fraction of 0.25 gives 0.5.
  for (int k = 1; k <= sed.settings.nsed; ++k)
    for (int i = 1; i <= grid.ncellsD; ++i) w.ctkstar(i, k) = w.ctstarp(i, k) * pbk(i, k, 1);
  sed.state.ctk = w.ctkstar;
  w.ctk1 = w.ctkstar;
}

}  // namespace tav
