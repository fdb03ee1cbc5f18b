// Parent simulations written for the nesting tests: a Cartesian XMDF grid, a telescoping grid and
// an ADCIRC mesh of the same square cells or nodes, and their solutions (XMDF datasets written
// through the data file library, ADCIRC "63"/"64" records) from given fields of x, y and the
// parent time in hours.
#pragma once
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datafile/datafile.hpp"

namespace nesttest {

using Field = std::function<double(double x, double y, double t)>;

// A square parent grid: ni x ni cells of side d [m] from the origin (x0, y0).
struct ParentGrid {
  int ni = 12;
  double d = 100.0, x0 = -500.0, y0 = -500.0;
  int ncells() const { return ni * ni; }
  double xc(int n) const { return x0 + ((n - 1) % ni + 0.5) * d; }  // centre of cell n (i fastest)
  double yc(int n) const { return y0 + ((n - 1) / ni + 0.5) * d; }
};

// "Grid/PROPERTIES/CellTypes" (all active), "Grid/CoordsI", "Grid/CoordsJ".
inline void write_xmdf_grid(const std::string& file, const ParentGrid& g) {
  using namespace tav;
  xid f = -1, grp = -1, props = -1;
  ASSERT_GE(datafile_create(file, true, f), 0);
  ASSERT_GE(group_create_grid(f, "Grid", grp), 0);
  ASSERT_GE(props_group_create(grp, props), 0);
  std::vector<std::int32_t> types(static_cast<std::size_t>(g.ncells()), 1);
  std::vector<float> edges;
  for (int i = 1; i <= g.ni; ++i) edges.push_back(static_cast<float>(i * g.d));
  ASSERT_GE(prop_write_int(props, "CellTypes", g.ncells(), types, 0), 0);
  ASSERT_GE(prop_write_float(grp, "CoordsI", g.ni, edges, 0), 0);
  ASSERT_GE(prop_write_float(grp, "CoordsJ", g.ni, edges, 0), 0);
  group_close(props);
  group_close(grp);
  ASSERT_GE(datafile_close(f), 0);
}

// The same cells as a telescoping grid file: centres in the grid's frame, neighbours in the first
// slot of each side.
inline std::string tel_grid_text(const ParentGrid& g) {
  std::ostringstream s;
  s << "Telescoping grid\n0.0 0.0 0.0 " << g.ncells() << "\n";
  for (int n = 1; n <= g.ncells(); ++n) {
    const int i = (n - 1) % g.ni + 1, j = (n - 1) / g.ni + 1;
    s << n << " " << (i - 0.5) * g.d << " " << (j - 0.5) * g.d << " " << g.d << " " << g.d << " "
      << (j < g.ni ? n + g.ni : 0) << " 0 " << (i < g.ni ? n + 1 : 0) << " 0 " << (j > 1 ? n - g.ni : 0) << " 0 "
      << (i > 1 ? n - 1 : 0) << " 0 5.0\n";
  }
  return s.str();
}

// An ADCIRC mesh whose nodes are the cell centres of g (world coordinates), two triangles a square.
inline std::string adcirc_mesh_text(const ParentGrid& g) {
  std::ostringstream s;
  s.precision(10);
  const int ne = 2 * (g.ni - 1) * (g.ni - 1);
  s << "parent mesh\n" << ne << " " << g.ncells() << "\n";
  for (int n = 1; n <= g.ncells(); ++n) s << n << " " << g.xc(n) << " " << g.yc(n) << " 5.0\n";
  int e = 0;
  for (int j = 1; j < g.ni; ++j)
    for (int i = 1; i < g.ni; ++i) {
      const int a = (j - 1) * g.ni + i, b = a + 1, c = a + g.ni + 1, d = a + g.ni;
      s << ++e << " 3 " << a << " " << b << " " << c << "\n";
      s << ++e << " 3 " << a << " " << c << " " << d << "\n";
    }
  return s.str();
}

// "Simulation/Water_Elevation" (and "Simulation/Current_Velocity" when u is given) at parent
// times t0, t0 + dt, ... [h], nsteps steps, at the cell centres of g.
inline void write_xmdf_solution(const std::string& file, const ParentGrid& g, int nsteps, double t0, double dt,
                                const Field& wse, const Field& u = {}, const Field& v = {}) {
  using namespace tav;
  xid f = -1, sim = -1, gw = -1, gv = -1;
  ASSERT_GE(datafile_create(file, true, f), 0);
  ASSERT_GE(group_create_generic(f, "Simulation", sim), 0);
  ASSERT_GE(dset_create_scalar(sim, "Water_Elevation", "m", "Hours", 0, gw), 0);
  if (u) {
    ASSERT_GE(dset_create_vector(sim, "Current_Velocity", "m/s", "Hours", 0, gv), 0);
  }
  const int n = g.ncells();
  for (int k = 0; k < nsteps; ++k) {
    const double t = t0 + k * dt;
    std::vector<float> w(static_cast<std::size_t>(n)), uv(2 * static_cast<std::size_t>(n));
    for (int c = 1; c <= n; ++c) {
      w[static_cast<std::size_t>(c - 1)] = static_cast<float>(wse(g.xc(c), g.yc(c), t));
      if (u) {
        uv[2 * static_cast<std::size_t>(c - 1)] = static_cast<float>(u(g.xc(c), g.yc(c), t));
        uv[2 * static_cast<std::size_t>(c - 1) + 1] = static_cast<float>(v(g.xc(c), g.yc(c), t));
      }
    }
    ASSERT_GE(dset_write_scalar_step(gw, t, n, w), 0);
    if (u) {
      ASSERT_GE(dset_write_vector_step(gv, t, n, 2, uv), 0);
    }
  }
  if (u) group_close(gv);
  group_close(gw);
  group_close(sim);
  ASSERT_GE(datafile_close(f), 0);
}

// ADCIRC records at the nodes of adcirc_mesh_text: times in seconds.
inline std::string fort63_text(const ParentGrid& g, int nsteps, double t0, double dt, const Field& wse) {
  std::ostringstream s;
  s.precision(10);
  s << "parent run\n" << nsteps << " " << g.ncells() << " 3600 1 1\n";
  for (int k = 0; k < nsteps; ++k) {
    const double t = t0 + k * dt;
    s << t * 3600.0 << " " << k + 1 << "\n";
    for (int n = 1; n <= g.ncells(); ++n) s << n << " " << wse(g.xc(n), g.yc(n), t) << "\n";
  }
  return s.str();
}

inline std::string fort64_text(const ParentGrid& g, int nsteps, double t0, double dt, const Field& u, const Field& v) {
  std::ostringstream s;
  s.precision(10);
  s << "parent run\n" << nsteps << " " << g.ncells() << " 3600 1 2\n";
  for (int k = 0; k < nsteps; ++k) {
    const double t = t0 + k * dt;
    s << t * 3600.0 << " " << k + 1 << "\n";
    for (int n = 1; n <= g.ncells(); ++n) s << n << " " << u(g.xc(n), g.yc(n), t) << " " << v(g.xc(n), g.yc(n), t) << "\n";
  }
  return s.str();
}

}  // namespace nesttest
