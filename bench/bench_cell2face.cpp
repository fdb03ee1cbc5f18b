// Cell-to-face interpolation on a closed 1000 x 1000 basin of 10 m cells whose bed rises to the
// east so that a strip of cells along the east side is dry: 0 the eddy viscosity's call (linear
// between wet cells, 0 at every face of a dry cell), 1 the pressure's call (the wet side's value
// at wet/dry faces, with the cell gradients given and the skewness correction on), 2 the linear
// scheme of the bed. Faces per second (each owned face once).
#include <benchmark/benchmark.h>

#include <cmath>

#include "base/array.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_face.hpp"

namespace {

using namespace tav;

void BM_InterpCell2Face(benchmark::State& state) {
  flowtest::BasinRun basin(1000, 1000, 10.0, [](int i, int) { return 5.0 - 0.0055 * i; },
                           "SOLUTION_SCHEME EXPLICIT\nHYDRO_TIMESTEP 0.5\n");
  basin.set_state([](double x, double) { return 0.05 * std::cos(3.14159265358979 * x / 10000.0); });
  const int n = grid.ncellsD;
  Array1<real> phi(n), gx(n), gy(n);
  for (int i = 1; i <= n; ++i) {
    phi(i) = 1.0f + 0.5f * std::sin(0.001f * grid.x(i)) * std::cos(0.002f * grid.y(i));
    gx(i) = 0.0005f * std::cos(0.001f * grid.x(i));
    gy(i) = -0.001f * std::sin(0.002f * grid.y(i));
  }
  Array2<real> phik(grid.nmaxfaces, n);
  const int which = static_cast<int>(state.range(0));
  for (auto _ : state) {
    if (which == 0) interp_cell2face(phi, kInterpWetOnly, flow.state.iwet, false, phik);
    else if (which == 1) interp_cell2face(phi, kInterpWetSide, flow.state.iwet, true, phik, &gx, &gy);
    else interp_cell2face(phi, kInterpLinear, flow.state.iwet, true, phik, &gx, &gy);
    benchmark::DoNotOptimize(phik.data());
    benchmark::ClobberMemory();
  }
  double faces = 0.0;
  for (int i = 1; i <= grid.ncells; ++i) faces += grid.geom_nfuniq(i);
  state.counters["faces_per_s"] =
      benchmark::Counter(faces * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InterpCell2Face)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
