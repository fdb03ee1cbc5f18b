// Meshes far from the world origin: node coordinates relative to the mesh origin give the same
// geometry as the mesh at the origin, exact cell areas of a 5 m mesh at a 6,000 km northing, and
// world coordinates wherever cell centres are shown (xglob, yglob, the geometry table).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "grid/grid_init.hpp"
#include "grid/grid_vars.hpp"
#include "grid/mesh_fixture.hpp"
#include "common/out_vars.hpp"
#include "support/testutil.hpp"

using namespace tav;
using gridtest::Mesh;
using gridtest::MeshTest;

namespace {

// The geometry a mesh must keep wherever it lies.
struct Geometry {
  std::vector<double> areap, x, y, ds, fnx, fny, dn, dcc, rx, ry;
};

Geometry geometry() {
  Geometry g;
  for (int i = 1; i <= grid.ncellsD; ++i) {
    g.areap.push_back(grid.areap(i));
    g.x.push_back(grid.x(i));
    g.y.push_back(grid.y(i));
    for (int k = 1; k <= grid.ncface(i); ++k) {
      g.ds.push_back(grid.ds(k, i));
      g.fnx.push_back(grid.fnx(k, i));
      g.fny.push_back(grid.fny(k, i));
      g.dn.push_back(grid.dn(k, i));
      g.dcc.push_back(grid.geom_dcc(k, i));
      g.rx.push_back(grid.rx(k, i));
      g.ry.push_back(grid.ry(k, i));
    }
  }
  return g;
}

// a and b agree to rel relative to the larger of |a| and scale (scale keeps values near zero,
// such as a normal component of an axis-parallel face, from asking for more than the mesh has).
void expect_close(const std::vector<double>& a, const std::vector<double>& b, double rel, double scale,
                  const char* what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (std::size_t j = 0; j < a.size(); ++j)
    EXPECT_NEAR(a[j], b[j], rel * std::max(std::fabs(a[j]), scale)) << what << " entry " << j;
}

// A 5 m mesh of 6 x 5 cells whose inner nodes are moved off the lattice by up to 1.2 m in
// millimetres; every other square is split into two triangles. Coordinates in metres from
// (x0, y0), rounded to the millimetre so that the text holds them exactly.
Mesh five_metre_mesh(double x0, double y0) {
  Mesh m;
  const int ni = 6, nj = 5;
  for (int j = 0; j <= nj; ++j)
    for (int i = 0; i <= ni; ++i) {
      const bool inner = i > 0 && i < ni && j > 0 && j < nj;
      const int jx = inner ? (i * 7919 + j * 104729) % 2401 - 1200 : 0;  // mm
      const int jy = inner ? (i * 15485863 + j * 32452843) % 2401 - 1200 : 0;
      m.nodes.push_back({x0 + (5000 * i + jx) / 1000.0, y0 + (5000 * j + jy) / 1000.0, 2.0});
    }
  auto id = [ni](int i, int j) { return j * (ni + 1) + i + 1; };
  for (int j = 0; j < nj; ++j)
    for (int i = 0; i < ni; ++i) {
      const int a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), d = id(i, j + 1);
      if ((i + j) % 2 == 0) {
        m.elements.push_back({a, b, c, d});
      } else {
        m.elements.push_back({a, b, c});
        m.elements.push_back({a, c, d});
      }
    }
  return m;
}

// Exact area of element e of the mesh from its coordinates, in double, taken relative to its
// first node.
double exact_area(const Mesh& m, std::size_t e) {
  const std::vector<int>& el = m.elements[e];
  const gridtest::MeshNode& o = m.nodes[static_cast<std::size_t>(el[0] - 1)];
  double a = 0;
  for (std::size_t k = 0; k < el.size(); ++k) {
    const gridtest::MeshNode& p = m.nodes[static_cast<std::size_t>(el[k] - 1)];
    const gridtest::MeshNode& q = m.nodes[static_cast<std::size_t>(el[(k + 1) % el.size()] - 1)];
    a += (p.x - o.x) * (q.y - o.y) - (q.x - o.x) * (p.y - o.y);
  }
  return std::fabs(a) / 2;
}

TEST_F(MeshTest, AMeshFarFromTheOriginKeepsItsGeometry) {
  read(gridtest::skewed_square());
  grid_init();
  const Geometry home = geometry();
  struct Offset {
    double x, y;  // world position of the mesh [m]
  };
  for (Offset o : {Offset{500000.0, 6000000.0}, Offset{500000.37, 6000000.81}, Offset{-73512.5, 4410987.25}}) {
    SCOPED_TRACE(o.x);
    reset_grid();
    Mesh m = gridtest::skewed_square();
    for (auto& n : m.nodes) {
      n.x += o.x;
      n.y += o.y;
    }
    read(m);
    grid_init();
    EXPECT_DOUBLE_EQ(grid.xorigin, o.x);
    EXPECT_DOUBLE_EQ(grid.yorigin, o.y);
    const Geometry far = geometry();
    // Lengths of the mesh are 10 to 20 m; values below 1 m are compared at the metre.
    expect_close(far.areap, home.areap, 1e-6, 1.0, "areap");
    expect_close(far.ds, home.ds, 1e-6, 1.0, "ds");
    expect_close(far.fnx, home.fnx, 1e-6, 1.0, "fnx");
    expect_close(far.fny, home.fny, 1e-6, 1.0, "fny");
    expect_close(far.dn, home.dn, 1e-6, 1.0, "dn");
    expect_close(far.dcc, home.dcc, 1e-6, 1.0, "geom_dcc");
    expect_close(far.rx, home.rx, 1e-6, 1.0, "rx");
    expect_close(far.ry, home.ry, 1e-6, 1.0, "ry");
    // Centres are relative to the origin; their world coordinates are the shifted ones, to the
    // resolution of a single-precision world coordinate.
    expect_close(far.x, home.x, 1e-6, 1.0, "x");
    expect_close(far.y, home.y, 1e-6, 1.0, "y");
    for (int i = 1; i <= grid.ncellsD; ++i) {
      EXPECT_NEAR(grid.xglob(i), o.x + home.x[static_cast<std::size_t>(i - 1)], 0.5) << i;
      EXPECT_NEAR(grid.yglob(i), o.y + home.y[static_cast<std::size_t>(i - 1)], 0.5) << i;
    }
  }
}

TEST_F(MeshTest, FiveMetreCellsAtASixThousandKilometreNorthingHaveTheirExactAreas) {
  const Mesh m = five_metre_mesh(500000.0, 6000000.0);
  read(m);
  grid_init();
  ASSERT_EQ(grid.ncells, static_cast<int>(m.elements.size()));
  for (int i = 1; i <= grid.ncells; ++i) {
    const double exact = exact_area(m, static_cast<std::size_t>(i - 1));
    EXPECT_NEAR(grid.areap(i), exact, 1e-5 * exact) << i;
  }
}

TEST_F(MeshTest, GeometryTableShowsWorldCoordinates) {
  out.settings.geocells = true;
  Mesh m = gridtest::skewed_square();
  for (auto& n : m.nodes) {
    n.x += 500000.0;
    n.y += 6000000.0;
  }
  read(m);
  grid_init();
  const auto lines = tavtest::split_lines(tavtest::read_file(dir.file("case_geo.txt")));
  // Cell 1 (0,0), (10,0), (13,12), (0,10) has its centroid at (89/15, 86/15) m from the mesh
  // corner: in world coordinates 5.0001E+05 and 6.0000E+06; area and layout as at the origin.
  ASSERT_GT(lines.size(), 2u);
  EXPECT_EQ(lines[2], "     1  5.0001E+05  6.0000E+06  1.2500E+02   4");
  EXPECT_EQ(lines[0], " 13 4");
}

}  // namespace
