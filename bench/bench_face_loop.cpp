// The first- and second-order face-flux loops alone (HLL) on the closed seiche of the step
// benchmarks, 1000 x 100 cells of 10 m, on the state one explicit step leaves: faces per second,
// every owned face once per call. Case 0 is the grid of equal cells as it is read (face geometry
// kept once per face position); case 1 the same grid with the geometry read per face, as on a
// grid of unequal cells.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "flow/flow_explicit_flux.hpp"
#include "flow/flow_run_case.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/riemann.hpp"

namespace {

void BM_FaceLoop(benchmark::State& state) {
  const int order = static_cast<int>(state.range(0));
  const bool per_face = state.range(1) == 1;
  flowtest::BasinRun basin(1000, 100, 10.0, [](int, int) { return 10.0; },
                           "SOLUTION_SCHEME EXPLICIT\nEXPLICIT_ORDER " + std::to_string(order) +
                               "\nHYDRO_TIMESTEP 0.5\nDURATION_RUN 1000\n");
  basin.set_state([](double x, double) { return 0.05 * std::cos(3.14159265358979 * x / 10000.0); });
  basin.step();
  tav::FaceFluxIn in = tav::faceflux_inputs();
  if (per_face) in.equal_geom = false;
  const tav::FaceFluxOut out = tav::faceflux_outputs();
  double faces = 0.0;
  for (int i = 1; i <= tav::grid.ncells; ++i) faces += tav::grid.geom_nfuniq(i);
  for (auto _ : state) {
    if (order == 2)
      tav::faceflux_2nd(tav::riemann_hll, in, out);
    else
      tav::faceflux_1st(tav::riemann_hll, in, out);
    benchmark::ClobberMemory();
  }
  state.counters["faces"] = faces;
  state.counters["face_updates_per_s"] =
      benchmark::Counter(faces * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_FaceLoop)->Args({1, 0})->Args({1, 1})->Args({2, 0})->Args({2, 1})->Unit(benchmark::kMillisecond);
