/*
 * Builds the stencils that carry values between a flow grid and a regular wave grid, in both
 * directions. Each target point is moved into the source grid's coordinates and tried against a
 * fixed sequence of cases, from a coincident centre through interpolation to the nearest source
 * point; the first case that fits writes the record and ends the work on that point. Records are
 * sized and zeroed beforehand, so a case fills in just the entries it uses. Flow cells are found
 * through spatial bins, while wave points are found by binary search, which is why the wave
 * centres are checked for ascending order first.
 */
#include "input/interp_coef_wave.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "grid/geom_tests.hpp"
#include "grid/grid_connect.hpp"
#include "input/interp_kernels.hpp"

namespace tav {

namespace {

std::string percent(double v, int width) { return fmt_f(v, width, 2); }

// Zeroed records of s cells per wave point.
void size_records(const WaveGridDesc& w, int s, Array3<int>& idx, Array3<real>& wgt) {
  idx.resize(s + 1, w.ni, w.nj);
  wgt.resize(s, w.ni, w.nj);
}

// Triangles (c, a, b) of cell centres: cell c of 1..n and its neighbours across faces k and
// k+1 (face 1 after the last), both cells of 1..n; in cell and face order.
struct CellTriangles {
  struct Tri {
    int c, a, b;
  };
  std::vector<Tri> tri;      // every triangle, in (c, k) order
  std::vector<int> first;    // (n+2) entries: triangles of cell c are first[c]..first[c+1)-1
  template <class G>
  void build(const G& g, int n) {
    // Entry 0 stays unused because cells count from 1, and the extra last entry closes the range
    // of cell n. For two cells with four triangles and one triangle, first ends as {0, 0, 4, 5}.
    first.assign(static_cast<std::size_t>(n) + 2, 0);
    tri.clear();
    for (int c = 1; c <= n; ++c) {
      first[static_cast<std::size_t>(c)] = static_cast<int>(tri.size());
      const int nf = g.ncface(c);
      for (int k = 1; k <= nf; ++k) {
        // Going back to face 1 after the last face closes the fan of triangles around the centre.
        // A cell with four active neighbours gives four triangles; if one neighbour lies outside
        // 1..n, the two triangles that share it are dropped.
        const int a = g.cell2cell(k, c), b = g.cell2cell(k < nf ? k + 1 : 1, c);
        if (a >= 1 && a <= n && b >= 1 && b <= n) tri.push_back({c, a, b});
      }
    }
    first[static_cast<std::size_t>(n) + 1] = static_cast<int>(tri.size());
  }
  // True when triangle t (0-based) of centres (x, y) holds the point.
  template <class G>
  bool holds(const G& g, std::size_t t, real px, real py) const {
    const Tri& q = tri[t];
    const std::array<real, 3> xs{g.x(q.c), g.x(q.a), g.x(q.b)}, ys{g.y(q.c), g.y(q.a), g.y(q.b)};
    return geom_in_triangle(px, py, xs, ys);
  }
  // The weights come out in the vertex order c, a, b, so callers must store the three cells in
  // that same order.
  template <class G>
  void weights(const G& g, std::size_t t, real px, real py, std::span<real, 3> w3) const {
    const Tri& q = tri[t];
    const std::array<real, 3> xs{g.x(q.c), g.x(q.a), g.x(q.b)}, ys{g.y(q.c), g.y(q.a), g.y(q.b)};
    interp_tri_weights(px, py, xs, ys, w3);
  }
};

}  // namespace

void interp_check_distance(real d, const char* setting) {
  // A NaN fails the first comparison and an infinity fails the second, so both are reported along
  // with zero and negative values. Zero has to be refused because the taper divides by this
  // distance.
  if (d > 0.0f && std::isfinite(d)) return;
  diag_print_error(std::string("Interpolation distance ") + setting + " must be positive",
                   "  " + std::string(setting) + " = " + free_real(d) + " m");
}

// ------------------------------------------------------------------------------------------
// Flow to wave, Cartesian and telescoping grids.
// ------------------------------------------------------------------------------------------
void interp_coef_f2w(const CartGridDesc& g, const WaveGridDesc& w, real dext, View1<const int> on_string,
                     Array3<int>& idx, Array3<real>& wgt, int bin_load) {
  interp_check_distance(dext, "steer_f2w_extrap");
  const int n = g.ncells;
  size_records(w, 4, idx, wgt);

  std::vector<char> corner;
  interp_mark_corners(g, n, corner);

  // Matching cells: within a hundredth of the cell size of the centre.
  BoxBins match;
  match.build(n, bin_load, [&](int m, real& a, real& b, real& c, real& d) {
    // The box has the same half-width as the test in the search below, 0.2 m for a 20 m cell. If
    // the test is widened, this box must grow with it, or matching cells are not offered as
    // candidates.
    a = g.x(m) - 0.01f * g.dx(m);
    b = g.x(m) + 0.01f * g.dx(m);
    c = g.y(m) - 0.01f * g.dy(m);
    d = g.y(m) + 0.01f * g.dy(m);
    return true;
  });
  // Bilinear blocks of four active cells, by their corner cell.
  auto block_ok = [&](int m) {
    if (!corner[static_cast<std::size_t>(m)]) return false;
    const int nn = g.cell2cell(1, m), e = g.cell2cell(2, m);
    if (nn < 1 || nn > n || e < 1 || e > n) return false;
    // The east neighbour must be known to be an active cell before its own north neighbour is
    // looked up; the fourth corner is reached through it.
    const int ne = g.cell2cell(1, e);
    return ne >= 1 && ne <= n;
  };
  BoxBins blocks;
  blocks.build(n, bin_load, [&](int m, real& a, real& b, real& c, real& d) {
    // This check comes before the box is formed because the box reads the neighbours' coordinates.
    // The search and the weights later read the same neighbours without checking them again.
    if (!block_ok(m)) return false;
    a = g.x(m);
    b = g.x(g.cell2cell(2, m));
    c = g.y(m);
    d = g.y(g.cell2cell(1, m));
    return a <= b && c <= d;
  });
  // Cell rectangles of the triangle search.
  BoxBins rects;
  rects.build(n, bin_load, [&](int m, real& a, real& b, real& c, real& d) {
    if (g.ncface(m) <= 0) return false;
    // The small padding keeps points on a shared cell edge from falling between two rectangles
    // through rounding. The search repeats the same limit in doubled form, dx + 1e-5 >= 2 |x -
    // xp|.
    a = g.x(m) - 0.5f * (g.dx(m) + 1e-5f);
    b = g.x(m) + 0.5f * (g.dx(m) + 1e-5f);
    c = g.y(m) - 0.5f * (g.dy(m) + 1e-5f);
    d = g.y(m) + 0.5f * (g.dy(m) + 1e-5f);
    return true;
  });
  CellTriangles tris;
  tris.build(g, n);
  auto xy = [&](int k, real& a, real& b) {
    a = g.x(k);
    b = g.y(k);
  };
  PointBins active, ghosts;
  active.build(1, n, bin_load, xy);
  // Cells above n up to ncellsD are the ghosts. They are binned apart from the active cells
  // because the two get different codes in the outside case.
  ghosts.build(n + 1, g.ncellsD, bin_load, xy);

  const GridFrame wf(w), gf(g);
  const long npts = static_cast<long>(w.ni) * w.nj;
  for (int i = 1; i <= w.ni; ++i)
    for (int j = 1; j <= w.nj; ++j) {
      const long np = static_cast<long>(i - 1) * w.nj + j;
      if (np % 50000 == 0) console_line("  Percent complete: " + percent(100.0 * np / npts, 6));
      real xg, yg, xp, yp;
      wf.to_plane(w.xc(i), w.yc(j), xg, yg);
      // All searches below run in the flow grid's own frame, where its cell sides follow the axes
      // and plain coordinate comparisons are enough.
      gf.to_local(xg, yg, xp, yp);  // into the flow grid's frame

      const int m = match.first(xp, yp, [&](int c) {
        return std::fabs(g.x(c) - xp) <= 0.01f * g.dx(c) && std::fabs(g.y(c) - yp) <= 0.01f * g.dy(c);
      });
      if (m > 0) {
        idx(1, i, j) = 1;
        idx(2, i, j) = m;
        wgt(1, i, j) = 1.0f;
        continue;
      }
      const int b = blocks.first(xp, yp, [&](int c) {
        return g.x(c) <= xp && xp <= g.x(g.cell2cell(2, c)) && g.y(c) <= yp && yp <= g.y(g.cell2cell(1, c));
      });
      if (b > 0) {
        const int nn = g.cell2cell(1, b), e = g.cell2cell(2, b), ne = g.cell2cell(1, e);
        // Clamping holds the fraction within 0..1 when rounding pushes it slightly past an end, so
        // no corner weight turns negative.
        const real fx = std::min(std::max((xp - g.x(b)) / (g.x(e) - g.x(b)), 0.0f), 1.0f);
        const real fy = std::min(std::max((yp - g.y(b)) / (g.y(nn) - g.y(b)), 0.0f), 1.0f);
        idx(1, i, j) = 4;
        idx(2, i, j) = b;
        idx(3, i, j) = e;
        idx(4, i, j) = ne;
        idx(5, i, j) = nn;
        // The weights follow the order b, e, ne, nn of the cells above and add up to 1. With fx =
        // 0.25 and fy = 0.5 they are 0.375, 0.125, 0.125 and 0.375.
        wgt(1, i, j) = (1.0f - fx) * (1.0f - fy);
        wgt(2, i, j) = fx * (1.0f - fy);
        wgt(3, i, j) = fx * fy;
        wgt(4, i, j) = (1.0f - fx) * fy;
        continue;
      }
      // Triangle of centres within the first cell whose rectangle holds the point and one of
      // whose triangles does.
      std::size_t hit = 0;
      // Besides choosing the cell, the test leaves the triangle it found in hit, which is read
      // just below when a cell was found. This relies on the search testing no further cell after
      // one that returned true.
      const int c = rects.first(xp, yp, [&](int q) {
        if (!(g.dx(q) + 1e-5f >= 2.0f * std::fabs(g.x(q) - xp) && g.dy(q) + 1e-5f >= 2.0f * std::fabs(g.y(q) - yp)))
          return false;
        for (int t = tris.first[static_cast<std::size_t>(q)]; t < tris.first[static_cast<std::size_t>(q) + 1]; ++t)
          if (tris.holds(g, static_cast<std::size_t>(t), xp, yp)) {
            hit = static_cast<std::size_t>(t);
            return true;
          }
        return false;
      });
      if (c > 0) {
        std::array<real, 3> w3;
        tris.weights(g, hit, xp, yp, w3);
        idx(1, i, j) = 3;
        idx(2, i, j) = tris.tri[hit].c;
        idx(3, i, j) = tris.tri[hit].a;
        idx(4, i, j) = tris.tri[hit].b;
        for (int k = 0; k < 3; ++k) wgt(k + 1, i, j) = w3[static_cast<std::size_t>(k)];
        continue;
      }
      // Outside the flow grid: the nearest active cell if it lies on a boundary cell string,
      // else the nearest ghost cell; the applier treats both by its outside-point mode.
      auto dist = [&](int k) { return double(interp_dist(xp - g.x(k), yp - g.y(k))); };
      double d;
      // The search also returns the distance in d. The cell found is kept only if it lies on a
      // boundary string; otherwise its entry is overwritten below.
      const int a = active.nearest(xp, yp, dist, d);
      idx(2, i, j) = a;
      if (a > 0 && on_string(a) != 0) {
        idx(1, i, j) = 0;
        wgt(1, i, j) = interp_taper8(d, dext);
      } else if (!ghosts.empty()) {
        // This second search replaces d as well, so the taper uses the distance to the ghost cell
        // and not the one to the active cell.
        idx(2, i, j) = ghosts.nearest(xp, yp, dist, d);
        idx(1, i, j) = -1;
        wgt(1, i, j) = interp_taper8(d, dext);
      } else {
        // With no ghost cells there is nothing to extrapolate from: cell 0 goes with weight 0, and
        // the index must not be used to read a field.
        idx(1, i, j) = -1;
        idx(2, i, j) = 0;
        wgt(1, i, j) = 0.0f;
      }
    }
  console_line("  Percent complete: " + percent(100.0, 6));
}

// ------------------------------------------------------------------------------------------
// Flow to wave, unstructured grids.
// ------------------------------------------------------------------------------------------
void interp_coef_f2w_poly(const PolyGridDesc& g, const WaveGridDesc& w, real dext, Array3<int>& idx,
                          Array3<real>& wgt, int bin_load) {
  interp_check_distance(dext, "steer_f2w_extrap");
  const int n = g.ncells, s = g.nmaxcellsnode;
  size_records(w, s, idx, wgt);
  // One tolerance serves the whole mesh, taken from its smallest cell: a minimum area of 100 m2
  // gives 1 m.
  const real tol = 0.1f * std::sqrt(g.min_area);

  BoxBins match;
  match.build(n, bin_load, [&](int m, real& a, real& b, real& c, real& d) {
    a = g.x(m) - tol;
    b = g.x(m) + tol;
    c = g.y(m) - tol;
    d = g.y(m) + tol;
    return true;
  });
  CellTriangles tris;
  tris.build(g, n);
  BoxBins tribins;
  tribins.build(static_cast<int>(tris.tri.size()), bin_load, [&](int t, real& a, real& b, real& c, real& d) {
    // The bins count items from 1 while the triangle list counts from 0, hence the shift here and
    // wherever a bin result is used.
    const auto& q = tris.tri[static_cast<std::size_t>(t - 1)];
    a = std::min({g.x(q.c), g.x(q.a), g.x(q.b)});
    b = std::max({g.x(q.c), g.x(q.a), g.x(q.b)});
    c = std::min({g.y(q.c), g.y(q.a), g.y(q.b)});
    d = std::max({g.y(q.c), g.y(q.a), g.y(q.b)});
    return true;
  });
  // Polygons of the active cells around each node.
  std::vector<real> px(static_cast<std::size_t>(s)), py(static_cast<std::size_t>(s));
  std::vector<real> pw(static_cast<std::size_t>(s));
  std::vector<int> pc(static_cast<std::size_t>(s));
  auto gather = [&](int node) {
    int np = 0;
    for (int m = 1; m <= g.nncell(node); ++m) {
      const int c = g.node2cell(m, node);
      // The limit s protects the buffers, which are shared by every call of gather, and also the
      // record, which has room for s cells. Skipped cells leave no gap, and the node's cell order
      // is kept.
      if (c >= 1 && c <= n && np < s) {
        pc[static_cast<std::size_t>(np)] = c;
        px[static_cast<std::size_t>(np)] = g.x(c);
        py[static_cast<std::size_t>(np)] = g.y(c);
        ++np;
      }
    }
    return np;
  };
  BoxBins polys;
  polys.build(g.nnodes, bin_load, [&](int node, real& a, real& b, real& c, real& d) {
    const int np = gather(node);
    if (np < 3) return false;  // fewer than three centres enclose nothing
    a = *std::min_element(px.begin(), px.begin() + np);
    b = *std::max_element(px.begin(), px.begin() + np);
    c = *std::min_element(py.begin(), py.begin() + np);
    d = *std::max_element(py.begin(), py.begin() + np);
    return true;
  });
  PointBins active;
  active.build(1, n, bin_load, [&](int k, real& a, real& b) {
    a = g.x(k);
    b = g.y(k);
  });

  Array2<signed char> cls(w.ni, w.nj);
  // Every wave point adds to exactly one of these counts, so in the final row they sum to ni * nj.
  long counts[4] = {0, 0, 0, 0};
  auto row = [&](double pct) {
    std::string l = fmt_f(pct, 7, 2);
    for (long c : counts) l += fmt_i(c, 10);
    console_line(l);
  };
  console_line(" Percent   Matching  Interp.    Interp.   ");
  console_line(" Complete   Points   Triangles  Polygons  Extrap.");

  const GridFrame wf(w);
  const long npts = static_cast<long>(w.ni) * w.nj;
  for (int i = 1; i <= w.ni; ++i)
    for (int j = 1; j <= w.nj; ++j) {
      const long npt = static_cast<long>(i - 1) * w.nj + j;
      if (npt % 5000 == 0) row(100.0 * npt / npts);
      real xg, yg;
      wf.to_plane(w.xc(i), w.yc(j), xg, yg);
      // The mesh's centres are held relative to its origin; the wave grid is in plane coordinates.
      xg = static_cast<real>(static_cast<double>(xg) - g.x0);
      // The difference is formed in double and narrowed afterwards, so the subtraction of a large
      // origin adds no rounding of its own before the result is stored.
      yg = static_cast<real>(static_cast<double>(yg) - g.y0);
      const int m = match.first(xg, yg, [&](int c) {
        return std::fabs(g.x(c) - xg) < tol && std::fabs(g.y(c) - yg) < tol;
      });
      if (m > 0) {
        idx(1, i, j) = 1;
        idx(2, i, j) = m;
        wgt(1, i, j) = 1.0f;
        cls(i, j) = 1;
        ++counts[0];
        continue;
      }
      const int t = tribins.first(xg, yg, [&](int q) { return tris.holds(g, static_cast<std::size_t>(q - 1), xg, yg); });
      if (t > 0) {
        const auto& q = tris.tri[static_cast<std::size_t>(t - 1)];
        std::array<real, 3> w3;
        tris.weights(g, static_cast<std::size_t>(t - 1), xg, yg, w3);
        idx(1, i, j) = 3;
        idx(2, i, j) = q.c;
        idx(3, i, j) = q.a;
        idx(4, i, j) = q.b;
        for (int k = 0; k < 3; ++k) wgt(k + 1, i, j) = w3[static_cast<std::size_t>(k)];
        cls(i, j) = 2;
        ++counts[1];
        continue;
      }
      int np = 0;
      // The test refills px, py and pc for each node it tries. The weights and indices below use
      // what the successful test left there, so nothing may call gather in between.
      const int node = polys.first(xg, yg, [&](int q) {
        np = gather(q);
        return geom_in_polygon(xg, yg, np, px, py);
      });
      if (node > 0) {
        interp_poly_weights(xg, yg, np, px, py, pw);
        idx(1, i, j) = np;
        for (int k = 0; k < np; ++k) {
          idx(k + 2, i, j) = pc[static_cast<std::size_t>(k)];
          wgt(k + 1, i, j) = pw[static_cast<std::size_t>(k)];
        }
        cls(i, j) = 3;
        ++counts[2];
        continue;
      }
      double d;
      const int a = active.nearest(xg, yg, [&](int k) { return double(interp_dist(xg - g.x(k), yg - g.y(k))); }, d);
      idx(1, i, j) = 1;
      idx(2, i, j) = a;
      // The code is 1 as for a matching cell, so a reader of the record can tell the two apart
      // only by the weight, which is tapered here. If no active cell was found, the weight is 0.
      wgt(1, i, j) = a > 0 ? interp_taper8(d, dext) : 0.0f;
      cls(i, j) = 4;
      ++counts[3];
    }
  row(100.0);

  // Debug file of the point classes (1 matching, 2 triangle, 3 polygon, 4 extrapolated).
  const char* name = "Poly2cart.xyz";
  // The stencils are complete by now, so a file that cannot be opened costs a warning and the
  // debug output, not the interpolation.
  std::FILE* f = std::fopen(name, "w");
  if (!f) {
    diag_print_warning("Could not write the point classes of the flow-to-wave interpolation",
                       std::string("  File: ") + name);
    return;
  }
  for (int i = 1; i <= w.ni; ++i)
    for (int j = 1; j <= w.nj; ++j) {
      real xg, yg;
      // The position is computed again because the file holds plane coordinates, whereas the
      // search above worked relative to the mesh origin.
      wf.to_plane(w.xc(i), w.yc(j), xg, yg);
      const std::string l = " " + free_real(xg) + " " + free_real(yg) + " " + free_int(cls(i, j)) + "\n";
      std::fputs(l.c_str(), f);
    }
  std::fclose(f);
}

// ------------------------------------------------------------------------------------------
// Wave to flow.
// ------------------------------------------------------------------------------------------
namespace {

// First index of the ascending coordinates c(1..n) at or above v (n+1 when none).
int lower_index(View1<const real> c, int n, double v) {
  // The values must be contiguous and ascending. For centres 10, 20, 30 the result is 2 at v = 20,
  // 3 at v = 25 and 4 at v = 35, so callers must check against n before using it. Comparing in
  // double keeps small offsets added to v from being rounded away.
  const real* b = c.data();
  return static_cast<int>(std::lower_bound(b, b + n, v, [](real a, double t) { return double(a) < t; }) - b) + 1;
}

// The first index k of 1..n attaining the smallest dist(k), where dist is non-increasing while
// c(k) <= v and non-decreasing after: the two coordinates around v hold the minimum, and ties
// lie next to it.
template <class Dist>
int first_nearest(View1<const real> c, int n, real v, Dist dist, real& dmin) {
  const int p = lower_index(c, n, v);
  int best = p <= n ? p : n;
  dmin = dist(best);
  // Using <= lets the lower index win a tie, and the loop below continues down through equal
  // distances. For centres 0, 10, 20 and v = 5 the start is 2, and the result is 1.
  if (p - 1 >= 1 && dist(p - 1) <= dmin) {
    best = p - 1;
    dmin = dist(best);
  }
  while (best > 1 && dist(best - 1) == dmin) --best;
  return best;
}

// Two centres per axis are the least that form an interval, and the binary searches give wrong
// positions on unsorted centres. Equal neighbours pass; a NaN does not, because the comparison is
// negated.
void check_wave_grid(const WaveGridDesc& w) {
  if (w.ni < 2 || w.nj < 2)
    diag_print_error("The wave grid needs at least two columns and two rows for the wave-to-flow interpolation",
                     "  Columns: " + free_int(w.ni) + ", rows: " + free_int(w.nj));
  for (int i = 2; i <= w.ni; ++i)
    if (!(w.xc(i) >= w.xc(i - 1)))
      diag_print_error("Wave grid cell centres must ascend along the columns",
                       "  Column " + free_int(i) + ": " + free_real(w.xc(i)) + " m");
  for (int j = 2; j <= w.nj; ++j)
    if (!(w.yc(j) >= w.yc(j - 1)))
      diag_print_error("Wave grid cell centres must ascend along the rows",
                       "  Row " + free_int(j) + ": " + free_real(w.yc(j)) + " m");
}

// The first index k with size(k) >= 2 |v - c(k)|: only centres within half the largest size
// of v can qualify.
int first_band(View1<const real> c, View1<const real> size, int n, real hmax, real v) {
  // hmax is already half the largest size; the additions are a margin for rounding, since the
  // exact test follows in the loop. With hmax = 50 and v = 1000 the reach is 50.052.
  const double reach = double(hmax) * 1.001 + 1e-3 + 1e-6 * std::fabs(double(v));
  for (int k = lower_index(c, n, double(v) - reach); k <= n && double(c(k)) <= double(v) + reach; ++k)
    if (size(k) >= 2.0f * std::fabs(v - c(k))) return k;
  return 0;
}

// Common body of both wave-to-flow functions. pos(c, xg, yg) must deliver plane coordinates, which
// are then turned into the wave grid's frame. The cases run in the order matching, bilinear, edge
// band, outside, and the later ones rely on the earlier ones having failed. The parameters every
// (not zero) and closing affect only the progress lines.
template <class Pos>
void w2f_build(const WaveGridDesc& w, int count, Pos pos, real dext, int every, bool closing, Array2<int>& ij,
               Array2<real>& wgt) {
  interp_check_distance(dext, "steer_w2f_extrap");
  check_wave_grid(w);
  ij.resize(2, count);
  wgt.resize(4, count);
  const int ni = w.ni, nj = w.nj;
  const GridFrame wf(w);
  real hx = 0.0f, hy = 0.0f;
  for (int i = 1; i <= ni; ++i) hx = std::max(hx, 0.5f * w.dx(i));
  for (int j = 1; j <= nj; ++j) hy = std::max(hy, 0.5f * w.dy(j));
  constexpr real pi = 3.14159274f;

  for (int c = 1; c <= count; ++c) {
    if (c % every == 0) console_line("  Percent complete: " + percent(100.0 * c / count, 6));
    real xg, yg;
    pos(c, xg, yg);
    real xl, yl;
    wf.to_local(xg, yg, xl, yl);
    auto dist = [&](int i, int j) { return interp_dist(xl - w.xc(i), yl - w.yc(j)); };

    // Matching wave point: only centres within 2 mm of the cell along both axes can be
    // within 1 mm of it.
    int mi = 0, mj = 0;
    // The break leaves just the inner loop; the !mi condition ends the outer one, so the first
    // match in column order is kept.
    for (int i = lower_index(w.xc, ni, double(xl) - 0.002); i <= ni && double(w.xc(i)) <= double(xl) + 0.002 && !mi; ++i)
      for (int j = lower_index(w.yc, nj, double(yl) - 0.002); j <= nj && double(w.yc(j)) <= double(yl) + 0.002; ++j)
        if (dist(i, j) < 0.001f) {
          mi = i;
          mj = j;
          break;
        }
    if (mi > 0) {
      ij(1, c) = mi;
      ij(2, c) = mj;
      wgt(1, c) = 1.0f;
      continue;
    }
    // Bilinear wave cell: the column interval and row interval that hold the cell, the first
    // of each where centres coincide.
    auto bracket = [](View1<const real> cc, int n, real v) {
      // For centres 0, 10, 20 a value of 10 falls in interval 1, at its upper end, and 0 also
      // gives interval 1. Values of -5 and 25 fail the range test and give 0, meaning no interval.
      const int p = lower_index(cc, n, double(v));
      const int k = std::max(p - 1, 1);
      return (k <= n - 1 && cc(k) <= v && v <= cc(k + 1)) ? k : 0;
    };
    const int bj = bracket(w.yc, nj, yl);
    // The column search is skipped when no row interval holds the cell, so bi > 0 alone tells that
    // both were found.
    const int bi = bj > 0 ? bracket(w.xc, ni, xl) : 0;
    if (bi > 0) {
      const real fx = std::min(std::max((xl - w.xc(bi)) / (w.xc(bi + 1) - w.xc(bi)), 0.0f), 1.0f);
      const real fy = std::min(std::max((yl - w.yc(bj)) / (w.yc(bj + 1) - w.yc(bj)), 0.0f), 1.0f);
      // Only the lower corner is stored; the other three follow from it by adding 1, which stays
      // inside the grid because bracket returns at most n - 1.
      ij(1, c) = bi;
      ij(2, c) = bj;
      wgt(1, c) = (1.0f - fx) * (1.0f - fy);
      wgt(2, c) = fx * (1.0f - fy);
      wgt(3, c) = fx * fy;
      wgt(4, c) = (1.0f - fx) * fy;
      continue;
    }
    // Edge band: inside the wave grid, outside the rectangle of its cell centres.
    const int ei = first_band(w.xc, w.dx, ni, hx, xl);
    const int ej = ei > 0 ? first_band(w.yc, w.dy, nj, hy, yl) : 0;
    if (ej > 0) {
      ij(1, c) = ei;
      ij(2, c) = ej;
      wgt(1, c) = 1.0f;
      continue;
    }
    // Outside: the nearest point of the grid's edge, columns 1 and ni first, then rows 1 and nj
    // (i ascending, row 1 before row nj); the first strict minimum wins.
    real d1, d2, d3, d4;
    // Along a fixed column the distance varies only with the row offset, falling towards yl and
    // rising after it, which is what first_nearest requires.
    const int j1 = first_nearest(w.yc, nj, yl, [&](int j) { return dist(1, j); }, d1);
    const int j2 = first_nearest(w.yc, nj, yl, [&](int j) { return dist(ni, j); }, d2);
    const int i3 = first_nearest(w.xc, ni, xl, [&](int i) { return dist(i, 1); }, d3);
    const int i4 = first_nearest(w.xc, ni, xl, [&](int i) { return dist(i, nj); }, d4);
    int bi2 = 1, bj2 = j1;
    real dmin = d1;
    if (d2 < dmin) {
      bi2 = ni;
      bj2 = j2;
      dmin = d2;
    }
    // On equal distances the smaller column wins, and row 1 wins if the columns are equal too.
    // This gives the same choice as scanning the columns upward with row 1 tested before row nj.
    const bool row1 = d3 < d4 || (d3 == d4 && i3 <= i4);
    const real dr = row1 ? d3 : d4;
    if (dr < dmin) {
      bi2 = row1 ? i3 : i4;
      bj2 = row1 ? 1 : nj;
      dmin = dr;
    }
    // Indices start at 1, so the negative sign is an unambiguous mark for a cell outside the wave
    // grid.
    ij(1, c) = -bi2;
    ij(2, c) = -bj2;
    // At half the extrapolation distance the weight is 0.5. The min holds the angle at pi beyond
    // dext, where the cosine would otherwise rise again and bring the weight back.
    wgt(1, c) = 0.5f + 0.5f * std::cos(pi * std::min(dmin, dext) / dext);
  }
  if (closing) console_line("  Percent complete: " + percent(100.0, 6));
}

}  // namespace

// Ghost cells get coefficients too, since the count is ncellsD. Their centres, like those of the
// active cells, are first turned from the grid frame to the plane.
void interp_coef_w2f(const WaveGridDesc& w, const CartGridDesc& g, real dext, Array2<int>& ij, Array2<real>& wgt) {
  const GridFrame gf(g);
  w2f_build(
      w, g.ncellsD, [&](int c, real& xg, real& yg) { gf.to_plane(g.x(c), g.y(c), xg, yg); },
      dext, 10000, true, ij, wgt);
}

// The centres are passed through unchanged, so x and y must already include the mesh origin.
void interp_coef_w2f_poly(const WaveGridDesc& w, int n, View1<const real> x, View1<const real> y, real dext,
                          Array2<int>& ij, Array2<real>& wgt) {
  w2f_build(
      w, n,
      [&](int c, real& xg, real& yg) {
        xg = x(c);
        yg = y(c);
      },
      dext, 2000, false, ij, wgt);
}

}  // namespace tav
