// Shared set-up of the convection-correction tests: grids read through the grid readers
// (Cartesian, telescoping from blocks, unstructured from 2dm text), face fluxes and upwind
// coefficients consistent across every face, random fields, and the flow view the corrections
// read.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "grid/geom_general.hpp"
#include "grid/mesh_fixture.hpp"
#include "numerics/conv_deferred.hpp"
#include "numerics/conv_weights.hpp"
#include "numerics/der_test_grids.hpp"
#include "numerics/tel_block_grid.hpp"

namespace convtest {

using tav::Array1;
using tav::Array2;
using tav::grid;
using tav::real;

class ConvTest : public dertest::DerTest {
 protected:
  // Telescoping grid of nbx x nby blocks of side 20 m, refined where refine says.
  void tel_blocks(int nbx, int nby, const std::function<bool(int, int)>& refine) {
    tavtest::read_grid_text(tavtest::kTelescoping, tel_block_text(nbx, nby, 10.0, refine), dir, false, "b.tel");
    finish_cartesian();
  }
  // Unstructured mesh through the 2dm reader and the general geometry.
  void mesh(const gridtest::Mesh& m) {
    tavtest::read_grid_text(tavtest::kMesh, gridtest::mesh_text(m), dir, true, "mesh.2dm");
    tav::interp_weights_alloc();
    all_wet();
  }

 public:
  // n x n squares of side 10 m, each split into two triangles (diagonals alternating), the
  // interior nodes moved off the lattice by up to 2 m so that no face is aligned.
  static gridtest::Mesh triangles(int n) {
    gridtest::Mesh m;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jit(-2.0, 2.0);
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        const bool inner = i > 0 && j > 0 && i < n && j < n;
        m.nodes.push_back({10.0 * i + (inner ? jit(rng) : 0.0), 10.0 * j + (inner ? jit(rng) : 0.0), 2.0});
      }
    auto id = [&](int i, int j) { return j * (n + 1) + i + 1; };
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const int a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), d = id(i, j + 1);
        if ((i + j) % 2 == 0) {
          m.elements.push_back({a, b, c});
          m.elements.push_back({a, c, d});
        } else {
          m.elements.push_back({a, b, d});
          m.elements.push_back({b, c, d});
        }
      }
    return m;
  }
 protected:

  // Zero fluxes and coefficients of the right shape.
  void flow_arrays() {
    flux.resize(grid.nmaxfaces, grid.ncellsD);
    acoef.resize(grid.nmaxfaces, grid.ncellsD);
  }
  // Sets the flux of face k of cell i (and its negative on the neighbour's side) and the upwind
  // coefficients of both sides for conductance d.
  void set_face(int i, int k, real f, real d) {
    const int nb = grid.cell2cell(k, i), kb = grid.geom_kback(k, i);
    flux(k, i) = f;
    acoef(k, i) = tav::acoef_upwind(d, f);
    if (nb <= grid.ncells) {
      flux(kb, nb) = -f;
      acoef(kb, nb) = tav::acoef_upwind(d, -f);
    }
  }
  // Every face: flux from fn(i, k), conductance from dn(i, k).
  void all_faces(const std::function<real(int, int)>& fn, const std::function<real(int, int)>& dn) {
    flow_arrays();
    for (int i = 1; i <= grid.ncells; ++i)
      for (int j = 1; j <= grid.geom_nfuniq(i); ++j) {
        const int k = grid.geom_kfuniq(j, i);
        set_face(i, k, fn(i, k), dn(i, k));
      }
  }
  // Random fluxes in [-1, 1] and conductances in [0.5, 1.5].
  void random_faces(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<real> f(-1.0f, 1.0f), d(0.5f, 1.5f);
    all_faces([&](int, int) { return f(rng); }, [&](int, int) { return d(rng); });
  }
  static Array1<real> random_field(unsigned seed, real lo = -1.0f, real hi = 1.0f) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<real> u(lo, hi);
    Array1<real> a(grid.ncellsD);
    for (int i = 1; i <= grid.ncellsD; ++i) a(i) = u(rng);
    return a;
  }
  tav::ConvFlow flow_view() const { return {tav::flow.state.iwet, flux, acoef}; }

  // True when every neighbour of cell i is an active cell.
  static bool interior(int i) {
    for (int k = 1; k <= grid.ncface(i); ++k)
      if (grid.cell2cell(k, i) > grid.ncells) return false;
    return true;
  }
  static double sum(const Array1<real>& a) {
    double s = 0;
    for (int i = 1; i <= grid.ncells; ++i) s += a(i);
    return s;
  }
  static double abs_sum(const Array1<real>& a) {
    double s = 0;
    for (int i = 1; i <= grid.ncells; ++i) s += std::fabs(a(i));
    return s;
  }

  Array2<real> flux, acoef;
};

}  // namespace convtest
