// Cross-grid interpolation: the one-off build of both flow-wave stencil sets for a 1000 x 1000
// wave grid over a 500 x 500-cell flow grid, and the per-transfer appliers (flow to wave, wave
// to flow, wind grid to cells). The appliers report point-updates per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "common/diag.hpp"
#include "grid/grid_build.hpp"
#include "grid/grid_cards.hpp"
#include "grid/grid_init.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_apply.hpp"
#include "input/interp_coef_wave.hpp"
#include "input/interp_wind.hpp"

namespace {

using namespace tav;

// A 500 x 500 flow grid of 10 m cells, rotated by 20 degrees, and a 1000 x 1000 wave grid of
// 5.5 m cells with azimuth 15 degrees laid over it (part of it outside the flow grid).
struct Setup {
  Array1<real> xc, yc, dx, dy;
  WaveGridDesc w;
  Array3<int> idx;
  Array3<real> wgt;
  Array2<int> ij;
  Array2<real> ww;
  Array1<int> on_string;

  Setup() {
    // Starts from fresh global grid state, so nothing set by earlier code in the process carries
    // over into this grid.
    grid = GridVars();
    grid_default();
    grid.settings.type = 0;
    grid.settings.angle = 20.0f;
    const int n = 500;
    grid.ni = n;
    grid.nj = n;
    grid.ncellsfull = n * n;
    grid.coordsi.resize(n);
    grid.coordsj.resize(n);
    // Coordinates run from 10 to 5000 in steps of 10, the same along both axes.
    for (int i = 1; i <= n; ++i) grid.coordsi(i) = grid.coordsj(i) = 10.0f * static_cast<real>(i);
    grid.depthfull.resize(grid.ncellsfull);
    grid.celltypes.resize(grid.ncellsfull);
    grid.depthfull.fill(3.0f);
    grid.celltypes.fill(1);
    grid_build_active();
    grid_init();
    const int m = 1000;
    xc.resize(m);
    yc.resize(m);
    dx.resize(m);
    dy.resize(m);
    for (int i = 1; i <= m; ++i) {
      // Points sit at the middle of their 5.5 m cells: 2.75 for i = 1, 8.25 for i = 2, up to
      // 5497.25 for i = 1000.
      xc(i) = yc(i) = 5.5f * (static_cast<real>(i) - 0.5f);
      dx(i) = dy(i) = 5.5f;
    }
    w = {m, m, -300.0f, -200.0f, 15.0f, xc, yc, dx, dy};
    // One entry per flow cell, so it is sized only after the grid has been built and grid.ncells
    // is known.
    on_string.resize(grid.ncells);
  }
};

// The function-local static is built on the first call and then shared, which keeps the grid
// set-up out of the timed loops and lets one case reuse the stencils another has computed.
Setup& setup() {
  static Setup s;
  return s;
}

// Progress lines of the builders go nowhere.
struct QuietConsole {
  QuietConsole() { diag.console = std::fopen("/dev/null", "w"); }
  // Clears the pointer after closing the stream, so that diag.console does not keep pointing at a
  // closed file once the builder calls are over.
  ~QuietConsole() {
    std::fclose(diag.console);
    diag.console = nullptr;
  }
};

// Times both directions together and leaves the stencils in the shared Setup, where the two
// applier cases find them.
void BM_InterpBuildFlowWave(benchmark::State& st) {
  Setup& s = setup();
  QuietConsole q;
  for (auto _ : st) {
    interp_coef_f2w(interp_cart_desc(grid), s.w, 30.0f, s.on_string, s.idx, s.wgt);
    interp_coef_w2f(s.w, interp_cart_desc(grid), 30.0f, s.ij, s.ww);
    benchmark::DoNotOptimize(s.idx.data());
  }
  // One item is one target point of either build: 1000 x 1000 wave points plus ncellsD flow
  // points.
  st.SetItemsProcessed(st.iterations() * (static_cast<long>(s.w.ni) * s.w.nj + grid.ncellsD));
}
BENCHMARK(BM_InterpBuildFlowWave)->Unit(benchmark::kSecond)->Iterations(1);

void BM_InterpFlowToWave(benchmark::State& st) {
  Setup& s = setup();
  // Under a benchmark filter the build case may not have run, so the stencils are then made here,
  // ahead of the timed loop.
  if (!s.idx.allocated()) {
    QuietConsole q;
    interp_coef_f2w(interp_cart_desc(grid), s.w, 30.0f, s.on_string, s.idx, s.wgt);
  }
  Array1<real> v(grid.ncellsD);
  Array1<int> iwet(grid.ncellsD);
  for (int c = 1; c <= grid.ncellsD; ++c) {
    v(c) = 0.01f * static_cast<real>(c % 997);
    // Every thirteenth source point (13, 26, ...) is flagged 0, so that the applier meets both
    // flag values throughout the grid.
    iwet(c) = c % 13 != 0;
  }
  Array2<real> t(s.w.ni, s.w.nj);
  const int mode = static_cast<int>(st.range(0));
  for (auto _ : st) {
    interp_scal_apply(v, iwet, interp_point_view(s.idx), interp_point_view(s.wgt), t, -999.0f, mode);
    benchmark::DoNotOptimize(t.data());
  }
  st.SetItemsProcessed(st.iterations() * static_cast<long>(s.w.ni) * s.w.nj);
}
BENCHMARK(BM_InterpFlowToWave)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_InterpWaveToFlow(benchmark::State& st) {
  Setup& s = setup();
  if (!s.ij.allocated()) {
    QuietConsole q;
    interp_coef_w2f(s.w, interp_cart_desc(grid), 30.0f, s.ij, s.ww);
  }
  Array2<real> v(s.w.ni, s.w.nj), u(s.w.ni, s.w.nj);
  Array2<int> mask(s.w.ni, s.w.nj);
  for (int j = 1; j <= s.w.nj; ++j)
    for (int i = 1; i <= s.w.ni; ++i) {
      v(i, j) = 0.001f * static_cast<real>(i + j);
      u(i, j) = -v(i, j);
      // Masks out one point in 17 along each row, shifted from row to row: i = 1, j = 10 and i =
      // 2, j = 3 both give 17 and so 0.
      mask(i, j) = (i * 7 + j) % 17 != 0;
    }
  Array1<real> tu(grid.ncellsD), tv(grid.ncellsD);
  for (auto _ : st) {
    interp_vec_ext(u, v, mask, s.ij, s.ww, grid.ncellsD, tu, tv, -999.0f, 2);
    benchmark::DoNotOptimize(tu.data());
  }
  // A flow point counts once although both vector components are computed for it.
  st.SetItemsProcessed(st.iterations() * grid.ncellsD);
}
BENCHMARK(BM_InterpWaveToFlow)->Unit(benchmark::kMillisecond);

// Wind components from a 200 x 200 wind grid to 1000 x 1000 cells with synthetic records.
void BM_InterpWindBilinear(benchmark::State& st) {
  const int nw = 200, np = 1000 * 1000;
  Array2<real> fx(nw, nw), fy(nw, nw);
  for (int j = 1; j <= nw; ++j)
    for (int i = 1; i <= nw; ++i) {
      // Some entries of fx, such as i = 1, j = 30, get -999, which lies outside the -100 to 100
      // range passed to the kernel; fy keeps ordinary values there.
      fx(i, j) = (i + j) % 31 == 0 ? -999.0f : 5.0f + 0.01f * static_cast<real>(i);
      fy(i, j) = -3.0f + 0.01f * static_cast<real>(j);
    }
  Array2<int> ij(2, np);
  Array2<real> w(4, np);
  for (int p = 1; p <= np; ++p) {
    // The modulus nw - 1 keeps both indices within 1 to 199, so that the next row or column, at
    // most 200, still exists.
    ij(1, p) = 1 + (p / 1000) % (nw - 1);
    ij(2, p) = 1 + (p % 1000) % (nw - 1);
    const real a = 0.001f * static_cast<real>(p % 997), b = 0.001f * static_cast<real>(p % 991);
    // The four products are bilinear weights and sum to 1 for any a and b; p = 500 gives a = b =
    // 0.5 and four weights of 0.25.
    w(1, p) = (1 - a) * (1 - b);
    w(2, p) = (1 - a) * b;
    w(3, p) = (1 - b) * a;
    w(4, p) = a * b;
  }
  Array1<real> ox(np), oy(np);
  for (auto _ : st) {
    interp_bilin_vec(np, ij, w, -999.0f, -100.0f, 100.0f, 0.0f, fx, fy, ox, oy);
    benchmark::DoNotOptimize(ox.data());
  }
  st.SetItemsProcessed(st.iterations() * np);
}
BENCHMARK(BM_InterpWindBilinear)->Unit(benchmark::kMillisecond);

}  // namespace
