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

namespace interptest {

// Text of a Cartesian grid file with the given column widths and row heights [m]; depths in
// full-grid order (i fastest), all 1 m when empty.
inline std::string rect_text(const std::vector<double>& widths, const std::vector<double>& heights,
                             std::vector<double> depths = {}, const std::vector<int>& activity = {}) {
  const std::size_t n = widths.size() * heights.size();
  if (depths.empty()) depths.assign(n, 1.0);
  std::ostringstream s;
  s << "GRID_TYPE RECTILINEAR\nGRID_NUMBER_CELLS_X " << widths.size() << "\nGRID_NUMBER_CELLS_Y "
    << heights.size() << "\nGRID_RESOLUTION_X_BEGIN\n";
  for (double w : widths) s << w << "\n";
  s << "GRID_RESOLUTION_X_END\nGRID_RESOLUTION_Y_BEGIN\n";
  for (double h : heights) s << h << "\n";
  s << "GRID_RESOLUTION_Y_END\nGRID_DEPTHS_BEGIN\n";
  for (double d : depths) s << d << "\n";
  s << "GRID_DEPTHS_END\n";
  if (!activity.empty()) {
    s << "GRID_ACTIVITY_BEGIN\n";
    for (int a : activity) s << a << "\n";
    s << "GRID_ACTIVITY_END\n";
  }
  return s.str();
}

class InterpTest : public gridtest::MeshTest {
 protected:
  void SetUp() override {
    MeshTest::SetUp();
    reset_modules();
  }
  void TearDown() override {
    reset_modules();
    MeshTest::TearDown();
  }
  static void reset_modules() {
    tav::flow = tav::FlowVars();
    tav::flow_default();
    tav::interp = tav::InterpVars();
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
    tav::grid.settings.file = dir.write("case.cart", rect_text(widths, heights, depths, activity));
    tav::grid.settings.type = 0;
    tav::grid_read_ascii();
    finish_grid();
  }
  void read_mesh(const gridtest::Mesh& m) {
    read(m);
    finish_grid();
  }
};

}  // namespace interptest
