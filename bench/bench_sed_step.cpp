// The sediment step: the whole step on a 200 x 200 basin with a current, with one and with five
// size classes, as cell-steps per second and as a ratio of its time to that of the implicit
// hydrodynamic step on the same basin; and its per-cell kernels on 1000 x 1000 cells (class
// assembly, bed change of one and of five classes, layer bookkeeping, bed-slope term, derived
// fields), as cell-updates per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>

#include "boundary/bnd_vars.hpp"
#include "flow/flow_implicit.hpp"
#include "flow/flow_run_case.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/conv_weights.hpp"
#include "sediment/sed_bed.hpp"
#include "sediment/sed_diag.hpp"
#include "sediment/sed_slope.hpp"
#include "sediment/sed_step.hpp"
#include "sediment/sed_transport.hpp"
#include "sediment/sed_vars.hpp"

namespace {

using tav::real;

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// 200 x 200 cells of 50 m, 4 m deep, with a current of up to 0.8 m/s along x; the sediment step
// of range(0) classes, set up from the sediment cards by the model's own set-up (0.2 mm sand, or
// five classes from 0.1 to 1.6 mm in equal parts, SOULSBY capacity, adaptation length 20 m),
// timed against the implicit hydrodynamic step.
void BM_SedStep(benchmark::State& state) {
  using namespace tav;
  const int n = 200, nsed = static_cast<int>(state.range(0));
  const std::string classes = nsed == 1 ? "CONSTANT_GRAIN_SIZE 0.2 mm\n"
                                        : "MULTIPLE_GRAIN_SIZES 5 0.1 0.2 0.4 0.8 1.6\n"
                                          "SEDIMENT_SIZE_CLASS_FRACTIONS 5 0.2 0.2 0.2 0.2 0.2\n";
  flowtest::BasinRun basin(n, n, 50.0, [](int, int) { return 4.0; },
                           "HYDRO_TIMESTEP 30\nDURATION_RUN 1000\nTURBULENCE_MODEL CONSTANT\n"
                           "EDDY_VISCOSITY_CONSTANT 1\nBOTTOM_FRICTION_COEF_CONSTANT 0.003\n"
                           "CALC_SEDIMENT_TRANSPORT ON\nTRANSPORT_FORMULA SOULSBY\nADAPTATION_LENGTH_TOTAL 20\n" +
                               classes);
  basin.set_state([](double, double) { return 0.0; },
                  [](double x, double) { return 0.8 * std::sin(3.14159265358979 * x / 10000.0); });
  basin.step();
  auto t0 = std::chrono::steady_clock::now();
  const int nflow = 3;
  for (int k = 0; k < nflow; ++k) flow_step_implicit(basin.hooks);
  const double flow_step = seconds_since(t0) / nflow;
  double sed_time = 0;
  for (auto _ : state) {
    tav::sed_save_levels();
    t0 = std::chrono::steady_clock::now();
    sed_step(basin.hooks);
    sed_time += seconds_since(t0);
  }
  const double cells = grid.ncells;
  state.counters["cells"] = cells;
  state.counters["cell_steps_per_s"] =
      benchmark::Counter(cells * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["ratio_to_flow_step"] = sed_time / static_cast<double>(state.iterations()) / flow_step;
  state.counters["iterations_last"] = sed.work.iter;
}

// m x m Cartesian cells with one ghost behind every edge face (faces 1 N, 2 E, 3 S, 4 W), a
// current along x, a gently sloping bed and nsed classes.
struct Square {
  int m, n, nd, nsed;
  tav::Array1<int> ncface, iwet, nfuniq, none;
  tav::Array2<int> c2c, kfuniq, kback;
  tav::Array2<real> dsxy, wf, hk, visk, flux, acoef;
  tav::Array1<real> area, h, uv, u, v, ustar, alphat, su, sp, zb, zb1, hard, dzb, zx, zy, scratch;
  tav::Array2<real> conc, c1, btk, cstarp, cstar, rsk, sb, pbk1, db, db1, pbkint, dzbk, work, pb2;
  tav::Array1<real> ws;
  tav::Array3<real> pbk;
  Square(int mm, int ns) : m(mm), n(mm * mm), nd(mm * mm + 4 * mm), nsed(ns) {
    using tav::Array1;
    using tav::Array2;
    ncface = Array1<int>(nd);
    ncface.fill(4);
    iwet = Array1<int>(nd);
    iwet.fill(1);
    nfuniq = Array1<int>(nd);
    c2c = Array2<int>(4, nd);
    kfuniq = Array2<int>(4, nd);
    kback = Array2<int>(4, nd);
    int g = n;
    for (int j = 1; j <= m; ++j)
      for (int i = 1; i <= m; ++i) {
        const int c = (j - 1) * m + i;
        c2c(1, c) = j < m ? c + m : ++g;
        c2c(2, c) = i < m ? c + 1 : ++g;
        c2c(3, c) = j > 1 ? c - m : ++g;
        c2c(4, c) = i > 1 ? c - 1 : ++g;
        for (int k = 1; k <= 4; ++k) kback(k, c) = (k + 1) % 4 + 1;
        nfuniq(c) = 2;
        kfuniq(1, c) = 1;
        kfuniq(2, c) = 2;
      }
    for (Array2<real>* a : {&dsxy, &wf, &hk, &visk, &flux, &acoef}) *a = Array2<real>(4, nd);
    dsxy.fill(1.0f);
    wf.fill(0.5f);
    hk.fill(2.0f);
    visk.fill(0.1f);
    for (int c = 1; c <= n; ++c) flux(2, c) = 20.0f, flux(4, c) = -20.0f;
    for (Array1<real>* a : {&area, &h, &uv, &u, &v, &ustar, &alphat, &su, &sp, &zb, &zb1, &hard, &dzb, &zx, &zy})
      *a = Array1<real>(nd);
    area.fill(100.0f);
    h.fill(2.0f);
    uv.fill(1.0f);
    u.fill(1.0f);
    ustar.fill(0.05f);
    alphat.fill(0.5f);
    hard.fill(-999.0f);
    for (int c = 1; c <= nd; ++c) zb(c) = zb1(c) = -2.0f - 0.001f * static_cast<real>(c % m);
    zx.fill(-0.001f);
    for (Array2<real>* a : {&conc, &c1, &btk, &cstarp, &cstar, &rsk, &sb, &pbk1, &pbkint, &dzbk, &work, &pb2})
      *a = Array2<real>(nd, nsed);
    conc.fill(0.1f);
    c1.fill(0.1f);
    btk.fill(1.0f);
    cstarp.fill(0.3f);
    cstar.fill(0.3f / static_cast<real>(nsed));
    rsk.fill(0.5f);
    pbk1.fill(1.0f / static_cast<real>(nsed));
    pb2.fill(1.0f / static_cast<real>(nsed));
    db = Array2<real>(nd, 5);
    db1 = Array2<real>(nd, 5);
    db.fill(0.25f);
    db1.fill(0.25f);
    pbk = tav::Array3<real>(nd, nsed, 5);
    pbk.fill(1.0f / static_cast<real>(nsed));
    ws = Array1<real>(nsed);
    ws.fill(0.02f);
    scratch = Array1<real>(4 * nsed);
    for (int c = 1; c <= n; c += 7) iwet(c) = 0;
  }
  tav::SedMesh mesh() const { return {n, ncface, c2c, dsxy, area, wf}; }
};

// 0 class assembly (time terms, exchange and face coefficients), 1 bed change of one class,
// 2 bed change of five classes, 3 layer bookkeeping of five classes, 4 bed-slope term, 5 derived
// fields of five classes.
void BM_SedKernels(benchmark::State& state) {
  using namespace tav;
  const int part = static_cast<int>(state.range(0));
  const int nsed = part == 0 || part == 1 || part == 4 ? 1 : 5;
  Square sq(1000, nsed);
  const SedMesh m = sq.mesh();
  const AcoefFn f = acoef_select(4, false);
  const View1<real> c = sed_col(View2<real>(sq.conc), 1);
  const SedTimeLevels tl{sq.h, sq.h, sq.h, sed_col(View2<const real>(sq.c1), 1), sed_col(View2<const real>(sq.c1), 1),
                         sed_col(View2<const real>(sq.btk), 1), sed_col(View2<const real>(sq.btk), 1),
                         sed_col(View2<const real>(sq.btk), 1)};
  const SedClassFields cf{sq.iwet, sq.alphat, sed_col(View2<const real>(sq.pbk1), 1),
                          sed_col(View2<const real>(sq.cstarp), 1), sed_col(View2<const real>(sq.rsk), 1), sq.ustar,
                          sq.hk, sq.visk, sq.flux};
  const SedBedConst bc{30.0f, 1590.0f};
  const SedMixedFields mf{sq.iwet, sq.alphat, sq.ws, sq.conc, sq.cstar, sq.sb, sq.pbk1, sq.db, sq.db1};
  const SedSlopeMesh sm{sq.n, sq.ncface, sq.c2c, sq.nfuniq, sq.kfuniq, sq.kback, sq.dsxy, sq.wf, sq.area};
  const SedSlopeTermFields sf{sq.h, sq.uv, sq.iwet, sq.zb, sq.zb1, sq.hard, sq.none, 0};
  Array1<BndCellStringRec> strings;
  Array1<real> ctot(sq.nd), cstot(sq.nd), fsus(sq.nd), qtx(sq.nd), qty(sq.nd);
  for (auto _ : state) {
    switch (part) {
      case 0:
        sed_conc_time(sq.n, false, 30.0f, 1.0f, 1.0f, 0.0f, sq.iwet, sq.area, tl, sq.su, sq.sp);
        sed_conc_coef(f, m, 0.02f, 0.0002f, 1.0f, cf, c, sed_col(View2<real>(sq.cstar), 1), sq.su, sq.sp, sq.acoef);
        break;
      case 1:
        sed_bedchange_single(sq.n, bc, 0.02f, sq.alphat, c, sed_col(View2<const real>(sq.cstar), 1),
                             sed_col(View2<const real>(sq.sb), 1), sq.dzb);
        break;
      case 2:
        sed_bedchange_mixed(sq.n, nsed, bc, mf, sq.scratch, sq.pbkint, sq.dzb, sq.dzbk, sed_layer(sq.pbk, 1), sq.pb2);
        break;
      case 3:
        sq.dzb.fill(0.001f);
        sed_layer_update(sq.n, nsed, 5, 0.05f, 0.5f, sq.iwet, sq.dzb, sq.db1, sq.pbkint, sq.db, sq.pbk);
        break;
      case 4:
        sed_bedslope_term(sm, sf, strings, 0, 0.1f, sed_col(View2<const real>(sq.rsk), 1), c,
                          sed_col(View2<real>(sq.work), 1), sq.acoef, sed_col(View2<real>(sq.sb), 1));
        break;
      default:
        sed_transport_totals(sq.n, nsed, 1.0f, 0.1f, false,
                             {sq.h, sq.u, sq.v, sq.ustar, sq.iwet, sq.zx, sq.zy, sq.conc, sq.cstar,
                              sq.rsk, sq.c1, sq.c1, sq.work, sq.work, sq.zx, sq.zy},
                             {ctot, cstot, fsus, qtx, qty});
        break;
    }
    benchmark::ClobberMemory();
  }
  state.counters["cell_updates_per_s"] =
      benchmark::Counter(sq.n * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_SedStep)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SedKernels)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
