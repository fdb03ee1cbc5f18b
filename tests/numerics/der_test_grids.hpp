// Shared set-up of the gradient and limiter tests: a fresh grid, flow wet flags, face weights and
// spatial-derivative module; small Cartesian, telescoping and unstructured grids read through
// the grid readers (tests/support/test_grid.hpp).
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "flow/flow_vars.hpp"
#include "grid/geom_cartesian.hpp"
#include "grid/grid_cart_file.hpp"
#include "grid/grid_fixture.hpp"
#include "grid/grid_read_tel.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_face.hpp"
#include "support/module_reset.hpp"
#include "input/interp_vars.hpp"
#include "numerics/der_eval.hpp"
#include "numerics/der_setup.hpp"
#include "numerics/der_vars.hpp"
#include "support/test_grid.hpp"

namespace dertest {

using tav::Array1;
using tav::grid;
using tav::real;

// A 20 x 20 cell at (0,0) with two 10 x 10 cells on its east side, at (15,5) and (15,-5), and a
// 20 x 20 cell at (-20,0) on its west side: a refinement junction between cells 1, 2 and 3.
inline const std::vector<gridtest::TelRec>& junction_cells() {
  static const std::vector<gridtest::TelRec> cells{
      {0, 0, 20, 20, {0, 0, 2, 3, 0, 0, 4, 0}, 1.0},
      {15, 5, 10, 10, {0, 0, 0, 0, 3, 0, 1, 0}, 1.0},
      {15, -5, 10, 10, {2, 0, 0, 0, 0, 0, 1, 0}, 1.0},
      {-20, 0, 20, 20, {0, 0, 1, 0, 0, 0, 0, 0}, 1.0},
  };
  return cells;
}

class DerTest : public gridtest::GridTest {
 protected:
  // The flow, interpolation and derivative modules afresh, for a second grid in the same test.
  static void reset_modules() {
    tavtest::reset_module("flow");
    tavtest::reset_module("interp");
    tavtest::reset_module("der");
  }

  // A Cartesian grid of ni x nj cells of dx x dy, every cell active.
  void cart(int ni, int nj, double dx, double dy, const std::vector<int>& activity = {}) {
    tavtest::read_grid_text(tavtest::kCartesian,
                            tavtest::cart_text(ni, nj, dx, dy, std::vector<double>(ni * nj, 2.0), activity), dir, false,
                            "g_grid.cart");
    finish_cartesian();
  }
  // A Cartesian grid with the given column widths and row heights.
  void cart_widths(const std::vector<double>& wx, const std::vector<double>& wy) {
    tavtest::read_grid_text(tavtest::kCartesian, tavtest::rect_text(wx, wy, std::vector<double>(wx.size() * wy.size(), 2.0)),
                            dir, false, "w_grid.cart");
    finish_cartesian();
  }
  void tel(const std::vector<gridtest::TelRec>& cells) {
    tavtest::read_grid_text(tavtest::kTelescoping, gridtest::tel_text(cells), dir, false, "g.tel");
    finish_cartesian();
  }
  void finish_cartesian() {
    tav::grid_init();
    tav::interp_weights_alloc();
    all_wet();
  }

  // An unstructured mesh: nodes and cells (node numbers from 1, counter-clockwise), read as 2dm
  // text through the mesh reader and the grid initialisation.
  void poly(const std::vector<std::array<double, 2>>& nodes, const std::vector<std::vector<int>>& cells) {
    tavtest::Mesh m;
    for (const auto& n : nodes) m.nodes.push_back({n[0], n[1], 2.0});
    m.elements = cells;
    tavtest::read_grid_text(tavtest::kMesh, tavtest::mesh_text(m), dir, true, "poly.2dm");
    tav::interp_weights_alloc();
    all_wet();
  }

  // Four triangles about the centre of the square [0,2] x [0,2]: 1 south, 2 east, 3 north,
  // 4 west. Each centroid lies straight across from the middle of its boundary edge.
  void pinwheel() {
    poly({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}}, {{1, 2, 5}, {2, 3, 5}, {3, 4, 5}, {4, 1, 5}});
  }

  // Every cell wet, now and at the previous time level.
  static void all_wet() {
    tav::flow.state.iwet.resize(grid.ncellsD);
    tav::flow.state.iwet1.resize(grid.ncellsD);
    tav::flow.state.iwet.fill(1);
    tav::flow.state.iwet1.fill(1);
  }

  // Builds both stencil sets with the scheme (and limiter, inverse-distance power).
  static void init(int scheme, int limiter = 0, int idpow = 1) {
    tavtest::reset_module("der");
    tav::der.scheme = scheme;
    tav::der.limiter = limiter;
    tav::der.idpow = idpow;
    tav::der_init(tav::flow.state.iwet, tav::flow.state.iwet1, tav::flow.settings.skew_corr);
  }

  // A field from its values at the cell centres, ghost cells included.
  static Array1<real> field(const std::function<double(double, double)>& f) {
    Array1<real> a(grid.ncellsD);
    for (int i = 1; i <= grid.ncellsD; ++i) a(i) = static_cast<real>(f(grid.x(i), grid.y(i)));
    return a;
  }
  static Array1<real> zeros() { return Array1<real>(grid.ncellsD); }

  // The stored x (or y) stencil of cell i as (cell, weight) pairs.
  static std::vector<std::pair<int, real>> stencil_x(const tav::DerCoefRec& r, int i) {
    std::vector<std::pair<int, real>> s;
    for (int k = 1; k <= r.x_count(i); ++k) s.push_back({r.x_cell(k, i), r.x_weight(k, i)});
    return s;
  }
  static std::vector<std::pair<int, real>> stencil_y(const tav::DerCoefRec& r, int i) {
    std::vector<std::pair<int, real>> s;
    for (int k = 1; k <= r.y_count(i); ++k) s.push_back({r.y_cell(k, i), r.y_weight(k, i)});
    return s;
  }
};

// Checks a stored stencil against expected (cell, weight) pairs in order.
inline void expect_stencil(const std::vector<std::pair<int, real>>& got, const std::vector<std::pair<int, double>>& want,
                           double tol = 1e-6) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(got[k].first, want[k].first) << "entry " << k;
    EXPECT_NEAR(got[k].second, want[k].second, tol) << "entry " << k;
  }
}

}  // namespace dertest
