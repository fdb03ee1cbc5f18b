// Dispersion with currents, the innermost call of the wave march (every row, frequency and bin of
// every column, twice more per bin in the source terms): 1000 x 1000 cells of a beach from 20 m
// to 0.5 m with a current that follows, crosses or opposes the wave; and the assembly of one
// column strip of 1000 rows and 35 bins with wind, friction and breaking. Reports cell-updates
// (cell x bin for the assembly) per second (items_per_second).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "base/array.hpp"
#include "wave/wave_disp.hpp"
#include "wave/wave_source.hpp"
#include "wave/wave_strip.hpp"
#include "wave/wave_opts.hpp"
#include "wave/wave_vars.hpp"

namespace {

using namespace tav;

constexpr int kN = 1000;

struct Field {
  Array2<real> h{kN, kN}, u{kN, kN}, v{kN, kN}, k{kN, kN};
  Field() {
    for (int j = 1; j <= kN; ++j)
      for (int i = 1; i <= kN; ++i) {
        h(i, j) = 20.0f - 19.5f * static_cast<real>(i) / kN;
        u(i, j) = 1.2f * std::sin(0.013f * static_cast<real>(i + 3 * j));  // following and opposing
        v(i, j) = 0.8f * std::cos(0.007f * static_cast<real>(j));
      }
  }
};

void BM_WaveDispersionCurrent(benchmark::State& st) {
  static Field fld;
  View2<const real> h(fld.h), u(fld.u), v(fld.v);
  View2<real> kout(fld.k);
  const real omega = 6.2831855f / 10.0f;
  for (auto _ : st) {
    for (int j = 1; j <= kN; ++j)
      for (int i = 1; i <= kN; ++i) {
        real c, cg, sigma, k;
        dispersion_current(0.2f, h(i, j), u(i, j), v(i, j), omega, c, cg, sigma, k);
        kout(i, j) = k + 1e-3f * cg;
      }
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(static_cast<int64_t>(st.iterations()) * kN * kN);
}
BENCHMARK(BM_WaveDispersionCurrent)->Unit(benchmark::kMillisecond);

// One strip of kN rows and 35 bins across a sloping column, wind 12 m/s, breaking, friction,
// diffraction and the nonlinear transfer, in still water (argument 0, the march's common case,
// where the bins share their kinematics) and on a current (argument 1): the kinematics once,
// then the assembly timed.
void BM_WaveSourcesStrip(benchmark::State& st) {
  constexpr int kBins = 35, kI = 2, kF = 3;
  const bool current = st.range(0) != 0;
  wave_reset();  // nothing an earlier case set carries into this strip
  wavetest::strip_constants(kBins, 3.1415927f / kBins, 3, kN);
  WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  WaveGridVars::State& gr = wave_grid.state;
  WaveResVars::State& rs = wave_res.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveSysVars::Work& sy = wave_sys.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  o.akap = 1.0f;
  o.iwvbk = 2;
  o.nonln = 1;
  wave_name_options();
  for (int d = 1; d <= kBins; ++d) sp.wave_wspread(d) = std::pow(std::cos(0.5f * sp.wave_theta(d)), 2.0f);
  sp.wave_nfreq = kF;
  for (int f = 1; f <= kF; ++f) {
    sp.wave_freq(f) = 0.09f + 0.01f * static_cast<real>(f - 1);
    sp.wave_dfreq(f) = 0.01f;
  }
  sp.wave_tp = 10.0f;
  gr.wave_hmax = 20.0f;
  sp.wave_hs_in = 1.0f;
  sp.wave_wind_speed = 12.0f;
  sp.wave_wfp = 0.6f;
  s.wave_dx_step = 10.0f;
  for (int i = 1; i <= 3; ++i) wg.wave_dxw(i) = 10.0f;
  // Corners run to row kN + 1, cells to row kN.
  for (int j = 1; j <= kN + 1; ++j) {
    for (int i = 1; i <= 3; ++i) {
      const real h = 0.5f + 19.5f * static_cast<real>(j) / kN;
      const real u = current ? 0.5f * std::sin(0.02f * static_cast<real>(j)) : 0.0f;
      wg.wave_node_h(i, j) = h;
      wg.wave_node_u(i, j) = u;
      wg.wave_node_v(i, j) = current ? 0.2f : 0.0f;
      if (j > kN) continue;
      wg.wave_depw(i, j) = h;
      wg.wave_cur_u(i, j) = u;
      wg.wave_cur_v(i, j) = current ? 0.2f : 0.0f;
      wg.wave_fric(i, j) = 0.05f;
      wg.wave_celltype(i, j) = 1;
      rs.wave_per(i, j) = 10.0f;
      rs.wave_hs_fwd(i, j) = 1.0f;
      for (int f = 1; f <= kF; ++f)
        for (int d = 1; d <= kBins; ++d) sy.wave_spec(j, f, d) = 0.01f * static_cast<real>(f);
    }
    if (j > kN) continue;
    wg.wave_dyw(j) = 10.0f;
    sy.wave_row_hs(j) = 1.0f;
    sy.wave_row_hmod(j) = 0.5f;
  }
  wg.wave_celltype(kI, 1) = 2;
  wg.wave_celltype(kI, kN) = 2;
  wg.wave_diffr_col(kI) = 1;
  wave_kin_sigma(kI, 1, kN, 2);
  wave_kin_rows(kI, 1, kN, sp.wave_freq(2));
  const WaveStrip strip = wave_strip_bind();
  for (auto _ : st) {
    for (int r = 1; r <= kN; ++r)
      for (int d = 1; d <= kBins; ++d) sy.wave_act(r, d) = 0.01f;
    const int n = wave_assemble_strip(strip, kI, 1, kN, sp.wave_freq(2), sp.wave_dfreq(2), 2, 1,
                                      {sp.wave_wind_speed, sp.wave_wind_dir});
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(static_cast<int64_t>(st.iterations()) * kN * kBins);
  wave_reset();  // its breaking, wind and nonlinear settings stay with it
}
BENCHMARK(BM_WaveSourcesStrip)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
