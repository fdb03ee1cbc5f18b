// Descriptions of the grids that the cross-grid coefficient builders tie together, passed in by
// their callers: the regular wave grid (kept by the steering code), a Cartesian or telescoping
// grid of cell centres (the flow grid itself or a parent model's grid), and an unstructured flow
// grid. They are views of arrays the caller owns and must outlive the call.
#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/array.hpp"
#include "base/types.hpp"
#include "grid/face_geom.hpp"

namespace tav {

struct GridVars;

// Regular wave grid: ni columns and nj rows of cells, rotated by the azimuth about its origin.
// Wave point (i, j) lies at x0 + xc(i) cos a - yc(j) sin a, y0 + xc(i) sin a + yc(j) cos a.
struct WaveGridDesc {
  int ni = 0, nj = 0;           // columns and rows
  real x0 = 0.0f, y0 = 0.0f;    // origin in plane coordinates [m]
  real azimuth = 0.0f;          // rotation of the grid's x axis from the plane's x axis [deg]
  View1<const real> xc, yc;     // cell-centre distances from the origin along the grid axes [m], ascending
  View1<const real> dx, dy;     // cell sizes along the grid axes [m] (wave-to-flow builders only)
};

// Cartesian or telescoping grid of cells 1..ncellsD (active 1..ncells), centres in the grid's own
// frame: metres from the origin (x0, y0) before the rotation by angle.
struct CartGridDesc {
  int ncells = 0, ncellsD = 0;
  real x0 = 0.0f, y0 = 0.0f;        // origin in plane coordinates [m]
  real angle = 0.0f;                // rotation of the grid frame [deg]
  View1<const real> x, y;           // cell centres in the grid frame [m]
  View1<const real> dx, dy;         // cell extents along the frame's x and y [m]
  View2<const int> cell2cell;       // (k,i): cell across face k of cell i, 0 none
  FaceIntView idir;                 // (k,i): side of face k: 1 N, 2 E, 3 S, 4 W
  View1<const int> ncface;          // faces of each cell
};

// The frame of a rotated grid: its origin in plane coordinates [m] and the cosine and sine of its
// rotation. Positions go between the grid's own axes (local) and the plane.
struct GridFrame {
  real x0 = 0.0f, y0 = 0.0f, c = 1.0f, s = 0.0f;
  GridFrame() = default;
  GridFrame(real ox, real oy, real deg)
      : x0(ox), y0(oy), c(std::cos(deg * 0.017453292f)), s(std::sin(deg * 0.017453292f)) {}
  explicit GridFrame(const WaveGridDesc& w) : GridFrame(w.x0, w.y0, w.azimuth) {}
  explicit GridFrame(const CartGridDesc& g) : GridFrame(g.x0, g.y0, g.angle) {}
  void to_plane(real xl, real yl, real& xg, real& yg) const {
    xg = x0 + xl * c - yl * s;
    yg = y0 + xl * s + yl * c;
  }
  void to_local(real xg, real yg, real& xl, real& yl) const {
    xl = (xg - x0) * c + (yg - y0) * s;
    yl = (yg - y0) * c - (xg - x0) * s;
  }
};

// Unstructured grid: cell centres in plane coordinates and the cells around each mesh node.
struct PolyGridDesc {
  int ncells = 0, ncellsD = 0;
  View1<const real> x, y;           // cell centres relative to the mesh origin [m]
  double x0 = 0.0, y0 = 0.0;        // mesh origin in plane (world) coordinates [m]
  View2<const int> cell2cell;       // (k,i): cell across face k of cell i
  View1<const int> ncface;          // faces of each cell
  int nnodes = 0;
  int nmaxcellsnode = 0;            // first extent of node2cell: the stencil size of the flow-to-wave records
  View1<const int> nncell;          // cells around each node
  View2<const int> node2cell;       // (m,n): m-th cell around node n
  real min_area = 0.0f;             // smallest area of an active cell [m^2]
};

// The model's own grid as the builders see it (the grid module's arrays).
CartGridDesc interp_cart_desc(const GridVars& g);
PolyGridDesc interp_poly_desc(const GridVars& g);

// Block corners of a Cartesian or telescoping grid among cells 1..n: cell m has exactly one
// north face (side 1) and one east face (side 2), its east neighbour e = cell2cell(2,m) exists,
// has exactly one north face, e's north neighbour cell2cell(1,e) exists, and the centres of m,
// e, e's north neighbour and m's north neighbour lie on the corners of a rectangle along the
// grid axes. Such a cell spans a bilinear block. corner(m) != 0 marks one.
void interp_mark_corners(const CartGridDesc& g, int n, std::vector<char>& corner);

// Distance of the nearest-point searches: sqrt(dx^2 + 1e-15 + dy^2) in single precision (the
// small term keeps a coincident point's distance from being exactly 0).
inline real interp_dist(real dx, real dy) { return std::sqrt(dx * dx + 1e-15f + dy * dy); }

// Cosine taper 0.5 + 0.5 cos(pi min(d, r)/r) in double precision with the single-precision pi,
// rounded to single: 1 at d = 0, 0.5 at r/2, 0 from r on.
inline real interp_taper8(double d, double r) {
  constexpr double pi = 3.14159274101257;
  return static_cast<real>(0.5 + 0.5 * std::cos(pi * std::min(d, r) / r));
}

}  // namespace tav
