// The per-cell kernels of the meteorological forcing on 250,000 cells with 10 met stations, as
// cell-steps per second: the station winds weighted to the cells with their Eulerian stress (each
// step), and the Lagrangian wind coefficient (each outer iteration of the implicit step).
#include <benchmark/benchmark.h>

#include <cmath>

#include "base/array.hpp"
#include "met/met_forcing.hpp"

namespace {

constexpr int kCells = 250000, kStations = 10;

// Smooth synthetic data, a + b sin(0.001 i) with i from 1; b = 0 gives a constant. Ten entries
// span only a sliver of the sine, while 250,000 run through almost 40 periods.
tav::Array1<tav::real> field(int n, double a, double b) {
  tav::Array1<tav::real> f(n);
  for (int i = 1; i <= n; ++i) f(i) = static_cast<tav::real>(a + b * std::sin(0.001 * i));
  return f;
}

void BM_MetStationsUpdate(benchmark::State& state) {
  using namespace tav;
  // The square of side has to equal kCells for the index arithmetic below to fill a complete
  // square.
  const int side = 500;
  Array1<real> x(kCells), y(kCells);
  for (int i = 1; i <= kCells; ++i) {
    // Column and row come from the remainder and quotient of i - 1: i = 1 lies at (50, 50), i =
    // 501 starts the next row at (50, 150).
    x(i) = static_cast<real>(((i - 1) % side) * 100.0 + 50.0);
    y(i) = static_cast<real>(((i - 1) / side) * 100.0 + 50.0);
  }
  // With ten entries the stations stay close together near the middle of the cells, x from about
  // 25030 to 25300 and y from about 24980 down to 24800.
  const Array1<real> sx = field(kStations, 25000.0, 30000.0), sy = field(kStations, 25000.0, -20000.0);
  Array1<real> pw(kStations);
  pw.fill(2.0f);
  Array2<real> wt(kStations, kCells);
  // The weights depend only on positions and powers, so they are computed once, outside the
  // timing.
  met_station_weights(kCells, kStations, sx, sy, pw, x, y, wt);
  const Array1<real> uc = field(kStations, 5.0, 3.0), vc = field(kStations, -4.0, 2.0);
  Array1<real> wu(kCells), wv(kCells), tx(kCells), ty(kCells);
  for (auto _ : state) {
    met_stations_kernel(kCells, kStations, wt, uc, vc, wu, wv);
    // Reads the wu and wv that the station kernel has just written, so the two calls must keep
    // this order.
    met_cell_stress_kernel(kCells, 0.0012f, 0.4f, wu, wv, tx, ty);
    benchmark::ClobberMemory();
  }
  state.counters["cell_steps_per_s"] =
      benchmark::Counter(static_cast<double>(kCells) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MetStationsUpdate);

void BM_MetWindStress(benchmark::State& state) {
  using namespace tav;
  // The wind varies from cell to cell, wu between 4 and 12 and wv between -8 and 2, so the second
  // component changes sign; the area is a constant 1e4.
  const Array1<real> wu = field(kCells, 8.0, 4.0), wv = field(kCells, -3.0, 5.0), u = field(kCells, 0.2, 0.5),
                     v = field(kCells, -0.1, 0.3), us = field(kCells, 0.0, 0.05), vs = field(kCells, 0.0, 0.02),
                     area = field(kCells, 1e4, 0.0);
  Array1<real> aux(kCells);
  for (auto _ : state) {
    met_aux_kernel(kCells, 0.0012f, 0.4f, wu, wv, u, v, us, vs, area, aux);
    benchmark::ClobberMemory();
  }
  state.counters["cell_steps_per_s"] =
      benchmark::Counter(static_cast<double>(kCells) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MetWindStress);

}  // namespace
