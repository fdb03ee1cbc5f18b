// Shared set-up of the interpolation and dataset-reader tests: fresh grid, flow and
// interpolation modules, all cells wet, and small Cartesian grids read from text.
#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "flow/flow_vars.hpp"
#include "grid/grid_cart_file.hpp"
#include "grid/grid_init.hpp"
#include "grid/grid_vars.hpp"
#include "input/grid_weights.hpp"
#include "grid/mesh_fixture.hpp"
#include "input/interp_vars.hpp"
#include "support/test_grid.hpp"
#include "support/module_reset.hpp"

namespace interptest {

// The rectilinear grid file writer of the one test-grid builder.
using tavtest::rect_text;

class InterpTest : public gridtest::MeshTest {
 protected:
  // The flow and interpolation modules afresh, for a second grid in the same test.
  static void reset_modules() {
    tavtest::reset_module("flow");
    tavtest::reset_module("interp");
  }
  // Every cell wet, face weights (and node weights on meshes) computed.
  static void finish_grid() {
    tav::grid_init();
    tav::flow.state.iwet.resize(tav::grid.ncellsD);
    tav::flow.state.iwet.fill(1);
    tav::grid_nbr_weights_init();
  }
  void read_rect(const std::vector<double>& widths, const std::vector<double>& heights,
                 const std::vector<double>& depths = {}, const std::vector<int>& activity = {}) {
    tavtest::read_grid_text(tavtest::kCartesian, rect_text(widths, heights, depths, activity), dir, false, "case.cart");
    finish_grid();
  }
  void read_mesh(const gridtest::Mesh& m) {
    read(m);
    finish_grid();
  }
};

}  // namespace interptest
