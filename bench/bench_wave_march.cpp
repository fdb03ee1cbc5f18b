// The wave march over 250 x 250 cells with 25 frequencies and 35 direction bins: the incident
// spectrum on the first column and the column-by-column solve with each of the three column
// solvers, on a beach shoaling from 12 m to 2 m (single-column steps throughout). Reports
// cell-frequency-bin updates per second (items_per_second).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "common/diag.hpp"
#include "support/testutil.hpp"
#include "wave/wave_col_solve.hpp"
#include "wave/wave_col_vars.hpp"
#include "wave/wave_march.hpp"
#include "wave/wave_strip.hpp"
#include "wave/wave_opts.hpp"
#include "wave/wave_vars.hpp"

namespace {

using namespace tav;

constexpr int kN = 250, kF = 25, kD = 35;

// Starts from fresh wave modules: no setting an earlier case made (breaking, wind, the nonlinear
// transfer) may change the march timed here.
void set_up(int isolv) {
  wave_reset();
  wavetest::strip_constants(kD, 5.0f * 0.017453292f, kN, kN);
  WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  WaveGridVars::State& gr = wave_grid.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveSysVars::Work& sy = wave_sys.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  o.wave_hs_factor = 4.0f;
  o.isolv = isolv;
  wave_name_options();
  gr.ni = s.wave_ngx = kN;
  gr.nj = s.wave_ngy = kN;
  gr.wave_cell_size = 10.0f;
  sp.wave_nfreq = kF;
  for (int f = 1; f <= kF; ++f) {
    sp.wave_freq(f) = 0.05f + 0.01f * static_cast<real>(f - 1);
    sp.wave_dfreq(f) = 0.01f;
    for (int k = 1; k <= kD; ++k) {
      // A narrow sea around 0.1 Hz from 10 degrees.
      const real df = (sp.wave_freq(f) - 0.1f) / 0.02f, dd = (sp.wave_theta(k) - 0.17f) / 0.3f;
      sp.wave_spc_in(f, k) = 2.0f * std::exp(-df * df - dd * dd);
    }
  }
  sp.wave_hs_in = 1.0f;
  sp.wave_tp = 10.0f;
  sp.wave_fp = 0.1f;
  sp.wave_fp_bin = 6;
  sp.wave_dir_in = 0.17f;
  // Corners run to kN + 1 along each side, cells to kN.
  for (int i = 1; i <= kN + 1; ++i) {
    const real d = 12.0f - 10.0f * static_cast<real>(i - 1) / kN;
    for (int j = 1; j <= kN + 1; ++j) wg.wave_node_h(i, j) = d + 0.02f;
    if (i > kN) continue;
    wg.wave_dxw(i) = 10.0f;
    wg.wave_dyw(i) = 10.0f;
    wg.wave_col_dmin(i) = 999.0f;
    sy.wave_row_scale(i) = 1.0f;
    sy.wave_row_hmod(i) = 1.0f;
    for (int j = 1; j <= kN; ++j) {
      wg.wave_depw(i, j) = d;
      wg.wave_celltype(i, j) = 1;
    }
  }
}

void BM_WaveMarch(benchmark::State& st) {
  set_up(static_cast<int>(st.range(0)));
  tavtest::TempDir dir;
  diag.file = dir.file("TAV_DIAG.txt");  // every tenth column line goes to the log
  tavtest::Console quiet;                // the progress lines of every column
  for (auto _ : st) {
    wave_inc_spectrum();
    wave_sweep(1);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(static_cast<int64_t>(st.iterations()) * kN * kN * kF * kD);
  diag_log_close();
  diag.file = "TAV_DIAG.txt";
  wave_reset();
}
BENCHMARK(BM_WaveMarch)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

// One column system of the march alone: 250 rows x 35 bins, a spectrum peaked on the middle bin
// entering at the first row, couplings to the row below (0.45), the bins either side (about 0.2
// and 0.15) and a diagonal near 1: the shape of a swell column. Each iteration rebuilds the
// system and solves it with the solver of the argument (0 GSR, 1 ADI, 2 GSM). Reports unknowns
// solved per second.
void BM_WaveColSolve(benchmark::State& st) {
  constexpr int nr = 250, nb = 35, n = nr * nb;
  wave_reset();
  wave_size(nr, nr);
  wave_spc.state.wave_bin1 = 1;
  wave_spc.state.wave_ndir = nb;
  wave_grid.state.wave_cell_size = 10.0f;
  WaveSysVars::Work& sy = wave_sys.work;
  const WaveColSolver which = st.range(0) == 0   ? WaveColSolver::kGsr
                              : st.range(0) == 1 ? WaveColSolver::kAdi
                                                 : WaveColSolver::kGsm;
  wave_col_alloc();
  int status = 0;
  for (auto _ : st) {
    st.PauseTiming();
    for (int m = 1; m <= n; ++m) {
      const int l = (m - 1) / nb + 1, b = (m - 1) % nb + 1;
      const int link[5] = {m, l > 1 ? m - nb : 0, l < nr ? m + nb : 0, b > 1 ? m - 1 : 0, b < nb ? m + 1 : 0};
      const real coef[5] = {1.0f + 0.3f * std::sin(0.1f * static_cast<real>(m)), -0.45f, 0.0f,
                            -0.2f - 0.05f * std::cos(0.3f * static_cast<real>(m)), -0.15f};
      for (int k = 1; k <= 5; ++k) {
        sy.wave_aidx(k, m) = link[k - 1];
        sy.wave_amat(k, m) = link[k - 1] > 0 ? coef[k - 1] : 0.0f;
      }
      const real spec = std::exp(-0.02f * static_cast<real>((b - 18) * (b - 18)));
      sy.wave_rhs(m) = l == 1 ? spec : 1e-3f * spec;
    }
    st.ResumeTiming();
    status += wave_col_solve(which, wave_col_system(), wave_col.work, 1, 1, nr, n);
  }
  if (status != 0) st.SkipWithError("the column solve failed");
  st.SetItemsProcessed(static_cast<int64_t>(st.iterations()) * n);
  wave_reset();
}
BENCHMARK(BM_WaveColSolve)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
