/*
 * Measures plane figures and decides whether a point lies in them. The area-sum tests join the
 * point to each edge through tri_area3 and compare the total with the figure's own area, which a
 * caller can pass in to save recomputing it. The ray route instead copies the vertices, puts them
 * in angular order and counts edge crossings. Sorting and copying use static buffers that grow and
 * are refilled by each call, so they hold one call's data at a time.
 */
#include "grid/geom_tests.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/array.hpp"
#include "common/math_utils.hpp"

namespace tav {

namespace {

// Area of the triangle of three points, relative to their own smallest x and y.
real tri_area3(real x1, real y1, real x2, real y2, real x3, real y3) {
  const real xm = std::min({x1, x2, x3});
  const real ym = std::min({y1, y2, y3});
  x1 -= xm;
  x2 -= xm;
  x3 -= xm;
  y1 -= ym;
  y2 -= ym;
  y3 -= ym;
  // The absolute value drops the orientation, so callers may list the points in either direction.
  return 0.5f * std::fabs(x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2));
}

// Work storage of the angle ordering, kept between calls so that repeated searches do not
// allocate; grown when a larger polygon comes.
struct SortWork {
  Array1<real> angle;
  Array1<int> index;
  Array1<real> xs, ys;
  void reserve(int n) {
    // The four arrays are resized only here and together, so the size of angle speaks for the
    // others.
    if (angle.size() < n) {
      angle.resize(n);
      index.resize(n);
      xs.resize(n);
      ys.resize(n);
    }
  }
};
SortWork& sort_work() {
  static SortWork w;
  return w;
}

// The ray test on vertices already in boundary order.
bool ray_test(real px, real py, int n, const real* x, const real* y) {
  int count = 0;
  for (int j = 0; j < n; ++j) {
    const int k = j + 1 < n ? j + 1 : 0;
    const real xa = x[j], ya = y[j], xb = x[k], yb = y[k];
    // Half-open in y: an edge owns its lower end but not its upper one, so a vertex level with the
    // point is not counted twice where the boundary passes through it. A horizontal edge never
    // spans, which keeps yb - ya nonzero in the division below.
    const bool spans = (py >= ya && py < yb) || (py >= yb && py < ya);
    if (spans && px < xa + (xb - xa) * (py - ya) / (yb - ya)) ++count;
  }
  return count % 2 == 1;
}

}  // namespace

real geom_tri_area(std::span<const real> x, std::span<const real> y) {
  return tri_area3(x[0], y[0], x[1], y[1], x[2], y[2]);
}

bool geom_in_triangle(real px, real py, std::span<const real> x, std::span<const real> y, std::optional<real> area) {
  const real a = area ? *area : geom_tri_area(x, y);
  if (a <= 1e-15f) return false;
  const real a1 = tri_area3(px, py, x[1], y[1], x[2], y[2]);
  const real a2 = tri_area3(px, py, x[0], y[0], x[2], y[2]);
  const real a3 = tri_area3(px, py, x[0], y[0], x[1], y[1]);
  // For (0,0), (4,0), (0,3) the area is 6: point (1,1) gives 2.5 + 1.5 + 2 = 6, inside, while
  // (4,3) gives 18, a relative excess of 2, outside.
  return std::fabs((a1 - a) + a2 + a3) / a <= 1e-4f;
}

real geom_quad_area(std::span<const real> x, std::span<const real> y) {
  const real xm = std::min({x[0], x[1], x[2], x[3]});
  const real ym = std::min({y[0], y[1], y[2], y[3]});
  const real x1 = x[0] - xm, x2 = x[1] - xm, x3 = x[2] - xm, x4 = x[3] - xm;
  const real y1 = y[0] - ym, y2 = y[1] - ym, y3 = y[2] - ym, y4 = y[3] - ym;
  return 0.5f * std::fabs((x1 - x3) * (y2 - y4) + (x2 - x4) * (y3 - y1));
}

bool geom_in_quad(real px, real py, std::span<const real> x, std::span<const real> y, std::optional<real> area) {
  const real a = area ? *area : geom_quad_area(x, y);
  const real a1 = tri_area3(px, py, x[0], y[0], x[1], y[1]);
  const real a2 = tri_area3(px, py, x[2], y[2], x[1], y[1]);
  const real a3 = tri_area3(px, py, x[2], y[2], x[3], y[3]);
  const real a4 = tri_area3(px, py, x[0], y[0], x[3], y[3]);
  // Multiplying by a instead of dividing needs no zero guard: with a = 0 the strict comparison
  // cannot hold.
  return std::fabs(a1 + a2 + a3 + a4 - a) < 0.001f * a;
}

real geom_poly_area(int n, std::span<const real> x, std::span<const real> y) {
  if (n < 1) return 0.0f;
  real xm = x[0], ym = y[0];
  for (int j = 1; j < n; ++j) {
    xm = std::min(xm, x[j]);
    ym = std::min(ym, y[j]);
  }
  real s = 0.0f;
  for (int j = 0; j + 1 < n; ++j) s += (x[j] - xm) * (y[j + 1] - ym) - (x[j + 1] - xm) * (y[j] - ym);
  // The closing edge from the last vertex to the first; with one or two points the terms cancel
  // and the area is zero.
  s += (x[n - 1] - xm) * (y[0] - ym) - (y[n - 1] - ym) * (x[0] - xm);
  return 0.5f * std::fabs(s);
}

bool geom_in_polygon_area(real px, real py, int n, std::span<const real> x, std::span<const real> y,
                          std::optional<real> area) {
  const real a = area ? *area : geom_poly_area(n, x, y);
  // A figure without area holds no point (and the relative tests below would divide by zero).
  if (!(a > 0.0f)) return false;
  real s = 0.0f;
  for (int l = 0; l < n; ++l) {
    const int m = l + 1 < n ? l + 1 : 0;
    s += tri_area3(px, py, x[l], y[l], x[m], y[m]);
    // Sub-areas are never negative, so the running sum cannot come back down once it is too large.
    if ((s - a) / a > 0.005f) return false;
  }
  return std::fabs((s - a) / a) < 0.001f;
}

void geom_sort_by_angle(int n, std::span<real> x, std::span<real> y) {
  if (n < 1) return;
  SortWork& w = sort_work();
  w.reserve(n);
  real xbar = 0.0f, ybar = 0.0f;
  for (int j = 0; j < n; ++j) {
    xbar += x[j];
    ybar += y[j];
  }
  xbar /= static_cast<real>(n);
  ybar /= static_cast<real>(n);
  // Angle from +y towards +x: the x offset is the first argument.
  for (int j = 0; j < n; ++j) w.angle(j + 1) = std::atan2(x[j] - xbar, y[j] - ybar);
  // Each index entry serves as a 1-based vertex number. A square about its mean comes out lower
  // left (-135 degrees), upper left (-45), upper right (45), lower right (135).
  sort_index(n, w.angle, &w.index);
  for (int j = 1; j <= n; ++j) {
    w.xs(j) = x[w.index(j) - 1];
    w.ys(j) = y[w.index(j) - 1];
  }
  // Written back only after the gathering is complete, since x and y are also its source.
  for (int j = 0; j < n; ++j) {
    x[j] = w.xs(j + 1);
    y[j] = w.ys(j + 1);
  }
}

bool geom_in_polygon(real px, real py, int n, std::span<const real> x, std::span<const real> y) {
  if (n < 1) return false;
  // Copies in their own buffers: the sort below reuses the shared sort storage.
  static Array1<real> cx, cy;
  if (cx.size() < n) {
    cx.resize(n);
    cy.resize(n);
  }
  std::copy(x.begin(), x.begin() + n, cx.begin());
  std::copy(y.begin(), y.begin() + n, cy.begin());
  // The buffers may be longer than n after a larger polygon, so the spans are cut to n to keep old
  // vertices out.
  geom_sort_by_angle(n, std::span<real>(cx.data(), static_cast<std::size_t>(n)),
                     std::span<real>(cy.data(), static_cast<std::size_t>(n)));
  return ray_test(px, py, n, cx.data(), cy.data());
}

int geom_seg_intersect(real x1, real y1, real x2, real y2, real x3, real y3, real x4, real y4, real& xi, real& yi) {
  const real det = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
  if (std::fabs(det) < 1e-10f) {
    xi = 0.0f;
    yi = 0.0f;
    return -1;
  }
  const real c1 = x1 * y2 - y1 * x2;
  const real c2 = x3 * y4 - y3 * x4;
  xi = ((x3 - x4) * c1 - (x1 - x2) * c2) / det;
  yi = ((y3 - y4) * c1 - (y1 - y2) * c2) / det;
  // Strict bounds, so segments that merely touch at an end point give 1. (0,0)-(2,2) and
  // (0,2)-(2,0) have det -8 and cross at (1,1), giving 0; against (0,6)-(6,0) the crossing (3,3)
  // lies beyond the first segment, giving 1.
  auto inside = [](real v, real a, real b) { return std::min(a, b) < v && v < std::max(a, b); };
  const bool in1 = inside(xi, x1, x2) && inside(yi, y1, y2);
  const bool in2 = inside(xi, x3, x4) && inside(yi, y3, y4);
  return in1 && in2 ? 0 : 1;
}

}  // namespace tav
