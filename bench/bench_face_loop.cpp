// The first- and second-order face-flux loops alone (HLL) on the state and gradients one explicit
// step leaves: faces and cells per second, every owned face once per call. Grid 0 is the closed
// seiche of the step benchmarks, 1000 x 100 cells of 10 m, as it is read (face geometry kept once
// per face position, the second-order runs reconstructing across x and across y with the
// gradients that count only); grid 1 the same with the geometry read per face, as on a grid of
// unequal cells (the plain reconstruction); grid 2 a basin of 500 x 500 cells of 100 m, whose arrays outgrow the caches.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "flow/flow_explicit_flux.hpp"
#include "flow/flow_grad_runs.hpp"
#include "flow/flow_vars.hpp"
#include "flow/flow_run_case.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/der_vars.hpp"
#include "numerics/riemann.hpp"

namespace {

void BM_FaceLoop(benchmark::State& state) {
  const int order = static_cast<int>(state.range(0));
  const int grid = static_cast<int>(state.range(1));
  const int ni = grid == 2 ? 500 : 1000, nj = grid == 2 ? 500 : 100;
  const double dx = grid == 2 ? 100.0 : 10.0, len = dx * ni;
  flowtest::BasinRun basin(ni, nj, dx, [](int, int) { return 10.0; },
                           "SOLUTION_SCHEME EXPLICIT\nEXPLICIT_ORDER " + std::to_string(order) +
                               "\nHYDRO_TIMESTEP " + (grid == 2 ? "2" : "0.5") + "\nDURATION_RUN 1000\n");
  basin.set_state([len](double x, double) { return 0.05 * std::cos(3.14159265358979 * x / len); });
  basin.step();
  tav::FaceFluxIn in = tav::faceflux_inputs();
  if (grid == 1) in.equal_geom = false;
  const tav::FaceFluxOut out = tav::faceflux_outputs();
  double faces = 0.0;
  for (int i = 1; i <= tav::grid.ncells; ++i) faces += tav::grid.geom_nfuniq(i);
  for (auto _ : state) {
    if (order == 2)
      tav::faceflux_2nd(tav::riemann_hll, in, out);
    else
      tav::faceflux_1st(tav::riemann_hll, in, out);
    benchmark::ClobberMemory();
  }
  const double calls = static_cast<double>(state.iterations());
  state.counters["faces"] = faces;
  state.counters["face_updates_per_s"] = benchmark::Counter(faces * calls, benchmark::Counter::kIsRate);
  state.counters["cell_updates_per_s"] = benchmark::Counter(tav::grid.ncells * calls, benchmark::Counter::kIsRate);
}

// The second-order stage's gradients (velocity, level with the surface-slope term, depth) and face
// loop together on the closed seiche of the step benchmarks, 1000 x 100 cells (size 1) and
// 2000 x 200 (size 2, whose arrays outgrow the caches), the state and viscosity one step leaves:
// 0 the gradients formed over all cells first, then the loop; 1 the loop forming them a stretch
// ahead of its faces (GradWalk), as the step does. Cells per second.
void BM_FaceLoopGradients(benchmark::State& state) {
  using namespace tav;
  const bool ahead = state.range(0) == 1;
  const int m = static_cast<int>(state.range(1));
  const int ni = 1000 * m, nj = 100 * m;
  const double len = 10.0 * ni;
  flowtest::BasinRun basin(ni, nj, 10.0, [](int, int) { return 10.0; },
                           "SOLUTION_SCHEME EXPLICIT\nEXPLICIT_ORDER 2\nHYDRO_TIMESTEP 0.5\n"
                           "BOTTOM_FRICTION_COEF_CONSTANT 0\nUSE_WALL_FRICTION_TERMS OFF\nDURATION_RUN 1000\n");
  basin.set_state([len](double x, double) { return 0.05 * std::cos(3.14159265358979 * x / len); });
  basin.step();
  FlowVars& f = flow;
  const GradField fields[] = {{f.state.u, f.work.dux, f.work.duy},
                              {f.state.v, f.work.dvx, f.work.dvy},
                              {f.state.eta, f.work.detax, f.work.detay, false, f.settings.grav, f.work.dpx, f.work.dpy},
                              {f.state.h, f.work.dhx, f.work.dhy}};
  FaceFluxIn in = faceflux_inputs();
  const FaceFluxOut out = faceflux_outputs();
  for (auto _ : state) {
    if (ahead) {
      GradWalk walk(der.opts2, f.work.grad_runs, fields, 4, grid.ncells);
      in.grad_walk = &walk;
      faceflux_2nd(riemann_hll, in, out);
    } else {
      grad_runs_eval_fields(der.opts2, f.work.grad_runs, 0, fields, 4);
      in.grad_walk = nullptr;
      faceflux_2nd(riemann_hll, in, out);
    }
    benchmark::ClobberMemory();
  }
  state.counters["cell_steps_per_s"] =
      benchmark::Counter(grid.ncells * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_FaceLoopGradients)->ArgsProduct({{0, 1}, {1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FaceLoop)->ArgsProduct({{1, 2}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
