// Per-cell kernels around the implicit step on a closed 1000 x 1000 basin set up through the
// real grid reader and run set-up: the explicit predictor, the turbulent stress divergence, the
// cell volume residual and the debug checks of the momentum and pressure-correction equations.
// Each case reports cell-updates per second (items_per_second).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "common/run_vars.hpp"
#include "flow/flow_check.hpp"
#include "flow/flow_predictor.hpp"
#include "flow/flow_residual.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "grid/grid_vars.hpp"

namespace {

using namespace tav;

// A 10 m deep basin of 10 m cells with a cosine seiche stepped once, so that fluxes, gradients,
// friction and viscosity hold the values of a moving state.
void make_basin() {
  static std::unique_ptr<flowtest::BasinRun> basin;
  if (basin && flow.work.hpred.allocated()) return;
  constexpr int n = 1000;
  // The old run is closed (its modules reset) before the new one is set up.
  basin.reset();
  basin = std::make_unique<flowtest::BasinRun>(n, n, 10.0, [](int, int) { return 10.0; },
                                               "HYDRO_TIMESTEP 5\nDURATION_RUN 1\nPREDICTOR_CORRECTOR ON\n");
  basin->set_state([](double x, double) { return 0.05 * std::cos(3.14159265358979 * x / 10000.0); });
  basin->step();
}

void report(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * grid.ncells);
  state.counters["cells"] = grid.ncells;
}

void BM_Predictor(benchmark::State& state) {
  make_basin();
  FlowVars& f = flow;
  const FlowPredictIn in{f.state.h,   f.state.u,    f.state.v,       grid.areap,  f.state.iwet,
                         grid.ncface, f.state.flux, f.settings.fcor, f.work.dux,  f.work.duy,
                         f.work.dvx,  f.work.dvy,   f.work.dpx,      f.work.dpy,  fric.work.cfrict,
                         fric.state.kstot, f.work.us, f.work.vs};
  for (auto _ : state) {
    flow_predict_kernel(grid.ncells, run.dtime, f.settings.hmin, in, nullptr, f.work.hpred, f.work.upred,
                        f.work.vpred);
    benchmark::DoNotOptimize(f.work.upred.data());
    benchmark::ClobberMemory();
  }
  report(state);
}
BENCHMARK(BM_Predictor)->Unit(benchmark::kMillisecond);

void BM_StressDivergence(benchmark::State& state) {
  make_basin();
  for (auto _ : state) {
    flow_stress_div();
    benchmark::DoNotOptimize(flow.work.su.data());
    benchmark::ClobberMemory();
  }
  report(state);
}
BENCHMARK(BM_StressDivergence)->Unit(benchmark::kMillisecond);

void BM_VolumeResidual(benchmark::State& state) {
  make_basin();
  Array1<real> res(grid.ncells);
  for (auto _ : state) {
    flow_volume_residual(res);
    benchmark::DoNotOptimize(res.data());
    benchmark::ClobberMemory();
  }
  report(state);
}
BENCHMARK(BM_VolumeResidual)->Unit(benchmark::kMillisecond);

// Argument 0: the momentum check; 1: the NaN check of the pressure-correction equation. Both on
// clean coefficients, the normal case of a debug run.
void BM_DebugChecks(benchmark::State& state) {
  make_basin();
  const bool momentum = state.range(0) == 0;
  for (auto _ : state) {
    if (momentum)
      flow_check_coef(nullptr);
    else
      flow_check_nan(1, nullptr);
    benchmark::ClobberMemory();
  }
  report(state);
}
BENCHMARK(BM_DebugChecks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
