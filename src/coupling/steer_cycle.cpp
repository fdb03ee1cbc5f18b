// The steering levels of the wave fields on the flow cells and the per-step steering of a run
// forced by wave datasets: the shift of the levels at a dataset time, the read and preparation of
// the next dataset step, and the current fields interpolated in time between the two levels.
#include <algorithm>
#include <cmath>

#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "coupling/steer.hpp"
#include "coupling/steer_dsets.hpp"
#include "coupling/steer_wave.hpp"
#include "flow/flow_vars.hpp"
#include "flow/wave_fields.hpp"
#include "grid/grid_vars.hpp"

namespace tav {

namespace {
// The eight fields with two levels: current, older, newer.
struct LevelField {
  Array1<real>* cur;
  Array1<real>* old;
  Array1<real>* nu;
};
template <class F>
void each_level(F f) {
  WaveFieldVars::Work& w = wavefl.work;
  SteerVars::Levels& l = steer.levels;
  const LevelField fields[] = {{&w.whgt, &l.whgt_old, &l.whgt_new},         {&w.wper, &l.wper_old, &l.wper_new},
                               {&w.wdiss, &l.wdiss_old, &l.wdiss_new},      {&w.wbrkind, &l.wbrkind_old, &l.wbrkind_new},
                               {&w.wavestrx, &l.wavestrx_old, &l.wavestrx_new},
                               {&w.wavestry, &l.wavestry_old, &l.wavestry_new},
                               {&w.wunitx, &l.wunitx_old, &l.wunitx_new},   {&w.wunity, &l.wunity_old, &l.wunity_new}};
  for (const LevelField& x : fields) f(x);
}
}  // namespace

void steer_alloc_flow() {
  wave_fields_size();
  const int n = grid.ncellsD;
  each_level([n](const LevelField& x) {
    for (Array1<real>* a : {x.old, x.nu}) {
      a->resize(n);
      a->fill(0.0f);
    }
  });
  SteerVars::Levels& l = steer.levels;
  l.wper_old.fill(1.0f);
  l.wper_new.fill(1.0f);
  l.wetflag.resize(n);
  l.wetflag.fill(0.0f);
  for (int i = 1; i <= grid.ncells; ++i)
    if (-grid.state.zb(i) > flow.settings.hdry) l.wetflag(i) = 1.0f;
}

void steer_copy_level(bool to_old) {
  each_level([to_old](const LevelField& x) {
    if (to_old) *x.old = *x.nu;
    else *x.nu = *x.old;
  });
}

void steer_current_fields(double t, real r) {
  SteerVars::Levels& l = steer.levels;
  WaveFieldVars::Work& w = wavefl.work;
  const int n = grid.ncellsD;
  // Weight of the newer level: 0 at or before the older time, 1 at or after the newer one.
  real wt = 0.0f;
  if (t > l.time_old) {
    if (t >= l.time_new) wt = 1.0f;
    else if (steer.steer_temporal_interp) wt = static_cast<real>((t - l.time_old) / (l.time_new - l.time_old + 1e-15));
  }
  each_level([n, wt](const LevelField& x) {
    Array1<real>& c = *x.cur;
    const Array1<real>& o = *x.old;
    const Array1<real>& v = *x.nu;
    for (int i = 1; i <= n; ++i) c(i) = o(i) + wt * (v(i) - o(i));
  });
  // The direction as a unit vector and as an angle from the grid's x axis [rad].
  for (int i = 1; i <= n; ++i) {
    const real m = std::max(std::sqrt(w.wunitx(i) * w.wunitx(i) + w.wunity(i) * w.wunity(i)), 1e-5f);
    w.wunitx(i) /= m;
    w.wunity(i) /= m;
    w.wang(i) = std::atan2(w.wunity(i), w.wunitx(i));
  }
  // Ramp: the energy scales with r, so the height with sqrt(r); the forcing with r.
  const real s = r >= 1e-10f ? std::sqrt(r) : 0.0f;
  for (int i = 1; i <= grid.ncells; ++i) {
    w.wper(i) = std::max(w.wper(i), 1.0f);
    w.wavestrx(i) *= r;
    w.wavestry(i) *= r;
    w.whgt(i) *= s;
  }
}

void steer_run() {
  SteerVars::Levels& l = steer.levels;
  if (!l.whgt_old.allocated()) return;
  if (run.run_mode == kRunCoupled) {
    steer_cycle();
    steer_current_fields(run.timesec8, run.ramp);
    steer_roller_energy(run.ramp);
    return;
  }
  if (run.run_mode != kRunCoupledDatasets) return;
  // Dataset step: the next step of the datasets once the model time reaches the newer level's
  // time; after the last step the levels stay those of the last step read.
  if (run.timesec8 > l.time_new - 1.0e-6 && steer.steer_count < l.dset_nsteps) {
    l.time_old = l.time_new;
    steer_copy_level(true);
    steer.steer_count += 1;
    steer_dset_read(steer.steer_count, false, l.time_new);
  }
  steer_current_fields(run.timesec8, run.ramp);
}

}  // namespace tav
