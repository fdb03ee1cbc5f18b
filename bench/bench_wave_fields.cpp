// Per-spectrum kernels of the wave model's working grid on 1000 x 1000 cells of a beach that
// rises from 8 m at the seaward column to 2 m above the water at the far column, with a wind and
// friction field: depth clean-up, friction by depth, wind statistics, node depths and cell types.
// Each case reports cell-updates per second (items_per_second).
#include <benchmark/benchmark.h>

#include <cmath>

#include "base/array.hpp"
#include "wave/wave_celltype.hpp"
#include "wave/wave_fields.hpp"

namespace {

using namespace tav;

constexpr int kN = 1000;

struct Beach {
  Array2<real> d{kN, kN}, f{kN, kN}, wx{kN, kN}, wy{kN, kN}, node{kN + 1, kN + 1};
  Array2<int> type{kN, kN};
  Beach() {
    for (int j = 1; j <= kN; ++j)
      for (int i = 1; i <= kN; ++i) {
        // A beach with a shallow bar across it every 100 rows.
        d(i, j) = 8.0f - 10.0f * static_cast<real>(i) / kN + (j % 100 == 0 ? -1.0f : 0.0f);
        f(i, j) = 0.05f;
        wx(i, j) = 10.0f + std::sin(0.01f * static_cast<real>(i + j));
        wy(i, j) = 2.0f;
      }
  }
};

Beach& beach() {
  static Beach b;
  return b;
}

void done(benchmark::State& st) {
  st.SetItemsProcessed(static_cast<int64_t>(st.iterations()) * kN * kN);
}

void BM_WaveDepthCleanup(benchmark::State& st) {
  Beach& b = beach();
  for (auto _ : st) {
    wave_depth_cleanup(kN, kN, b.d);
    benchmark::ClobberMemory();
  }
  done(st);
}
BENCHMARK(BM_WaveDepthCleanup)->Unit(benchmark::kMillisecond);

void BM_WaveFrictionByDepth(benchmark::State& st) {
  Beach& b = beach();
  for (auto _ : st) {
    b.f.fill(0.05f);
    benchmark::DoNotOptimize(wave_fric_limits(kN, kN, st.range(0) == 1, b.d, b.f));
  }
  done(st);
}
BENCHMARK(BM_WaveFrictionByDepth)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WaveWindStats(benchmark::State& st) {
  Beach& b = beach();
  real mean = 0, wmax = 0, dir = 0;
  for (auto _ : st) {
    wave_wind_stats(kN, kN, b.wx, b.wy, mean, wmax, dir);
    benchmark::DoNotOptimize(mean);
  }
  done(st);
}
BENCHMARK(BM_WaveWindStats)->Unit(benchmark::kMillisecond);

void BM_WaveNodeDepths(benchmark::State& st) {
  Beach& b = beach();
  for (auto _ : st) {
    wave_node_values(kN, kN, 0.01f, b.d, b.node);
    benchmark::ClobberMemory();
  }
  done(st);
}
BENCHMARK(BM_WaveNodeDepths)->Unit(benchmark::kMillisecond);

void BM_WaveCellTypes(benchmark::State& st) {
  Beach& b = beach();
  for (auto _ : st) {
    wave_cell_types(kN, kN, b.d, b.type);
    benchmark::ClobberMemory();
  }
  done(st);
}
BENCHMARK(BM_WaveCellTypes)->Unit(benchmark::kMillisecond);

}  // namespace
