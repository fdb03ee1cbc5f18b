// Small linear systems on Cartesian test grids for the solver tests: grids read through the grid
// reader (flowtest::make_grid), the face coefficients, sources and unknown of one equation, and
// the residual that every solver reduces.
#pragma once
#include <cmath>
#include <string>
#include <vector>

#include "flow/flow_test_grid.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/solv.hpp"
#include "numerics/solver_settings.hpp"
#include "support/module_reset.hpp"

namespace solvtest {

using tav::Array1;
using tav::Array2;
using tav::real;

// One equation on the current grid: aP = sum of acoef - sp; phi holds the start value and, in
// the ghost cells, the boundary values.
struct System {
  Array2<real> acoef;
  Array1<real> su, sp, phi, ap, res;
  Array1<int> iwet;
  Array1<real> flow_res = Array1<real>(5);

  // Diagonal without relaxation.
  void make_ap() {
    const tav::GridVars& g = tav::grid;
    ap.resize(g.ncells);
    for (int i = 1; i <= g.ncells; ++i) {
      real s = 0.0f;
      for (int k = 1; k <= g.ncface(i); ++k) s += acoef(k, i);
      ap(i) = s - sp(i);
    }
  }
};

// Fresh solver and grid modules with an ni x nj Cartesian grid (cells numbered along x first,
// rows from the south); every array of the system zero, every cell wet.
inline System new_system(int ni, int nj) {
  tavtest::reset_module("solv");
  for (int k = 1; k <= 5; ++k) {
    tav::solv.relax(k) = 1.0f;
    tav::solv.maxit(k) = tav::solv.maxit0(k) = 1;
  }
  flowtest::make_grid(std::vector<std::string>(static_cast<std::size_t>(nj), std::string(static_cast<std::size_t>(ni), '.')));
  const tav::GridVars& g = tav::grid;
  System s;
  s.acoef.resize(4, g.ncellsD);
  for (Array1<real>* a : {&s.su, &s.sp, &s.phi, &s.res}) a->resize(g.ncellsD);
  s.iwet.resize(g.ncellsD);
  s.iwet.fill(1);
  return s;
}

// The strip of ni x 1 cells between a west boundary value 0 and an east value 1, coefficient 1
// along the strip and 0 across it: the solution is phi_i = i/(ni+1). The north and south ghost
// values are set to 7 to show that they do not count.
inline System strip(int ni) {
  System s = new_system(ni, 1);
  const tav::GridVars& g = tav::grid;
  for (int i = 1; i <= ni; ++i) {
    s.acoef(2, i) = s.acoef(4, i) = 1.0f;
    s.phi(g.cell2cell(1, i)) = s.phi(g.cell2cell(3, i)) = 7.0f;
  }
  s.phi(g.cell2cell(4, 1)) = 0.0f;
  s.phi(g.cell2cell(2, ni)) = 1.0f;
  s.make_ap();
  return s;
}

// Manufactured solution of the n x n five-point system with unit face coefficients and, as in
// the pressure correction, a storage term of 1 % of the diagonal (sp = -0.04): su is chosen so
// that phi* = sin(pi x) cos(pi y) + x y on the unit square solves it; the ghosts hold phi*.
inline System manufactured(int n, std::vector<real>& exact) {
  System s = new_system(n, n);
  const tav::GridVars& g = tav::grid;
  exact.assign(static_cast<std::size_t>(g.ncellsD) + 1, 0.0f);
  const double h = 1.0 / n, pi = 3.14159265358979;
  for (int i = 1; i <= g.ncellsD; ++i) {
    const double x = g.x(i) / 10.0 * h, y = g.y(i) / 10.0 * h;  // make_grid cells are 10 m
    exact[static_cast<std::size_t>(i)] = static_cast<real>(std::sin(pi * x) * std::cos(pi * y) + x * y);
  }
  for (int i = 1; i <= g.ncells; ++i) {
    for (int k = 1; k <= 4; ++k) s.acoef(k, i) = 1.0f;
    s.sp(i) = -0.04f;
  }
  s.make_ap();
  for (int i = 1; i <= g.ncellsD; ++i) s.phi(i) = i > g.ncells ? exact[static_cast<std::size_t>(i)] : 0.0f;
  for (int i = 1; i <= g.ncells; ++i) {
    real nb = 0.0f;
    for (int k = 1; k <= 4; ++k) nb += s.acoef(k, i) * exact[static_cast<std::size_t>(g.cell2cell(k, i))];
    s.su(i) = s.ap(i) * exact[static_cast<std::size_t>(i)] - nb;
  }
  return s;
}

// rms of su + sum of acoef phi(nb) - aP phi over the active cells, in double precision.
inline double rms_residual(const System& s) {
  const tav::GridVars& g = tav::grid;
  double ss = 0.0;
  for (int i = 1; i <= g.ncells; ++i) {
    double r = s.su(i) - static_cast<double>(s.ap(i)) * s.phi(i);
    for (int k = 1; k <= g.ncface(i); ++k) r += static_cast<double>(s.acoef(k, i)) * s.phi(g.cell2cell(k, i));
    ss += r * r;
  }
  return std::sqrt(ss / g.ncells);
}

}  // namespace solvtest
