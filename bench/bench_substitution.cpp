// The preconditioner's substitutions from the two layouts of the incomplete LU factor: the row
// storage of the factorisation (lower and upper part of each row side by side, full column
// indices, row pointers) and the substitution streams (each sweep one stream of values, walked
// run by run: the rows of a run share their column offsets, read once per run). The factor is that of the pressure correction of the closed seiche of the
// step benchmarks (1000 x 100 cells of 10 m, 10 m deep, dt 5 s) after two implicit steps, made in
// the row storage and laid out as streams from there; one
// substitution pair x = (LU)^-1 y per iteration, plain or in the scaled form that GMRES calls.
// Counters: unknowns per second and the factor bytes per unknown that one pair reads.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "flow/flow_run_case.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/solv.hpp"

namespace {

using tav::Array1;
using tav::real;

// The seiche run after two implicit steps: its solver module holds the kept factors.
std::unique_ptr<flowtest::BasinRun> seiche() {
  auto run = std::make_unique<flowtest::BasinRun>(
      1000, 100, 10.0, [](int, int) { return 10.0; },
      "HYDRO_TIMESTEP 5\nBOTTOM_FRICTION_COEF_CONSTANT 0\nUSE_WALL_FRICTION_TERMS OFF\nDURATION_RUN 1000\n");
  run->set_state([](double x, double) { return 0.05 * std::cos(3.14159265358979 * x / 10000.0); });
  run->step();
  run->step();
  return run;
}

// The ints of a run list up to its closing record.
double run_list_ints(const Array1<int>& runs) {
  int q = 1;
  while (runs(q) != 0) q += 3 + runs(q + 2);
  return q;
}

// Factor bytes read by one substitution pair: from the streams, values, inverse pivots and the
// run records; from the row storage, values, columns, both row pointers and inverse pivots
// (each sweep crosses the lines of the other sweep's half as well; not counted).
double factor_bytes(bool streams, int n) {
  const tav::SolverWork& w = tav::solv.work;
  const double entries = w.jlu(n + 1) - w.jlu(1);
  if (streams)
    return (entries * sizeof(real) + n * sizeof(real) +
            (run_list_ints(w.lu.lruns) + run_list_ints(w.lu.uruns)) * sizeof(int)) /
           n;
  return (entries * (sizeof(real) + sizeof(int)) + n * (2.0 * sizeof(int) + sizeof(real))) / n;
}

// range(0): 0 row storage, 1 streams; range(1): 0 plain, 1 scaled (as GMRES calls it).
void BM_SubstituteLayout(benchmark::State& state) {
  const auto run = seiche();
  const int n = tav::grid.ncells;
  // The pressure correction's matrix, the last one the step solved, factorised again in the row
  // storage with the streams laid out from it, so that both layouts hold the same factor.
  tav::solv_factor_hold(1);
  tav::solv.work.factor_plain = true;
  tav::solv_ilutp(tav::solv_conn(), tav::flow.work.acoef, tav::solv.work.ap);
  tav::solv.work.factor_plain = false;
  const bool made = tav::solv.work.lu.ok, streams = state.range(0) == 1, scaled = state.range(1) == 1;
  tav::solv.work.lu.ok = streams && made;
  Array1<real> y(n), x(n);
  for (int i = 1; i <= n; ++i) y(i) = std::sin(0.37f * static_cast<real>(i));
  for (auto _ : state) {
    if (scaled)
      tav::solv_lusol_scaled(n, 1.0f, y, x);
    else
      tav::solv_lusol(n, y, x);
    benchmark::DoNotOptimize(x.data());
  }
  state.counters["unknowns_per_s"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["factor_bytes_per_unknown"] = factor_bytes(streams, n);
  state.counters["streams"] = tav::solv.work.lu.ok ? 1.0 : 0.0;
  tav::solv.work.lu.ok = made;
  tav::solv_factor_hold(0);
}

BENCHMARK(BM_SubstituteLayout)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
