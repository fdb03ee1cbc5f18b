// Model state for the output writers alone: n active cells with no geometry, the flow's levels,
// velocities, speeds and wet flags sized (every cell wet), and the output module set up with its
// levels and currents files named and its scratch arrays sized.
#pragma once
#include <string>

#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "output/out_dataset.hpp"
#include "support/module_reset.hpp"

namespace tavtest {

inline void output_cells(int n, const std::string& wse, const std::string& vel, int compression = 0) {
  using namespace tav;
  reset_module("grid");
  grid.ncellsfull = grid.ncells = grid.ncellsD = n;
  grid.idact.resize_bounds(0, n);
  for (int j = 0; j <= n; ++j) grid.idact(j) = j;
  reset_module("flow");
  for (Array1<real>* a : {&flow.state.eta, &flow.state.u, &flow.state.v, &flow.work.uv}) a->resize(n);
  flow.state.iwet.resize(n);
  for (int i = 1; i <= n; ++i) flow.state.iwet(i) = 1;
  reset_module("out");
  out.settings.compression = compression;
  out_dataset_init();
  for (Array1<real>* a : {&out.work.s1, &out.work.s2, &out.work.s3}) a->resize(n);
  out.work.group(kOutWse).file = wse;
  out.work.group(kOutVel).file = vel;
  run.dtime = 600.0f;
}

}  // namespace tavtest
