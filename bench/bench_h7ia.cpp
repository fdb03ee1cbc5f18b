// Assembly kernels of the implicit step, one at a time, on a 1000 x 250 closed basin of 10 m
// cells after one implicit step (the state of a running step): 0 the momentum coefficients,
// 1 the pseudo-velocities, face fluxes and pressure-correction equation, 2 the correction of
// velocity, flux and level by a pressure correction (the same correction each time, the state
// restored before each call outside the timing), 3 the face depths and pressure gradient, 4 the
// momentum coefficients with the upwind weight function. Cell updates per second, over all calls
// and over the fastest call (steadier on a loaded machine).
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
  basin.set_state([](double x, double y) { return 0.05 * std::cos(3.14159265358979 * x / 10000.0) + 0.001 * y / 2500.0; });
  basin.step();
  FlowVars& f = flow;
  const AcoefFn afn = part == 4 ? acoef_upwind : acoef_select(f.settings.conv_scheme, true);
  Array1<real> pp0;
  pp0.resize_bounds(f.work.pp.lbound(), f.work.pp.ubound());
  for (int i = pp0.lbound(); i <= pp0.ubound(); ++i) pp0(i) = 0.03f * std::cos(0.01f * static_cast<float>(i));
  const Array1<real> p0 = f.state.p, u0 = f.state.u, v0 = f.state.v, h0 = f.state.h;
  const Array2<real> flux0 = f.state.flux;
  double best = 1e30;
  for (auto _ : state) {
    auto t1 = std::chrono::steady_clock::now();
    switch (part) {
      case 0:
      case 4:
        flow_mom_coef(afn);
        break;
      case 1:
        flow_pcorr_coef();
        break;
      case 2:
        state.PauseTiming();
        f.work.pp = pp0;
        f.state.p = p0;
        f.state.u = u0;
        f.state.v = v0;
        f.state.h = h0;
        f.state.flux = flux0;
        state.ResumeTiming();
        t1 = std::chrono::steady_clock::now();
        flow_correct();
        break;
      default:
        flow_face_depths();
    }
    benchmark::ClobberMemory();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count());
  }
  state.counters["cell_updates_per_s"] =
      benchmark::Counter(grid.ncells * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["best_cell_updates_per_s"] = grid.ncells / best;
}

}  // namespace

BENCHMARK(BM_ImplicitAssemblyKernel)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
