// The sediment formula library per step on 1000 x 1000 cells, in cell-updates per second: the
// hiding and exposure coefficients of every class of a five-class mixture whose fractions vary
// from cell to cell, by each formula (one update: all classes of one cell); the settling
// velocity of each cell's median grain and the total-load adaptation coefficient. The transport
// capacities of each formula on 100,000 cells of five classes, currents only and with waves, in
// capacity evaluations (cell and class) per second.
#include <benchmark/benchmark.h>

#include <cmath>

#include "base/array.hpp"
#include "sediment/sed_adapt.hpp"
#include "sediment/sed_capacity.hpp"
#include "sediment/sed_corr.hpp"
#include "sediment/sed_grain.hpp"
#include "sediment/sed_lundkemo.hpp"
#include "sediment/sed_hiding.hpp"
#include "sediment/sed_mixlay.hpp"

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
    sed_hiding(static_cast<SedHiding>(formula), n, nsed, diam, frac, d50, 0.6f, 0.01f, 100.0f, xi);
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
  s.tot = susp == 1 ? SedAdaptTotal::kConstantLength : SedAdaptTotal::kMaxBedSuspLength;
  s.bed = SedAdaptBed::kDepthDependant;
  s.susp = static_cast<SedAdaptSusp>(susp);
  const SedAdaptFields f{h, uv, ustar, iwet, d50, dzb, fsus, ws};
  for (auto _ : state) {
    sed_adapt_fall(n, false, SedFallForm::kSoulsby, 0.0f, 1.05e-6f, 24165.0f, d50, 1, frac, corey, ws);
    sed_adapt_total(n, s, f, alphat, vltot, vlbed, vlsus);
    benchmark::DoNotOptimize(alphat.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SedAdapt)->Arg(1)->DenseRange(5, 7)->Unit(benchmark::kMillisecond);

// Flow of 0.5 to 3.5 m at 0.1 to 1.1 m/s over sand of 0.15 to 0.35 mm; waves of 0.2 to 0.8 m/s
// orbital velocity and 6 to 10 s; five classes from 0.1 to 1.6 mm.
struct CapBench {
  static constexpr int n = 100000, nsed = 5;
  Array1<real> h{n}, uv{n}, u{n}, v{n}, taubm{n}, manning{n}, cfrict{n}, d50{n}, d90{n}, worb{n}, wper{n}, wang{n},
      wdiss{n}, whgt{n}, wlen{n}, ustar{n}, uelwc{n};
  Array1<int> iwet{n};
  Array1<real> diam{nsed}, dstar{nsed}, ws{nsed}, taucr{nsed};
  Array2<real> cap{n, nsed}, rsk{n, nsed}, eps{n, nsed}, cr{n, nsed}, qwave{n, nsed}, betas{n, nsed}, ub{n, nsed},
      btk{n, nsed};
  CapBench() {
    for (int i = 1; i <= n; ++i) {
      const real r = static_cast<real>(i % 1000) / 1000.0f;
      h(i) = 0.5f + 3.0f * r;
      uv(i) = u(i) = 0.1f + r;
      v(i) = 0.1f;
      taubm(i) = 1025.0f * 0.003f * uv(i) * uv(i);
      manning(i) = 0.02f;
      cfrict(i) = 0.003f;
      d50(i) = 0.00015f + 0.0002f * r;
      d90(i) = 1.5f * d50(i);
      worb(i) = 0.2f + 0.6f * r;
      wper(i) = 6.0f + 4.0f * r;
      wang(i) = 0.5f;
      wdiss(i) = 10.0f * r;
      whgt(i) = 0.2f + 0.5f * h(i) * r;
      wlen(i) = 9.81f * wper(i) * wper(i) / 6.2831853f * 0.5f;
      ustar(i) = std::sqrt(taubm(i) / 1025.0f);
      uelwc(i) = uv(i) + 0.5f * worb(i);
      iwet(i) = i % 50 == 0 ? 0 : 1;
    }
    for (int k = 1; k <= nsed; ++k) {
      diam(k) = 0.0001f * static_cast<real>(1 << (k - 1));
      dstar(k) = sed_dimless_diam(9.81f, 1.05e-6f, 2.586f, diam(k));
      ws(k) = sed_fall_soulsby(1.05e-6f, diam(k), dstar(k), 0.0f);
      taucr(k) = sed_shields_crit_soulsby(dstar(k)) * 1625.0f * 9.81f * diam(k);
    }
  }
};

// range 0: formula (2 VAN_RIJN, 3 WATANABE, 4 SOULSBY, 5 WU); range 1: waves.
void BM_SedCapacity(benchmark::State& state) {
  CapBench b;
  SedCapSettings s;
  s.formula = static_cast<SedCapForm>(state.range(0));
  s.waves = state.range(1) != 0;
  s.watanabe_k = 0.5f / (1025.0f * 9.81f);
  const SedCapFields f{b.h, b.uv, b.u, b.v, b.iwet, b.taubm, b.manning, b.cfrict, b.d50, b.d90, b.worb, b.worb, b.wper,
                       b.wang};
  const SedCapClasses c{b.nsed, b.diam, b.dstar, b.ws, b.taucr};
  for (auto _ : state) {
    sed_capacity(b.n, s, f, c, View2<const real>(), b.cap, b.rsk);
    benchmark::DoNotOptimize(b.cap.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * b.n * b.nsed);
}
BENCHMARK(BM_SedCapacity)->ArgsProduct({{2, 3, 4, 5}, {0, 1}})->Unit(benchmark::kMillisecond);

// range 0: 0 currents only, 1 waves, 2 waves with wave-induced transport (undertow, roller and
// asymmetry loads; the breaking fraction of a fit in Hrms/(0.78 h) stands in for the wave
// model's).
void BM_SedLundKemo(benchmark::State& state) {
  CapBench b;
  SedLkSettings s;
  s.waves = state.range(0) != 0;
  s.wave_on = state.range(0) == 2;
  s.break_prob = [](real h, real hrms, real /*l*/, real gamma, real& q) { q = sed_lk_breakfrac(h, hrms, gamma); };
  const SedLkFields f{b.h,     b.uv,    b.u,    b.v,    b.d50,  b.iwet, b.worb,
                      b.wper,  b.wang,  b.wdiss, b.whgt, b.whgt, b.wlen, b.worb};
  for (auto _ : state) {
    sed_cap_lundkemo(b.n, b.nsed, s, f, b.diam, b.dstar, b.ws, b.taucr, View2<const real>(), b.cap, b.rsk, b.eps,
                     b.cr, b.qwave);
    benchmark::DoNotOptimize(b.cap.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * b.n * b.nsed);
}
BENCHMARK(BM_SedLundKemo)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Total-load correction factors of every cell and class (range 0: 1 exponential, 2 Rouse
// shape), in evaluations (cell and class) per second; the table is built once outside the loop.
void BM_SedCorr(benchmark::State& state) {
  CapBench b;
  SedBetasTable tab;
  sed_betas_build(static_cast<SedProfile>(state.range(0)), tab);
  for (int i = 1; i <= b.n; ++i)
    for (int k = 1; k <= b.nsed; ++k) {
      b.eps(i, k) = 0.001f + 0.01f * b.h(i) * b.uv(i);
      b.rsk(i, k) = 0.2f * static_cast<real>(k);
    }
  const SedCorrFields f{b.h, b.uv, b.iwet, b.ustar, b.taubm, b.manning, b.cfrict, b.uelwc, b.d50};
  const SedCorrClasses c{b.nsed, b.diam, b.ws, b.taucr};
  for (auto _ : state) {
    sed_corr(b.n, tab, 9.81f, 2.586f, f, c, b.rsk, b.eps, b.betas, b.ub, b.btk);
    benchmark::DoNotOptimize(b.btk.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * b.n * b.nsed);
}
BENCHMARK(BM_SedCorr)->DenseRange(1, 2)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Mixing-layer thickness of every cell: without waves, and from the ripple height of a wave
// field whose mobility spans the three ripple ranges.
void BM_SedMixlay(benchmark::State& state) {
  using namespace tav;
  constexpr int n = 1000 * 1000;
  Array1<real> d50(n), worb(n), wper(n), db1(n);
  for (int i = 1; i <= n; ++i) {
    d50(i) = 0.0002f + 0.00001f * static_cast<real>(i % 20);
    worb(i) = 0.01f * static_cast<real>(i % 150);
    wper(i) = 6.0f + 0.01f * static_cast<real>(i % 400);
  }
  SedMixlaySettings s;
  s.waves = state.range(0) == 1;
  for (auto _ : state) {
    sed_mixlay_kernel(n, s, d50, worb, wper, db1);
    benchmark::DoNotOptimize(db1.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SedMixlay)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
