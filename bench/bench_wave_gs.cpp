// The relaxation sweeps of one wind-sea column: 250 rows x 35 bins, the spectrum entering at the
// first row, strong couplings to the bins either side (direction spreading and turning) and to
// the row below, a weak one to the row above, and a diagonal near 1, so that the sweeps need
// some thirty iterations as in a wind-sea march (a swell column needs about ten). Each iteration
// solves the same system from its start. Reports unknown updates per second (items_per_second:
// unknowns x sweeps) and the sweeps made.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "wave/wave_col_solve.hpp"

namespace {

using namespace tav;

void BM_WaveGsWindSea(benchmark::State& st) {
  constexpr int nr = 250, nb = 35, n = nr * nb;
  std::vector<real> amat(5 * n), rhs(n), x(n);
  std::vector<int> aidx(5 * n), mask(n);
  const View2<real> a(amat.data(), 1, 5, 1, n);
  const View2<int> idx(aidx.data(), 1, 5, 1, n);
  for (int m = 1; m <= n; ++m) {
    const int l = (m - 1) / nb + 1, b = (m - 1) % nb + 1;
    const int link[5] = {m, l > 1 ? m - nb : 0, l < nr ? m + nb : 0, b > 1 ? m - 1 : 0, b < nb ? m + 1 : 0};
    const real coef[5] = {1.0f + 0.05f * std::sin(0.1f * static_cast<real>(m)), -0.4f, -0.02f,
                          -0.22f - 0.02f * std::cos(0.3f * static_cast<real>(m)), -0.22f};
    for (int k = 1; k <= 5; ++k) {
      idx(k, m) = link[k - 1];
      a(k, m) = link[k - 1] > 0 ? coef[k - 1] : 0.0f;
    }
    const real spec = std::exp(-0.02f * static_cast<real>((b - 18) * (b - 18)));
    rhs[m - 1] = l == 1 ? spec : 1e-3f * spec;
  }
  const WaveSystemView sys{a, idx, View1<const real>(rhs.data(), 1, n), View1<real>(x.data(), 1, n),
                           View1<int>(mask.data(), 1, n)};
  const WaveSolveLimits lim = wave_gs_limits(10.0f);
  int64_t updates = 0;
  int sweeps = 0;
  for (auto _ : st) {
    const WaveSolveResult r = wave_gs_kernel(WaveGsKind::kGsr, sys, n, nb, lim);
    if (r.status != 0) st.SkipWithError("the column solve failed");
    sweeps = r.iters;
    updates += static_cast<int64_t>(n) * r.iters;
    benchmark::DoNotOptimize(x.data());
  }
  st.SetItemsProcessed(updates);
  st.counters["sweeps"] = sweeps;
}
BENCHMARK(BM_WaveGsWindSea)->Unit(benchmark::kMillisecond);

}  // namespace
