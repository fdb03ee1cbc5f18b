/*
 * Moves values between cell centres, mesh nodes and faces, and builds further weight sets. The
 * cell-to-node functions combine the global grid's node lists with the weights in interp.wnode,
 * which must be filled before they run; the node-to-cell and node-to-face functions need only the
 * grid. Those two cell-to-node functions size their destination themselves, while the others write
 * into arrays the caller has already sized. The weight builders and the bilinear pair work on
 * their arguments alone, and the coefficients from interp_bilin_coef are the input of
 * interp_bilin_inverse.
 */
#include "input/interp_node.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "grid/grid_vars.hpp"
#include "input/interp_vars.hpp"

namespace tav {

namespace {

constexpr real kNoData = -999.0f;   // a node without a wet cell around it
// Smallest wet weight that still counts: the test against it also keeps the division by the wet
// sum away from zero.
constexpr real kMinWetWeight = 1e-5f;

// Normalises column e of w over its first maxnb entries; a zero sum leaves zeros.
void normalise(Array2<real>& w, int maxnb, int e) {
  real sum = 0.0f;
  for (int j = 1; j <= maxnb; ++j) sum += w(j, e);
  if (sum != 0.0f)
    for (int j = 1; j <= maxnb; ++j) w(j, e) /= sum;
}

}  // namespace

void interp_cell2node_scal(const Array1<real>& src, View1<const int> iwet, Array1<real>& dst, int mode) {
  const GridVars& g = grid;
  const Array2<real>& wn = interp.wnode;
  if (dst.size() != g.nnodes) dst.resize(g.nnodes);
  // This mode neither reads iwet nor divides by a weight sum, and it takes ghost cells too, so src
  // must hold values beyond ncells.
  if (mode == 1) {
    for (int n = 1; n <= g.nnodes; ++n) {
      real v = 0.0f;
      for (int j = 1; j <= g.nncell(n); ++j) v += wn(j, n) * src(g.node2cell(j, n));
      dst(n) = v;
    }
    return;
  }
  for (int n = 1; n <= g.nnodes; ++n) {
    real v = 0.0f, s = 0.0f;
    for (int j = 1; j <= g.nncell(n); ++j) {
      const int c = g.node2cell(j, n);
      // Ghost cells are left out even when wet. Dividing by s spreads the weight of the skipped
      // cells over the rest: weights 0.5, 0.3, 0.2 with the third cell dry and values 2 and 4 give
      // 2.2 / 0.8 = 2.75.
      if (c <= g.ncells && iwet(c) == 1) {
        v += wn(j, n) * src(c);
        s += wn(j, n);
      }
    }
    dst(n) = s > kMinWetWeight ? v / s : kNoData;
  }
}

void interp_cell2node_vec(const Array1<real>& srcx, const Array1<real>& srcy, View1<const int> iwet, Array2<real>& dst,
                          int mode) {
  const GridVars& g = grid;
  const Array2<real>& wn = interp.wnode;
  if (dst.size(1) != 2 || dst.size(2) != g.nnodes) dst.resize(2, g.nnodes);
  for (int n = 1; n <= g.nnodes; ++n) {
    real vx = 0.0f, vy = 0.0f, s = 0.0f;
    for (int j = 1; j <= g.nncell(n); ++j) {
      const int c = g.node2cell(j, n);
      // Mode 1 short-circuits the test, so iwet is not read there; s is then summed but not used.
      if (mode == 1 || (c <= g.ncells && iwet(c) == 1)) {
        vx += wn(j, n) * srcx(c);
        vy += wn(j, n) * srcy(c);
        s += wn(j, n);
      }
    }
    if (mode == 1) {
      dst(1, n) = vx;
      dst(2, n) = vy;
    } else if (s > kMinWetWeight) {
      dst(1, n) = vx / s;
      dst(2, n) = vy / s;
    } else {
      dst(1, n) = kNoData;
      dst(2, n) = kNoData;
    }
  }
}

void interp_node2cell_scal(const Array1<real>& nodes, Array1<real>& dst) {
  const GridVars& g = grid;
  for (int i = 1; i <= g.ncells; ++i) {
    // A cell has as many corners as faces, so the face count serves as the divisor and must not be
    // 0.
    const int nf = g.ncface(i);
    real sum = 0.0f;
    for (int k = 1; k <= nf; ++k) sum += nodes(g.cell2node(k, i));
    dst(i) = sum / static_cast<real>(nf);
  }
}

void interp_node2cell_vec(const Array2<real>& nodes, Array1<real>& dstx, Array1<real>& dsty) {
  const GridVars& g = grid;
  for (int i = 1; i <= g.ncells; ++i) {
    const int nf = g.ncface(i);
    real sx = 0.0f, sy = 0.0f;
    for (int k = 1; k <= nf; ++k) {
      const int n = g.cell2node(k, i);
      sx += nodes(1, n);
      sy += nodes(2, n);
    }
    dstx(i) = sx / static_cast<real>(nf);
    dsty(i) = sy / static_cast<real>(nf);
  }
}

void interp_idw_power_weights(int n, const Array1<int>& cnt, int maxnb, const Array2<int>& list, const Array1<real>& xe,
                              const Array1<real>& ye, int nlimit, const Array1<real>& xc, const Array1<real>& yc,
                              real p, Array2<real>& w) {
  for (int e = 1; e <= n; ++e) {
    for (int j = 1; j <= maxnb; ++j) w(j, e) = 0.0f;
    // A centre on the point itself would weigh infinitely: such centres share the whole weight.
    bool on_point = false;
    // This pass must finish before any distance weight is formed: a zero distance raised to -p is
    // infinite, and normalising it would give NaN. Two coincident centres end at 0.5 each.
    for (int j = 1; j <= cnt(e); ++j) {
      const int c = list(j, e);
      if (c >= 1 && c <= nlimit && xe(e) == xc(c) && ye(e) == yc(c)) {
        w(j, e) = 1.0f;
        on_point = true;
      }
    }
    if (!on_point)
      for (int j = 1; j <= cnt(e); ++j) {
        const int c = list(j, e);
        if (c < 1 || c > nlimit) continue;
        const real dx = xe(e) - xc(c), dy = ye(e) - yc(c);
        w(j, e) = std::pow(std::sqrt(dx * dx + dy * dy), -p);
      }
    normalise(w, maxnb, e);
  }
}

void interp_moment_weights(int n, const Array1<int>& cnt, int maxnb, const Array2<int>& list, const Array1<real>& xe,
                           const Array1<real>& ye, int nlimit, const Array1<real>& xc, const Array1<real>& yc,
                           Array2<real>& w) {
  for (int e = 1; e <= n; ++e) {
    real ra = 0.0f, rb = 0.0f, ixx = 0.0f, iyy = 0.0f, ixy = 0.0f;
    for (int j = 1; j <= maxnb; ++j) w(j, e) = 0.0f;
    // The sums must be complete before the first weight can be formed, hence two passes, which
    // have to skip the same cells.
    for (int j = 1; j <= cnt(e); ++j) {
      const int c = list(j, e);
      if (c < 1 || c > nlimit) continue;
      const real da = xe(e) - xc(c), db = ye(e) - yc(c);
      ra += da;
      rb += db;
      ixx += da * da;
      iyy += db * db;
      ixy += da * db;
    }
    const real det = ixx * iyy - ixy * ixy;
    // Without a second moment (one cell, or cells on a line) the correction is undefined: plain mean.
    const real la = det != 0.0f ? ixy * (rb - ra) / det : 0.0f;
    const real lb = -la;
    for (int j = 1; j <= cnt(e); ++j) {
      const int c = list(j, e);
      if (c < 1 || c > nlimit) continue;
      w(j, e) = 1.0f + la * (xe(e) - xc(c)) + lb * (ye(e) - yc(c));
    }
    normalise(w, maxnb, e);
  }
}

void interp_node2face_scal(const Array1<real>& nodes, Array2<real>& dst) {
  const GridVars& g = grid;
  for (int i = 1; i <= g.ncells; ++i) {
    const int nf = g.ncface(i);
    for (int k = 1; k <= nf; ++k) {
      const int a = g.cell2node(k, i);
      // Face k runs from corner k to the next, and the last face closes the ring: in a triangle,
      // face 3 joins corners 3 and 1.
      const int b = k < nf ? g.cell2node(k + 1, i) : g.cell2node(1, i);
      dst(k, i) = 0.5f * (nodes(a) + nodes(b));
    }
  }
}

void interp_bilin_coef(const std::array<real, 4>& xq, const std::array<real, 4>& yq, std::array<real, 4>& a,
                       std::array<real, 4>& b) {
  // Follows from putting the corners into the map: at (1,1) the four coefficients add up to corner
  // 3. For a parallelogram the last one is zero.
  a = {xq[0], xq[1] - xq[0], xq[3] - xq[0], xq[0] - xq[1] + xq[2] - xq[3]};
  b = {yq[0], yq[1] - yq[0], yq[3] - yq[0], yq[0] - yq[1] + yq[2] - yq[3]};
}

// For the unit square and the point (0.25, 0.5), A = 0, B = 1 and C = -0.5, so q = -1 and m = C/q
// = 0.5; then l = 0.25 and the weights are 0.375, 0.125, 0.125, 0.375.
void interp_bilin_inverse(const std::array<real, 4>& a, const std::array<real, 4>& b, real x, real y,
                          std::array<real, 4>& w) {
  // Cleared first, so that each exit without an accepted root leaves zeros.
  w = {0.0f, 0.0f, 0.0f, 0.0f};
  // m solves A m^2 + B m + C = 0 (the y equation with l eliminated through the x equation).
  const real qa = a[3] * b[2] - a[2] * b[3];
  const real qb = a[3] * (b[0] - y) + b[3] * (x - a[0]) + a[1] * b[2] - a[2] * b[1];
  const real qc = (b[0] - y) * a[1] + b[1] * (x - a[0]);
  const real disc = qb * qb - 4.0f * qa * qc;
  if (disc < 0.0f) return;
  // Both roots without cancellation (q = -(B + sign(B) sqrt(disc)) / 2, roots q/A and C/q). The
  // root (sqrt(disc) - B) / (2A) is tried first; the other serves quadrilaterals listed
  // clockwise and parallelograms (A = 0, where the equation is linear).
  const real q = -0.5f * (qb + std::copysign(std::sqrt(disc), qb));
  std::array<real, 2> roots{};
  int nroots = 0;
  const bool q_over_a_first = qb < 0.0f;
  auto add = [&](real num, real den) {
    // A zero divisor means that this form yields no root, so fewer than two may be stored.
    if (den != 0.0f) roots[static_cast<std::size_t>(nroots++)] = num / den;
  };
  if (q_over_a_first) {
    add(q, qa);
    add(qc, q);
  } else {
    add(qc, q);
    add(q, qa);
  }
  // Points on an edge may land a rounding error outside the unit square of logical coordinates.
  constexpr real tol = 1e-5f;
  for (int r = 0; r < nroots; ++r) {
    real m = roots[static_cast<std::size_t>(r)];
    const real den = a[1] + a[3] * m;
    if (den == 0.0f) continue;
    real l = (x - a[0] - a[2] * m) / den;
    if (l < -tol || l > 1.0f + tol || m < -tol || m > 1.0f + tol) continue;
    // Clamping after the tolerance test keeps the weights within 0 to 1: l = -0.000005 is accepted
    // and becomes 0.
    l = std::clamp(l, 0.0f, 1.0f);
    m = std::clamp(m, 0.0f, 1.0f);
    w = {(1.0f - m) * (1.0f - l), (1.0f - m) * l, l * m, m * (1.0f - l)};
    return;
  }
}

real interp_cos_taper(real t, real tt) {
  // The min holds the angle at pi, as the cosine would rise again beyond tt. tt must be positive;
  // t = tt / 4 gives about 0.854.
  return 0.5f + 0.5f * std::cos(std::numbers::pi_v<real> * std::min(t, tt) / tt);
}

}  // namespace tav
