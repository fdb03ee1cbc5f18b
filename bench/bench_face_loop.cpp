// The first- and second-order face-flux loops alone (HLL) on the state and gradients one explicit
// step leaves: faces and cells per second, every owned face once per call. Grid 0 is the closed
// seiche of the step benchmarks, 1000 x 100 cells of 10 m, as it is read (face geometry kept once
// per face position, the second-order runs reconstructing across x and across y with the
// gradients that count only); grid 1 the same with the geometry read per face, as on a grid of
// unequal cells (the plain reconstruction); grid 2 a basin of 500 x 500 cells of 100 m, whose arrays outgrow the caches.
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
  const int grid = static_cast<int>(state.range(1));
  const int ni = grid == 2 ? 500 : 1000, nj = grid == 2 ? 500 : 100;
  const double dx = grid == 2 ? 100.0 : 10.0, len = dx * ni;
  flowtest::BasinRun basin(ni, nj, dx, [](int, int) { return 10.0; },
                           "SOLUTION_SCHEME EXPLICIT\nEXPLICIT_ORDER " + std::to_string(order) +
                               "\nHYDRO_TIMESTEP " + (grid == 2 ? "2" : "0.5") + "\nDURATION_RUN 1000\n");
  basin.set_state([len](double x, double) { return 0.05 * std::cos(3.14159265358979 * x / len); });
  basin.step();
  tav::FaceFluxIn in = tav::faceflux_inputs();
  if (grid == 1) in.equal_geom = false;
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
  const double calls = static_cast<double>(state.iterations());
  state.counters["faces"] = faces;
  state.counters["face_updates_per_s"] = benchmark::Counter(faces * calls, benchmark::Counter::kIsRate);
  state.counters["cell_updates_per_s"] = benchmark::Counter(tav::grid.ncells * calls, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_FaceLoop)->ArgsProduct({{1, 2}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
