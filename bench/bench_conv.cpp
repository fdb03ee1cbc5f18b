// Convection corrections and Riemann solvers: faces per second of conv_hlpa_vec and
// conv_skew_vec on a telescoping grid of about 250,000 cells (316 x 316 blocks of 20 m, the
// blocks of every other 8 x 8 patch split into four 10 m cells), and of each Riemann solver.
// Needs tests/ on the include path for the telescoping grid writer.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "grid/geom_cartesian.hpp"
#include "grid/grid_cards.hpp"
#include "grid/grid_read_tel.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_face.hpp"
#include "numerics/conv_deferred.hpp"
#include "numerics/conv_weights.hpp"
#include "numerics/riemann.hpp"
#include "numerics/tel_block_grid.hpp"

using namespace tav;

namespace {

// Grid, flow fields and fluxes, built once for all cases.
struct ConvCase {
  Array1<int> iwet;
  Array2<real> flux, acoef;
  Array1<real> u, v, dux, duy, dvx, dvy, su, sv;
  long faces = 0;       // faces between two active cells (evaluated by the high-order routines)
  long joint_faces = 0;  // of those, faces listed by joint cells (visited by the skewness routine)

  ConvCase() {
    grid = GridVars();
    grid_default();
    const std::string file = "/tmp/tav_bench_conv.tel";
    {
      std::ofstream o(file);
      o << convtest::tel_block_text(316, 316, 10.0, [](int bx, int by) { return (bx / 8 + by / 8) % 2 == 0; });
    }
    grid.settings.tel_file = file;
    grid.settings.type = 1;
    grid_read_telescoping();
    geom_cartesian();
    interp_weights_alloc();
    std::remove(file.c_str());
    const int nd = grid.ncellsD;
    iwet.resize(nd);
    iwet.fill(1);
    flux.resize(grid.nmaxfaces, nd);
    acoef.resize(grid.nmaxfaces, nd);
    std::mt19937 rng(1);
    std::uniform_real_distribution<real> uni(-1.0f, 1.0f);
    for (int i = 1; i <= grid.ncells; ++i)
      for (int j = 1; j <= grid.geom_nfuniq(i); ++j) {
        const int k = grid.geom_kfuniq(j, i), nb = grid.cell2cell(k, i);
        if (nb > grid.ncells) continue;
        const real f = uni(rng);
        flux(k, i) = f;
        flux(grid.geom_kback(k, i), nb) = -f;
        acoef(k, i) = acoef_upwind(1.0f, f);
        acoef(grid.geom_kback(k, i), nb) = acoef_upwind(1.0f, -f);
        ++faces;
      }
    for (int m = 1; m <= grid.ncelljoint; ++m) {
      const int i = grid.geom_idjoint(m);
      for (int j = 1; j <= grid.geom_nfuniq(i); ++j) joint_faces += grid.cell2cell(grid.geom_kfuniq(j, i), i) <= grid.ncells;
    }
    for (Array1<real>* a : {&u, &v, &dux, &duy, &dvx, &dvy, &su, &sv}) {
      a->resize(nd);
      for (int i = 1; i <= nd; ++i) (*a)(i) = 0.1f * uni(rng);
    }
  }
  ConvFlow view() const { return {iwet, flux, acoef}; }
};

ConvCase& conv_case() {
  static ConvCase c;
  return c;
}

void BM_conv_hlpa_vec(benchmark::State& state) {
  ConvCase& c = conv_case();
  const ConvFlow fl = c.view();
  for (auto _ : state) {
    conv_hlpa_vec(fl, c.u, c.v, c.dux, c.duy, c.dvx, c.dvy, c.su, c.sv);
    benchmark::DoNotOptimize(c.su.data());
  }
  state.counters["cells"] = grid.ncells;
  state.counters["faces/s"] = benchmark::Counter(static_cast<double>(c.faces), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_conv_hlpa_vec)->Unit(benchmark::kMillisecond);

void BM_conv_skew_vec(benchmark::State& state) {
  ConvCase& c = conv_case();
  const ConvFlow fl = c.view();
  for (auto _ : state) {
    conv_skew_vec(fl, c.dux, c.duy, c.dvx, c.dvy, c.su, c.sv);
    benchmark::DoNotOptimize(c.su.data());
  }
  state.counters["joint cells"] = grid.ncelljoint;
  // Rate over all faces of the grid (what a step pays per face), and over the faces visited.
  state.counters["faces/s"] = benchmark::Counter(static_cast<double>(c.faces), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["joint faces/s"] =
      benchmark::Counter(static_cast<double>(c.joint_faces), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_conv_skew_vec)->Unit(benchmark::kMillisecond);

// Riemann solvers over a fixed set of wet face states (subcritical and supercritical, both
// directions), so that every branch is taken.
template <RiemannFn kFn>
void BM_riemann(benchmark::State& state) {
  constexpr int kN = 4096;
  struct Face {
    real hl, hr, el, er, ul, ur, vl, vr, nx, ny;
  };
  static std::array<Face, kN> faces = [] {
    std::array<Face, kN> a{};
    std::mt19937 rng(3);
    std::uniform_real_distribution<real> h(0.1f, 5.0f), vel(-4.0f, 4.0f), ang(0.0f, 6.2831855f);
    for (Face& f : a) {
      const real t = ang(rng);
      f = {h(rng), h(rng), 0.0f, 0.0f, vel(rng), vel(rng), vel(rng), vel(rng), std::cos(t), std::sin(t)};
      f.el = f.hl - 2.0f;
      f.er = f.hr - 2.0f;
    }
    return a;
  }();
  const RiemannConst rc;
  std::array<real, 3> out{};
  real acc = 0.0f;
  for (auto _ : state) {
    for (const Face& f : faces) {
      kFn(f.hl, f.hr, f.el, f.er, f.ul, f.ur, f.vl, f.vr, f.nx, f.ny, rc, out);
      acc += out[0];
    }
    benchmark::DoNotOptimize(acc);
  }
  state.counters["faces/s"] = benchmark::Counter(kN, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_riemann<riemann_roe>)->Name("BM_riemann_roe");
BENCHMARK(BM_riemann<riemann_hll>)->Name("BM_riemann_hll");
BENCHMARK(BM_riemann<riemann_hllc>)->Name("BM_riemann_hllc");

}  // namespace
