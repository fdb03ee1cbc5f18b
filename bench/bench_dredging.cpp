// The per-cell kernels of the dredging update on a source or placement area of 1000 x 1000
// cells of 100 m^2 with an uneven bed: the volume above the dredge depths, the levelling of the
// highest ground (with its sort), the CELL sweep and the even placement up to the limits, as
// cell-updates per second. Each iteration starts from the same bed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "base/array.hpp"
#include "dredging/dredge_update.hpp"

namespace {

using namespace tav;

struct Area {
  explicit Area(int n)
      : n(n), cells(n), zb(n), zb0(n), area(n), depth(n), lim(n), d(n), d0(n), rd(n), rd0(n), key(n), perm(n) {
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> bed(1.0f, 3.0f);
    for (int j = 1; j <= n; ++j) {
      cells(j) = j;
      zb0(j) = -bed(gen);
      area(j) = 100.0f;
      depth(j) = 3.5f;
      lim(j) = 0.5f;
    }
    zb = zb0;
  }
  int n;
  Array1<int> cells;
  Array1<real> zb, zb0, area, depth, lim;
  Array1<double> d, d0;
  Array1<real> rd, rd0, key;
  Array1<int> perm;
};

constexpr int kCells = 1000 * 1000;

void rate(benchmark::State& state) {
  const double updates = static_cast<double>(kCells) * static_cast<double>(state.iterations());
  state.counters["cell_updates_per_s"] = benchmark::Counter(updates, benchmark::Counter::kIsRate);
}

void BM_DredgeAvailVolume(benchmark::State& state) {
  Area a(kCells);
  for (auto _ : state) benchmark::DoNotOptimize(dredge_avail_volume(a.cells, a.depth, a.zb, a.area, 1, a.n));
  rate(state);
}

void BM_DredgeRemoveShallow(benchmark::State& state) {
  Area a(kCells);
  for (auto _ : state) {
    a.zb = a.zb0;
    benchmark::DoNotOptimize(dredge_remove_shallow(a.cells, a.zb, a.area, a.n, 5.0e7f, a.d, a.d0, a.perm));
  }
  rate(state);
}

void BM_DredgeRemoveCell(benchmark::State& state) {
  Area a(kCells);
  for (auto _ : state) {
    a.zb = a.zb0;
    int last = 0;
    benchmark::DoNotOptimize(dredge_remove_cell(a.cells, a.depth, a.zb, a.area, a.n, 1, 1.0e9f, last));
  }
  rate(state);
}

void BM_DredgePlaceUniform(benchmark::State& state) {
  Area a(kCells);
  for (auto _ : state) {
    a.zb = a.zb0;
    benchmark::DoNotOptimize(
        dredge_place_uniform(a.cells, a.lim, a.zb, a.area, a.n, 5.0e7f, a.rd, a.rd0, a.key, a.perm));
  }
  rate(state);
}

}  // namespace

BENCHMARK(BM_DredgeAvailVolume)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DredgeRemoveShallow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DredgeRemoveCell)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DredgePlaceUniform)->Unit(benchmark::kMillisecond);
