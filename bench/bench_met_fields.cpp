// Gridded wind and pressure fields on a 500 x 500 basin (250,000 cells): the per-step update
// between records (time interpolation, wind stress, pressure gradient and 5 smoothing passes of
// it) as cell-steps per second, and the field set-up with and without the cached wind-to-flow
// coefficients.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "common/run_vars.hpp"
#include "flow/flow_run_case.hpp"
#include "grid/grid_vars.hpp"
#include "met/met_fields.hpp"
#include "met/met_vars.hpp"
#include "support/testutil.hpp"

namespace {

constexpr int kSide = 500;

// A 40 x 40 field grid over the 50 km basin and its ghost cells: a rotating wind and a pressure
// low, two records 1000 h apart, so that no record falls due while the benchmark steps.
struct FieldBasin {
  tavtest::TempDir files;
  std::unique_ptr<flowtest::BasinRun> basin;
  FieldBasin() {
    std::string s;
    for (int rec = 0; rec < 2; ++rec)
      for (int i = 1; i <= 40; ++i)
        for (int j = 1; j <= 40; ++j) {
          const double x = -2000.0 + (j - 1) * 1400.0, y = 52000.0 - (i - 1) * 1400.0;
          const double r = std::hypot(x - 25000.0, y - 25000.0);
          s += std::to_string(5.0 + 1e-4 * y) + " " + std::to_string(-3.0 + 1e-4 * x) + " " +
               std::to_string(101325.0 - 2000.0 * std::exp(-r / 20000.0) + rec) + "\n";
        }
    const std::string file = files.write("w.txt", s);
    basin = std::make_unique<flowtest::BasinRun>(
        kSide, kSide, 100.0, [](int, int) { return 10.0; },
        "HYDRO_TIMESTEP 60\nDURATION_RUN 10000\nDURATION_RAMP 1 hrs\nATM_PRES_SPATIAL_SMOOTH_ITER 5\n"
        "WIND_PRESSURE_SINGLE_FILE " + file + "\nWIND_PRESSURE_GRID_PARAM 40 40 52000 -2000 1400 1400\n"
        "WIND_PRESSURE_TIME_INCREMENT 1000 hrs\n");
    basin->set_state([](double, double) { return 0.0; });
  }
};

void BM_MetFieldUpdate(benchmark::State& state) {
  using namespace tav;
  FieldBasin b;
  for (auto _ : state) {
    run.timehrs += 0.01f;
    met_field_update();
    benchmark::ClobberMemory();
  }
  state.counters["cell_steps_per_s"] =
      benchmark::Counter(static_cast<double>(grid.ncells) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MetFieldUpdate)->Unit(benchmark::kMillisecond);

// Set-up of the fields: 0 with the coefficient file removed first (search and save), 1 with it
// in place (read and check).
void BM_MetFieldSetup(benchmark::State& state) {
  using namespace tav;
  FieldBasin b;
  const bool cached = state.range(0) == 1;
  for (auto _ : state) {
    if (!cached) {
      state.PauseTiming();
      std::filesystem::remove(met.settings.wind_intp_file);
      state.ResumeTiming();
    }
    met_field_setup();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MetFieldSetup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
