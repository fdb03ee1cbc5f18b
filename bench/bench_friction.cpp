// Friction and turbulence per outer iteration of the implicit step on 500 x 500 square 10 m
// cells (250,000) of 3 m water with twenty round islands, about 5 % of the cells dry: the drag
// coefficients and bed stress (Manning's n; a constant drag coefficient), the dynamic roughness,
// the subgrid eddy viscosity, and the mixing-length model with its wall distance. Each case
// reports cell-updates per second.
#include <benchmark/benchmark.h>

#include <cmath>

#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_eddy_viscosity.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_vars.hpp"
#include "flow/flow_wetdry.hpp"
#include "flow/friction.hpp"
#include "grid/grid_build.hpp"
#include "grid/grid_cards.hpp"
#include "grid/grid_init.hpp"
#include "grid/grid_vars.hpp"
#include "input/grid_weights.hpp"
#include "input/interp_face.hpp"
#include "sediment/sed_vars.hpp"

namespace {

using namespace tav;

void make_islands(int turb_model, int rough_type) {
  constexpr int n = 500;
  // Nothing of an earlier case's run (boundaries, stencils, solver storage) is left over.
  tavtest::reset_modules();
  grid = GridVars();
  grid_default();
  grid.settings.type = 0;
  grid.ni = grid.nj = n;
  grid.ncellsfull = n * n;
  grid.coordsi.resize(n);
  grid.coordsj.resize(n);
  for (int i = 1; i <= n; ++i) grid.coordsi(i) = grid.coordsj(i) = 10.0f * static_cast<real>(i);
  grid.depthfull.resize(grid.ncellsfull);
  grid.celltypes.resize(grid.ncellsfull);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) {
      const int k = i + (j - 1) * n;
      grid.celltypes(k) = 1;
      grid.depthfull(k) = 3.0f;
      for (int isl = 0; isl < 20; ++isl) {
        const real cx = 60.0f + 95.0f * static_cast<real>(isl % 5), cy = 60.0f + 110.0f * static_cast<real>(isl / 5);
        const real dx = static_cast<real>(i) - cx, dy = static_cast<real>(j) - cy;
        if (dx * dx + dy * dy < 400.0f) grid.depthfull(k) = -1.0f;
      }
    }
  grid_build_active();
  grid_init();
  grid_nbr_weights_init();
  interp_weights_alloc();

  run = RunVars();
  run.run_mode = kRunFlowOnly;
  run.dtime = 60.0f;
  flow = FlowVars();
  flow_default();
  flow.settings.ponding = true;
  flow.settings.turb_model = turb_model;
  flow.settings.visc_smag = flow.settings.visc_hor * flow.settings.visc_hor * grid.geom_area_mean;
  flow.settings.visc_smag2 = flow.settings.visc_smag * flow.settings.visc_smag;
  flow_alloc();
  for (int i = 1; i <= grid.ncellsD; ++i) {
    flow.state.p(i) = 0.0f;
    flow.state.u(i) = 0.3f + 0.2f * std::sin(0.01f * grid.x(i));
    flow.state.v(i) = 0.1f * std::cos(0.013f * grid.y(i));
    flow.work.duy(i) = 0.002f * std::cos(0.01f * grid.x(i));
    flow.work.dvx(i) = 0.001f;
  }
  flow_wetdry({});

  fric = FricVars();
  fric_default();
  fric.settings.rough_type = rough_type;
  fric.settings.const_on = true;
  fric.settings.const_value = 0.025f;
  fric_init();
  sed = SedVars();
  sed_default();
  sed_friction_init();
  fric_coef();
}

void report(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * grid.ncells);
  state.counters["cells"] = grid.ncells;
}

void BM_FrictionCoef(benchmark::State& state) {
  make_islands(kTurbSubgrid, kRoughManning);
  for (auto _ : state) {
    fric_coef();
    benchmark::DoNotOptimize(fric.work.taubm.data());
    benchmark::ClobberMemory();
  }
  report(state);
}
BENCHMARK(BM_FrictionCoef)->Unit(benchmark::kMillisecond);

// A constant drag coefficient: 0 the full call (Manning's n and the roughness length follow from
// the coefficient and the depth), 1 the call of an implicit outer iteration without flux
// boundaries, which leaves Manning's n to the call after the step.
void BM_FrictionCoefDrag(benchmark::State& state) {
  make_islands(kTurbSubgrid, kRoughDrag);
  const bool with_manning = state.range(0) == 0;
  for (auto _ : state) {
    fric_coef(wave_fric_fields(), with_manning);
    benchmark::DoNotOptimize(fric.work.taubm.data());
    benchmark::ClobberMemory();
  }
  report(state);
}
BENCHMARK(BM_FrictionCoefDrag)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The linear law: its coefficient on the previous effective velocity, the bed stress, then the
// coefficient, roughness length and stress again on the effective velocity of the call.
void BM_FrictionCoefLinear(benchmark::State& state) {
  make_islands(kTurbSubgrid, kRoughLinear);
  for (auto _ : state) {
    fric_coef();
    benchmark::DoNotOptimize(fric.work.taubm.data());
    benchmark::ClobberMemory();
  }
  report(state);
}
BENCHMARK(BM_FrictionCoefLinear)->Unit(benchmark::kMillisecond);

void BM_DynamicRoughness(benchmark::State& state) {
  make_islands(kTurbSubgrid, kRoughDynamic);
  for (auto _ : state) {
    fric_roughness_update(sed_bed_material());
    benchmark::DoNotOptimize(fric.state.kstot.data());
    benchmark::ClobberMemory();
  }
  report(state);
}
BENCHMARK(BM_DynamicRoughness)->Unit(benchmark::kMillisecond);

// One outer iteration's friction and viscosity: fric_coef, then flow_eddy_viscosity.
void BM_FrictionAndSubgridViscosity(benchmark::State& state) {
  make_islands(kTurbSubgrid, kRoughManning);
  for (auto _ : state) {
    fric_coef();
    flow_eddy_viscosity();
    benchmark::DoNotOptimize(flow.work.visk.data());
    benchmark::ClobberMemory();
  }
  report(state);
}
BENCHMARK(BM_FrictionAndSubgridViscosity)->Unit(benchmark::kMillisecond);

// The mixing-length model with the wall distance that the wet/dry update gives it.
void BM_FrictionAndMixingLength(benchmark::State& state) {
  make_islands(kTurbMixingLength, kRoughManning);
  for (auto _ : state) {
    fric_coef();
    flow_wall_distance(flow.work.walldist);
    flow_eddy_viscosity();
    benchmark::DoNotOptimize(flow.work.visk.data());
    benchmark::ClobberMemory();
  }
  report(state);
}
BENCHMARK(BM_FrictionAndMixingLength)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
