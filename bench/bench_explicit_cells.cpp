// The per-cell passes of the explicit step besides the face fluxes, friction and gradients, each
// alone on a 1000 x 1000 basin after one explicit step (a sloping bed that leaves its shallow
// end dry, the surface tilted): cell-updates per second of the start of the step from the
// previous level, the wet/dry update, the stencil check, the outflow limit, the conservative
// update (outflow limit included), the non-finite check, and the start of the step with the
// wet/dry update in one pass (the explicit step's start, against the first two apart).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "boundary/bnd_vars.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_step_explicit.hpp"
#include "flow/flow_vars.hpp"
#include "flow/flow_wetdry.hpp"
#include "grid/grid_vars.hpp"

namespace {

constexpr int kSide = 1000;

// The basin after one explicit step of order 2: 10 m deep in the west, its bed rising above the
// still level over the last twentieth of it.
std::unique_ptr<flowtest::BasinRun> stepped_basin() {
  auto b = std::make_unique<flowtest::BasinRun>(
      kSide, kSide, 10.0, [](int i, int) { return 10.0 - 11.0 * std::max(0.0, (i - 0.95 * kSide) / (0.05 * kSide)); },
      "SOLUTION_SCHEME EXPLICIT\nEXPLICIT_ORDER 2\nHYDRO_TIMESTEP 0.5\nDURATION_RUN 1000\n"
      "USE_WALL_FRICTION_TERMS OFF\n");
  b->set_state([](double x, double) { return 0.05 * std::cos(3.14159265358979 * x / (10.0 * kSide)); });
  b->step();
  return b;
}

// The start of the step as plain copies: the previous level into the current one.
void copy_start_level() {
  tav::FlowVars::State& s = tav::flow.state;
  const int nd = tav::grid.ncellsD;
  std::copy_n(&s.h1(1), nd, &s.h(1));
  std::copy_n(&s.u1(1), nd, &s.u(1));
  std::copy_n(&s.v1(1), nd, &s.v(1));
  std::copy_n(&s.p1(1), nd, &s.p(1));
  std::copy_n(&s.iwet1(1), nd, &s.iwet(1));
}

void report(benchmark::State& state) {
  state.counters["cell_updates_per_s"] = benchmark::Counter(
      tav::grid.ncells * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// 0 start of the step from the previous level, 1 wet/dry update, 2 stencil check (no flag
// changed), 3 outflow limit, 4 conservative update with its outflow limit, 5 non-finite check,
// 6 start of the step and wet/dry update in one pass.
void BM_ExplicitCellPasses(benchmark::State& state) {
  using namespace tav;
  const auto basin = stepped_basin();
  const int part = static_cast<int>(state.range(0));
  FlowVars& f = flow;
  for (auto _ : state) {
    switch (part) {
      case 0: copy_start_level(); break;
      case 1: flow_explicit_wetdry(); break;
      case 2: flow_step_stencils_follow(); break;
      case 3:
        wd_limit_outflow(grid.ncells, grid.ncface, grid.cell2cell, grid.geom_kback, grid.areap, f.state.h1,
                         f.state.h1, {}, run.dtime, f.state.flux);
        break;
      case 4: flow_explicit_update(); break;
      case 5: flow_step_check_finite(); break;
      default: flow_step_start_wetdry(); break;
    }
    benchmark::ClobberMemory();
  }
  report(state);
}

}  // namespace

BENCHMARK(BM_ExplicitCellPasses)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
