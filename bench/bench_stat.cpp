// The statistics sample of every step on a closed basin set up through the real grid reader and
// run set-up: cell-updates per second of stat_update (Flow group: the wet-cell pass with two
// gradient stencils per cell and the Courant and grid-quality pass), beside a whole implicit
// step of the same basin without statistics for its share of the step's cost.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "common/run_vars.hpp"
#include "flow/flow_run_case.hpp"
#include "grid/grid_vars.hpp"
#include "output/stat.hpp"

namespace {

// A 10 m deep basin of 100 m cells; with `stats` Flow statistics over periods too long to end
// while timing.
std::string basin_cards(bool stats) {
  return std::string("HYDRO_TIMESTEP 60\nDURATION_RUN 1000\nBOTTOM_FRICTION_COEF_CONSTANT 0\n") +
         "USE_WALL_FRICTION_TERMS OFF\n" + (stats ? "FLOW_STATISTICS 0 1000 1\n" : "");
}
double flat(int, int) { return 10.0; }
// A gentle cosine seiche over the basin length.
void seiche(flowtest::BasinRun& basin, int n) {
  const double len = 100.0 * n;
  basin.set_state([len](double x, double) { return 0.05 * std::cos(3.14159265358979 * x / len); });
}

void rate(benchmark::State& state) {
  const double cells = tav::grid.ncells;
  state.counters["cells"] = cells;
  state.counters["cell_updates_per_s"] =
      benchmark::Counter(cells * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_StatUpdate(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  flowtest::BasinRun basin(n, n, 100.0, flat, basin_cards(true));
  seiche(basin, n);
  basin.step();  // gradients and residuals of a real step
  tav::run.timesec = 600.0f;
  tav::run.timehrs = tav::run.timesec / 3600.0f;
  for (auto _ : state) tav::stat_update();
  rate(state);
}

void BM_StatImplicitStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  flowtest::BasinRun basin(n, n, 100.0, flat, basin_cards(false));
  seiche(basin, n);
  for (auto _ : state) basin.step();
  rate(state);
}

}  // namespace

BENCHMARK(BM_StatUpdate)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatImplicitStep)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);
