// Cell and face geometry of unstructured grids, from the mesh nodes: polygon areas and
// centroids, face lengths, outward normals, centre-to-face vectors split into a part along the
// normal and a remainder (corrected where a skewed cell puts the foot point outside the cell),
// the ghost cells as mirror images of their active cells, the faces each cell owns, the extended
// stencil, and the optional geometry table "_geo.txt". Computed once at set-up.
#pragma once
#include <array>
#include <span>

#include "base/types.hpp"

namespace tav {

// Most nodes of one polygonal cell.
inline constexpr int kPolyMaxNodes = 8;

// Face quantities of one polygonal cell; entry k-1 belongs to face k (node k to node k+1, the
// last face back to node 1).
struct PolyFaces {
  std::array<real, kPolyMaxNodes> fnx, fny;  // outward unit normal [-]
  std::array<real, kPolyMaxNodes> ds;        // face length [m]
  std::array<real, kPolyMaxNodes> dsx, dsy;  // outward normal times face length [m]
  std::array<real, kPolyMaxNodes> rx, ry;    // centroid to face midpoint [m]
  std::array<real, kPolyMaxNodes> rnx, rny;  // normal part of (rx, ry) [m]
  std::array<real, kPolyMaxNodes> rpx, rpy;  // remainder: centroid to the foot point [m]
};

// Geometry of one cell with n nodes (3..kPolyMaxNodes) in its own order, either direction:
// area (positive) [m^2], centroid (xc, yc) [m] and the face quantities. Coordinates are taken
// relative to the smallest node x and y, so large projected coordinates keep their accuracy.
// Where the foot point of a face (the centroid moved along the face by the tangential part of
// r) falls outside the cell, the tangential part ends at the first other face that the segment
// from the face midpoint to the foot point crosses, and the normal part takes the rest.
void geom_cell_poly(int n, std::span<const real> xv, std::span<const real> yv, real& area, real& xc, real& yc,
                    PolyFaces& f);

// Geometry of the whole unstructured grid after grid_read_2dm, from the node coordinates relative
// to the mesh origin: allocates and fills x, y (relative), xglob, yglob (world: origin added),
// areap, zb (mean of the node elevations), the face arrays (ds, fnx, fny, dsx, dsy, rx, ry, rnx,
// rny, rpx, rpy, dn, dsxy, geom_wfx, geom_wfy, geom_dcc), zbk, dzbx, dzby (zero), the owned faces
// (geom_nfuniq, geom_kfuniq), the extended stencil (geom_nsten, geom_isten; nmaxcell2 the longest
// stencil of the mesh, at least 12), the area statistics, and sets ncellpoly = ncells. A ghost
// cell is the mirror image of its active cell in the open face. Writes "_geo.txt" (cell centres
// in world coordinates) when out.settings.geocells is on. A cell without area or with a face of no length
// stops the run naming the cell.
void geom_general();

}  // namespace tav
