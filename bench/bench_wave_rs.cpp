// Radiation stresses and wave forcing of the wave model. Stresses: one column of 250 rows with
// 25 frequencies and 35 direction bins, reporting stress terms (cell x frequency x bin) per
// second, with wavenumbers the same in every direction bin (no current) and different per bin
// (current). Forcing: derivatives and land-limited forcing over a 500 x 500 plane of a beach
// with land in its last columns, reporting cell-updates per second.
#include <benchmark/benchmark.h>

#include <cmath>

#include "base/array.hpp"
#include "wave/wave_rs.hpp"

namespace {

using namespace tav;

constexpr int kRows = 250, kFreq = 25, kDir = 35, kN = 500;

struct Column {
  Array2<real> dep{1, kRows}, sxx{1, kRows}, sxy{1, kRows}, syy{1, kRows};
  Array3<real> spec{kRows, kFreq, kDir}, kcell{kRows, kFreq, kDir};
  Array1<real> cosd{kDir}, sind{kDir};
  explicit Column(bool current) {
    for (int b = 1; b <= kDir; ++b) {
      const real th = -1.5f + 3.0f * static_cast<real>(b) / kDir;
      cosd(b) = std::cos(th);
      sind(b) = std::sin(th);
    }
    for (int j = 1; j <= kRows; ++j) {
      dep(1, j) = 2.0f + 0.02f * static_cast<real>(j);
      for (int f = 1; f <= kFreq; ++f)
        for (int b = 1; b <= kDir; ++b) {
          spec(j, f, b) = 0.001f;
          kcell(j, f, b) = 0.01f * static_cast<real>(f) * (current ? 1.0f + 0.001f * static_cast<real>(b) : 1.0f);
        }
    }
  }
};

void BM_WaveRadStressColumn(benchmark::State& st) {
  static Column still(false), moving(true);
  Column& c = st.range(0) == 0 ? still : moving;
  for (auto _ : st) {
    wave_rs_column(1, 1, kRows, kFreq, 1, kDir, 9.806f, false, c.dep, c.spec, c.kcell, c.cosd, c.sind, c.sxx,
                   c.sxy, c.syy);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(static_cast<int64_t>(st.iterations()) * (kRows - 2) * kFreq * kDir);
}
BENCHMARK(BM_WaveRadStressColumn)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

struct Plane {
  Array1<real> dx{kN}, dy{kN};
  Array2<real> dep{kN, kN}, sxx{kN, kN}, sxy{kN, kN}, syy{kN, kN}, a{kN, kN}, b{kN, kN}, c{kN, kN}, d{kN, kN},
      fx{kN, kN}, fy{kN, kN};
  Plane() {
    dx.fill(10.0f);
    dy.fill(10.0f);
    for (int j = 1; j <= kN; ++j)
      for (int i = 1; i <= kN; ++i) {
        dep(i, j) = 8.0f - 9.0f * static_cast<real>(i) / kN;  // land beyond column 444
        sxx(i, j) = 1.0f + 0.01f * static_cast<real>(i) + 0.1f * std::sin(0.05f * static_cast<real>(j));
        sxy(i, j) = 0.1f * std::cos(0.03f * static_cast<real>(i + j));
        syy(i, j) = 0.5f + 0.001f * static_cast<real>(j);
      }
  }
};

void BM_WaveForce(benchmark::State& st) {
  static Plane p;
  for (auto _ : st) {
    wave_force_gradients(kN, kN, p.dx, p.dy, p.sxx, p.sxy, p.syy, p.a, p.b, p.c, p.d);
    wave_force_cells(kN, kN, false, p.dx, p.dy, p.dep, p.a, p.b, p.c, p.d, p.fx, p.fy);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(static_cast<int64_t>(st.iterations()) * kN * kN);
}
BENCHMARK(BM_WaveForce)->Unit(benchmark::kMillisecond);

}  // namespace
