// Open-boundary routines on a 1000 x 1000 basin with four boundaries (a river on the west edge, a
// tide on the south, levels on the east and north). Implicit step, one outer iteration: the
// momentum boundary and wall terms, the pressure-correction boundary terms (dry cells included)
// and the flux distribution with its face fluxes, against the assembly they complete. Explicit
// and semi-implicit steps: the walk over the boundary strings, per boundary cell.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "boundary/bnd_vars.hpp"
#include "flow/flow_bnd.hpp"
#include "flow/flow_implicit.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/conv_weights.hpp"
#include "support/testutil.hpp"

namespace {

// Edge strings of an n x n grid without the corner cells: west, south, east, north.
std::string edge_strings(int n) {
  std::string s = "4\n";
  auto add = [&](auto id) {
    s += std::to_string(n - 2) + "\n";
    for (int k = 2; k <= n - 1; ++k) s += std::to_string(id(k)) + "\n";
  };
  add([n](int k) { return (k - 1) * n + 1; });
  add([](int k) { return k; });
  add([n](int k) { return k * n; });
  add([n](int k) { return (n - 1) * n + k; });
  return s;
}

// The basin of four edge boundaries under the given scheme cards, after one step.
std::unique_ptr<flowtest::BasinRun> edge_basin(int n, const std::string& scheme, tavtest::TempDir& strings) {
  const std::string bid = strings.write("edges.bid", edge_strings(n));
  auto block = [&](int id, const std::string& forcing) {
    return "BOUNDARY_BEGIN\nCELLSTRING " + bid + " " + std::to_string(id) + "\n" + forcing + "BOUNDARY_END\n";
  };
  auto basin = std::make_unique<flowtest::BasinRun>(
      n, n, 100.0, [](int, int) { return 10.0; },
      scheme + "DURATION_RUN 1000\nMANNINGS_N_CONSTANT 0.025\n" +
          block(1, "FLUX_BEGIN\nFLUX_VALUE 1000 m^3/s/boundary\nEND\n") +
          block(2, "HARMONIC_BEGIN\nHARMONIC 28.984104 0.5 0\nEND\n") + block(3, "WSE_BEGIN\nWSE_CONSTANT 0.0\nEND\n") +
          block(4, "WSE_BEGIN\nWSE_CONSTANT 0.1\nEND\n"));
  basin->set_state([](double, double) { return 0.0; });
  basin->step();
  return basin;
}

// part 0: the boundary routines of one outer iteration; 1: the assembly they complete
// (momentum coefficients and pressure-correction equation).
void BM_ImplicitBoundaries(benchmark::State& state) {
  using namespace tav;
  const int part = static_cast<int>(state.range(0));
  const int n = 1000;
  tavtest::TempDir strings;
  const auto basin = edge_basin(n, "HYDRO_TIMESTEP 60\n", strings);
  const AcoefFn afn = acoef_select(flow.settings.conv_scheme, true);
  for (auto _ : state) {
    if (part == 0) {
      flow_bnd_flux_distribute();
      flow_bnd_terms_implicit();
      flow_bnd_wsevel_implicit();
      flow_bnd_flux_faces();
    } else {
      flow_mom_coef(afn);
      flow_pcorr_coef();
    }
  }
  const double cells = grid.ncells;
  state.counters["cell_updates_per_s"] =
      benchmark::Counter(cells * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The string walk of one step: 0 explicit (ghost states), 1 semi-implicit (level system), per
// boundary cell.
void BM_SchemeBoundaries(benchmark::State& state) {
  using namespace tav;
  const bool semi = state.range(0) == 1;
  tavtest::TempDir strings;
  const auto basin = edge_basin(1000, semi ? "SOLUTION_SCHEME SEMI_IMPLICIT\nHYDRO_TIMESTEP 10\n"
                                           : "SOLUTION_SCHEME EXPLICIT\nHYDRO_TIMESTEP 2\n",
                                strings);
  for (auto _ : state) {
    if (semi) flow_bnd_semi_implicit();
    else flow_bnd_explicit();
  }
  int cells = 0;
  for (int s = 1; s <= bnd.nstr; ++s) cells += bnd.cellstring(s).ncells;
  state.counters["cell_updates_per_s"] =
      benchmark::Counter(cells * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_ImplicitBoundaries)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SchemeBoundaries)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
