// The preconditioner's substitutions from the two layouts of the incomplete LU factor: the row
// storage of the factorisation (lower and upper part of each row side by side, full column
// indices, row pointers) and the substitution streams (each sweep one stream of values and 16-bit
// column offsets). A 500 x 500 pressure-correction-like five-point system under the fill limit
// of GMRES (8); one substitution pair x = (LU)^-1 y per iteration, and the same through the
// scaled form that GMRES calls. Counters: unknowns per second and the factor bytes per unknown
// that one substitution pair reads.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "numerics/solv.hpp"

namespace {

using tav::Array1;
using tav::Array2;
using tav::real;

constexpr int kN = 500;  // cells per side

// Storage term A/(g dt) of 10 m cells at dt 60 s on the diagonal and face coefficients of a
// smoothly varying depth, walls all round (ghosts with zero coefficients), a random y.
struct Factorised {
  int n = kN * kN;
  Array1<int> ncface;
  Array2<int> cell2cell;
  Array2<real> acoef;
  Array1<real> ap, y;

  Factorised() {
    const int nd = n + 4 * kN;
    ncface.resize(nd);
    cell2cell.resize(4, nd);
    acoef.resize(4, nd);
    ap.resize(n);
    y.resize(n);
    auto id = [](int i, int j) { return i + (j - 1) * kN; };
    const int di[5] = {0, 0, 1, 0, -1}, dj[5] = {0, 1, 0, -1, 0};
    int ghost = n;
    unsigned seed = 12345u;
    for (int j = 1; j <= kN; ++j)
      for (int i = 1; i <= kN; ++i) {
        const int c = id(i, j);
        ncface(c) = 4;
        real sum = 0.0f;
        for (int k = 1; k <= 4; ++k) {
          const int ii = i + di[k], jj = j + dj[k];
          const bool inside = ii >= 1 && ii <= kN && jj >= 1 && jj <= kN;
          const int nb = inside ? id(ii, jj) : ++ghost;
          if (!inside) ncface(nb) = 1, cell2cell(1, nb) = c;
          cell2cell(k, c) = nb;
          acoef(k, c) = inside ? 60.0f * (2.0f + std::sin(0.02f * i) * std::cos(0.03f * j)) : 0.0f;
          sum += acoef(k, c);
        }
        ap(c) = sum + 100.0f / (9.81f * 60.0f);
        seed = seed * 1664525u + 1013904223u;
        y(c) = static_cast<real>(seed >> 8) / 16777216.0f - 0.5f;
      }
  }

  // A fresh solver module holding the factor of this matrix under the fill limit 8.
  void factorise() const {
    tav::solv = tav::SolverVars();
    tav::solv_default();
    tav::solv.lfil = 8;
    const tav::SolvConn c{n, ncface.size(), ncface, cell2cell};
    tav::solv_csr_pattern(c);
    tav::solv_csr_fill(c, acoef, ap);
    tav::solv_ilutp(n);
  }
};

const Factorised& system() {
  static const Factorised s;
  return s;
}

// Factor bytes read by one substitution pair: from the streams, values, offsets, row counts and
// inverse pivots; from the row storage, values, columns, both row pointers and inverse pivots
// (each sweep crosses the lines of the other sweep's half as well; not counted).
double factor_bytes(bool streams, int n) {
  const tav::SolverWork& w = tav::solv.work;
  const double entries = w.jlu(n + 1) - w.jlu(1);
  if (streams) return (entries * (sizeof(real) + sizeof(std::int16_t)) + n * (2.0 + sizeof(real))) / n;
  return (entries * (sizeof(real) + sizeof(int)) + n * (2.0 * sizeof(int) + sizeof(real))) / n;
}

// range(0): 0 row storage, 1 streams; range(1): 0 plain, 1 scaled (as GMRES calls it).
void BM_SubstituteLayout(benchmark::State& state) {
  const Factorised& s = system();
  s.factorise();
  const bool streams = state.range(0) == 1, scaled = state.range(1) == 1;
  tav::solv.work.lu.ok = streams && tav::solv.work.lu.ok;
  Array1<real> x(s.n), v = s.y;
  for (auto _ : state) {
    if (scaled)
      tav::solv_lusol_scaled(s.n, 1.0f, v, x);
    else
      tav::solv_lusol(s.n, s.y, x);
    benchmark::DoNotOptimize(x.data());
  }
  state.counters["unknowns_per_s"] =
      benchmark::Counter(static_cast<double>(s.n), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["factor_bytes_per_unknown"] = factor_bytes(streams, s.n);
  state.counters["streams"] = tav::solv.work.lu.ok ? 1.0 : 0.0;
}

BENCHMARK(BM_SubstituteLayout)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
