// The coupled run with the wave model: the storage of the transfers sized from the wave grid
// after the first wave run, the first run at set-up with its results as both steering levels,
// and the steering cycle that runs the wave model again once the model time passes the newer
// level's time.
#include <algorithm>
#include <cmath>

#include "common/diag.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "coupling/roller_vars.hpp"
#include "coupling/steer.hpp"
#include "coupling/steer_wave.hpp"
#include "flow/flow_vars.hpp"
#include "flow/wave_fields.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_apply.hpp"
#include "sediment/sed_vars.hpp"
#include "wave/wave_main.hpp"
#include "wave/wave_msg.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

SteerWaveVars steer_wg;

namespace {

void zeroed(Array2<real>& a, int ni, int nj) {
  a.resize(ni, nj);
  a.fill(0.0f);
}

}  // namespace

void steer_intp_init() {
  SteerWaveVars::Settings& s = steer_wg.settings;
  SteerWaveVars::State& st = steer_wg.state;
  SteerWaveVars::Work& w = steer_wg.work;
  s.w2f_file = steer.wave_path + "Intpcoef_wavfl.bin";
  s.f2w_file = run.flow_path + "Intpcoef_flwav.bin";
  steer_alloc_flow();
  const WaveGridVars::State& gr = wave_grid.state;
  const int ni = gr.ni, nj = gr.nj;
  s.ni = ni;
  s.nj = nj;
  for (Array2<real>* a : {&w.strx, &w.stry, &w.hgt, &w.per, &w.brk, &w.diss, &w.unitx, &w.unity, &st.dep, &st.h,
                          &st.wse, &st.u, &st.v, &w.cover, &w.tmp, &w.mxx, &w.myy, &w.mxy})
    zeroed(*a, ni, nj);
  w.mask.resize(ni, nj);
  w.mask.fill(1);
  for (Array1<real>* a : {&w.cell, &w.ueff, &w.veff}) {
    a->resize(grid.ncellsD);
    a->fill(0.0f);
  }
  // The wave model's own still-water depth as it read it.
  const Array3<real>& planes = wave_res.state.wave_flow_in;
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) st.dep(i, j) = st.h(i, j) = planes(i, j, 1);
  // Bed method: the flow's bed can only differ from the wave grid's when it moves.
  if (steer.steer_zb_mode < 0) steer.steer_zb_mode = 1;
  s.keep_dep0 = false;
  st.dep0 = Array2<real>();
  if (!sed.settings.on && !grid.settings.bathyupd) {
    steer.steer_zb_mode = 0;
  } else if (steer.steer_zb_mode >= 1) {
    s.keep_dep0 = true;
    st.dep0 = st.dep;
  }
  w.dx.resize(ni);
  w.dy.resize(nj);
  for (int i = 1; i <= ni; ++i) w.dx(i) = gr.wave_dx(i);
  for (int j = 1; j <= nj; ++j) w.dy(j) = gr.wave_dy(j);
  w.xc.resize(ni);
  w.yc.resize(nj);
  w.xc(1) = 0.5f * w.dx(1);
  for (int i = 2; i <= ni; ++i) w.xc(i) = w.xc(i - 1) + 0.5f * (w.dx(i - 1) + w.dx(i));
  w.yc(1) = 0.5f * w.dy(1);
  for (int j = 2; j <= nj; ++j) w.yc(j) = w.yc(j - 1) + 0.5f * (w.dy(j - 1) + w.dy(j));
  s.azimuth = wave_grid.settings.wave_azimuth;
  s.x0 = wave_grid.settings.wave_x0;
  s.y0 = wave_grid.settings.wave_y0;
}

void steer_dealloc() {
  SteerWaveVars::Work& w = steer_wg.work;
  for (Array1<real>* a : {&w.xc, &w.yc, &w.dx, &w.dy}) *a = Array1<real>();
}

void steer_wave_run() {
  diag_log_open();
  wave_main(WaveCall{steer.wave_path, steer.wave_sim_name, steer.steer_count, steer.steer_interval,
                     steer.steer_zb_mode});
  diag_log_close();
}

void steer_coupled_init() {
  SteerVars::Levels& l = steer.levels;
  steer.steer_count += 1;
  steer_wave_run();
  // The wave grid needs two points each way for its stencils and differences.
  if (wave_grid.state.ni < 2 || wave_grid.state.nj < 2)
    diag_print_error("The wave grid of a coupled run needs at least 2 cells along I and J",
                     "  Wave grid cells: " + std::to_string(wave_grid.state.ni) + " x " +
                         std::to_string(wave_grid.state.nj));
  steer_intp_init();
  steer_coef_flow2wave();
  steer_coef_wave2flow();
  roller_check(steer_wg.work.xc, steer_wg.work.yc, steer_wg.work.dx, steer_wg.work.dy);
  steer_dealloc();
  steer_wave2flow();
  diag_print_message("*** Finished TAV-Wave Run ***", " ", "*** Starting TAV-Flow Run ***");

  run.timehrs = run.timesec / 3600.0f;
  const real r = run.timehrs / run.rampdur;
  run.ramp = std::isnan(r) ? 1.0f : std::min(r, 1.0f);
  l.time_old = l.time_new = run.timesec8;
  l.tide_wave = steer_tide_level(l.time_new);
  l.tide_flow = l.tide_wave;

  WaveFieldVars::Work& c = wavefl.work;
  steer_copy_level(true);
  const real ramp = run.ramp, s = std::sqrt(std::max(ramp, 0.0f));
  for (int i = 1; i <= grid.ncellsD; ++i) {
    c.wbrkind(i) = l.wbrkind_new(i);
    c.wunitx(i) = l.wunitx_new(i);
    c.wunity(i) = l.wunity_new(i);
    c.wper(i) = l.wper_new(i);
    c.wavestrx(i) = l.wavestrx_new(i) * ramp;
    c.wavestry(i) = l.wavestry_new(i) * ramp;
    c.whgt(i) = l.whgt_new(i) * s;
    c.wdiss(i) = l.wdiss_new(i) * ramp;
  }
}

void steer_cycle() {
  SteerVars::Levels& l = steer.levels;
  if (run.run_mode != kRunCoupled || !(run.timesec8 > l.time_new)) return;
  diag_print_message(" ", "*** TAV-Flow run succesful ***");
  l.time_old = l.time_new;
  steer.steer_count += 1;
  l.tide_flow = steer_tide_level(run.timesec8);
  steer_copy_level(true);
  l.time_new += steer.steer_interval;
  // A steering time that goes back (a negative interval) would run the wave model for a time
  // already passed; the run stops before the wave run.
  if (l.time_old > l.time_new)
    diag_print_error("Wave boundary input time series is wrong at: ", wave_free({run.timesec}));
  l.tide_wave = steer_tide_level(l.time_new);
  steer_flow2wave();
  diag_print_message("*** Starting TAV-Wave run ***", " ");
  steer_wave_run();
  diag_print_message(" ", "*** TAV-Wave run succesful ***");
  steer_wave2flow();
  if (sed.settings.on) l.wetflag.fill(0.0f);
  diag_print_message(" ", "*** Starting TAV-Flow Run ***");
}

void steer_roller_energy(real r) {
  if (!roller.settings.on || !roller.state.en.allocated()) return;
  const SteerWaveVars::Work& w = steer_wg.work;
  WaveFieldVars::Work& c = wavefl.work;
  interp_scal_ext(roller.state.en, w.mask, w.w2f_ij, w.w2f_wgt, grid.ncellsD, c.rolenergy, -999.0f, 1);
  if (flow.settings.wave_mass_flux)
    for (int i = 1; i <= grid.ncells; ++i) c.rolenergy(i) *= r;
}

}  // namespace tav
