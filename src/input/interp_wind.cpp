/*
 * Ties points to the cells of a curvilinear wind grid and turns wind fields into values at those
 * points. A search runs once over the points: both public searches feed wind_core, which finds the
 * holding cell through spatial bins and stores its indices in ij and four corner weights in w. The
 * interpolation routines then need only ij, w and a field, so they can run repeatedly without
 * searching again. The two sides share the corner order (i,j), (i+1,j), (i,j+1), (i+1,j+1) and the
 * rule that a zero index means no wind cell.
 */
#include "input/interp_wind.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "common/diag.hpp"
#include "grid/geom_tests.hpp"
#include "grid/grid_connect.hpp"

namespace tav {

namespace {

// Half the absolute cross product: the area of the triangle of P and the edge (a, b).
inline real edge_area(real px, real py, real xa, real ya, real xb, real yb) {
  // The absolute value makes the result independent of the corner order; a point on the line of
  // the edge gives 0.
  return 0.5f * std::fabs((xa - px) * (yb - py) - (xb - px) * (ya - py));
}

// Bilinear weights of the corners (i,j), (i+1,j), (i,j+1), (i+1,j+1) from the four edge-triangle
// areas of a point in the cell. A point on both the south and the north edge (a cell pinched to a
// point) lies anywhere between them; so for east and west.
void edge_weights(real as, real ae, real an, real aw, real* w) {
  // With as = 1, an = 3 and aw = ae, eta is 0.25 and xi 0.5, so the weights are 0.375, 0.375,
  // 0.125, 0.125: the nearer south edge counts more.
  const real eta = as + an > 0.0f ? as / (as + an) : 0.0f;
  const real xi = aw + ae > 0.0f ? aw / (aw + ae) : 0.0f;
  w[0] = (1.0f - eta) * (1.0f - xi);
  w[1] = (1.0f - eta) * xi;
  w[2] = (1.0f - xi) * eta;
  w[3] = eta * xi;
}

// Builds the bins once, then handles the points in order. cells_variant selects the containment
// test, the wording of the messages and what a miss leaves behind.
void wind_core(int ni, int nj, View2<const real> xn, View2<const real> yn, int np, View1<const real> px,
               View1<const real> py, Array2<int>& ij, Array2<real>& w, bool cells_variant, int bin_load) {
  const int mi = ni - 1, mj = nj - 1;  // wind cells per row and column
  // Each factor is clamped by itself, since two negative ones would multiply to a positive count.
  const int ncell = std::max(mi, 0) * std::max(mj, 0);
  // Cell k = (i-1) mj + j, the scan order of i outer and j inner.
  auto cell_ij = [&](int k, int& i, int& j) {
    // With mj = 4, k = 4 gives (1,4) and k = 5 gives (2,1).
    i = (k - 1) / mj + 1;
    j = (k - 1) % mj + 1;
  };
  // Filled while the boxes are built and read again by the containment test.
  Array1<real> area(ncell);
  BoxBins cells;
  cells.build(ncell, bin_load, [&](int k, real& a, real& b, real& c, real& d) {
    int i, j;
    cell_ij(k, i, j);
    const std::array<real, 4> xs{xn(i, j), xn(i + 1, j), xn(i + 1, j + 1), xn(i, j + 1)};
    const std::array<real, 4> ys{yn(i, j), yn(i + 1, j), yn(i + 1, j + 1), yn(i, j + 1)};
    area(k) = geom_quad_area(xs, ys);
    // A cell without area holds no point (its eta and xi would be 0/0).
    if (!(area(k) > 0.0f)) return false;
    a = *std::min_element(xs.begin(), xs.end());
    b = *std::max_element(xs.begin(), xs.end());
    c = *std::min_element(ys.begin(), ys.end());
    d = *std::max_element(ys.begin(), ys.end());
    // Room for the 0.1 % area tolerance of the containment test.
    const real e = 0.01f * std::max(b - a, d - c);
    a -= e;
    b += e;
    c -= e;
    d += e;
    return true;
  });
  // Entry k stands for corner (i,j) of cell k, so a result decodes with cell_ij. Cells without
  // area are not left out here.
  PointBins nodes;
  nodes.build(1, ncell, bin_load, [&](int k, real& x, real& y) {
    int i, j;
    cell_ij(k, i, j);
    x = xn(i, j);
    y = yn(i, j);
  });

  // This window serves the messages only and carries over between points. After a hit in cell
  // (5,5) of 10 x 10 cells it is 4..6 both ways, and a following miss reports four steps up to
  // 1..10. It then stays at the whole grid, so further misses report no steps until a hit narrows
  // it.
  int ilo = 1, ihi = mi, jlo = 1, jhi = mj;
  for (int p = 1; p <= np; ++p) {
    const real x = px(p), y = py(p);
    real as = 0, ae = 0, an = 0, aw = 0;
    // The test leaves its areas in as, ae, an and aw, which are declared outside it because the
    // weights of the accepted cell are computed from them below.
    const int k = cells.first(x, y, [&](int q) {
      int i, j;
      cell_ij(q, i, j);
      as = edge_area(x, y, xn(i, j), yn(i, j), xn(i + 1, j), yn(i + 1, j));
      ae = edge_area(x, y, xn(i + 1, j), yn(i + 1, j), xn(i + 1, j + 1), yn(i + 1, j + 1));
      an = edge_area(x, y, xn(i + 1, j + 1), yn(i + 1, j + 1), xn(i, j + 1), yn(i, j + 1));
      aw = edge_area(x, y, xn(i, j + 1), yn(i, j + 1), xn(i, j), yn(i, j));
      const real sum = as + ae + an + aw;
      // The triangles of a point outside a convex cell add up to more than its area. For an area
      // of 100 the first test takes sums between 99.9 and 100.1, the second any sum below 100.1.
      return cells_variant ? std::fabs(sum - area(q)) < 0.001f * area(q) : 1.001f * area(q) > sum;
    });
    if (k > 0) {
      int i, j;
      cell_ij(k, i, j);
      ij(1, p) = i;
      ij(2, p) = j;
      // edge_weights writes four consecutive values, so this relies on the first index of w
      // running fastest in memory.
      edge_weights(as, ae, an, aw, &w(1, p));
      ilo = std::max(i - 1, 1);
      ihi = std::min(i + 1, mi);
      jlo = std::max(j - 1, 1);
      jhi = std::min(j + 1, mj);
      continue;
    }
    // The search window widens step by step to the whole grid; each step is reported, but a
    // scan of the whole grid has already shown that no cell holds the point.
    while (!(ilo == 1 && ihi == mi && jlo == 1 && jhi == mj)) {
      ilo = std::max(ilo - 1, 1);
      ihi = std::min(ihi + 1, mi);
      jlo = std::max(jlo - 1, 1);
      jhi = std::min(jhi + 1, mj);
      diag_print_message((cells_variant ? "   Expanding search: " : "   Expanding search:") + std::string(" ") +
                         free_int(ilo) + " " + free_int(ihi) + " " + free_int(jlo) + " " + free_int(jhi));
    }
    if (cells_variant) {
      diag_print_message("   No wind grid cell found for TAV cell i,x,y =  " + free_int(p) + " " + free_real(x) + " " +
                         free_real(y));
      continue;
    }
    diag_print_warning("No wind grid cell found for: ",
                       "   Cell= " + free_int(p) + " , x= " + free_real(x) + " m, y= " + free_real(y) + " m",
                       "  Using nearest neighbor");
    double d;
    const int node = nodes.nearest(
        x, y,
        [&](int q) {
          int i, j;
          cell_ij(q, i, j);
          const real dx = x - xn(i, j), dy = y - yn(i, j);
          return double(std::sqrt(dx * dx + 1.0e-20f + dy * dy));
        },
        d);
    // Only the first weight is set, so the other three must come in as 0. Nodes stop at ni-1 and
    // nj-1, which keeps the i+1 and j+1 reads of the interpolation inside the field.
    if (node > 0) {
      int i, j;
      cell_ij(node, i, j);
      ij(1, p) = i;
      ij(2, p) = j;
      w(1, p) = 1.0f;
    }
  }
}

// Whether a corner value counts: defined and strictly within the bounds.
inline bool usable(real v, real undef, real lo, real hi) { return std::fabs(v - undef) > 0.001f && v > lo && v < hi; }

}  // namespace

// The negated comparisons also refuse a NaN area or sum; w is written only when the result is
// true.
bool interp_wind_cell_weights(View2<const real> xn, View2<const real> yn, int i, int j, real x, real y, real* w) {
  const std::array<real, 4> xs{xn(i, j), xn(i + 1, j), xn(i + 1, j + 1), xn(i, j + 1)};
  const std::array<real, 4> ys{yn(i, j), yn(i + 1, j), yn(i + 1, j + 1), yn(i, j + 1)};
  const real area = geom_quad_area(xs, ys);
  if (!(area > 0.0f)) return false;
  const real as = edge_area(x, y, xs[0], ys[0], xs[1], ys[1]);
  const real ae = edge_area(x, y, xs[1], ys[1], xs[2], ys[2]);
  const real an = edge_area(x, y, xs[2], ys[2], xs[3], ys[3]);
  const real aw = edge_area(x, y, xs[3], ys[3], xs[0], ys[0]);
  if (!(1.001f * area > as + ae + an + aw)) return false;
  edge_weights(as, ae, an, aw, w);
  return true;
}

void interp_wind_search(int ni, int nj, View2<const real> xn, View2<const real> yn, int np, View1<const real> px,
                        View1<const real> py, Array2<int>& ij, Array2<real>& w, int bin_load) {
  wind_core(ni, nj, xn, yn, np, px, py, ij, w, false, bin_load);
}

// Column k of ij and w belongs to list(k), not to cell number k, and the messages show that
// position too.
void interp_wind_search_cells(int ni, int nj, View2<const real> xn, View2<const real> yn, real x0, real y0,
                              real angle, View1<const real> xc, View1<const real> yc, int n, View1<const int> list,
                              Array2<int>& ij, Array2<real>& w) {
  // Degrees to radians. At 90 degrees the model point (1,0) lands on (x0, y0 + 1).
  const real c = std::cos(angle * 0.017453292f), s = std::sin(angle * 0.017453292f);
  Array1<real> gx(n), gy(n);
  for (int k = 1; k <= n; ++k) {
    gx(k) = x0 + c * xc(list(k)) - s * yc(list(k));
    gy(k) = y0 + s * xc(list(k)) + c * yc(list(k));
  }
  wind_core(ni, nj, xn, yn, n, gx, gy, ij, w, true, kInterpBinLoad);
}

void interp_bilin_scal(int np, View2<const int> ij, View2<const real> w, real undef, real lo, real hi, real dflt,
                       View2<const real> f, View1<real> out) {
  for (int p = 1; p <= np; ++p) {
    const int i = ij(1, p), j = ij(2, p);
    if (i * j == 0) {
      out(p) = dflt;
      continue;
    }
    // Same order as the weights, not the order around the cell used by the search.
    const real v[4] = {f(i, j), f(i + 1, j), f(i, j + 1), f(i + 1, j + 1)};
    real acc = 0.0f, sum = 0.0f;
    for (int k = 0; k < 4; ++k)
      if (usable(v[k], undef, lo, hi)) {
        acc += w(k + 1, p) * v[k];
        sum += w(k + 1, p);
      }
    // Weights 0.375, 0.375, 0.125, 0.125 with values 10, undefined, 20, 20 give 8.75 / 0.625 = 14.
    // The threshold also avoids dividing by zero when the only weighted corner is unusable.
    out(p) = sum > 1.0e-6f ? acc / sum : dflt;
  }
}

void interp_bilin_vec(int np, View2<const int> ij, View2<const real> w, real undef, real lo, real hi, real dflt,
                      View2<const real> fx, View2<const real> fy, View1<real> outx, View1<real> outy) {
  for (int p = 1; p <= np; ++p) {
    const int i = ij(1, p), j = ij(2, p);
    if (i * j == 0) {
      outx(p) = dflt;
      outy(p) = dflt;
      continue;
    }
    const int ci[4] = {i, i + 1, i, i + 1}, cj[4] = {j, j, j + 1, j + 1};
    real ax = 0.0f, ay = 0.0f, sum = 0.0f;
    for (int k = 0; k < 4; ++k) {
      // Both components drop the same corners, so one weight sum serves both and the vector is
      // never mixed from different nodes.
      const real vx = fx(ci[k], cj[k]), vy = fy(ci[k], cj[k]);
      if (usable(vx, undef, lo, hi) && usable(vy, undef, lo, hi)) {
        ax += w(k + 1, p) * vx;
        ay += w(k + 1, p) * vy;
        sum += w(k + 1, p);
      }
    }
    outx(p) = sum > 1.0e-6f ? ax / sum : dflt;
    outy(p) = sum > 1.0e-6f ? ay / sum : dflt;
  }
}

void interp_bilin_field(int np, View2<const int> ij, View2<const real> w, real undef, real lo, real hi, real dflt,
                        View2<const real> f1, View1<real> out1, const View2<const real>* f2, const View1<real>* out2) {
  // Both pointers are needed for the vector form; if just one is given, it is ignored and f1 alone
  // is interpolated.
  if (f2 && out2) interp_bilin_vec(np, ij, w, undef, lo, hi, dflt, f1, *f2, out1, *out2);
  else interp_bilin_scal(np, ij, w, undef, lo, hi, dflt, f1, out1);
}

}  // namespace tav
