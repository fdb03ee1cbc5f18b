// Shared set-up of the gradient and limiter tests: a fresh grid, flow wet flags, face weights and
// spatial-derivative module; small Cartesian and telescoping grids read through the grid
// readers, and a small unstructured mesh whose geometry is filled here by hand.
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
#include "input/interp_vars.hpp"
#include "numerics/der_eval.hpp"
#include "numerics/der_setup.hpp"
#include "numerics/der_vars.hpp"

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
  void SetUp() override {
    GridTest::SetUp();
    reset_modules();
  }
  void TearDown() override {
    reset_modules();
    GridTest::TearDown();
  }
  static void reset_modules() {
    tav::flow = tav::FlowVars();
    tav::flow_default();
    tav::interp = tav::InterpVars();
    tav::der = tav::DerVars();
    tav::der_default();
  }

  // A Cartesian grid of ni x nj cells of dx x dy, every cell active.
  void cart(int ni, int nj, double dx, double dy, const std::vector<int>& activity = {}) {
    grid.settings.file = dir.write("g_grid.cart", gridtest::cart_text(ni, nj, dx, dy, std::vector<double>(ni * nj, 2.0), activity));
    tav::grid_read_ascii();
    finish_cartesian();
  }
  // A Cartesian grid with the given column widths and row heights.
  void cart_widths(const std::vector<double>& wx, const std::vector<double>& wy) {
    std::ostringstream s;
    s << "GRID_TYPE RECTILINEAR\nGRID_ANGLE 0.0 deg\nGRID_ORIGIN_X 0.0 m\nGRID_ORIGIN_Y 0.0 m\n";
    s << "GRID_NUMBER_CELLS_X " << wx.size() << "\nGRID_NUMBER_CELLS_Y " << wy.size() << "\n";
    s << "GRID_RESOLUTION_X_BEGIN\n";
    for (double w : wx) s << w << "\n";
    s << "GRID_RESOLUTION_X_END\nGRID_RESOLUTION_Y_BEGIN\n";
    for (double w : wy) s << w << "\n";
    s << "GRID_RESOLUTION_Y_END\nGRID_DEPTHS_BEGIN\n";
    for (std::size_t k = 0; k < wx.size() * wy.size(); ++k) s << "2.0\n";
    s << "GRID_DEPTHS_END\n";
    grid.settings.file = dir.write("w_grid.cart", s.str());
    tav::grid_read_ascii();
    finish_cartesian();
  }
  void tel(const std::vector<gridtest::TelRec>& cells) {
    grid.settings.tel_file = dir.write("g.tel", gridtest::tel_text(cells));
    grid.settings.type = 1;
    tav::grid_read_telescoping();
    finish_cartesian();
  }
  void finish_cartesian() {
    tav::geom_cartesian();
    tav::interp_weights_alloc();
    all_wet();
  }

  // An unstructured mesh: nodes and cells (node numbers from 1, counter-clockwise). Every
  // boundary edge gets a ghost cell, its centre the mirror image of the cell centre in the edge.
  // Geometry as the unstructured-grid geometry defines it: centroids, areas, outward normals
  // scaled by the edge length, centre-to-edge-midpoint vectors split into their parts along and
  // across the normal, owned faces to the lower-numbered cell.
  void poly(const std::vector<std::array<double, 2>>& nodes, const std::vector<std::vector<int>>& cells) {
    struct Face {
      int cell, k, n1, n2;
    };
    const int nc = static_cast<int>(cells.size());
    int nmax = 0, nghost = 0;
    std::vector<Face> faces;
    for (int c = 1; c <= nc; ++c) {
      const std::vector<int>& v = cells[static_cast<std::size_t>(c - 1)];
      nmax = std::max(nmax, static_cast<int>(v.size()));
      for (std::size_t j = 0; j < v.size(); ++j) faces.push_back({c, static_cast<int>(j) + 1, v[j], v[(j + 1) % v.size()]});
    }
    auto twin = [&](const Face& f) -> const Face* {
      for (const Face& o : faces)
        if (o.n1 == f.n2 && o.n2 == f.n1) return &o;
      return nullptr;
    };
    for (const Face& f : faces) nghost += twin(f) ? 0 : 1;
    grid.ncells = nc;
    grid.ncellsD = nc + nghost;
    grid.ncellpoly = nc;
    grid.ncellsimple = 0;
    grid.ncelljoint = 0;
    grid.nmaxfaces = nmax;
    const int nd = grid.ncellsD;
    grid.ncface.resize(nd);
    for (tav::Array2<int>* a : {&grid.cell2cell, &grid.geom_kback, &grid.geom_kfuniq}) a->resize(nmax, nd);
    grid.geom_nfuniq.resize(nd);
    for (Array1<real>* a : {&grid.x, &grid.y, &grid.areap}) a->resize(nd);
    for (tav::Array2<real>* a : {&grid.ds, &grid.fnx, &grid.fny, &grid.dsx, &grid.dsy, &grid.rx, &grid.ry,
                                 &grid.rnx, &grid.rny, &grid.rpx, &grid.rpy, &grid.dn})
      a->resize(nmax, nd);
    auto nx = [&](int n) { return nodes[static_cast<std::size_t>(n - 1)][0]; };
    auto ny = [&](int n) { return nodes[static_cast<std::size_t>(n - 1)][1]; };
    for (int c = 1; c <= nc; ++c) {
      const std::vector<int>& v = cells[static_cast<std::size_t>(c - 1)];
      double a = 0, cx = 0, cy = 0;
      for (std::size_t j = 0; j < v.size(); ++j) {
        const int p = v[j], q = v[(j + 1) % v.size()];
        const double cr = nx(p) * ny(q) - nx(q) * ny(p);
        a += cr / 2;
        cx += (nx(p) + nx(q)) * cr / 6;
        cy += (ny(p) + ny(q)) * cr / 6;
      }
      grid.areap(c) = static_cast<real>(a);
      grid.x(c) = static_cast<real>(cx / a);
      grid.y(c) = static_cast<real>(cy / a);
      grid.ncface(c) = static_cast<int>(v.size());
    }
    // Face geometry of face k of cell c towards the edge n1 -> n2.
    auto set_face = [&](int c, int k, int n1, int n2) {
      const double ex = nx(n2) - nx(n1), ey = ny(n2) - ny(n1), len = std::hypot(ex, ey);
      const double fx = ey / len, fy = -ex / len;  // outward for counter-clockwise cells
      const double rx = (nx(n1) + nx(n2)) / 2 - grid.x(c), ry = (ny(n1) + ny(n2)) / 2 - grid.y(c);
      const double rn = rx * fx + ry * fy;
      grid.ds(k, c) = static_cast<real>(len);
      grid.fnx(k, c) = static_cast<real>(fx);
      grid.fny(k, c) = static_cast<real>(fy);
      grid.dsx(k, c) = static_cast<real>(fx * len);
      grid.dsy(k, c) = static_cast<real>(fy * len);
      grid.rx(k, c) = static_cast<real>(rx);
      grid.ry(k, c) = static_cast<real>(ry);
      grid.rnx(k, c) = static_cast<real>(rn * fx);
      grid.rny(k, c) = static_cast<real>(rn * fy);
      grid.rpx(k, c) = static_cast<real>(rx - rn * fx);
      grid.rpy(k, c) = static_cast<real>(ry - rn * fy);
    };
    int g = nc;
    for (const Face& f : faces) {
      set_face(f.cell, f.k, f.n1, f.n2);
      const Face* t = twin(f);
      if (t) {
        grid.cell2cell(f.k, f.cell) = t->cell;
        grid.geom_kback(f.k, f.cell) = t->k;
        if (f.cell < t->cell) grid.geom_kfuniq(++grid.geom_nfuniq(f.cell), f.cell) = f.k;
        continue;
      }
      // Ghost: the cell centre mirrored in the edge line.
      ++g;
      const double rn = grid.rnx(f.k, f.cell) * grid.fnx(f.k, f.cell) + grid.rny(f.k, f.cell) * grid.fny(f.k, f.cell);
      grid.x(g) = static_cast<real>(grid.x(f.cell) + 2 * rn * grid.fnx(f.k, f.cell));
      grid.y(g) = static_cast<real>(grid.y(f.cell) + 2 * rn * grid.fny(f.k, f.cell));
      grid.areap(g) = grid.areap(f.cell);
      grid.ncface(g) = 1;
      grid.cell2cell(1, g) = f.cell;
      grid.geom_kback(1, g) = f.k;
      grid.cell2cell(f.k, f.cell) = g;
      grid.geom_kback(f.k, f.cell) = 1;
      grid.geom_kfuniq(++grid.geom_nfuniq(f.cell), f.cell) = f.k;
      set_face(g, 1, f.n2, f.n1);
    }
    for (int c = 1; c <= grid.ncells; ++c)
      for (int k = 1; k <= grid.ncface(c); ++k) {
        const int n = grid.cell2cell(k, c), kb = grid.geom_kback(k, c);
        grid.dn(k, c) = std::fabs(grid.rnx(k, c) * grid.fnx(k, c) + grid.rny(k, c) * grid.fny(k, c)) +
                        std::fabs(grid.rnx(kb, n) * grid.fnx(kb, n) + grid.rny(kb, n) * grid.fny(kb, n));
      }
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
    tav::der = tav::DerVars();
    tav::der_default();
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
    for (int k = 1; k <= r.ncx(i); ++k) s.push_back({r.icx(k, i), r.wcx(k, i)});
    return s;
  }
  static std::vector<std::pair<int, real>> stencil_y(const tav::DerCoefRec& r, int i) {
    std::vector<std::pair<int, real>> s;
    for (int k = 1; k <= r.ncy(i); ++k) s.push_back({r.icy(k, i), r.wcy(k, i)});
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
