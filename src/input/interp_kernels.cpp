#include "input/interp_kernels.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "common/diag.hpp"
#include "grid/grid_connect.hpp"

namespace tav {

namespace {

// A free-format dump line: the label and the values.
std::string dump_line(const char* label, std::span<const real> v) {
  std::string s = label;
  for (real a : v) s += " " + free_real(a);
  return s;
}

// Writes the dump lines to the console only (the log is not touched) and stops; main writes
// "  Press any key to continue.", waits for a line and exits with status 1.
[[noreturn]] void kernel_stop(const std::vector<std::string>& lines) {
  for (const std::string& l : lines) console_free(l);
  throw FatalError(lines.front());
}

// Extremes of the vertex coordinates and the extents lx, ly; false when either extent is not
// positive (a figure that cannot be normalised).
struct Frame {
  real xmin, ymin, lx, ly;
};
bool frame_of(std::span<const real> x, std::span<const real> y, int n, Frame& f) {
  real xmax = x[0], ymax = y[0];
  f.xmin = x[0];
  f.ymin = y[0];
  for (int k = 1; k < n; ++k) {
    f.xmin = std::min(f.xmin, x[k]);
    xmax = std::max(xmax, x[k]);
    f.ymin = std::min(f.ymin, y[k]);
    ymax = std::max(ymax, y[k]);
  }
  f.lx = xmax - f.xmin;
  f.ly = ymax - f.ymin;
  return f.lx > 0.0f && f.ly > 0.0f;
}

// A sum check that fails on a departure beyond tol and on a sum that is not finite (a NaN
// compares false with everything, so it is tested explicitly).
bool sum_fails(real s, real tol) { return !std::isfinite(s) || std::fabs(s - 1.0f) > tol; }

[[noreturn]] void tri_dump(std::span<const real, 3> w, real s, std::span<const real, 3> xt, std::span<const real, 3> yt,
                           real xi, real yi, real d) {
  kernel_stop({"ERROR: Problem calculating interpolation coefficients", dump_line("w = ", w),
               dump_line("sum = w(1:3) = ", std::span<const real>(&s, 1)), dump_line("xt(1:3) = ", xt),
               dump_line("yt(1:3) = ", yt), dump_line("xi = ", std::span<const real>(&xi, 1)),
               dump_line("yi = ", std::span<const real>(&yi, 1)), dump_line("d = ", std::span<const real>(&d, 1))});
}

[[noreturn]] void quad_dump(std::span<const real, 4> w, real s, std::span<const real, 4> xq, std::span<const real, 4> yq,
                            real xi, real yi) {
  kernel_stop({"ERROR: Problem calculating quadrilateral interpolation coefficients", dump_line("w(1:4) = ", w),
               dump_line("wsum = ", std::span<const real>(&s, 1)), dump_line("xq(1:4) = ", xq),
               dump_line("yq(1:4) = ", yq), dump_line("xi = ", std::span<const real>(&xi, 1)),
               dump_line("yi = ", std::span<const real>(&yi, 1))});
}

[[noreturn]] void poly_dump(std::span<const real> w, real s, std::span<const real> xp, std::span<const real> yp,
                            real xi, real yi) {
  kernel_stop({"ERROR: Problem calculating polygon interpolation coefficients", dump_line("w(1:np) = ", w),
               dump_line("wsum = ", std::span<const real>(&s, 1)), dump_line("xp(1:np) = ", xp),
               dump_line("yp(1:np) = ", yp), dump_line("xi = ", std::span<const real>(&xi, 1)),
               dump_line("yi = ", std::span<const real>(&yi, 1))});
}

}  // namespace

void interp_tri_weights(real xi, real yi, std::span<const real, 3> xt, std::span<const real, 3> yt,
                        std::span<real, 3> w) {
  Frame f;
  if (!frame_of(xt, yt, 3, f)) {
    // No extent to normalise by: the triangle is degenerate.
    std::fill(w.begin(), w.end(), 0.0f);
    tri_dump(w, 0.0f, xt, yt, xi, yi, 0.0f);
  }
  const real x1 = (xt[0] - f.xmin) / f.lx, y1 = (yt[0] - f.ymin) / f.ly;
  const real x2 = (xt[1] - f.xmin) / f.lx, y2 = (yt[1] - f.ymin) / f.ly;
  const real x3 = (xt[2] - f.xmin) / f.lx, y3 = (yt[2] - f.ymin) / f.ly;
  const real xp = (xi - f.xmin) / f.lx, yp = (yi - f.ymin) / f.ly;
  // Twice the signed area of the normalised triangle.
  const real d = (y2 - y3) * x1 + (y3 - y1) * x2 + (y1 - y2) * x3;
  const real w1 = ((y2 - y3) * xp + (x3 - x2) * yp + x2 * y3 - x3 * y2) / d;
  const real w2 = ((y3 - y1) * xp + (x1 - x3) * yp + x3 * y1 - x1 * y3) / d;
  const real w3 = ((y1 - y2) * xp + (x2 - x1) * yp + x1 * y2 - x2 * y1) / d;
  const real s = w1 + w2 + w3;
  w[0] = w1 / s;
  w[1] = w2 / s;
  w[2] = w3 / s;
  // For a proper triangle the raw sum is 1 to rounding; a collinear one gives 0/0 or x/0.
  if (sum_fails(s, 1e-5f)) tri_dump(w, s, xt, yt, xi, yi, d);
}

void interp_quad_weights(real xi, real yi, std::span<const real, 4> xq, std::span<const real, 4> yq,
                         std::span<real, 4> w) {
  Frame f;
  if (!frame_of(xq, yq, 4, f)) {
    std::fill(w.begin(), w.end(), 0.0f);
    quad_dump(w, 0.0f, xq, yq, xi, yi);
  }
  const real xp = (xi - f.xmin) / f.lx, yp = (yi - f.ymin) / f.ly;
  real sum = 0.0f;
  for (int k = 0; k < 4; ++k) {
    const real dxk = (xq[k] - f.xmin) / f.lx - xp, dyk = (yq[k] - f.ymin) / f.ly - yp;
    w[k] = 1.0f / std::max(std::sqrt(dxk * dxk + dyk * dyk), 1e-6f);
    sum += w[k];
  }
  real wsum = 0.0f;
  for (int k = 0; k < 4; ++k) {
    w[k] /= sum;
    wsum += w[k];
  }
  if (sum_fails(wsum, 1e-4f)) quad_dump(w, wsum, xq, yq, xi, yi);
}

void interp_poly_weights(real xi, real yi, int np, std::span<const real> xp, std::span<const real> yp,
                         std::span<real> w) {
  std::fill(w.begin(), w.end(), 0.0f);
  Frame f;
  if (np < 1 || !frame_of(xp, yp, np, f)) poly_dump(w, 0.0f, xp.first(std::max(np, 0)), yp.first(std::max(np, 0)), xi, yi);
  const real xn = (xi - f.xmin) / f.lx, yn = (yi - f.ymin) / f.ly;
  real sum = 0.0f;
  for (int k = 0; k < np; ++k) {
    const real dxk = (xp[k] - f.xmin) / f.lx - xn, dyk = (yp[k] - f.ymin) / f.ly - yn;
    w[k] = 1.0f / std::max(std::sqrt(dxk * dxk + dyk * dyk), 1e-6f);
    sum += w[k];
  }
  real wsum = 0.0f;
  for (int k = 0; k < np; ++k) {
    w[k] /= sum;
    wsum += w[k];
  }
  if (sum_fails(wsum, 1e-4f)) poly_dump(w, wsum, xp.first(np), yp.first(np), xi, yi);
}

real interp_linear_2pt(std::span<const real, 2> x, std::span<const real, 2> y, real xi) {
  real t = (xi - x[0]) / (x[1] - x[0]);
  t = std::max(std::min(t, 1.0f), 0.0f);
  return (1.0f - t) * y[0] + t * y[1];
}

real interp_quadratic_3pt(std::span<const real, 3> x, std::span<const real, 3> y, real xi) {
  if (x[0] >= xi) return y[0];
  if (xi >= x[2]) return y[2];
  // Newton's divided differences.
  const real d1 = (y[1] - y[0]) / (x[1] - x[0]);
  const real d2 = ((y[2] - y[1]) / (x[2] - x[1]) - d1) / (x[2] - x[0]);
  return y[0] + (xi - x[0]) * (d1 + d2 * (xi - x[1]));
}

void plin_fit(int n, std::span<const real> x, real xi, int& i, real& w1, real& w2) {
  // x(k) of the 1-based abscissa.
  auto at = [&](int k) { return x[static_cast<std::size_t>(k - 1)]; };
  if (n < 2 || at(1) > xi) {
    // Below the first abscissa (or a single point): held at x(1).
    i = 1;
    w1 = 1.0f;
    w2 = 0.0f;
    return;
  }
  if (xi > at(n)) {
    i = n - 1;
    w1 = 0.0f;
    w2 = 1.0f;
    return;
  }
  // A start index that the caller left outside the intervals would read beyond x(n).
  i = std::clamp(i, 1, n - 1);
  int k = i;
  while (k <= n - 1 && at(k + 1) < xi) ++k;
  if (k <= n - 1 && at(k) <= xi && xi <= at(k + 1)) {
    i = k;
  } else {
    int m = i;
    while (m > 0 && xi < at(m)) --m;
    if (m >= 1 && m <= n - 1 && at(m) <= xi && xi <= at(m + 1)) {
      i = m;
    } else {
      console_free("ERROR: Problem calculating starting location in plagr_fit");
      console_free("  Using Bisection search");
      throw FatalError("Problem calculating starting location in plagr_fit");
    }
  }
  real t = (xi - at(i)) / (at(i + 1) - at(i));
  t = std::max(std::min(t, 1.0f), 0.0f);
  w2 = t;
  w1 = 1.0f - t;
}

}  // namespace tav
