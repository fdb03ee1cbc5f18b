// Dispersion with currents, the innermost call of the wave march (every row, frequency and bin of
// every column, twice more per bin in the source terms): 1000 x 1000 cells of a beach from 20 m
// to 0.5 m with a current that follows, crosses or opposes the wave. Reports cell-updates per
// second (items_per_second).
#include <benchmark/benchmark.h>

#include <cmath>

#include "base/array.hpp"
#include "wave/wave_disp.hpp"

namespace {

using namespace tav;

constexpr int kN = 1000;

struct Field {
  Array2<real> h{kN, kN}, u{kN, kN}, v{kN, kN}, k{kN, kN};
  Field() {
    for (int j = 1; j <= kN; ++j)
      for (int i = 1; i <= kN; ++i) {
        h(i, j) = 20.0f - 19.5f * static_cast<real>(i) / kN;
        u(i, j) = 1.2f * std::sin(0.013f * static_cast<real>(i + 3 * j));  // following and opposing
        v(i, j) = 0.8f * std::cos(0.007f * static_cast<real>(j));
      }
  }
};

void BM_WaveDispersionCurrent(benchmark::State& st) {
  static Field fld;
  View2<const real> h(fld.h), u(fld.u), v(fld.v);
  View2<real> kout(fld.k);
  const real omega = 6.2831855f / 10.0f;
  for (auto _ : st) {
    for (int j = 1; j <= kN; ++j)
      for (int i = 1; i <= kN; ++i) {
        real c, cg, sigma, k;
        dispersion_current(0.2f, h(i, j), u(i, j), v(i, j), omega, c, cg, sigma, k);
        kout(i, j) = k + 1e-3f * cg;
      }
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(static_cast<int64_t>(st.iterations()) * kN * kN);
}
BENCHMARK(BM_WaveDispersionCurrent)->Unit(benchmark::kMillisecond);

}  // namespace
