// The quasi-3D dispersion pass over every wet cell of a 200 x 200 basin with a current (LOG
// profile with secondary flow, and the surf-zone linear-viscosity profile under breaking waves),
// in cell-updates per second and as a ratio to one momentum assembly of the implicit step on the
// same basin.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>

#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_implicit.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/friction.hpp"
#include "flow/q3d_dispersion.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/conv_weights.hpp"

namespace {

// Times two passes in each iteration: the dispersion pass on the benchmark's own clock, and one
// momentum assembly while that clock is paused, so the reported time and rate cover the dispersion
// pass alone.
void run_q3d(benchmark::State& state, bool waves) {
  const int n = static_cast<int>(state.range(0));
  flowtest::BasinRun basin(n, n, 20.0, [](int, int) { return 3.0; },
                           "QUASI3D_MODE ON\nTRANSVERSE_PROFILE LINEAR\nWAVE_CUR_DEV_INTER ON\n"
                           "BOTTOM_FRICTION_COEF_CONSTANT 0.0025\nHYDRO_TIMESTEP 60\nDURATION_RUN 1\n");
  const double len = 20.0 * n;
  // The sine varies the current along x: 0.5 at x = 0 and x = len, 0.7 at mid-length. For n = 200,
  // len is 4000.
  basin.set_state([](double, double) { return 0.0; },
                  [len](double x, double) { return 0.5 + 0.2 * std::sin(3.14159265358979 * x / len); });
  // Run once before the loop, so neither timing includes their cost.
  tav::fric_coef();
  tav::flow_time_terms();
  tav::Array1<tav::real> whgt, wper, wlen, worb, wux, wuy, wdiss, roll;
  const int nd = tav::grid.ncellsD;
  for (auto* a : {&whgt, &wper, &wlen, &worb, &wux, &wuy, &wdiss, &roll}) *a = tav::Array1<tav::real>(nd);
  whgt.fill(1.0f);
  wper.fill(8.0f);
  wlen.fill(45.0f);
  worb.fill(0.5f);
  wux.fill(1.0f);
  wdiss.fill(50.0f);
  roll.fill(40.0f);
  const tav::Q3dWaveFields wf{whgt, wper, wlen, worb, wux, wuy, wdiss, roll, 1.0f, 0.1f};
  // The current-only case keeps the mode left by the basin set-up and passes a null pointer below.
  if (waves) tav::run.run_mode = tav::kRunCoupled;
  const tav::AcoefFn afn = tav::acoef_select(tav::flow.settings.conv_scheme, true);
  double q3d_seconds = 0, mom_seconds = 0;
  using clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const auto t0 = clock::now();
    tav::q3d_dispersion(waves ? &wf : nullptr);
    q3d_seconds += std::chrono::duration<double>(clock::now() - t0).count();
    // The momentum assembly is timed by hand because the paused benchmark clock does not see it.
    state.PauseTiming();
    const auto t1 = clock::now();
    tav::flow_mom_coef(afn);
    mom_seconds += std::chrono::duration<double>(clock::now() - t1).count();
    state.ResumeTiming();
  }
  const double cells = tav::grid.ncells;
  state.counters["cell_updates_per_s"] =
      benchmark::Counter(cells * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // Both sums cover the same iterations, so this equals the ratio of mean times: 2 means a
  // dispersion pass takes as long as two assemblies.
  state.counters["ratio_to_mom_coef"] = q3d_seconds / mom_seconds;
}

void BM_Q3dDispersionCurrent(benchmark::State& state) { run_q3d(state, false); }
void BM_Q3dDispersionSurfZone(benchmark::State& state) { run_q3d(state, true); }

}  // namespace

// The argument is the number of cells per side, so 200 gives 40,000 cells.
BENCHMARK(BM_Q3dDispersionCurrent)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Q3dDispersionSurfZone)->Arg(200)->Unit(benchmark::kMillisecond);
