#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "grid/geom_tests.hpp"

using namespace tav;

namespace {

using Pts = std::vector<real>;

TEST(GeomTests, TriangleAreaKeepsItsAccuracyFarFromTheOrigin) {
  // Legs 4 and 3: area 6, also at projected coordinates of half a million and four million
  // metres, where single precision keeps only about 0.03 m and 0.25 m of the absolute values.
  struct Case {
    real dx, dy;
  };
  for (Case c : {Case{0, 0}, Case{5e5f, 4e6f}, Case{-3e5f, 1e6f}}) {
    const Pts x{c.dx, 4 + c.dx, c.dx}, y{c.dy, c.dy, 3 + c.dy};
    EXPECT_FLOAT_EQ(geom_tri_area(x, y), 6.0f) << c.dx;
    EXPECT_FLOAT_EQ(geom_poly_area(3, x, y), 6.0f);
  }
  const Pts sq_x{0, 2, 2, 0}, sq_y{0, 0, 2, 2};
  EXPECT_FLOAT_EQ(geom_quad_area(sq_x, sq_y), 4.0f);
  EXPECT_FLOAT_EQ(geom_poly_area(4, sq_x, sq_y), 4.0f);
  // An L-shaped hexagon: 2 x 2 square less a unit square.
  const Pts lx{0, 2, 2, 1, 1, 0}, ly{0, 0, 1, 1, 2, 2};
  EXPECT_FLOAT_EQ(geom_poly_area(6, lx, ly), 3.0f);
}

TEST(GeomTests, PointInTriangleCountsEdgesAndVertices) {
  const Pts x{0, 4, 0}, y{0, 0, 3};
  struct Case {
    real px, py;
    bool inside;
  };
  const std::array<Case, 7> cases{{{1, 1, true},
                                   {0, 0, true},       // vertex
                                   {2, 0, true},       // edge
                                   {2, 1.5f, true},    // on the hypotenuse
                                   {3, 3, false},
                                   {-0.01f, 1, false},
                                   {2, -1e-5f, true}}};  // outside by an excess within 1e-4 of the area
  for (const Case& c : cases) EXPECT_EQ(geom_in_triangle(c.px, c.py, x, y), c.inside) << c.px << " " << c.py;
  // A triangle without area contains nothing, not even its own vertices.
  const Pts lx{0, 1, 2}, ly{0, 1, 2};
  EXPECT_FALSE(geom_in_triangle(0, 0, lx, ly));
  // A given area is used as it is.
  EXPECT_FALSE(geom_in_triangle(1, 1, x, y, 0.0f));
}

TEST(GeomTests, QuadAndPolygonAreaTestsAreStrict) {
  const Pts x{0, 2, 2, 0}, y{0, 0, 2, 2};
  EXPECT_TRUE(geom_in_quad(1, 1, x, y));
  EXPECT_FALSE(geom_in_quad(3, 1, x, y));
  EXPECT_TRUE(geom_in_polygon_area(1, 1, 4, x, y));
  EXPECT_FALSE(geom_in_polygon_area(3, 1, 4, x, y));
  EXPECT_FALSE(geom_in_polygon_area(100, 100, 4, x, y));
  // Zero-area figures contain nothing.
  const Pts zx{0, 1, 2, 3}, zy{0, 0, 0, 0};
  EXPECT_FALSE(geom_in_quad(1, 0, zx, zy));
  EXPECT_FALSE(geom_in_polygon_area(1, 0, 4, zx, zy));
  EXPECT_FALSE(geom_in_polygon_area(0, 0, 0, zx, zy));
}

// Distance of a point from the segment (ax,ay)-(bx,by).
real seg_distance(real px, real py, real ax, real ay, real bx, real by) {
  const real ex = bx - ax, ey = by - ay;
  real t = ((px - ax) * ex + (py - ay) * ey) / (ex * ex + ey * ey);
  t = std::clamp(t, 0.0f, 1.0f);
  return std::hypot(px - ax - t * ex, py - ay - t * ey);
}

TEST(GeomTests, AreaTestAndRayTestAgreeAwayFromTheBoundary) {
  // A convex hexagon; points on a grid, those within 0.05 of an edge left out.
  const Pts x{0, 2, 3, 2, 0, -1}, y{0, 0, 1.5f, 3, 3, 1.5f};
  for (real px = -1.6f; px <= 3.6f; px += 0.37f)
    for (real py = -0.6f; py <= 3.6f; py += 0.41f) {
      real d = 1e9f;
      for (std::size_t j = 0; j < 6; ++j) {
        const std::size_t k = (j + 1) % 6;
        d = std::min(d, seg_distance(px, py, x[j], y[j], x[k], y[k]));
      }
      if (d < 0.05f) continue;
      const bool a = geom_in_polygon_area(px, py, 6, x, y);
      const bool r = geom_in_polygon(px, py, 6, x, y);
      EXPECT_EQ(a, r) << px << " " << py;
    }
}

TEST(GeomTests, RayTestIgnoresVertexOrder) {
  const std::vector<std::pair<Pts, Pts>> orders{
      {{0, 1, 1, 0}, {0, 0, 1, 1}}, {{1, 0, 1, 0}, {1, 0, 0, 1}}, {{0, 0, 1, 1}, {1, 0, 1, 0}}};
  for (const auto& [x, y] : orders) {
    EXPECT_TRUE(geom_in_polygon(0.5f, 0.5f, 4, x, y));
    EXPECT_FALSE(geom_in_polygon(1.5f, 0.5f, 4, x, y));
    EXPECT_TRUE(geom_in_polygon(0.0f, 0.5f, 4, x, y));   // left edge: inside
    EXPECT_FALSE(geom_in_polygon(1.0f, 0.5f, 4, x, y));  // right edge: outside
    // The caller's arrays are left as they were.
    const auto x0 = x;
    geom_in_polygon(0.5f, 0.5f, 4, x, y);
    EXPECT_EQ(x, x0);
  }
  // The ray through the vertex (2,1) of a diamond is counted once.
  const Pts dx{1, 2, 1, 0}, dy{0, 1, 2, 1};
  EXPECT_TRUE(geom_in_polygon(0.5f, 1.0f, 4, dx, dy));
  EXPECT_FALSE(geom_in_polygon(2.5f, 1.0f, 4, dx, dy));
  EXPECT_FALSE(geom_in_polygon(0.5f, 0.5f, 0, dx, dy));
}

TEST(GeomTests, SortByAngleGoesClockwiseFromTheSouthWest) {
  Pts x{0, 1, 1, 0}, y{0, 0, 1, 1};
  geom_sort_by_angle(4, x, y);
  EXPECT_EQ(x, (Pts{0, 0, 1, 1}));
  EXPECT_EQ(y, (Pts{0, 1, 1, 0}));
}

TEST(GeomTests, SegmentIntersection) {
  struct Case {
    std::array<real, 8> seg;
    int code;
    real xi, yi;
  };
  const std::array<Case, 5> cases{{
      {{0, 0, 2, 2, 0, 2, 2, 0}, 0, 1, 1},
      {{0, 0, 1, 1, 2, 0, 3, 1}, -1, 0, 0},      // parallel
      {{0, 0, 1, 1, 3, 0, 2, 1}, 1, 1.5f, 1.5f}, // lines cross beyond both segments
      {{0, 0, 2, 2, 1, 1, 2, 0}, 1, 1, 1},       // crossing at an end point
      {{0, 0, 4, 2, 0, 2, 4, 0}, 0, 2, 1},
  }};
  for (const Case& c : cases) {
    real xi = -7, yi = -7;
    const auto& s = c.seg;
    EXPECT_EQ(geom_seg_intersect(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], xi, yi), c.code);
    EXPECT_FLOAT_EQ(xi, c.xi);
    EXPECT_FLOAT_EQ(yi, c.yi);
  }
}

}  // namespace
