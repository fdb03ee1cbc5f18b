// Morphology kernels of the sediment step on Cartesian connectivity built here (faces 1 north,
// 2 east, 3 south, 4 west; one shared ghost behind the outer faces): avalanching of a steep bank
// on 200 x 200 cells in face passes per second (items: passes), and the wave-induced transport
// term and dry-cell erosion on 1000 x 1000 cells in cell-updates per second.
#include <benchmark/benchmark.h>

#include <string>

#include <cmath>
#include <cstdio>

#include "base/array.hpp"
#include "common/diag.hpp"
#include "sediment/sed_aval.hpp"
#include "sediment/sed_dryero.hpp"
#include "sediment/sed_wave_term.hpp"

namespace {

using namespace tav;

struct Cart {
  int nx, ny, ncells, ncellsD;
  Array2<int> c2c, kback;
  Array1<int> ncface, idsimple, nfuniq;
  Array2<int> kfuniq;
  Array2<real> dcc, ds, fnx, fny, wf;
  Array1<real> areap, dx, dy;
  Cart(int nx_, int ny_) : nx(nx_), ny(ny_), ncells(nx_ * ny_), ncellsD(nx_ * ny_ + 1) {
    c2c.resize(4, ncellsD);
    kback.resize(4, ncellsD);
    kfuniq.resize(4, ncellsD);
    dcc.resize(4, ncellsD);
    ds.resize(4, ncellsD);
    fnx.resize(4, ncellsD);
    fny.resize(4, ncellsD);
    wf.resize(4, ncellsD);
    for (auto* a : {&ncface, &idsimple, &nfuniq}) a->resize(ncellsD);
    for (auto* a : {&areap, &dx, &dy}) a->resize(ncellsD);
    c2c.fill(ncellsD);
    kback.fill(1);
    ncface.fill(4);
    nfuniq.fill(0);
    dcc.fill(1.0f);
    ds.fill(1.0f);
    wf.fill(0.5f);
    areap.fill(1.0f);
    dx.fill(1.0f);
    dy.fill(1.0f);
    const int dcol[5] = {0, 0, 1, 0, -1}, drow[5] = {0, 1, 0, -1, 0};
    for (int r = 1; r <= ny; ++r)
      for (int c = 1; c <= nx; ++c) {
        const int i = (r - 1) * nx + c;
        idsimple(i) = i;
        for (int f = 1; f <= 4; ++f) {
          fnx(f, i) = static_cast<real>(dcol[f]);
          fny(f, i) = static_cast<real>(drow[f]);
          const int cc = c + dcol[f], rr = r + drow[f];
          if (cc >= 1 && cc <= nx && rr >= 1 && rr <= ny) {
            c2c(f, i) = (rr - 1) * nx + cc;
            kback(f, i) = f > 2 ? f - 2 : f + 2;
          }
        }
      }
  }
};

// Messages of the kernels go nowhere during the timing.
// The log too: a case before this one may have left its name pointing into a removed folder.
struct Quiet {
  std::FILE* f = std::fopen("/dev/null", "w");
  std::string file = diag.file;
  Quiet() {
    diag.console = f;
    diag.file = "/dev/null";
  }
  ~Quiet() {
    diag.console = nullptr;
    diag.file = file;
    std::fclose(f);
  }
};

void BM_SedAvalanche(benchmark::State& state) {
  constexpr int n = 200, maxit = 50;
  Cart g(n, n);
  Array1<real> zb0(g.ncellsD), zb(g.ncellsD), dzb(g.ncellsD), hard(g.ncellsD);
  Array2<real> dzbk;
  Array3<real> pbk;
  hard.fill(-100.0f);
  for (int i = 1; i <= g.ncellsD; ++i) zb0(i) = ((i - 1) % n) < n / 2 ? 5.0f : 0.0f;  // a 5 m bank
  SedAvalGrid ag;
  ag.ncells = g.ncells;
  ag.cell2cell = g.c2c;
  ag.ncface = g.ncface;
  ag.kback = g.kback;
  ag.dcc = g.dcc;
  ag.areap = g.areap;
  ag.dx = g.dx;
  ag.dy = g.dy;
  ag.idsimple = g.idsimple;
  ag.nsimple = g.ncells;
  ag.kfuniq = g.kfuniq;
  ag.nfuniq = g.nfuniq;
  Quiet q;
  long passes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 1; i <= g.ncellsD; ++i) zb(i) = zb0(i);
    dzb.fill(0.0f);
    state.ResumeTiming();
    const SedAvalResult r = sed_avalanche(ag, zb, dzb, dzbk, pbk, hard, 1, 4, 0.62487f, 0.1f, maxit);
    passes += r.passes;
    benchmark::DoNotOptimize(zb.data());
  }
  state.SetItemsProcessed(passes);
}
BENCHMARK(BM_SedAvalanche)->Unit(benchmark::kMillisecond);

void BM_SedWaveTerm(benchmark::State& state) {
  constexpr int n = 1000;
  Cart g(n, n);
  const int nd = g.ncellsD;
  Array3<real> pbk(nd, 1, 1);
  Array2<real> qwave(nd, 1), ctk(nd, 1), qwon(nd, 1), facf(4, nd), sb(nd, 1);
  Array1<real> wx(nd), wy(nd), zb(nd), hard(nd);
  Array1<int> iwet(nd), none;
  pbk.fill(0.5f);
  ctk.fill(0.0f);
  sb.fill(0.0f);
  hard.fill(-10.0f);
  iwet.fill(1);
  iwet(nd) = 0;
  for (int i = 1; i <= nd; ++i) {
    const real t = static_cast<real>(i % 977);
    qwave(i, 1) = 1e-4f * (1.0f + 0.1f * std::sin(t));
    wx(i) = std::cos(0.01f * t);
    wy(i) = std::sin(0.01f * t);
    zb(i) = -1.0f;
  }
  SedWaveGrid wg;
  wg.ncells = g.ncells;
  wg.cell2cell = g.c2c;
  wg.ncface = g.ncface;
  wg.kback = g.kback;
  wg.ds = g.ds;
  wg.fnx = g.fnx;
  wg.fny = g.fny;
  wg.interp_wf = g.wf;
  wg.areap = g.areap;
  for (auto _ : state) {
    sed_wave_transport(wg, 1, pbk, qwave, wx, wy, iwet, zb, hard, ctk, View2<const real>(), qwon, facf, sb);
    benchmark::DoNotOptimize(sb.data());
  }
  state.SetItemsProcessed(state.iterations() * g.ncells);
}
BENCHMARK(BM_SedWaveTerm)->Unit(benchmark::kMillisecond);

// A channel along x in the middle third of the rows, dry banks 1 m above on either side.
void BM_SedDryErosion(benchmark::State& state) {
  constexpr int n = 1000;
  Cart g(n, n);
  const int nd = g.ncellsD;
  Array1<real> zb(nd), zb1(nd), dzb(nd), dzb0(nd);
  Array1<int> iwet(nd);
  Array2<real> dzbk;
  Array3<real> pbk;
  for (int i = 1; i <= nd; ++i) {
    const int r = (i - 1) / n + 1;
    const bool wet = r > n / 3 && r <= 2 * n / 3;
    iwet(i) = wet ? 1 : 0;
    zb1(i) = wet ? 0.0f : 1.0f;
    dzb0(i) = wet ? -0.01f : 0.0f;
  }
  Quiet q;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 1; i <= nd; ++i) {
      dzb(i) = dzb0(i);
      zb(i) = zb1(i) + dzb(i);
    }
    state.ResumeTiming();
    sed_dry_erosion(g.ncells, nd, g.c2c, g.ncface, g.dcc, g.areap, iwet, dzb, zb, zb1, dzbk, pbk, 1, 0.5f, 0.2f, 0.5f);
    benchmark::DoNotOptimize(dzb.data());
  }
  state.SetItemsProcessed(state.iterations() * g.ncells);
}
BENCHMARK(BM_SedDryErosion)->Unit(benchmark::kMillisecond);

}  // namespace
