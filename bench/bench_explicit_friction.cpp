// Cell kernels of the explicit step's friction and turbulence on 1000 x 1000 cells, 5 % of them
// dry: the Smagorinsky subgrid viscosity of every cell, the drag-coefficient friction call
// with and without its Manning's n on a 1000 x 1000 basin, and the whole eddy-viscosity call of
// the explicit step on a wet one. Cell-updates per second.
#include <benchmark/benchmark.h>

#include <cmath>

#include "base/array.hpp"
#include "flow/flow_eddy_viscosity.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "grid/grid_vars.hpp"

namespace {

using namespace tav;

constexpr int kCells = 1000 * 1000;

void BM_EddySubgridCells(benchmark::State& state) {
  Array1<real> h(kCells), uv(kCells), cd(kCells), ustar(kCells), dux(kCells), duy(kCells), dvx(kCells),
      dvy(kCells), vis(kCells);
  Array1<int> iwet(kCells);
  for (int i = 1; i <= kCells; ++i) {
    const real x = static_cast<real>(i);
    h(i) = 3.0f + std::sin(0.001f * x);
    uv(i) = 0.3f;
    cd(i) = 0.0025f;
    ustar(i) = 0.02f + 0.01f * std::cos(0.003f * x);
    dux(i) = 0.001f * std::sin(0.01f * x);
    duy(i) = 0.002f * std::cos(0.01f * x);
    dvx(i) = 0.001f;
    dvy(i) = -dux(i);
    iwet(i) = i % 20 == 0 ? 0 : 1;
  }
  EddyCellIn in;
  in.n = kCells;
  in.c0 = 1e-6f;
  in.cb = 0.0667f;
  in.smag = 0.2f * 0.2f * 100.0f;
  in.smag2 = in.smag * in.smag;
  in.ch = 0.2f;
  in.vmax = 100.0f;
  in.h = h;
  in.uv = uv;
  in.cd = cd;
  in.ustar = ustar;
  in.dux = dux;
  in.duy = duy;
  in.dvx = dvx;
  in.dvy = dvy;
  in.iwet = iwet;
  for (auto _ : state) {
    eddy_cell_values(kTurbSubgrid, in, vis);
    benchmark::DoNotOptimize(vis.data());
    benchmark::ClobberMemory();
  }
  state.counters["cell_updates_per_s"] =
      benchmark::Counter(static_cast<double>(kCells) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EddySubgridCells)->Unit(benchmark::kMillisecond);

// The friction call of an explicit step on a closed 1000 x 1000 basin of 10 m cells with a
// constant drag coefficient: 0 forms Manning's n, 1 leaves it behind (a run without flux
// boundaries or sediment).
void BM_FrictionCoefExplicitStep(benchmark::State& state) {
  flowtest::BasinRun basin(1000, 1000, 10.0, [](int i, int) { return 5.0 + 0.01 * i; },
                           "SOLUTION_SCHEME EXPLICIT\nBOTTOM_FRICTION_COEF_CONSTANT 0.0025\nHYDRO_TIMESTEP 0.5\n");
  basin.set_state([](double x, double) { return 0.05 * std::cos(3.14159265358979 * x / 10000.0); },
                  [](double, double y) { return 0.2 + 0.0001 * y; });
  const bool with_manning = state.range(0) == 0;
  for (auto _ : state) {
    fric_coef(wave_fric_fields(), with_manning);
    benchmark::DoNotOptimize(fric.work.taubm.data());
    benchmark::ClobberMemory();
  }
  state.counters["cell_updates_per_s"] =
      benchmark::Counter(static_cast<double>(grid.ncells) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrictionCoefExplicitStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The eddy-viscosity call of an explicit step on the closed, wet 1000 x 1000 basin of 10 m cells
// (Smagorinsky, the face values left to the face loop): 0 the wall correction from the list of
// cells beside a ghost, 1 from a scan of the neighbour table.
void BM_EddyViscosityExplicitStep(benchmark::State& state) {
  flowtest::BasinRun basin(1000, 1000, 10.0, [](int i, int) { return 5.0 + 0.01 * i; },
                           "SOLUTION_SCHEME EXPLICIT\nHYDRO_TIMESTEP 0.5\n");
  basin.set_state([](double x, double) { return 0.05 * std::cos(3.14159265358979 * x / 10000.0); },
                  [](double, double y) { return 0.2 + 0.0001 * y; });
  basin.step();
  if (state.range(0) == 1) flow.work.ghost_side_cells.clear();
  for (auto _ : state) {
    flow_eddy_viscosity();
    benchmark::DoNotOptimize(flow.work.vis.data());
    benchmark::ClobberMemory();
  }
  state.counters["cell_updates_per_s"] =
      benchmark::Counter(static_cast<double>(grid.ncells) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EddyViscosityExplicitStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
