// Tecplot snapshot: the time of one rewrite of "_tecplot.dat" (header and eleven blocks of
// every cell) for a grid of one million cells, in cells per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "grid/grid_vars.hpp"
#include "output/out_tecplot.hpp"

using namespace tav;

namespace {

constexpr int kN = 1000 * 1000;

// The library may enter the benchmark function several times while it settles the iteration count;
// the static flag keeps the million-cell fill to the first entry.
void setup() {
  static bool done = false;
  if (done) return;
  done = true;
  // The sink is left open because diag.console keeps the pointer after this function returns.
  std::FILE* sink = std::fopen("/dev/null", "w");
  diag.console = sink;
  diag.file = "/dev/null";
  grid = GridVars();
  grid.ncells = grid.ncellsD = kN;
  flow = FlowVars();
  flow_default();
  FlowVars& f = flow;
  for (Array1<real>* a : {&grid.x, &grid.y, &grid.state.zb, &f.state.u, &f.state.v, &f.work.uv, &f.state.h,
                          &f.state.p, &fric.work.taubm, &f.work.vis})
    a->resize(kN);
  f.state.iwet.resize(kN);
  for (int i = 1; i <= kN; ++i) {
    // Cells run along x first, 1000 to a row: cell 1000 is at (9995, 5) and cell 1001 at (5, 15).
    grid.x(i) = 5.0f + 10.0f * static_cast<real>((i - 1) % 1000);
    grid.y(i) = 5.0f + 10.0f * static_cast<real>((i - 1) / 1000);
    grid.state.zb(i) = -2.0f - 0.001f * static_cast<real>(i % 997);
    f.state.u(i) = 0.1234567f * static_cast<real>(i % 13);
    f.state.v(i) = -0.0456789f * static_cast<real>(i % 7);
    f.work.uv(i) = 0.5f;
    f.state.h(i) = 2.1f;
    f.state.p(i) = 9.81f * 0.1f;
    fric.work.taubm(i) = 0.25f;
    f.work.vis(i) = 0.01f;
    f.state.iwet(i) = 1;
  }
  out = OutVars();
  out_default();
  // Set after out_default, so that the defaults cannot replace the path.
  out.settings.tecplot_dat_file = "/tmp/tav_bench_tecplot.dat";
}

void BM_TecplotSnapshot(benchmark::State& st) {
  setup();
  for (auto _ : st) out_tecplot_dat();
  st.SetItemsProcessed(st.iterations() * kN);
  // Runs after the timed loop, so deleting the file does not count towards the result.
  std::remove(out.settings.tecplot_dat_file.c_str());
}
BENCHMARK(BM_TecplotSnapshot)->Unit(benchmark::kMillisecond);

}  // namespace
