// The salinity transport step: the whole step on a 200 x 200 basin carrying a salinity front,
// as cell-steps per second and as a ratio of its time to that of the implicit hydrodynamic step
// on the same basin; and the per-cell assembly kernels (time terms, face coefficients, wet/dry
// and wall terms) on 1000 x 1000 cells, as cell-updates per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>

#include "flow/flow_run_case.hpp"
#include "flow/flow_implicit.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/conv_weights.hpp"
#include "salinity/sal_step.hpp"
#include "salinity/sal_vars.hpp"

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A 10 m deep basin of 200 x 200 cells of 100 m with a gentle seiche and a salinity front
// across it; the salinity step timed against the hydrodynamic step.
void BM_SalinityStep(benchmark::State& state) {
  using namespace tav;
  const int n = 200;
  flowtest::BasinRun basin(n, n, 100.0, [](int, int) { return 10.0; },
                           "CALC_SALINITY ON\nHYDRO_TIMESTEP 60\nDURATION_RUN 1000\nTURBULENCE_MODEL CONSTANT\n"
                           "EDDY_VISCOSITY_CONSTANT 1\nBOTTOM_FRICTION_COEF_CONSTANT 0\n");
  basin.set_state([](double x, double) { return 0.05 * std::cos(3.14159265358979 * x / 20000.0); });
  for (int i = 1; i <= grid.ncellsD; ++i) sal.state.sal(i) = grid.x(i) < 10000.0f ? 10.0f : 30.0f;
  sal.state.sal1 = sal.state.sal;
  if (sal.state.sal2.allocated()) sal.state.sal2 = sal.state.sal;
  basin.step();
  auto t0 = std::chrono::steady_clock::now();
  const int nflow = 3;
  for (int k = 0; k < nflow; ++k) flow_step_implicit(basin.hooks);
  const double flow_step = seconds_since(t0) / nflow;
  double sal_time = 0;
  for (auto _ : state) {
    t0 = std::chrono::steady_clock::now();
    sal_step(basin.hooks);
    sal_time += seconds_since(t0);
  }
  const double cells = grid.ncells;
  state.counters["cells"] = cells;
  state.counters["cell_steps_per_s"] =
      benchmark::Counter(cells * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["ratio_to_flow_step"] = sal_time / static_cast<double>(state.iterations()) / flow_step;
}

// n x n Cartesian cells with one ghost behind every edge face (faces 1 N, 2 E, 3 S, 4 W).
struct Square {
  int n, ncells, nd;
  tav::Array1<int> ncface, iwet;
  tav::Array2<int> c2c;
  tav::Array2<tav::real> dsxy, difk, hk, flux, acoef;
  tav::Array1<tav::real> area, h1, h2, s1, s2, sp, aux;
  explicit Square(int m) : n(m), ncells(m * m), nd(m * m + 4 * m) {
    using tav::real;
    ncface = tav::Array1<int>(nd);
    ncface.fill(4);
    iwet = tav::Array1<int>(nd);
    iwet.fill(1);
    c2c = tav::Array2<int>(4, nd);
    int g = ncells;
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) {
        const int c = (j - 1) * n + i;
        c2c(1, c) = j < n ? c + n : ++g;
        c2c(2, c) = i < n ? c + 1 : ++g;
        c2c(3, c) = j > 1 ? c - n : ++g;
        c2c(4, c) = i > 1 ? c - 1 : ++g;
      }
    for (tav::Array2<real>* a : {&dsxy, &difk, &hk, &flux, &acoef}) {
      *a = tav::Array2<real>(4, nd);
      a->fill(1.0f);
    }
    for (int c = 1; c <= ncells; ++c) flux(2, c) = 0.1f, flux(4, c) = -0.1f;
    for (tav::Array1<real>* a : {&area, &h1, &h2, &s1, &s2, &sp, &aux}) {
      *a = tav::Array1<real>(nd);
      a->fill(2.0f);
    }
    for (int c = 1; c <= ncells; c += 7) iwet(c) = 0;
  }
  tav::SalMesh mesh() const { return {ncells, ncface, c2c, dsxy, area}; }
};

// 0 time terms (three levels), 1 face coefficients (exponential weights), 2 wet/dry and walls.
void BM_SalinityKernels(benchmark::State& state) {
  using namespace tav;
  const int part = static_cast<int>(state.range(0));
  Square sq(1000);
  const SalMesh m = sq.mesh();
  const AcoefFn f = acoef_select(4, false);
  for (auto _ : state) {
    if (part == 0)
      sal_time_terms(sq.ncells, true, 60.0f, 1.5f, 0.25f, sq.area, sq.h1, sq.h2, sq.s1, sq.s2, sq.sp, sq.aux);
    else if (part == 1)
      sal_face_coef(f, m, 1.0f, sq.difk, sq.hk, sq.flux, sq.acoef);
    else {
      sal_wetdry_terms(m, sq.iwet, sq.s1, sq.aux, sq.sp, sq.acoef);
      sal_close_walls(m, sq.acoef);
    }
    benchmark::ClobberMemory();
  }
  state.counters["cell_updates_per_s"] =
      benchmark::Counter(sq.ncells * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_SalinityStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SalinityKernels)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
