// The implicit step to the answer: a closed seiche of cells of 10 m, 10 m deep, its surface tilted
// as the first mode along x, run for a fixed number of steps from a cold start of the set-up.
// Reports the processor time of the steps, the outer iterations per step (mean, fewest, most),
// the level of the west end cell at the end and the relative change of the water volume, so that
// two builds compare in cost and answer. With TAV_SEICHE_DUMP set, the final level (as pressure)
// and velocities of every cell go to that file (three blocks of ncells floats) for a closer look.
// TAV_SEICHE_STEPS, when set, replaces the number of steps of every case (a short run for an
// instruction count under callgrind).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "flow/flow_implicit.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"

namespace {

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void dump_state(const char* path) {
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return;
  const auto n = static_cast<std::size_t>(tav::grid.ncells);
  std::fwrite(&tav::flow.state.p(1), sizeof(float), n, f);
  std::fwrite(&tav::flow.state.u(1), sizeof(float), n, f);
  std::fwrite(&tav::flow.state.v(1), sizeof(float), n, f);
  std::fclose(f);
}

// Arguments: cells along x, cells along y, time step [ms], steps, amplitude of the tilt [mm].
void BM_ImplicitSeiche(benchmark::State& state) {
  const int ni = static_cast<int>(state.range(0)), nj = static_cast<int>(state.range(1));
  const double dt = static_cast<double>(state.range(2)) / 1000.0;
  const char* steps_env = std::getenv("TAV_SEICHE_STEPS");
  const int nsteps = steps_env != nullptr ? std::atoi(steps_env) : static_cast<int>(state.range(3));
  const double amp = static_cast<double>(state.range(4)) / 1000.0;
  const double length = 10.0 * ni;
  double cpu = 0.0, iters = 0.0, eta_west = 0.0, dvol = 0.0;
  int imin = 1 << 30, imax = 0;
  for (auto _ : state) {
    state.PauseTiming();
    flowtest::BasinRun basin(ni, nj, 10.0, [](int, int) { return 10.0; },
                             "HYDRO_TIMESTEP " + std::to_string(dt) +
                                 "\nBOTTOM_FRICTION_COEF_CONSTANT 0\nUSE_WALL_FRICTION_TERMS OFF\nDURATION_RUN 100\n");
    basin.set_state([length, amp](double x, double) { return amp * std::cos(3.14159265358979 * x / length); });
    const double v0 = flowtest::BasinRun::volume();
    state.ResumeTiming();
    const double t0 = cpu_seconds();
    for (int s = 0; s < nsteps; ++s) {
      basin.step();
      const int it = tav::flow_imp.work.iter;
      iters += it;
      imin = std::min(imin, it);
      imax = std::max(imax, it);
    }
    cpu += cpu_seconds() - t0;
    state.PauseTiming();
    eta_west = tav::flow.state.p(1) * tav::flow.settings.gravinv;
    dvol = flowtest::BasinRun::volume() / v0 - 1.0;
    if (const char* path = std::getenv("TAV_SEICHE_DUMP")) dump_state(path);
    state.ResumeTiming();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["cpu_s"] = cpu / runs;
  state.counters["iter_mean"] = iters / (runs * nsteps);
  state.counters["iter_min"] = imin;
  state.counters["iter_max"] = imax;
  state.counters["eta_west"] = eta_west;
  state.counters["dvol"] = dvol;
}

}  // namespace

// 1000 x 100 cells at 5 s, 200 steps (half a period), and 2000 x 200 cells at Courant 10
// (10.096 s), 100 steps, each with a tilt of 0.1 m: velocities of up to about 5 cm/s, where the
// pressure residual of the outer iterations rests at the rounding of the level.
BENCHMARK(BM_ImplicitSeiche)
    ->Args({1000, 100, 5000, 200, 100})
    ->Args({2000, 200, 10096, 100, 100})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
