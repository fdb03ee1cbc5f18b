// Assembly kernels of the implicit step, one at a time, on a 1000 x 250 closed basin of 10 m
// cells after one implicit step (the state of a running step): 0 the momentum coefficients
// (exponential weights, the default), 1 the pseudo-velocities, face fluxes and
// pressure-correction equation, 2 the momentum coefficients with the upwind weight function, 3
// the face depths and Green-Gauss pressure gradient, 4 the correction of velocity, flux and level
// (the left-over correction of the step, scaled down at each call), 5 the face values of an outer
// iteration (velocity gradients, face pressures, face depths).
// Cell updates per second, over all calls and over the fastest call (steadier on a loaded
// machine).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "flow/flow_implicit.hpp"
#include "flow/flow_run_case.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/conv_weights.hpp"

namespace {

void BM_ImplicitAssemblyKernel(benchmark::State& state) {
  using namespace tav;
  const int part = static_cast<int>(state.range(0));
  const int ni = 1000, nj = 250;
  flowtest::BasinRun basin(ni, nj, 10.0, [](int, int) { return 10.0; },
                           "HYDRO_TIMESTEP 5\nDURATION_RUN 1000\nBOTTOM_FRICTION_COEF_CONSTANT 0\n");
  basin.set_state(
      [](double x, double y) { return 0.05 * std::cos(3.14159265358979 * x / 10000.0) + 0.001 * y / 2500.0; });
  basin.step();
  const AcoefFn afn = part == 2 ? acoef_upwind : acoef_select(flow.settings.conv_scheme, true);
  double best = 1e30;
  for (auto _ : state) {
    const auto t1 = std::chrono::steady_clock::now();
    if (part == 1)
      flow_pcorr_coef();
    else if (part == 3)
      flow_face_depths();
    else if (part == 4)
      flow_correct();
    else if (part == 5)
      flow_iteration_face_values();
    else
      flow_mom_coef(afn);
    benchmark::ClobberMemory();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count());
  }
  state.counters["cell_updates_per_s"] =
      benchmark::Counter(grid.ncells * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["best_cell_updates_per_s"] = grid.ncells / best;
}

}  // namespace

BENCHMARK(BM_ImplicitAssemblyKernel)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
