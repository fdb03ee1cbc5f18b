// Whole hydrodynamic time steps of each solution scheme on a closed seiche, set up through the
// real grid reader and run set-up: cell-steps per second of the implicit, explicit and
// semi-implicit steps (wet/dry, fluxes, assembly, solves and step completion together), and
// parts of the implicit and explicit steps.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "flow/flow_explicit_flux.hpp"
#include "flow/flow_eddy_viscosity.hpp"
#include "flow/flow_grad_runs.hpp"
#include "flow/flow_implicit.hpp"
#include "flow/flow_step_explicit.hpp"
#include "flow/flow_step_semi.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_vars.hpp"
#include "flow/flow_wetdry.hpp"
#include "flow/friction.hpp"
#include "numerics/conv_weights.hpp"
#include "numerics/der_vars.hpp"
#include "numerics/riemann.hpp"
#include "numerics/riemann_kernels.hpp"
#include "numerics/solv.hpp"
#include "numerics/solver_settings.hpp"
#include "numerics/tel_block_grid.hpp"
#include "support/testutil.hpp"
#include "grid/grid_vars.hpp"

namespace {

// The closed seiche of the speed comparisons: ni x nj cells of 10 m (1000 x 100 unless given),
// 10 m deep, the surface tilted as the first mode along x (0.05 m). Reports cell-steps per second.
// grads_ahead: FlowVars::Work::grads_ahead.
void run_seiche(benchmark::State& state, const std::string& cards, int ni = 1000, int nj = 100,
                bool grads_ahead = true) {
  flowtest::BasinRun basin(ni, nj, 10.0, [](int, int) { return 10.0; },
                           cards + "BOTTOM_FRICTION_COEF_CONSTANT 0\nUSE_WALL_FRICTION_TERMS OFF\nDURATION_RUN 1000\n");
  tav::flow.work.grads_ahead = grads_ahead;
  const double len = 10.0 * ni;
  basin.set_state([len](double x, double) { return 0.05 * std::cos(3.14159265358979 * x / len); });
  for (auto _ : state) basin.step();
  const double cells = tav::grid.ncells;
  state.counters["cells"] = cells;
  state.counters["cell_steps_per_s"] =
      benchmark::Counter(cells * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The implicit step at dt 5 s, with the mean outer iterations per step and the shares of the
// step spent factorising, solving (the Krylov iterations) and assembling (everything else). The
// steps are the first kImplicitSteps of the run, the first one included: it builds the matrix
// pattern and the factors that the later steps reuse, so the factorisation share is that of a run
// of this length (a longer run spreads it over more steps).
constexpr int kImplicitSteps = 20;
void BM_StepImplicit(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  flowtest::BasinRun basin(1000, 100, 10.0, [](int, int) { return 10.0; },
                           "HYDRO_TIMESTEP 5\nBOTTOM_FRICTION_COEF_CONSTANT 0\nUSE_WALL_FRICTION_TERMS OFF\n"
                           "DURATION_RUN 1000\n");
  basin.set_state([](double x, double) { return 0.05 * std::cos(3.14159265358979 * x / 10000.0); });
  tav::solv.work.time_solve = tav::solv.work.time_factor = 0.0;
  double iters = 0.0, wall = 0.0;
  for (auto _ : state) {
    const auto t0 = clock::now();
    basin.step();
    wall += std::chrono::duration<double>(clock::now() - t0).count();
    iters += tav::flow_imp.work.iter;
  }
  const double cells = tav::grid.ncells, steps = static_cast<double>(state.iterations());
  const double tf = tav::solv.work.time_factor, ts = tav::solv.work.time_solve;
  state.counters["cells"] = cells;
  state.counters["cell_steps_per_s"] = benchmark::Counter(cells * steps, benchmark::Counter::kIsRate);
  state.counters["outer_iter_per_step"] = iters / steps;
  state.counters["share_factor"] = tf / wall;
  state.counters["share_solve"] = (ts - tf) / wall;
  state.counters["share_assembly"] = 1.0 - ts / wall;
}

// The parts of one outer iteration of the implicit step on an n x n basin (200 unless given),
// for their shares of the step: 0 the assembly (momentum coefficients, wall terms, face fluxes
// and pressure-correction equation), 1 the three solves (factorisation and Krylov iterations),
// 2 the factorisation of one equation alone, 3 the end of the iteration (velocity gradients,
// face pressures and depths, eddy viscosity), 4 the correction of velocity, flux and level by a
// pressure correction (the same correction each time, restored before each call).
void BM_ImplicitIterationParts(benchmark::State& state) {
  using namespace tav;
  const int part = static_cast<int>(state.range(0));
  const int n = state.range(1) > 0 ? static_cast<int>(state.range(1)) : 200;
  flowtest::BasinRun basin(n, n, 100.0, [](int, int) { return 10.0; },
                           "HYDRO_TIMESTEP 60\nDURATION_RUN 1000\nBOTTOM_FRICTION_COEF_CONSTANT 0\n");
  basin.set_state([](double x, double) { return 0.05 * std::cos(3.14159265358979 * x / 20000.0); });
  basin.step();
  FlowVars& f = flow;
  const AcoefFn afn = acoef_select(f.settings.conv_scheme, true);
  const SolvConn c = solv_conn();
  // A pressure correction of a few millimetres that varies along x, for part 4.
  Array1<real> pp0;
  pp0.resize_bounds(f.work.pp.lbound(), f.work.pp.ubound());
  for (int i = pp0.lbound(); i <= pp0.ubound(); ++i) pp0(i) = 0.03f * std::cos(0.01f * static_cast<float>(i));
  const Array1<real> p0 = f.state.p, u0 = f.state.u, v0 = f.state.v, h0 = f.state.h;
  const Array2<real> flux0 = f.state.flux;
  for (auto _ : state) {
    if (part == 4) {
      state.PauseTiming();
      f.work.pp = pp0;
      f.state.p = p0;
      f.state.u = u0;
      f.state.v = v0;
      f.state.h = h0;
      f.state.flux = flux0;
      state.ResumeTiming();
      flow_correct();
      benchmark::ClobberMemory();
      continue;
    }
    if (part == 3) {
      flow_iteration_face_values();
      flow_eddy_viscosity();
      benchmark::ClobberMemory();
      continue;
    }
    if (part == 0) {
      flow_mom_coef(afn);
      flow_bnd_terms_implicit();
      flow_pcorr_coef();
    } else if (part == 1) {
      solv_solve(f.work.acoef, f.work.su, f.work.spu, f.work.resu, f.state.u, 2, f.state.iwet, f.work.res);
      solv_solve(f.work.acoef, f.work.sv, f.work.spv, f.work.resv, f.state.v, 3, f.state.iwet, f.work.res);
      solv_solve(f.work.acoef, f.work.su, f.work.sp, f.work.resp, f.work.pp, 1, f.state.iwet, f.work.res);
    } else {
      solv_ilutp(c, f.work.acoef, solv.work.ap);  // the diagonal of the last (pressure) solve
    }
    benchmark::ClobberMemory();
  }
  state.counters["cell_updates_per_s"] =
      benchmark::Counter(grid.ncells * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// The explicit step of order 1 and 2 at dt 0.5 s (gravity-wave Courant number 0.5) and the
// semi-implicit step at the same step, on the seiche of 1000 x 100 cells (size 1) and of
// 2000 x 200 cells (size 2), whose arrays outgrow the caches.
void BM_StepExplicit(benchmark::State& state) {
  const int m = static_cast<int>(state.range(1));
  run_seiche(state, "SOLUTION_SCHEME EXPLICIT\nEXPLICIT_ORDER " + std::to_string(state.range(0)) +
                        "\nHYDRO_TIMESTEP 0.5\n", 1000 * m, 100 * m);
}
// The second-order step with its gradients formed over all cells before each face loop (the plain
// form of FlowVars::Work::grads_ahead), sizes 1 and 2, beside BM_StepExplicit/2.
void BM_StepExplicitGradientsFirst(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0));
  run_seiche(state, "SOLUTION_SCHEME EXPLICIT\nEXPLICIT_ORDER 2\nHYDRO_TIMESTEP 0.5\n", 1000 * m, 100 * m, false);
}
void BM_StepSemiImplicit(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0));
  run_seiche(state, "SOLUTION_SCHEME SEMI_IMPLICIT\nHYDRO_TIMESTEP 0.5\n", 1000 * m, 100 * m);
}

// The parts of the semi-implicit step on the wet 1000 x 100 seiche after one step, each from the
// same inputs every time: 0 the momentum predictor, 1 the level equation (predicted face fluxes,
// coefficients and sums), 2 the level sweeps as the step runs them (from the start level each
// time), 3 the correction of levels, velocities and face fluxes, 4 the level sweeps one cell after
// the other (no bands of rows side by side), 5 the level sweeps with bands, one sweep after the
// other over the whole grid, 6 the depths from the face fluxes with the outflow limit's test (no
// cell needs the limit). Cells per second.
void BM_SemiImplicitParts(benchmark::State& state) {
  using namespace tav;
  const int part = static_cast<int>(state.range(0));
  flowtest::BasinRun basin(1000, 100, 10.0, [](int, int) { return 10.0; },
                           "SOLUTION_SCHEME SEMI_IMPLICIT\nHYDRO_TIMESTEP 0.5\nBOTTOM_FRICTION_COEF_CONSTANT 0\n"
                           "USE_WALL_FRICTION_TERMS OFF\nDURATION_RUN 1000\n");
  basin.set_state([](double x, double) { return 0.05 * std::cos(3.14159265358979 * x / 10000.0); });
  basin.step();
  FlowVars& f = flow;
  const Array1<real> h0 = f.state.h, u0 = f.state.u, v0 = f.state.v, p0 = f.state.p1;
  const SolvConn c = solv_conn();
  int sweeps = 0;
  for (auto _ : state) {
    if (part == 0) {
      state.PauseTiming();
      f.state.h = h0;
      f.state.u = u0;
      f.state.v = v0;
      state.ResumeTiming();
      semi_predict_cells(semi_predict_inputs(), semi_predict_outputs());
    } else if (part == 1) {
      semi_level_equation(semi_level_inputs(), f.work.acoef, f.work.ap, f.work.su);
    } else if (part == 2 || part == 4 || part == 5) {
      // As the step sweeps (2), without the bands (4), and the bands one sweep after the other (5).
      const SweepBands& sb = f.work.sweep_bands;
      const bool bands = part != 4;
      state.PauseTiming();
      f.state.p = p0;
      state.ResumeTiming();
      sweeps = semi_level_sweeps(c, f.work.sweep_runs, 10, 500, 1e-7f * f.settings.grav, 4e-7f, f.work.acoef,
                                 f.work.ap, f.work.su, f.state.p, bands ? View1<const SweepBand>(sb.bands) : View1<const SweepBand>(),
                                 bands ? View1<const SweepPiece>(sb.pieces) : View1<const SweepPiece>(),
                                 part == 2 ? View1<const SweepUnit>(sb.units) : View1<const SweepUnit>())
                   .sweeps;
    } else if (part == 3) {
      semi_correct_cells(semi_correct_inputs(), f.state.h, f.state.eta, f.state.u, f.state.v, f.state.flux);
    } else if (part == 6) {
      flow_wetdry_keep_water();
    }
    benchmark::ClobberMemory();
  }
  state.counters["cell_updates_per_s"] =
      benchmark::Counter(grid.ncells * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  if (part == 2 || part == 4 || part == 5) state.counters["sweeps"] = sweeps;
}

// The end of the second-order explicit step alone on 1000 x 1000 cells: the mean of the start
// level and the second stage in volume and momentum, and the mean of the two stages' face fluxes.
void BM_ExplicitStageAverage(benchmark::State& state) {
  using namespace tav;
  const int n = 1000 * 1000, nf = 4;
  Array1<real> h0(n), u0(n), v0(n), h2(n), u2(n), v2(n), zb(n), h(n), u(n), v(n), eta(n);
  Array1<int> iwet(n);
  Array2<real> flux(nf, n), flux_stage(nf, n);
  for (int i = 1; i <= n; ++i) {
    h0(i) = 10.0f + 0.001f * static_cast<real>(i % 97);
    h2(i) = h0(i) + 0.01f;
    u0(i) = v2(i) = 0.1f;
    v0(i) = u2(i) = 0.2f;
    zb(i) = -10.0f;
    for (int k = 1; k <= nf; ++k) flux(k, i) = flux_stage(k, i) = 1.0f;
  }
  ExplicitStageAverageIn in;
  in.ncells = n;
  in.h0 = h0;
  in.u0 = u0;
  in.v0 = v0;
  in.h2 = h2;
  in.u2 = u2;
  in.v2 = v2;
  in.zb = zb;
  in.hdry = 0.05f;
  for (auto _ : state) {
    iwet.fill(1);
    explicit_stage_average(in, iwet, h, u, v, eta);
    explicit_flux_average(flux, flux_stage);
    benchmark::ClobberMemory();
  }
  state.counters["cell_updates_per_s"] =
      benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The second stage's update of the explicit step of order 2 on the wet 1000 x 100 seiche after one
// step (its fluxes, momentum sums and sources as the step left them): 0 the update into stage
// arrays followed by the stage average and the mean of the two stages' face fluxes (the form kept
// where wall friction reads the stage), 1 the update ending the step, each cell averaged with the
// start level as it is formed and each block's face fluxes once summed. Cells per second.
void BM_ExplicitSecondStageUpdate(benchmark::State& state) {
  using namespace tav;
  const bool ending = state.range(0) == 1;
  flowtest::BasinRun basin(1000, 100, 10.0, [](int, int) { return 10.0; },
                           "SOLUTION_SCHEME EXPLICIT\nEXPLICIT_ORDER 2\nHYDRO_TIMESTEP 0.5\n"
                           "BOTTOM_FRICTION_COEF_CONSTANT 0\nUSE_WALL_FRICTION_TERMS OFF\nDURATION_RUN 1000\n");
  basin.set_state([](double x, double) { return 0.05 * std::cos(3.14159265358979 * x / 10000.0); });
  basin.step();
  FlowVars& f = flow;
  const int nd = grid.ncellsD;
  ExplicitUpdateIn in;
  in.ncells = grid.ncells;
  in.ncface = grid.ncface;
  in.areap = grid.areap;
  in.zb = grid.state.zb;
  in.h1 = f.state.h;
  in.u1 = f.state.u;
  in.v1 = f.state.v;
  in.fcor = f.settings.fcor;
  in.dpx = f.work.dpx;
  in.dpy = f.work.dpy;
  in.cfrict = fric.work.cfrict;
  in.uelwc = fric.work.uelwc;
  in.us = f.work.us;
  in.vs = f.work.vs;
  in.flux = f.state.flux;
  in.smx = f.work.momsum_x;
  in.smy = f.work.momsum_y;
  in.dt = 0.5f;
  in.hdry = f.settings.hdry;
  in.hmin = f.settings.hmin;
  ExplicitStageAverageIn avg;
  avg.ncells = grid.ncells;
  avg.h0 = f.state.h1;
  avg.u0 = f.state.u1;
  avg.v0 = f.state.v1;
  avg.zb = grid.state.zb;
  avg.hdry = f.settings.hdry;
  Array1<real> h2(nd), u2(nd), v2(nd), eta2(nd), h(nd), u(nd), v(nd), eta(nd);
  Array1<int> iwet(nd);
  avg.h2 = h2;
  avg.u2 = u2;
  avg.v2 = v2;
  // The second stage's face fluxes, which the averages replace (their values drift toward the
  // first stage's from call to call; the work is the same).
  Array2<real> flux = f.state.flux;
  in.flux = flux;
  if (ending) {
    in.h0 = f.state.h1;
    in.u0 = f.state.u1;
    in.v0 = f.state.v1;
    in.flux_first = f.work.flux_stage;
  }
  for (auto _ : state) {
    iwet.fill(1);
    if (ending) {
      explicit_update_cells(in, {h, u, v, eta, iwet, {}, {}, {}, {}, flux});
    } else {
      explicit_update_cells(in, {h2, u2, v2, eta2, iwet, {}, {}, {}, {}});
      explicit_stage_average(avg, iwet, h, u, v, eta);
      explicit_flux_average(flux, f.work.flux_stage);
    }
    benchmark::ClobberMemory();
  }
  state.counters["cell_updates_per_s"] =
      benchmark::Counter(grid.ncells * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The HLL solver alone over 1000 x 1000 faces, in batches of 64 faces as the face loops call it
// (0) and face by face (1): faces per second. The states are wet on both sides, with jumps of
// depth and velocity of either sign, so that every wave-speed branch is taken.
void BM_HllBatch(benchmark::State& state) {
  namespace rk = tav::riemann_kernels;
  using tav::real;
  constexpr int kN = 64;
  const int nfaces = 1000 * 1000, nbatch = nfaces / kN;
  std::vector<rk::FaceBatch<kN>> b(nbatch);
  for (int j = 0; j < nbatch; ++j)
    for (int m = 0; m < kN; ++m) {
      const int f = j * kN + m;
      b[j].hL[m] = 10.0f + 0.01f * static_cast<real>(f % 13);
      b[j].hR[m] = 10.0f + 0.01f * static_cast<real>(f % 7);
      b[j].etaL[m] = b[j].hL[m] - 10.0f;
      b[j].etaR[m] = b[j].hR[m] - 10.0f;
      b[j].uL[m] = 0.05f * static_cast<real>(f % 5 - 2);
      b[j].uR[m] = 0.05f * static_cast<real>(f % 3 - 1);
      b[j].vL[m] = b[j].vR[m] = 0.01f;
      b[j].nx[m] = f % 2 == 0 ? 1.0f : 0.0f;
      b[j].ny[m] = f % 2 == 0 ? 0.0f : 1.0f;
    }
  const tav::RiemannConst rc;
  const bool by_face = state.range(0) == 1;
  for (auto _ : state) {
    for (auto& x : b) {
      if (by_face) rk::batch_by_face(tav::riemann_hll, x, kN, rc);
      else rk::hll_batch(x, kN, rc);
    }
    benchmark::ClobberMemory();
  }
  state.counters["face_updates_per_s"] = benchmark::Counter(
      static_cast<double>(nfaces) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Face fluxes of the implicit step on a telescoping basin (every fourth 100 m block split into
// 50 m cells): plain interpolation (0) and skewness-corrected (1), after one implicit step.
void BM_ImplicitFaceFlux(benchmark::State& state) {
  const bool skew = state.range(0) == 1;
  tavtest::TempDir dir;
  const std::string tel = dir.write(
      "basin.tel", convtest::tel_block_text(150, 150, 50.0, [](int bx, int by) { return bx % 2 == 0 && by % 2 == 0; },
                                            [](double, double) { return 10.0; }));
  flowtest::BasinRun basin(2, 2, 100.0, [](int, int) { return 10.0; },
                           "TELESCOPING " + tel + "\nHYDRO_TIMESTEP 60\nDURATION_RUN 1000\n");
  basin.set_state([](double x, double) { return 0.05 * std::cos(3.14159265358979 * x / 30000.0); });
  basin.step();
  for (auto _ : state) {
    if (skew)
      tav::flow_face_flux_skew();
    else
      tav::flow_face_flux();
    benchmark::ClobberMemory();
  }
  state.counters["cells"] = tav::grid.ncells;
  state.counters["cell_updates_per_s"] =
      benchmark::Counter(tav::grid.ncells * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The per-step passes of the explicit step on the wet 1000 x 100 seiche after one step: 0 the
// velocity and level gradients through every cell's stencil tables, 1 the same by stride on the
// runs of one stencil pattern (flow.work.grad_runs), 2 the eddy viscosity with its wall
// correction and face values, 3 the gradients of part 1 in one walk of the runs for all three
// fields (as the explicit step forms them, each stage at second order), 4 the first-order step's
// walk where only the eddy viscosity reads the velocity gradients: the surface-slope term and the
// strain rate, no velocity gradient stored. Cells per second.
void BM_ExplicitGradientsAndViscosity(benchmark::State& state) {
  using namespace tav;
  const int part = static_cast<int>(state.range(0));
  flowtest::BasinRun basin(1000, 100, 10.0, [](int, int) { return 10.0; },
                           "SOLUTION_SCHEME EXPLICIT\nHYDRO_TIMESTEP 0.5\nBOTTOM_FRICTION_COEF_CONSTANT 0\n"
                           "USE_WALL_FRICTION_TERMS OFF\nDURATION_RUN 1000\n");
  basin.set_state([](double x, double) { return 0.05 * std::cos(3.14159265358979 * x / 10000.0); });
  basin.step();
  FlowVars& f = flow;
  const View1<const GradRun> none, runs = f.work.grad_runs;
  for (auto _ : state) {
    if (part <= 1) {
      const View1<const GradRun> r = part == 1 ? runs : none;
      grad_runs_evalvec(der.opts2, r, 0, f.state.u, f.state.v, f.work.dux, f.work.duy, f.work.dvx, f.work.dvy);
      grad_runs_eval(der.opts2, r, 0, f.state.eta, f.work.detax, f.work.detay);
    } else if (part == 3) {
      const GradField fields[] = {{f.state.u, f.work.dux, f.work.duy},
                                  {f.state.v, f.work.dvx, f.work.dvy},
                                  {f.state.eta, f.work.detax, f.work.detay}};
      grad_runs_eval_fields(der.opts2, runs, 0, fields, 3);
    } else if (part == 4) {
      if (f.work.shear.size() != grid.ncellsD) f.work.shear.resize(grid.ncellsD);
      const GradField slope[] = {{f.state.eta, f.work.dpx, f.work.dpy, true, f.settings.grav}};
      grad_runs_eval_shear(der.opts2, runs, slope, 1, f.state.u, f.state.v, f.work.shear);
    } else {
      flow_eddy_viscosity();
    }
    benchmark::ClobberMemory();
  }
  state.counters["cell_updates_per_s"] =
      benchmark::Counter(grid.ncells * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_ExplicitGradientsAndViscosity)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImplicitFaceFlux)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HllBatch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExplicitStageAverage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExplicitSecondStageUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepImplicit)->Iterations(kImplicitSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImplicitIterationParts)
    ->Args({0, 200})
    ->Args({1, 200})
    ->Args({2, 200})
    ->Args({3, 200})
    ->Args({4, 200})
    ->Args({0, 50})
    ->Args({3, 50})
    ->Args({4, 50})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepExplicit)->ArgsProduct({{1, 2}, {1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepExplicitGradientsFirst)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepSemiImplicit)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SemiImplicitParts)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
