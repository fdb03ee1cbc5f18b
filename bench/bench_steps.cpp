// Whole hydrodynamic time steps of each solution scheme on a closed basin, set up through the
// real grid reader and run set-up: cell-steps per second of the implicit, explicit and
// semi-implicit steps (wet/dry, fluxes, assembly, solves and step completion together).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "flow/flow_explicit_flux.hpp"
#include "flow/flow_run_case.hpp"
#include "numerics/riemann.hpp"
#include "grid/grid_vars.hpp"

namespace {

// A 10 m deep basin of n x n cells of 100 m with a gentle cosine seiche in it.
void run_scheme(benchmark::State& state, const std::string& cards) {
  const int n = static_cast<int>(state.range(0));
  flowtest::BasinRun basin(n, n, 100.0, [](int, int) { return 10.0; },
                           cards + "BOTTOM_FRICTION_COEF_CONSTANT 0\nUSE_WALL_FRICTION_TERMS OFF\n");
  const double len = 100.0 * n;
  basin.set_state([len](double x, double) { return 0.05 * std::cos(3.14159265358979 * x / len); });
  for (auto _ : state) basin.step();
  const double cells = tav::grid.ncells;
  state.counters["cells"] = cells;
  state.counters["cell_steps_per_s"] =
      benchmark::Counter(cells * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_StepImplicit(benchmark::State& state) { run_scheme(state, "HYDRO_TIMESTEP 60\nDURATION_RUN 1000\n"); }
void BM_StepExplicit(benchmark::State& state) {
  run_scheme(state, "SOLUTION_SCHEME EXPLICIT\nEXPLICIT_ORDER 2\nHYDRO_TIMESTEP 2\nDURATION_RUN 1000\n");
}
void BM_StepSemiImplicit(benchmark::State& state) {
  run_scheme(state, "SOLUTION_SCHEME SEMI_IMPLICIT\nHYDRO_TIMESTEP 5\nDURATION_RUN 1000\n");
}

// The face-flux loops alone (HLL, first and second order), on the state and gradients one
// explicit step leaves: cell-updates per second, every cell visiting its unique faces.
void BM_FaceFlux(benchmark::State& state) {
  const int order = static_cast<int>(state.range(0));
  const int n = 500;
  flowtest::BasinRun basin(n, n, 100.0, [](int, int) { return 10.0; },
                           "SOLUTION_SCHEME EXPLICIT\nEXPLICIT_ORDER 2\nHYDRO_TIMESTEP 2\nDURATION_RUN 1000\n");
  const double len = 100.0 * n;
  basin.set_state([len](double x, double) { return 0.05 * std::cos(3.14159265358979 * x / len); });
  basin.step();
  const tav::FaceFluxIn in = tav::faceflux_inputs();
  const tav::FaceFluxOut out = tav::faceflux_outputs();
  for (auto _ : state) {
    if (order == 2)
      tav::faceflux_2nd(tav::riemann_hll, in, out);
    else
      tav::faceflux_1st(tav::riemann_hll, in, out);
    benchmark::ClobberMemory();
  }
  state.counters["cell_updates_per_s"] =
      benchmark::Counter(tav::grid.ncells * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_FaceFlux)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepImplicit)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepExplicit)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepSemiImplicit)->Arg(500)->Unit(benchmark::kMillisecond);
