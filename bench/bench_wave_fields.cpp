// Per-spectrum kernels of the wave model's working grid on 1000 x 1000 cells of a beach that
// rises from 8 m at the seaward column to 2 m above the water at the far column, with a wind and
// friction field: depth clean-up, friction by depth, wind statistics, node depths, cell types, the
// second opposition rule and the water level of the input grid. Each case reports cell-updates
// per second (items_per_second).
#include <benchmark/benchmark.h>

#include <cmath>

#include "base/array.hpp"
#include "wave/wave_celltype.hpp"
#include "wave/wave_fields.hpp"
#include "wave/wave_inputs.hpp"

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

// The second opposition rule over the beach with an alongshore current stronger than the
// cross-shore one: every cell tests its slope, a steep part turns its current.
void BM_WaveOpposeSteep(benchmark::State& st) {
  Beach& b = beach();
  static Array1<real> dx(kN);
  static Array2<real> cu(kN, kN), cv(kN, kN), nu(kN + 1, kN + 1), nv(kN + 1, kN + 1);
  dx.fill(10.0f);
  cv.fill(0.3f);
  nv.fill(0.3f);
  for (auto _ : st) {
    cu.fill(0.1f);
    wave_oppose_steep(kN, kN, 0.1f, 1.0f, dx, b.d, cv, nv, cu, nu);
    benchmark::ClobberMemory();
  }
  done(st);
}
BENCHMARK(BM_WaveOpposeSteep)->Unit(benchmark::kMillisecond);

// Water level of the input grid: gaps along J filled, edge rows, missing levels to zero, and the
// level added to the depths.
void BM_WaveEtaFill(benchmark::State& st) {
  static Array2<real> eta(kN, kN), dep(kN, kN);
  for (auto _ : st) {
    st.PauseTiming();
    for (int j = 1; j <= kN; ++j)
      for (int i = 1; i <= kN; ++i) {
        eta(i, j) = (i + j) % 7 == 0 ? 999.0f : 0.2f;
        dep(i, j) = 5.0f;
      }
    st.ResumeTiming();
    wave_eta_fill(kN, kN, eta, dep);
    benchmark::ClobberMemory();
  }
  done(st);
}
BENCHMARK(BM_WaveEtaFill)->Unit(benchmark::kMillisecond);

}  // namespace
