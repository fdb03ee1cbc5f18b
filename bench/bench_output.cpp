// Global solution output: the time of one output of the water-level and velocity groups
// ("Water_Elevation", "Current_Magnitude", "Current_Velocity") on a 1000 x 1000 grid, each call
// opening, appending one step to and closing "bench_wse.h5" and "bench_vel.h5". Also the cost
// of a driver call with nothing due, which every time step pays.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "output/out_dataset.hpp"
#include "output/out_write.hpp"
#include "support/output_cells.hpp"

using namespace tav;

namespace {

constexpr int kN = 1000 * 1000;
const std::string kWse = "/tmp/tav_bench_wse.h5";
const std::string kVel = "/tmp/tav_bench_vel.h5";

// Every case sets up the modules it touches itself: the cases before it in the same process
// leave theirs in any state.
void setup() {
  static std::FILE* const sink = std::fopen("/dev/null", "w");
  diag.console = sink;
  diag.file = "/dev/null";
  tavtest::output_cells(kN, kWse, kVel);
  FlowVars& f = flow;
  for (int i = 1; i <= kN; ++i) {
    f.state.iwet(i) = i % 10 != 0;
    f.state.eta(i) = 0.001f * static_cast<real>(i % 1000);
    f.state.u(i) = 0.1f;
    f.state.v(i) = -0.2f;
    f.work.uv(i) = 0.2236f;
  }
}

void due_at(int g, double t) {
  OutGroup& grp = out.work.group(g);
  grp.on = true;
  grp.idx = 1;
  grp.ntimes = 1;
  grp.times.resize(1);
  grp.times(1) = t;
}

void BM_OutputWseVel(benchmark::State& st) {
  setup();
  std::remove(kWse.c_str());
  std::remove(kVel.c_str());
  for (auto _ : st) {
    due_at(kOutWse, 0.0);
    due_at(kOutVel, 0.0);
    run.timehrs = 0.0f;
    out_write();
  }
  st.counters["cells/s"] = benchmark::Counter(static_cast<double>(kN) * st.iterations(), benchmark::Counter::kIsRate);
  std::remove(kWse.c_str());
  std::remove(kVel.c_str());
}
BENCHMARK(BM_OutputWseVel)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_OutputNothingDue(benchmark::State& st) {
  setup();
  due_at(kOutWse, 100.0);
  due_at(kOutVel, 100.0);
  run.timehrs = 1.0f;
  for (auto _ : st) out_write();
}
BENCHMARK(BM_OutputNothingDue);

}  // namespace
