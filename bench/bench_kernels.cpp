// Per-step kernels on a Cartesian grid built in memory through the grid reader's own routines:
// the wet/dry pass, the depth from the face fluxes with the outflow limit, gradient evaluation
// with a slope limiter and of both velocity components, the time-level rotation and the wall distance of the mixing-length
// model. Each case reports cell-updates per second
// (items_per_second).
//
// The grid is n x n square 10 m cells (1000 x 1000 unless the case says otherwise) over a
// beach: the bed rises from 5 m below still water at the west edge to 1 m above it at the east
// edge, so that about a sixth of the cells is dry.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "common/run_vars.hpp"
#include "flow/flow_vars.hpp"
#include "flow/flow_wetdry.hpp"
#include "grid/grid_build.hpp"
#include "grid/grid_cards.hpp"
#include "grid/grid_init.hpp"
#include "grid/grid_vars.hpp"
#include "input/grid_weights.hpp"
#include "numerics/der_eval.hpp"
#include "numerics/der_setup.hpp"
#include "numerics/der_vars.hpp"
#include "run/run_flow.hpp"

namespace {

using namespace tav;

// Builds the ni x nj beach grid, the flow arrays (three time levels) and the gradient stencils.
void make_beach(int ni, int nj, int limiter) {
  if (grid.ni == ni && grid.nj == nj && der.limiter == limiter && flow.state.h.allocated()) return;
  grid = GridVars();
  grid_default();
  grid.settings.type = 0;
  grid.ni = ni;
  grid.nj = nj;
  grid.ncellsfull = ni * nj;
  grid.coordsi.resize(ni);
  grid.coordsj.resize(nj);
  for (int i = 1; i <= ni; ++i) grid.coordsi(i) = 10.0f * static_cast<real>(i);
  for (int j = 1; j <= nj; ++j) grid.coordsj(j) = 10.0f * static_cast<real>(j);
  grid.depthfull.resize(grid.ncellsfull);
  grid.celltypes.resize(grid.ncellsfull);
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      const int k = i + (j - 1) * ni;
      grid.depthfull(k) = 5.0f - 6.0f * static_cast<real>(i - 1) / static_cast<real>(ni - 1);
      grid.celltypes(k) = 1;
    }
  grid_build_active();
  grid_init();

  flow = FlowVars();
  flow_default();
  flow.settings.ponding = true;  // a closed basin: standing water stays
  flow.settings.theta = 1.0f;
  run.flow_tlev = 2;
  flow_alloc();
  for (int i = 1; i <= grid.ncellsD; ++i) flow.state.p(i) = 0.0f;  // still water at level 0
  grid_nbr_weights_init();

  der = DerVars();
  der_default();
  der.limiter = limiter;
  der_init(flow.state.iwet, flow.state.iwet1, flow.settings.skew_corr);
  flow_wetdry({});
  flow.state.iwet1 = flow.state.iwet;
}

void report(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * grid.ncells);
  state.counters["cells"] = grid.ncells;
}

void BM_WetDry(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  make_beach(n, static_cast<int>(state.range(1)), 0);
  for (auto _ : state) {
    flow_wetdry({});
    benchmark::DoNotOptimize(flow.state.iwet.data());
    benchmark::ClobberMemory();
  }
  report(state);
}
// 1000 x 1000 cells, and 2000 x 1000 cells (two million).
BENCHMARK(BM_WetDry)->Args({1000, 1000})->Args({2000, 1000})->Unit(benchmark::kMillisecond);

// Depth from the face fluxes with the outflow limit (the end of the implicit and semi-implicit
// steps): a flux pattern that drains the shallow half of the beach faster than it holds water.
void BM_KeepWater(benchmark::State& state) {
  make_beach(1000, 1000, 0);
  run.dtime = 10.0;
  run.flow_tlev = 1;
  flow.state.h1 = flow.state.h;
  for (int i = 1; i <= grid.ncells; ++i)
    for (int k = 1; k <= grid.ncface(i); ++k) {
      const int nb = grid.cell2cell(k, i), kb = grid.geom_kback(k, i);
      if (nb < i || kb <= 0) continue;
      const real q = 0.5f * std::sin(0.01f * static_cast<real>(i + 7 * k));  // [m^3/s]
      flow.state.flux(k, i) = q;
      flow.state.flux(kb, nb) = -q;
    }
  for (auto _ : state) {
    flow_wetdry_keep_water();
    benchmark::DoNotOptimize(flow.state.h.data());
    benchmark::ClobberMemory();
  }
  report(state);
  flow_wetdry({});  // the beach's own depths and wet flags for the other cases
}
BENCHMARK(BM_KeepWater)->Unit(benchmark::kMillisecond);

void BM_GradientLimited(benchmark::State& state) {
  const int limiter = static_cast<int>(state.range(0));
  make_beach(1000, 1000, limiter);
  Array1<real> phi(grid.ncellsD), gx(grid.ncellsD), gy(grid.ncellsD);
  for (int i = 1; i <= grid.ncellsD; ++i) phi(i) = std::sin(0.01f * grid.x(i)) * std::cos(0.013f * grid.y(i));
  for (auto _ : state) {
    der_grad_eval(der.opts, limiter, phi, gx, gy);
    benchmark::DoNotOptimize(gx.data());
    benchmark::ClobberMemory();
  }
  report(state);
}
// Both velocity components' gradients through one pass over the stencils, unlimited, as the
// explicit step and the eddy viscosity read them.
void BM_VelocityGradients(benchmark::State& state) {
  make_beach(1000, 1000, 0);
  Array1<real> u(grid.ncellsD), v(grid.ncellsD), ux(grid.ncellsD), uy(grid.ncellsD), vx(grid.ncellsD),
      vy(grid.ncellsD);
  for (int i = 1; i <= grid.ncellsD; ++i) {
    u(i) = std::sin(0.01f * grid.x(i)) * std::cos(0.013f * grid.y(i));
    v(i) = std::cos(0.007f * grid.x(i)) * std::sin(0.011f * grid.y(i));
  }
  for (auto _ : state) {
    der_gradvec_eval(der.opts2, 0, u, v, ux, uy, vx, vy);
    benchmark::DoNotOptimize(vy.data());
    benchmark::ClobberMemory();
  }
  report(state);
}
BENCHMARK(BM_VelocityGradients)->Unit(benchmark::kMillisecond);

// Van Leer (ratio kernel), Barth-Jespersen (neighbourhood bounds), LCD (face bounds).
BENCHMARK(BM_GradientLimited)->Arg(kLimVanLeer)->Arg(kLimBj)->Arg(kLimLcd)->Unit(benchmark::kMillisecond);

void BM_TimeLevels(benchmark::State& state) {
  make_beach(1000, 1000, 0);
  for (auto _ : state) {
    run_rotate_levels();
    benchmark::DoNotOptimize(flow.state.h.data());
    benchmark::ClobberMemory();
  }
  report(state);
}
BENCHMARK(BM_TimeLevels)->Unit(benchmark::kMillisecond);

// Wall distance of the mixing-length model with a tenth of the cells dry: scattered at random
// (argument 0), or a band along the east side (argument 1), from which the western cells search
// far. Every iteration recomputes every distance, as after a change of wet flags.
void BM_WallDistance(benchmark::State& state) {
  make_beach(1000, 1000, 0);
  const bool band = state.range(0) == 1;
  std::mt19937 rng(1);
  std::bernoulli_distribution dry(0.1);
  for (int i = 1; i <= grid.ncellsD; ++i) {
    const bool d = band ? i <= grid.ncells && grid.icol(i) > 900 : dry(rng);
    flow.state.iwet(i) = d ? 0 : 1;
  }
  Array1<real> dist(grid.ncells);
  for (auto _ : state) {
    flow_wall_distance(dist);
    benchmark::DoNotOptimize(dist.data());
    benchmark::ClobberMemory();
  }
  report(state);
  flow_wetdry({});  // the beach's own wet flags for the other cases
}
BENCHMARK(BM_WallDistance)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
