// Plane-geometry helpers of the grid module: areas of triangles, quadrilaterals and polygons,
// point-in-figure tests, the ordering of a polygon's vertices by angle and the crossing of two
// segments. Pure single-precision functions without state; the mesh interpolation searches and
// the geometry of general grids use them.
//
// Every area is computed from coordinates taken relative to the smallest x and the smallest y of
// the points that make up that figure, so that differences of large projected coordinates
// (hundreds of kilometres in metres) keep their accuracy in single precision.
#pragma once
#include <optional>
#include <span>

#include "base/types.hpp"

namespace tav {

// Area of the triangle with vertices (x[0], y[0]), (x[1], y[1]), (x[2], y[2]); x and y hold at
// least 3 entries.
real geom_tri_area(std::span<const real> x, std::span<const real> y);

// True when (px, py) lies in the triangle: the three sub-triangles the point forms with the
// edges add up to the triangle's area within a relative 1e-4, so vertices and edge points count
// as inside. A triangle of area 1e-15 or less contains nothing. area, when given, is used in
// place of geom_tri_area.
bool geom_in_triangle(real px, real py, std::span<const real> x, std::span<const real> y,
                      std::optional<real> area = std::nullopt);

// Area of a quadrilateral (4 vertices in boundary order): half the cross product of its
// diagonals.
real geom_quad_area(std::span<const real> x, std::span<const real> y);

// True when the four sub-triangles add up to the quadrilateral's area within (strictly) 0.1 %.
// A zero-area quadrilateral contains nothing.
bool geom_in_quad(real px, real py, std::span<const real> x, std::span<const real> y,
                  std::optional<real> area = std::nullopt);

// Area of the polygon of the first n vertices (boundary order, either direction): the shoelace
// formula.
real geom_poly_area(int n, std::span<const real> x, std::span<const real> y);

// Area-sum test for a convex polygon of n vertices: inside when the sub-triangles (P, V_l,
// V_l+1) add up to the area within (strictly) 0.1 %. Stops as soon as the running sum exceeds
// the area by more than 0.5 %. A zero-area polygon contains nothing.
bool geom_in_polygon_area(real px, real py, int n, std::span<const real> x, std::span<const real> y,
                          std::optional<real> area = std::nullopt);

// Orders the first n vertices by the angle atan2(x - xmean, y - ymean) about their mean,
// ascending (measured from +y towards +x, in (-pi, pi]); x and y are reordered in place. A convex
// polygon in an east/north frame comes out clockwise.
void geom_sort_by_angle(int n, std::span<real> x, std::span<real> y);

// Even-odd ray test (ray towards +x) on the first n vertices after ordering copies of them by
// angle, so the caller's vertex order does not matter for a convex polygon; x and y are not
// changed. A point on a left edge counts as inside, on a right edge as outside. False for n < 1.
bool geom_in_polygon(real px, real py, int n, std::span<const real> x, std::span<const real> y);

// Crossing of the lines through segment (x1,y1)-(x2,y2) and segment (x3,y3)-(x4,y4).
// Returns -1 with (0, 0) when they are parallel or degenerate (|det| < 1e-10); 0 when the
// crossing lies strictly inside the bounding boxes of both segments; 1 otherwise (the crossing
// of the infinite lines is still returned).
int geom_seg_intersect(real x1, real y1, real x2, real y2, real x3, real y3, real x4, real y4, real& xi, real& yi);

}  // namespace tav
