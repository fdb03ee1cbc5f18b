/*
 * Owns the one global set of wave arrays on the flow cells and gives other solvers access to it.
 * Two sizing routines share one loop over the arrays, and the binders ask the same on/off test
 * before they pass on any field. The arrays must therefore be sized before a binder has something
 * to give.
 */
#include "flow/wave_fields.hpp"

#include "boundary/bnd_vars.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_eddy_viscosity.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "flow/friction_formulas.hpp"
#include "flow/q3d_dispersion.hpp"
#include "grid/grid_vars.hpp"

namespace tav {

WaveFieldVars wavefl;

namespace {
template <class F>
void each_array(F f) {
  WaveFieldVars::Work& w = wavefl.work;
  // A new work array must be added to this list, or neither sizing routine reaches it.
  for (Array1<real>* a : {&w.whgt, &w.wper, &w.wang, &w.wlen, &w.worb, &w.worbrep, &w.wunitx, &w.wunity, &w.wavestrx,
                          &w.wavestry, &w.wdiss, &w.wbrkind, &w.rolenergy, &w.roller_stx, &w.roller_sty,
                          &w.roller_diss})
    f(*a);
}
}  // namespace

void wave_fields_alloc() {
  each_array([](Array1<real>& a) {
    // Skipping sized arrays keeps values that are already filled in.
    if (a.allocated()) return;
    a.resize(grid.ncellsD);
    a.fill(0.0f);
  });
}

void wave_fields_size() {
  each_array([](Array1<real>& a) {
    a.resize(grid.ncellsD);
    a.fill(0.0f);
  });
  // Must follow the loop above, which zeroes these two as well.
  wavefl.work.wper.fill(1.0f);
  wavefl.work.wlen.fill(1.0f);
}

bool wave_fields_on() {
  const WaveFieldVars::Work& w = wavefl.work;
  // The wave height stands for all arrays here, since they are sized together.
  return run_with_waves(run.run_mode) && w.whgt.allocated() && w.whgt.size() >= grid.ncells;
}

const FricWaveFields* wave_fric_fields() {
  if (!wave_fields_on()) return nullptr;
  // Each call refills this one object, so earlier pointers see the new binding.
  static FricWaveFields f;
  const WaveFieldVars::Work& w = wavefl.work;
  f = {w.worb, w.worbrep, w.wper, w.wang};
  return &f;
}

const EddyWaveFields* wave_eddy_fields() {
  if (!wave_fields_on()) return nullptr;
  static EddyWaveFields f;
  const WaveFieldVars::Work& w = wavefl.work;
  f = {w.whgt, w.worb, w.wdiss};
  return &f;
}

const Q3dWaveFields* wave_q3d_fields() {
  if (!wave_fields_on()) return nullptr;
  static Q3dWaveFields f;
  const WaveFieldVars::Work& w = wavefl.work;
  f = {w.whgt, w.wper, w.wlen, w.worbrep, w.wunitx, w.wunity, w.wdiss, w.rolenergy, wavefl.settings.roller_eff,
       wavefl.settings.roller_diss};
  return &f;
}

void wave_fields_bind_bnd(BndForceFields& f) {
  f.waves = wave_fields_on();
  // The other members, streaming included, keep their old values here, so readers must test waves
  // first.
  if (!f.waves) return;
  const WaveFieldVars::Work& w = wavefl.work;
  f.wavestrx = w.wavestrx;
  f.wavestry = w.wavestry;
  f.worbrep = w.worbrep;
  f.wper = w.wper;
  f.wlen = w.wlen;
  f.wunitx = w.wunitx;
  f.wunity = w.wunity;
  // Bed stress of wave boundary-layer streaming along the wave direction (FLOW_BBL_STREAMING).
  f.streaming = fric.settings.wave_on && fric.state.kstot.allocated();
  if (f.streaming) f.kstot = fric.state.kstot;
  f.bbl_streaming = fric_bbl_streaming;
}

}  // namespace tav
