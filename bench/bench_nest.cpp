// Nested boundaries: the interpolation of a parent step to the boundary entries (four-point
// stencils into a 1000 x 1000 parent) and a whole step of a level boundary (time weights and
// gap test), for a string of 4000 entries, the perimeter of a 1000 x 1000 child. Entries per
// second.
#include <benchmark/benchmark.h>

#include "boundary/bnd_nest.hpp"

namespace {

using namespace tav;

constexpr int kParent = 1000;  // parent cells along each side
constexpr int kEntries = 4000;

struct Case {
  Case() : idx(5, kEntries), wgt(4, kEntries), par(kParent * kParent, 3), out(kEntries) {
    for (int c = 1; c <= kParent * kParent; ++c)
      for (int s = 1; s <= 3; ++s) par(c, s) = 0.001f * static_cast<real>(c % 977) + static_cast<real>(s);
    // Entries spread over the parent, each on a bilinear block of four cells.
    for (int j = 1; j <= kEntries; ++j) {
      const int sw = 1 + (j * 2477) % (kParent * (kParent - 1) - 1);
      idx(1, j) = 4;
      idx(2, j) = sw;
      idx(3, j) = sw + 1;
      idx(4, j) = sw + 1 + kParent;
      idx(5, j) = sw + kParent;
      for (int k = 1; k <= 4; ++k) wgt(k, j) = 0.25f;
    }
  }
  NestStencil stencil() { return {kEntries, idx, wgt}; }
  Array2<int> idx;
  Array2<real> wgt;
  Array2<real> par;
  Array1<real> out;
};

void BM_NestInterpSpace(benchmark::State& state) {
  Case c;
  const NestStencil st = c.stencil();
  for (auto _ : state) {
    nest_interp_space(st, c.par, 2, -999.0f, c.out);
    benchmark::DoNotOptimize(c.out.data());
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_NestInterpSpace);

// One step of a level boundary between parent steps: no new parent step, time weights over the
// held levels, gap test along the string.
void BM_NestWseStep(benchmark::State& state) {
  Case c;
  const NestStencil st = c.stencil();
  Array1<real> ptimes(3), times(3), wse(kEntries);
  for (int s = 1; s <= 3; ++s) ptimes(s) = static_cast<real>(s - 1);
  Array2<real> lev(kEntries, 3);
  Array1<int> cells(kEntries), iwet(kEntries);
  for (int j = 1; j <= kEntries; ++j) {
    cells(j) = j;
    iwet(j) = 1;
  }
  bool filled = false;
  nest_wse_interp(ptimes, c.par, st, 2, times, lev, filled, {}, cells, iwet, 0.5f, wse);
  for (auto _ : state) {
    nest_wse_interp(ptimes, c.par, st, 2, times, lev, filled, {}, cells, iwet, 0.75f, wse);
    benchmark::DoNotOptimize(wse.data());
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_NestWseStep);

}  // namespace
