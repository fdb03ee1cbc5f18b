// Wall distance of the mixing-length model. For every active cell i it is the least, over the
// dry cells j other than i (ghost cells included), of
//   sqrt((x_i - x_j)^2 + (y_i - y_j)^2) - sqrt(area_j) / 2,
// the distance from the centre of i to roughly the edge of j; 1e6 m when no dry cell is nearer.
//
// The dry-cell centres are sorted into uniform square bins over the extent of the grid, about
// one bin for every four cells. Each cell then searches rings of bins outward from its own bin,
// starting at the first ring that holds a dry cell (a chessboard distance map of the bins) and
// stopping at the first ring whose nearest point is farther than the best value found plus the
// largest half side; within a ring it visits only the bins near enough to hold a better value.
// Every pair visited is evaluated with the same single-precision expression as a full search,
// and a minimum does not depend on the order of its terms, so the result is the same to the
// bit. The pruning bounds are taken in double with a margin far above single-precision
// rounding, so that no pair that could win is ever skipped.
#include <algorithm>
#include <cmath>
#include <limits>

#include "flow/flow_vars.hpp"
#include "flow/flow_wetdry.hpp"
#include "grid/grid_vars.hpp"

namespace tav {

namespace {

constexpr real kNoWall = 1.0e6f;  // wall distance with no dry cell nearer [m]

// The cell geometry and wet flags the search reads, and the bin storage it fills.
struct WallGrid {
  int ncells, ncellsD;
  View1<const real> x, y, areap;
  View1<const int> iwet;
};
struct WallStore {
  View1<int> first, ring, cell;
  View1<real> x, y, half;
};

// Uniform square bins: nbx x nby of side w, bin (0,0) starting at (x0, y0). Bin (ix, iy) is
// entry 1 + ix + iy nbx of the per-bin arrays.
struct BinLayout {
  int nbx = 1, nby = 1;
  double x0 = 0.0, y0 = 0.0, w = 1.0;
  int nbins() const { return nbx * nby; }
  int id(int ix, int iy) const { return 1 + ix + iy * nbx; }
};

// floor(t) limited to lo..hi; lo when t is not a number.
int floor_within(double t, int lo, int hi) {
  if (!(t >= lo)) return lo;
  if (t >= hi) return hi;
  return static_cast<int>(std::floor(t));
}

// Distance from v to the interval [a, a + w] (0 inside it).
double gap(double v, double a, double w) { return std::max({a - v, v - (a + w), 0.0}); }

// Bins over the extent of the finite cell centres, about one for every four cells. The side
// never falls below a quarter-cell's share of the longer extent, so that the count stays below
// three times the target however thin the grid.
BinLayout wall_bin_layout(View1<const real> x, View1<const real> y, int n) {
  double xmin = std::numeric_limits<double>::infinity(), ymin = xmin;
  double xmax = -xmin, ymax = -xmin;
  for (int i = 1; i <= n; ++i) {
    if (!std::isfinite(x(i)) || !std::isfinite(y(i))) continue;
    xmin = std::min(xmin, static_cast<double>(x(i)));
    xmax = std::max(xmax, static_cast<double>(x(i)));
    ymin = std::min(ymin, static_cast<double>(y(i)));
    ymax = std::max(ymax, static_cast<double>(y(i)));
  }
  BinLayout b;
  if (!(xmin <= xmax)) return b;
  const double lx = xmax - xmin, ly = ymax - ymin;
  const double target = std::max(1, n / 4);
  double w = std::max(std::sqrt(lx * ly / target), std::max(lx, ly) / target);
  if (!(w > 0.0)) w = 1.0;  // a single point
  b.x0 = xmin;
  b.y0 = ymin;
  b.w = w;
  b.nbx = static_cast<int>(lx / w) + 1;
  b.nby = static_cast<int>(ly / w) + 1;
  return b;
}

// The full search for cell i: every dry cell in turn.
real wall_full(const WallGrid& g, int i) {
  real d = kNoWall;
  const real xi = g.x(i), yi = g.y(i);
  for (int j = 1; j <= g.ncellsD; ++j) {
    if (g.iwet(j) != 0 || j == i) continue;
    const real dx = xi - g.x(j), dy = yi - g.y(j);
    d = std::min(d, std::sqrt(dx * dx + dy * dy) - 0.5f * std::sqrt(g.areap(j)));
  }
  return d;
}

// Sorts the dry cells into the bins and maps every bin's distance in rings to the nearest bin
// that holds one. Returns the number of dry cells, or -1 when a dry cell has a centre or size
// that no bound can be taken from (not finite): the caller then searches in full.
int wall_bins_fill(const WallGrid& g, const BinLayout& b, const WallStore& s, real& hmax) {
  const int nb = b.nbins();
  std::fill(s.first.data(), s.first.data() + nb + 1, 0);
  hmax = 0.0f;
  int ndry = 0;
  for (int j = 1; j <= g.ncellsD; ++j) {
    if (g.iwet(j) != 0) continue;
    const real h = 0.5f * std::sqrt(g.areap(j));
    if (!std::isfinite(g.x(j)) || !std::isfinite(g.y(j)) || std::isinf(h)) return -1;
    hmax = std::max(hmax, h);  // a size that is not a number gives no term and no bound
    const int ix = floor_within((g.x(j) - b.x0) / b.w, 0, b.nbx - 1);
    const int iy = floor_within((g.y(j) - b.y0) / b.w, 0, b.nby - 1);
    ++s.first(b.id(ix, iy) + 1);
    ++ndry;
  }
  // Counts to start positions, then the dry cells in bin order.
  s.first(1) = 1;
  for (int k = 2; k <= nb + 1; ++k) s.first(k) += s.first(k - 1);
  for (int j = 1; j <= g.ncellsD; ++j) {
    if (g.iwet(j) != 0) continue;
    const int ix = floor_within((g.x(j) - b.x0) / b.w, 0, b.nbx - 1);
    const int iy = floor_within((g.y(j) - b.y0) / b.w, 0, b.nby - 1);
    const int m = s.first(b.id(ix, iy))++;
    s.cell(m) = j;
    s.x(m) = g.x(j);
    s.y(m) = g.y(j);
    s.half(m) = 0.5f * std::sqrt(g.areap(j));
  }
  // The placement advanced every start to the next bin's: shift them back.
  for (int k = nb + 1; k >= 2; --k) s.first(k) = s.first(k - 1);
  s.first(1) = 1;

  // Chessboard distance to the nearest occupied bin: a forward and a backward pass over the
  // eight neighbours.
  const int far = b.nbx + b.nby + 1;
  for (int k = 1; k <= nb; ++k) s.ring(k) = s.first(k + 1) > s.first(k) ? 0 : far;
  auto relax = [&](int ix, int iy, int jx, int jy) {
    if (jx < 0 || jx >= b.nbx || jy < 0 || jy >= b.nby) return;
    int& r = s.ring(b.id(ix, iy));
    r = std::min(r, s.ring(b.id(jx, jy)) + 1);
  };
  for (int iy = 0; iy < b.nby; ++iy)
    for (int ix = 0; ix < b.nbx; ++ix) {
      relax(ix, iy, ix - 1, iy);
      relax(ix, iy, ix - 1, iy - 1);
      relax(ix, iy, ix, iy - 1);
      relax(ix, iy, ix + 1, iy - 1);
    }
  for (int iy = b.nby - 1; iy >= 0; --iy)
    for (int ix = b.nbx - 1; ix >= 0; --ix) {
      relax(ix, iy, ix + 1, iy);
      relax(ix, iy, ix + 1, iy + 1);
      relax(ix, iy, ix, iy + 1);
      relax(ix, iy, ix - 1, iy + 1);
    }
  return ndry;
}

// The binned search for cell i; see the file comment.
real wall_binned(const WallGrid& g, const BinLayout& b, const WallStore& s, real hmax, int i) {
  const real px = g.x(i), py = g.y(i);
  if (!std::isfinite(px) || !std::isfinite(py)) return wall_full(g, i);
  const double dpx = px, dpy = py, w = b.w;
  const int bx = floor_within((dpx - b.x0) / w, 0, b.nbx - 1);
  const int by = floor_within((dpy - b.y0) / w, 0, b.nby - 1);
  const int rmax = std::max({bx, b.nbx - 1 - bx, by, b.nby - 1 - by});
  // Margin of the bounds: single-precision rounding of a pair value is below 1e-6 of its size,
  // the placement of bin edges below 1e-12 of the coordinates.
  const double slack0 = 1e-9 * (std::abs(b.x0) + std::abs(b.y0) + w * (b.nbx + b.nby));
  real best = kNoWall;
  // No pair farther than this from the centre of i can lower best.
  auto reach = [&] {
    const double r = static_cast<double>(best) + hmax;
    return std::max(0.0, r + 1e-5 * (std::abs(static_cast<double>(best)) + hmax) + slack0);
  };
  auto visit = [&](int ix, int iy) {
    const int k = b.id(ix, iy);
    for (int m = s.first(k); m < s.first(k + 1); ++m) {
      if (s.cell(m) == i) continue;
      const real dx = px - s.x(m), dy = py - s.y(m);
      best = std::min(best, std::sqrt(dx * dx + dy * dy) - s.half(m));
    }
  };
  for (int r = s.ring(b.id(bx, by)); r <= rmax; ++r) {
    if (r > 0) {
      // The nearest point of ring r is on the edge of the square of rings 0..r-1.
      const double lb = std::min({dpx - (b.x0 + (bx - r + 1) * w), b.x0 + (bx + r) * w - dpx,
                                  dpy - (b.y0 + (by - r + 1) * w), b.y0 + (by + r) * w - dpy});
      if (lb > reach()) break;
    }
    // The bottom and top rows of the ring, then its left and right columns between them; each
    // only over the bins within reach.
    for (int iy : {by - r, by + r}) {
      if (iy >= 0 && iy < b.nby) {
        const double rr = reach(), d = gap(dpy, b.y0 + iy * w, w);
        if (d <= rr) {
          const double half = std::sqrt(rr * rr - d * d);
          const int lo = floor_within((dpx - half - b.x0) / w, std::max(bx - r, 0), std::min(bx + r, b.nbx - 1));
          const int hi = floor_within((dpx + half - b.x0) / w, std::max(bx - r, 0), std::min(bx + r, b.nbx - 1));
          for (int ix = lo; ix <= hi; ++ix) visit(ix, iy);
        }
      }
      if (r == 0) break;
    }
    if (r == 0) continue;
    for (int ix : {bx - r, bx + r}) {
      if (ix < 0 || ix >= b.nbx) continue;
      const int ylo = std::max(by - r + 1, 0), yhi = std::min(by + r - 1, b.nby - 1);
      if (ylo > yhi) continue;
      const double rr = reach(), d = gap(dpx, b.x0 + ix * w, w);
      if (d > rr) continue;
      const double half = std::sqrt(rr * rr - d * d);
      const int lo = floor_within((dpy - half - b.y0) / w, ylo, yhi);
      const int hi = floor_within((dpy + half - b.y0) / w, ylo, yhi);
      for (int iy = lo; iy <= hi; ++iy) visit(ix, iy);
    }
  }
  return best;
}

// Grows a work array to at least n entries; keeps it when it is large enough already.
template <class T>
void at_least(Array1<T>& a, int n) {
  if (a.size() < n) a.resize(n);
}

}  // namespace

void flow_wall_distance(Array1<real>& dist) {
  const WallGrid g{grid.ncells, grid.ncellsD, grid.x, grid.y, grid.areap, flow.state.iwet};
  FlowVars::Work::WallBins& wb = flow.work.wall;
  const BinLayout b = wall_bin_layout(g.x, g.y, g.ncellsD);
  at_least(wb.first, b.nbins() + 1);
  at_least(wb.ring, b.nbins());
  for (Array1<real>* a : {&wb.x, &wb.y, &wb.half}) at_least(*a, g.ncellsD);
  at_least(wb.cell, g.ncellsD);
  const WallStore s{wb.first, wb.ring, wb.cell, wb.x, wb.y, wb.half};
  const View1<real> d = dist;

  real hmax = 0.0f;
  const int ndry = wall_bins_fill(g, b, s, hmax);
  if (ndry == 0) {
    for (int i = 1; i <= g.ncells; ++i) d(i) = kNoWall;
  } else if (ndry < 0) {
    for (int i = 1; i <= g.ncells; ++i) d(i) = wall_full(g, i);
  } else {
    for (int i = 1; i <= g.ncells; ++i) d(i) = wall_binned(g, b, s, hmax, i);
  }
}

void flow_wall_distance_update() {
  FlowVars& f = flow;
  Array1<int>& last = f.work.wall.iwet;
  const Array1<int>& iwet = f.state.iwet;
  if (last.size() == iwet.size() && std::equal(iwet.begin(), iwet.end(), last.begin())) return;
  if (last.size() != iwet.size()) last.resize(iwet.size());
  std::copy(iwet.begin(), iwet.end(), last.begin());
  flow_wall_distance(f.work.walldist);
}

}  // namespace tav
