// The sediment formula library per step on 1000 x 1000 cells, in cell-updates per second: the
// hiding and exposure coefficients of every class of a five-class mixture whose fractions vary
// from cell to cell, by each formula (one update: all classes of one cell); the settling
// velocity of each cell's median grain and the total-load adaptation coefficient.
#include <benchmark/benchmark.h>

#include "base/array.hpp"
#include "sediment/sed_adapt.hpp"
#include "sediment/sed_hiding.hpp"

namespace {

using namespace tav;

void BM_SedHiding(benchmark::State& state) {
  const int formula = static_cast<int>(state.range(0));
  constexpr int n = 1000 * 1000, nsed = 5;
  Array1<real> diam(nsed), d50(n);
  Array2<real> frac(n, nsed), xi(n, nsed);
  for (int k = 1; k <= nsed; ++k) diam(k) = 0.0001f * static_cast<real>(1 << (k - 1));
  for (int i = 1; i <= n; ++i) {
    real sum = 0.0f;
    for (int k = 1; k <= nsed; ++k) sum += frac(i, k) = 1.0f + static_cast<real>((i * k) % 7);
    for (int k = 1; k <= nsed; ++k) frac(i, k) /= sum;
    d50(i) = 0.0003f + 0.0001f * static_cast<real>(i % 3);
  }
  for (auto _ : state) {
    sed_hiding(formula, n, nsed, diam, frac, d50, 0.6f, 0.01f, 100.0f, xi);
    benchmark::DoNotOptimize(xi.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
// 1 EGIAZAROFF, 2 PARKER, 3 WU, 4 ASHIDA_MICHIUE, 5 HAYASHI
BENCHMARK(BM_SedHiding)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);

// Settling velocity of the median grain (Soulsby), then the coefficient by a constant length
// (method 1) or by the longer of a depth-dependent bed length and an Armanini-di Silvio (5),
// Lin (6) or Gallappatti (7) suspended length (method 5).
void BM_SedAdapt(benchmark::State& state) {
  const int susp = static_cast<int>(state.range(0));
  constexpr int n = 1000 * 1000;
  Array1<real> h(n), uv(n), ustar(n), d50(n), dzb(n), fsus(n), ws(n), alphat(n), vltot(n), vlbed(n), vlsus(n);
  Array1<int> iwet(n);
  Array2<real> frac(n, 1);
  Array1<real> corey(1);
  for (int i = 1; i <= n; ++i) {
    h(i) = 0.5f + 0.001f * static_cast<real>(i % 3000);
    uv(i) = 0.1f + 0.0005f * static_cast<real>(i % 2000);
    ustar(i) = 0.05f * uv(i);
    d50(i) = 0.0002f + 0.00001f * static_cast<real>(i % 20);
    iwet(i) = i % 50 == 0 ? 0 : 1;
    fsus(i) = 0.5f;
  }
  SedAdaptSettings s;
  s.tot = susp == 1 ? 1 : 5;
  s.bed = 5;
  s.susp = susp;
  const SedAdaptFields f{h, uv, ustar, iwet, d50, dzb, fsus, ws};
  for (auto _ : state) {
    sed_adapt_fall(n, false, 1, 0.0f, 1.05e-6f, 24165.0f, d50, 1, frac, corey, ws);
    sed_adapt_total(n, s, f, alphat, vltot, vlbed, vlsus);
    benchmark::DoNotOptimize(alphat.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SedAdapt)->Arg(1)->DenseRange(5, 7)->Unit(benchmark::kMillisecond);

}  // namespace
