// Spatial bins of the cross-grid coefficient builders. A target point is tested only against
// the source items (cells, blocks, triangles, polygons, wind cells, nodes) whose bounding box
// touches the point's bin, instead of against every item: a build over a wave grid of a
// million points and a flow grid of a quarter of a million cells then costs seconds, not
// hours. The answers are those of the exhaustive scan in index order:
// - first hit: every item is listed, in ascending index order, in each bin that its (slightly
//   enlarged) bounding box touches, and a point's bin is found with the same monotone
//   arithmetic as the box corners, so any item whose test can accept the point is in the
//   point's bin, in index order;
// - nearest point: rings of bins around the point are searched until no unvisited bin can
//   hold a point nearer than the best one found, and ties go to the lowest index.
// A bin load of 0 (or fewer items than a bin) gives a single bin: the exhaustive scan itself.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "base/types.hpp"

namespace tav {

// Mean number of items per bin of the builders.
inline constexpr int kInterpBinLoad = 4;

// Bin lattice over a rectangle: nx x ny bins of width wx, wy from (x0, y0).
class BinLattice {
 public:
  void set(double x0, double x1, double y0, double y1, long nitems, int load) {
    x0_ = x0;
    y0_ = y0;
    const double lx = std::max(x1 - x0, 0.0), ly = std::max(y1 - y0, 0.0);
    long nb = load > 0 ? std::max(1L, nitems / load) : 1;
    nb = std::min(nb, 4L << 20);
    // Square bins where the rectangle allows.
    if (lx > 0 && ly > 0) {
      nx_ = std::clamp(static_cast<int>(std::sqrt(nb * lx / ly)), 1, static_cast<int>(nb));
      ny_ = std::clamp(static_cast<int>(nb / nx_), 1, static_cast<int>(nb));
    } else {
      nx_ = lx > 0 ? static_cast<int>(nb) : 1;
      ny_ = ly > 0 ? static_cast<int>(nb) : 1;
    }
    wx_ = lx > 0 ? lx / nx_ : 1.0;
    wy_ = ly > 0 ? ly / ny_ : 1.0;
  }
  int nx() const { return nx_; }
  int ny() const { return ny_; }
  // Bin column and row of a coordinate, clamped to the lattice; monotone in the coordinate.
  int bx(double x) const { return clampi(std::floor((x - x0_) / wx_), nx_); }
  int by(double y) const { return clampi(std::floor((y - y0_) / wy_), ny_); }
  double xedge(int i) const { return x0_ + wx_ * i; }
  double yedge(int j) const { return y0_ + wy_ * j; }
  std::size_t bin(int i, int j) const { return static_cast<std::size_t>(j) * nx_ + i; }
  std::size_t count() const { return static_cast<std::size_t>(nx_) * ny_; }

 private:
  static int clampi(double v, int n) { return v < 0 ? 0 : v >= n - 1 ? n - 1 : static_cast<int>(v); }
  double x0_ = 0, y0_ = 0, wx_ = 1, wy_ = 1;
  int nx_ = 1, ny_ = 1;
};

// Items 1..n with bounding boxes; first-hit queries.
class BoxBins {
 public:
  // box(k, xmin, xmax, ymin, ymax) gives item k's box and returns false for an item that can
  // hold no point. Boxes are enlarged by a thousandth of their size (and a few units of the
  // last place of their coordinates) so that the items' own tolerances stay inside them.
  template <class Box>
  void build(int n, int load, Box box) {
    std::vector<double> b(4 * static_cast<std::size_t>(n) + 4);
    std::vector<char> ok(static_cast<std::size_t>(n) + 1, 0);
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    long nok = 0;
    for (int k = 1; k <= n; ++k) {
      real a, bb, c, d;
      if (!box(k, a, bb, c, d)) continue;
      const double ex = 1e-3 * (double(bb) - a) + 1e-6 * (std::fabs(a) + std::fabs(bb)) + 1e-9;
      const double ey = 1e-3 * (double(d) - c) + 1e-6 * (std::fabs(c) + std::fabs(d)) + 1e-9;
      double* q = &b[4 * static_cast<std::size_t>(k)];
      q[0] = a - ex;
      q[1] = bb + ex;
      q[2] = c - ey;
      q[3] = d + ey;
      ok[k] = 1;
      ++nok;
      x0 = std::min(x0, q[0]);
      x1 = std::max(x1, q[1]);
      y0 = std::min(y0, q[2]);
      y1 = std::max(y1, q[3]);
    }
    empty_ = nok == 0;
    if (empty_) return;
    xlo_ = x0;
    xhi_ = x1;
    ylo_ = y0;
    yhi_ = y1;
    lat_.set(x0, x1, y0, y1, nok, load);
    start_.assign(lat_.count() + 1, 0);
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) {
        for (std::size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
        items_.assign(start_.back(), 0);
      }
      std::vector<std::size_t> fill(pass == 1 ? start_.begin() : start_.end(), start_.end());
      for (int k = 1; k <= n; ++k) {
        if (!ok[k]) continue;
        const double* q = &b[4 * static_cast<std::size_t>(k)];
        const int i0 = lat_.bx(q[0]), i1 = lat_.bx(q[1]), j0 = lat_.by(q[2]), j1 = lat_.by(q[3]);
        for (int j = j0; j <= j1; ++j)
          for (int i = i0; i <= i1; ++i) {
            const std::size_t c = lat_.bin(i, j);
            if (pass == 0) ++start_[c + 1];
            else items_[fill[c]++] = k;
          }
      }
    }
  }
  // The first item, in index order, whose test accepts the point; 0 when none does.
  template <class Test>
  int first(real px, real py, Test test) const {
    if (empty_ || px < xlo_ || px > xhi_ || py < ylo_ || py > yhi_) return 0;
    const std::size_t c = lat_.bin(lat_.bx(px), lat_.by(py));
    for (std::size_t m = start_[c]; m < start_[c + 1]; ++m)
      if (test(items_[m])) return items_[m];
    return 0;
  }

 private:
  bool empty_ = true;
  double xlo_ = 0, xhi_ = 0, ylo_ = 0, yhi_ = 0;
  BinLattice lat_;
  std::vector<std::size_t> start_;
  std::vector<int> items_;
};

// Points lo..hi; nearest-point queries with the caller's single-precision distance.
class PointBins {
 public:
  template <class XY>
  void build(int lo, int hi, int load, XY xy) {
    lo_ = lo;
    hi_ = hi;
    if (hi < lo) return;
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (int k = lo; k <= hi; ++k) {
      real x, y;
      xy(k, x, y);
      x0 = std::min(x0, double(x));
      x1 = std::max(x1, double(x));
      y0 = std::min(y0, double(y));
      y1 = std::max(y1, double(y));
    }
    lat_.set(x0, x1, y0, y1, hi - lo + 1, load);
    start_.assign(lat_.count() + 1, 0);
    for (int k = lo; k <= hi; ++k) {
      real x, y;
      xy(k, x, y);
      ++start_[lat_.bin(lat_.bx(x), lat_.by(y)) + 1];
    }
    for (std::size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
    items_.assign(start_.back(), 0);
    std::vector<std::size_t> fill(start_.begin(), start_.end() - 1);
    for (int k = lo; k <= hi; ++k) {
      real x, y;
      xy(k, x, y);
      items_[fill[lat_.bin(lat_.bx(x), lat_.by(y))]++] = k;
    }
  }
  bool empty() const { return hi_ < lo_; }
  // The point with the smallest dist(k) (a single-precision distance), the lowest index among
  // equals; dbest returns its distance. 0 when there are no points.
  template <class Dist>
  int nearest(real px, real py, Dist dist, double& dbest) const {
    dbest = 1e300;
    if (empty()) return 0;
    int best = 0;
    const int ci = lat_.bx(px), cj = lat_.by(py);
    const int rmax = std::max({ci, cj, lat_.nx() - 1 - ci, lat_.ny() - 1 - cj});
    for (int r = 0; r <= rmax; ++r) {
      const int i0 = ci - r, i1 = ci + r, j0 = cj - r, j1 = cj + r;
      for (int j = std::max(j0, 0); j <= std::min(j1, lat_.ny() - 1); ++j)
        for (int i = std::max(i0, 0); i <= std::min(i1, lat_.nx() - 1); ++i) {
          if (i != i0 && i != i1 && j != j0 && j != j1) continue;  // inner bins seen already
          const std::size_t c = lat_.bin(i, j);
          for (std::size_t m = start_[c]; m < start_[c + 1]; ++m) {
            const int k = items_[m];
            const double d = dist(k);
            if (d < dbest || (d == dbest && k < best)) {
              dbest = d;
              best = k;
            }
          }
        }
      if (best == 0) continue;
      // Every point not yet seen lies in a bin of the lattice beyond one of the sides of the
      // block of rings 0..r that is not the lattice's edge; stop when all such bins are clearly
      // farther than the best. A point outside the lattice is at least its distance from the
      // lattice away along the other axis.
      const double x = px, y = py;
      const double dxo = std::max({lat_.xedge(0) - x, x - lat_.xedge(lat_.nx()), 0.0});
      const double dyo = std::max({lat_.yedge(0) - y, y - lat_.yedge(lat_.ny()), 0.0});
      double gap = 1e300;
      if (i0 > 0) gap = std::min(gap, std::hypot(x - lat_.xedge(i0), dyo));
      if (i1 < lat_.nx() - 1) gap = std::min(gap, std::hypot(lat_.xedge(i1 + 1) - x, dyo));
      if (j0 > 0) gap = std::min(gap, std::hypot(y - lat_.yedge(j0), dxo));
      if (j1 < lat_.ny() - 1) gap = std::min(gap, std::hypot(lat_.yedge(j1 + 1) - y, dxo));
      if (gap > dbest * (1.0 + 1e-5) + 1e-6) break;
    }
    return best;
  }

 private:
  int lo_ = 1, hi_ = 0;
  BinLattice lat_;
  std::vector<std::size_t> start_;
  std::vector<int> items_;
};

}  // namespace tav
