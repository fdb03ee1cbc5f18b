// One steering cycle's transfers without the wave run, on a wave grid of 1000 x 1000 points of
// 10 m and a flow grid of 500 x 500 = 250,000 cells of 20 m over the same area: the flow-to-wave
// transfer (coverage, water level with the tide change, current turned into the wave grid's axes,
// dry points and the input planes) and the wave-to-flow transfer (orientation, breaking index,
// the default smoothing passes, the forcing kept where waves break, and the interpolation of the
// eight fields to the flow cells). Items are wave points per cycle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "common/diag.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "coupling/steer.hpp"
#include "coupling/steer_wave.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "wave/wave_vars.hpp"

namespace {

using namespace tav;

constexpr int kWave = 1000;  // wave points along I and J
constexpr int kFlow = 500;   // flow cells along x and y
constexpr int kCells = kFlow * kFlow;

int cell(int ci, int cj) { return std::clamp(ci, 1, kFlow) + (std::clamp(cj, 1, kFlow) - 1) * kFlow; }

// The modules the case fills, given back fresh: the cases after it start from the defaults.
void reset_touched() { tavtest::reset_modules(); }

void setup() {
  reset_touched();
  diag.file = "/dev/null";
  run.run_mode = kRunCoupled;
  grid.ncells = grid.ncellsD = kCells;
  grid.state.zb.resize(kCells);
  grid.state.zb.fill(-3.0f);
  FlowVars& f = flow;
  f.state.iwet.resize(kCells);
  for (Array1<real>* a : {&f.state.p, &f.state.u, &f.state.v, &f.work.us, &f.work.vs}) a->resize(kCells);
  for (int c = 1; c <= kCells; ++c) {
    f.state.iwet(c) = c % 97 == 0 ? 0 : 1;
    f.state.p(c) = 0.1f * f.settings.grav;
    f.state.u(c) = 0.2f;
    f.state.v(c) = -0.1f;
  }
  steer_alloc_flow();
  steer.steer_zb_mode = 0;
  SteerWaveVars& s = steer_wg;
  s.settings.ni = s.settings.nj = kWave;
  s.settings.azimuth = 10.0f;
  for (Array2<real>* a : {&s.work.strx, &s.work.stry, &s.work.hgt, &s.work.per, &s.work.brk, &s.work.diss,
                          &s.work.unitx, &s.work.unity, &s.state.dep, &s.state.h, &s.state.wse, &s.state.u,
                          &s.state.v, &s.work.cover, &s.work.tmp, &s.work.mxx, &s.work.myy, &s.work.mxy}) {
    a->resize(kWave, kWave);
    a->fill(0.0f);
  }
  s.state.dep.fill(3.0f);
  s.work.mask.resize(kWave, kWave);
  s.work.mask.fill(1);
  for (Array1<real>* a : {&s.work.cell, &s.work.ueff, &s.work.veff}) {
    a->resize(kCells);
    a->fill(0.0f);
  }
  // Every wave point between four flow cell centres, every flow cell on a wave point's cell.
  s.work.f2w_idx.resize(5, kWave, kWave);
  s.work.f2w_wgt.resize(4, kWave, kWave);
  for (int j = 1; j <= kWave; ++j)
    for (int i = 1; i <= kWave; ++i) {
      const int ci = i / 2, cj = j / 2;
      s.work.f2w_idx(1, i, j) = 4;
      const int c4[4] = {cell(ci, cj), cell(ci + 1, cj), cell(ci + 1, cj + 1), cell(ci, cj + 1)};
      for (int k = 0; k < 4; ++k) {
        s.work.f2w_idx(k + 2, i, j) = c4[k];
        s.work.f2w_wgt(k + 1, i, j) = 0.25f;
      }
    }
  s.work.w2f_ij.resize(2, kCells);
  s.work.w2f_wgt.resize(4, kCells);
  for (int cj = 1; cj <= kFlow; ++cj)
    for (int ci = 1; ci <= kFlow; ++ci) {
      const int c = cell(ci, cj);
      s.work.w2f_ij(1, c) = 2 * ci - 1;
      s.work.w2f_ij(2, c) = 2 * cj - 1;
      for (int k = 1; k <= 4; ++k) s.work.w2f_wgt(k, c) = 0.25f;
    }
  // Wave results: a surf zone over the eastern third.
  wave_size(kWave, kWave);
  WaveResVars::State& r = wave_res.state;
  for (int j = 1; j <= kWave; ++j)
    for (int i = 1; i <= kWave; ++i) {
      const bool surf = i > 2 * kWave / 3;
      r.wave_hgt(i, j) = 1.0f;
      r.wave_per(i, j) = 8.0f;
      r.wave_dir(i, j) = 5.0f;
      r.wave_ibrk(i, j) = surf ? 1 : 0;
      r.wave_diss(i, j) = surf ? -0.01f : 0.0f;
      r.wave_strx(i, j) = surf ? 0.02f : 0.0f;
      r.wave_stry(i, j) = 0.001f;
    }
}

void BM_SteerCycleTransfers(benchmark::State& st) {
  setup();
  for (auto _ : st) {
    steer_flow2wave();
    steer_wave2flow();
    benchmark::DoNotOptimize(steer.levels.wavestrx_new(1));
  }
  st.SetItemsProcessed(st.iterations() * static_cast<long long>(kWave) * kWave);
  reset_touched();
}
BENCHMARK(BM_SteerCycleTransfers)->Unit(benchmark::kMillisecond);

}  // namespace
