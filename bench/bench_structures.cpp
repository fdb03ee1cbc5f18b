// The structure hooks of the implicit step (discharges, momentum and pressure-correction terms,
// depth sources, velocity adjustment) on a weir across a 200 x 200 basin and a culvert beside
// it, as structure-cell updates per second and as a share of one implicit step.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "common/run_vars.hpp"
#include "flow/flow_implicit.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_struct.hpp"
#include "grid/grid_vars.hpp"
#include "structures/struct_vars.hpp"

namespace {

// The steady clock never runs backwards, so the difference of two readings cannot come out
// negative.
double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_StructureHooks(benchmark::State& state) {
  using namespace tav;
  const int n = 200;
  std::string cells, dist;
  for (int j = 1; j <= n; ++j) {
    // Cells are numbered from 1 along a row, then row by row: with n = 200, row 1 gives cell 100,
    // row 2 cell 300 and row 200 cell 39900. One weir cell per row closes the basin from side to
    // side.
    cells += " " + std::to_string((j - 1) * n + n / 2);
    dist += " 1";
  }
  flowtest::BasinRun basin(n, n, 100.0, [](int, int) { return 10.0; },
                           "HYDRO_TIMESTEP 60\nDURATION_RUN 1000\nWEIR_BEGIN\nNUMBER_WEIRS 1\nNUM_CELL_WEIRS " +
                               std::to_string(n) + "\nCELLS" + cells + "\nDISTRIBUTION_COEFFICIENT" + dist +
                               "\nORIENTATION 2\nFLOW_COEFFICIENT 0.5 0.5\nCREST_ELEVATION -9\nMETH 1\nWEIR_END\n"
                               "CULVERT_BEGIN\nNUMBER_CULVERTS 1\nCELLS 1 " + std::to_string(n) +
                               "\nWIDTH 2\nHEIGHT 1\nLENGTH 10\nINVERT_ELEVATIONS -5 -5\nCULVERT_END\n");
  // The step from 0.3 to 0 lies at x = 10000, beside the weir column, and the culvert joins cells
  // 1 and 200, which lie on either side of it.
  basin.set_state([&](double x, double) { return x < 100.0 * n / 2 ? 0.3 : 0.0; });
  basin.step();
  auto t0 = std::chrono::steady_clock::now();
  flow_step_implicit(basin.hooks);
  const double flow_step = seconds_since(t0);
  double hooks = 0;
  // Nothing is reset between passes, so each one works on the arrays as the one before left them.
  for (auto _ : state) {
    t0 = std::chrono::steady_clock::now();
    const StructFlowFields f = flow_struct_fields();
    struct_face_flux(f);
    struct_mom_coef(f);
    struct_pres_coef(f);
    struct_depth_sources(flow.state.h, flow.state.eta, flow.state.p, flow.state.iwet, grid.state.zb, run.dtime, 1.0f,
                         flow.settings.grav);
    struct_vel_adjust(flow.state.u, flow.state.v);
    hooks += seconds_since(t0);
    benchmark::DoNotOptimize(flow.work.su.data());
  }
  // The 200 weir cells and the two end cells of the culvert, 202 in all.
  const double ncell = n + 2;
  state.counters["structure_cells"] = ncell;
  state.counters["cell_updates_per_s"] =
      benchmark::Counter(ncell * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // Mean time of one pass over the time of the single step measured above: 0.02 s in 100 passes
  // against a step of 0.01 s gives 0.02. Noise in that one measurement scales the whole share.
  state.counters["share_of_flow_step"] = hooks / static_cast<double>(state.iterations()) / flow_step;
}
BENCHMARK(BM_StructureHooks)->Unit(benchmark::kMicrosecond);

}  // namespace
