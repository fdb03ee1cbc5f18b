/*
 * Finds, for each target point, the source points it draws on and their weights, on either a grid
 * of cell centres or a triangular mesh. Each builder first loads its bins, then tries its
 * containment tests in a fixed order and takes the first success, with the nearest source as
 * fallback. The boxes given to the bins must cover whatever the matching query test accepts, or a
 * point could miss its source. The two list variants only move model cells into global coordinates
 * and pass them on.
 */
#include "input/interp_coef_parent.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "grid/geom_tests.hpp"
#include "input/interp_coef_wave.hpp"
#include "input/interp_kernels.hpp"

namespace tav {

namespace {

constexpr real kDegToRad = 0.017453292f;

// Model cells of a list moved from the model grid's frame into global coordinates.
void cells_to_global(real x0, real y0, real angle, View1<const real> xc, View1<const real> yc, int n,
                     View1<const int> list, Array1<real>& gx, Array1<real>& gy) {
  // Rotation by the grid angle, then a shift to the origin: at 90 degrees a centre at (1, 0) lands
  // at about (x0, y0 + 1).
  const real c = std::cos(angle * kDegToRad), s = std::sin(angle * kDegToRad);
  gx.resize(n);
  gy.resize(n);
  for (int k = 1; k <= n; ++k) {
    // Results are stored by position in the list, not by cell number, which gives the records
    // their list order.
    const int i = list(k);
    gx(k) = x0 + c * xc(i) - s * yc(i);
    gy(k) = y0 + s * xc(i) + c * yc(i);
  }
}

}  // namespace

void interp_coef_grid(const CartGridDesc& p, int m, View1<const real> x, View1<const real> y, real r,
                      Array2<int>& idx, Array2<real>& wgt, int bin_load) {
  interp_check_distance(r, "taper distance of the parent-grid interpolation");
  const int n = p.ncells;
  idx.resize(5, m);
  wgt.resize(4, m);
  std::vector<char> corner;
  interp_mark_corners(p, n, corner);

  // Coincident cells: centre within 1 mm.
  BoxBins coinc;
  coinc.build(n, bin_load, [&](int k, real& a, real& b, real& c, real& d) {
    a = p.x(k) - 0.001f;
    b = p.x(k) + 0.001f;
    c = p.y(k) - 0.001f;
    d = p.y(k) + 0.001f;
    return true;
  });
  BoxBins blocks;
  blocks.build(n, bin_load, [&](int k, real& a, real& b, real& c, real& d) {
    // A block needs four source cells: k, its neighbours across faces 1 and 2, and the face-1
    // neighbour of the latter. If one of them is outside 1..n the block is left out, so the query
    // below can use these links unchecked.
    if (!corner[static_cast<std::size_t>(k)]) return false;
    const int nn = p.cell2cell(1, k), e = p.cell2cell(2, k);
    if (nn < 1 || nn > n || e < 1 || e > n) return false;
    const int ne = p.cell2cell(1, e);
    if (ne < 1 || ne > n) return false;
    a = p.x(k);
    b = p.x(e);
    c = p.y(k);
    d = p.y(nn);
    return a - 1.0e-15f <= b && c - 1.0e-15f <= d;
  });
  BoxBins rects;
  // The padding matches the tolerance of the extent test in the query, half of 1e-5 on each side.
  rects.build(n, bin_load, [&](int k, real& a, real& b, real& c, real& d) {
    a = p.x(k) - 0.5f * (p.dx(k) + 1e-5f);
    b = p.x(k) + 0.5f * (p.dx(k) + 1e-5f);
    c = p.y(k) - 0.5f * (p.dy(k) + 1e-5f);
    d = p.y(k) + 0.5f * (p.dy(k) + 1e-5f);
    return true;
  });
  PointBins cells;
  cells.build(1, n, bin_load, [&](int k, real& a, real& b) {
    a = p.x(k);
    b = p.y(k);
  });

  const real c = std::cos(p.angle * kDegToRad), s = std::sin(p.angle * kDegToRad);
  for (int q = 1; q <= m; ++q) {
    // Into the parent's frame.
    const real xp = c * (x(q) - p.x0) + s * (y(q) - p.y0);
    const real yp = -s * (x(q) - p.x0) + c * (y(q) - p.y0);
    auto dist = [&](int k) { return interp_dist(xp - p.x(k), yp - p.y(k)); };

    // Tried first, so a point on a cell centre takes that cell's value alone instead of a sum over
    // a block.
    const int k1 = coinc.first(xp, yp, [&](int k) { return dist(k) < 0.001f; });
    if (k1 > 0) {
      idx(1, q) = 1;
      idx(2, q) = k1;
      wgt(1, q) = 1.0f;
      continue;
    }
    const int b = blocks.first(xp, yp, [&](int k) {
      const int nn = p.cell2cell(1, k), e = p.cell2cell(2, k);
      return p.x(k) <= xp + 1.0e-15f && p.y(k) <= yp + 1.0e-15f && p.x(e) >= xp - 1.0e-15f &&
             p.y(nn) >= yp - 1.0e-15f;
    });
    if (b > 0) {
      const int nn = p.cell2cell(1, b), e = p.cell2cell(2, b), ne = p.cell2cell(1, e);
      // The fractions v and u run from 0 at cell b to 1 at its east and north neighbours. With v =
      // 0.25 and u = 0.5 the weights are 0.375, 0.125, 0.125 and 0.375, which sum to 1.
      const real v = (xp - p.x(b)) / (p.x(e) - p.x(b));
      const real u = (yp - p.y(b)) / (p.y(nn) - p.y(b));
      idx(1, q) = 4;
      idx(2, q) = b;
      idx(3, q) = e;
      idx(4, q) = ne;
      idx(5, q) = nn;
      wgt(1, q) = (1.0f - v) * (1.0f - u);
      wgt(2, q) = v * (1.0f - u);
      wgt(3, q) = v * u;
      wgt(4, q) = (1.0f - v) * u;
      continue;
    }
    // Triangles of the first cell whose extent holds the point, and of that cell only.
    const int ct = rects.first(xp, yp, [&](int k) {
      return p.dx(k) + 1.0e-5f >= 2.0f * std::fabs(p.x(k) - xp) && p.dy(k) + 1.0e-5f >= 2.0f * std::fabs(p.y(k) - yp);
    });
    bool done = false;
    // The last face pairs with the first: a cell with four faces tries (1,2), (2,3), (3,4) and
    // (4,1). When no extent holds the point, ct is 0 and the loop is skipped.
    for (int k = 1; ct > 0 && k <= p.ncface(ct) && !done; ++k) {
      const int a = p.cell2cell(k, ct), bb = p.cell2cell(k < p.ncface(ct) ? k + 1 : 1, ct);
      // A face without a source cell behind it forms no triangle, so a point at the parent's edge
      // may drop through to the nearest cell.
      if (a < 1 || a > n || bb < 1 || bb > n) continue;
      const std::array<real, 3> xs{p.x(ct), p.x(a), p.x(bb)}, ys{p.y(ct), p.y(a), p.y(bb)};
      if (!geom_in_triangle(xp, yp, xs, ys)) continue;
      std::array<real, 3> w3;
      interp_tri_weights(xp, yp, xs, ys, w3);
      idx(1, q) = 3;
      idx(2, q) = ct;
      idx(3, q) = a;
      idx(4, q) = bb;
      for (int j = 0; j < 3; ++j) wgt(j + 1, q) = w3[static_cast<std::size_t>(j)];
      done = true;
    }
    if (done) continue;
    double d;
    // The taper weight falls from 1 at the source to 0.5 at d = r/2 and to 0 from d = r onwards.
    // Without source cells, near is 0 and so is the weight.
    const int near = cells.nearest(xp, yp, [&](int k) { return double(dist(k)); }, d);
    idx(1, q) = 0;
    idx(2, q) = near;
    wgt(1, q) = near > 0 ? interp_taper8(d, r) : 0.0f;
  }
}

void interp_coef_grid_cells(const CartGridDesc& p, real x0, real y0, real angle, View1<const real> xc,
                            View1<const real> yc, int n, View1<const int> list, real r, Array2<int>& idx,
                            Array2<real>& wgt) {
  Array1<real> gx, gy;
  cells_to_global(x0, y0, angle, xc, yc, n, list, gx, gy);
  interp_coef_grid(p, n, gx, gy, r, idx, wgt);
}

void interp_coef_mesh(int ntri, View1<const real> xn, View1<const real> yn, View2<const int> tri, int m,
                      View1<const real> x, View1<const real> y, real r, Array2<int>& idx, Array2<real>& wgt,
                      int bin_load) {
  interp_check_distance(r, "taper distance of the mesh interpolation");
  idx.resize(4, m);
  wgt.resize(3, m);
  // Each triangle's area once, for the containment test.
  Array1<real> area(ntri);
  auto corners = [&](int t, std::array<real, 3>& xs, std::array<real, 3>& ys) {
    for (int k = 0; k < 3; ++k) {
      xs[static_cast<std::size_t>(k)] = xn(tri(k + 1, t));
      ys[static_cast<std::size_t>(k)] = yn(tri(k + 1, t));
    }
  };
  BoxBins tris;
  tris.build(ntri, bin_load, [&](int t, real& a, real& b, real& c, real& d) {
    std::array<real, 3> xs, ys;
    corners(t, xs, ys);
    // The area is stored while the bins are built and reused by the containment query, so the
    // build must come first. The negated comparison also rejects an area that is not a number.
    area(t) = geom_tri_area(xs, ys);
    if (!(area(t) > 1.0e-15f)) return false;  // a degenerate triangle holds no point
    a = std::min({xs[0], xs[1], xs[2]});
    b = std::max({xs[0], xs[1], xs[2]});
    c = std::min({ys[0], ys[1], ys[2]});
    d = std::max({ys[0], ys[1], ys[2]});
    return true;
  });
  PointBins nodes;
  // All nodes are candidates here, whether or not a triangle uses them.
  nodes.build(1, xn.size(), bin_load, [&](int k, real& a, real& b) {
    a = xn(k);
    b = yn(k);
  });
  for (int q = 1; q <= m; ++q) {
    const real xp = x(q), yp = y(q);
    std::array<real, 3> xs, ys;
    // The test loads xs and ys for each candidate and the search stops at the first one accepted,
    // so on a hit they still hold triangle t's corners for the weights below.
    const int t = tris.first(xp, yp, [&](int k) {
      corners(k, xs, ys);
      return geom_in_triangle(xp, yp, xs, ys, area(k));
    });
    if (t > 0) {
      std::array<real, 3> w3;
      interp_tri_weights(xp, yp, xs, ys, w3);
      idx(1, q) = 3;
      for (int k = 0; k < 3; ++k) {
        // Row 1 is the method, so node k of the triangle goes one row below its weight's row
        // number.
        idx(k + 2, q) = tri(k + 1, t);
        wgt(k + 1, q) = w3[static_cast<std::size_t>(k)];
      }
      continue;
    }
    double d;
    const int near = nodes.nearest(
        xp, yp, [&](int k) { return double(interp_dist(xp - xn(k), yp - yn(k))); }, d);
    // Outside every triangle a single node supplies the value, faded by distance.
    idx(1, q) = 0;
    idx(2, q) = near;
    wgt(1, q) = near > 0 ? interp_taper8(d, r) : 0.0f;
  }
}

void interp_coef_mesh_cells(int ntri, View1<const real> xn, View1<const real> yn, View2<const int> tri, real x0,
                            real y0, real angle, View1<const real> xc, View1<const real> yc, int n,
                            View1<const int> list, real r, Array2<int>& idx, Array2<real>& wgt) {
  Array1<real> gx, gy;
  cells_to_global(x0, y0, angle, xc, yc, n, list, gx, gy);
  // The moved points number n in list order, so column k of idx and wgt belongs to cell list(k).
  interp_coef_mesh(ntri, xn, yn, tri, n, gx, gy, r, idx, wgt);
}

}  // namespace tav
