#include "input/lagrange.hpp"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "common/diag.hpp"

namespace tav {

namespace {

void warn_start(real xi) {
  console_free(fmt::format("WARNING: Problem calculating starting location in plagr_fit  {}", xi));
}

// The stretch s..s + nord holds xi between its end points.
bool brackets(View1<const real> x, real xi, int s, int nord) { return x(s) <= xi && xi <= x(s + nord); }

}  // namespace

void plagr_fit(int n, View1<const real> x, real xi, View1<real> w, int order, int& nord, int& s) {
  const int m = w.size();
  nord = std::min({n - 1, m - 1, order});
  for (int k = 1; k <= m; ++k) w(k) = 0.0f;
  if (nord < 0) return;  // no points, no weights: plagr_eval gives 0

  // Outside the series the end value is held.
  if (xi < x(1)) {
    w(1) = 1.0f;
    s = 1;
    return;
  }
  if (xi > x(n)) {
    w(nord + 1) = 1.0f;
    s = n - nord;
    return;
  }

  const int last = n - nord;  // the last start index that leaves nord + 1 points
  // A start index beyond the last usable one (the series got shorter) starts from the last.
  const int s0 = std::min(s, last);
  bool found = false;
  if (s0 > 0) {
    // Forward from the previous stretch, the usual case as time advances; x(n) >= xi stops it.
    int j = s0;
    while (j < last && x(j + nord) < xi) ++j;
    if (brackets(x, xi, j, nord)) {
      s = j;
      found = true;
    } else {
      // Backward, for a time that moved back.
      j = s0;
      while (j >= 1 && x(j) > xi) --j;
      if (j >= 1 && brackets(x, xi, j, nord)) {
        s = j;
        found = true;
      } else {
        warn_start(xi);
        console_free("  Using Bisection search");
      }
    }
  }
  if (!found) {
    int lo = 1, hi = last + 1;
    while (hi > lo + 1) {
      const int mid = (lo + hi) / 2;
      if (x(mid) <= xi) lo = mid;
      else hi = mid;
    }
    s = lo;
    if (!brackets(x, xi, s, nord)) warn_start(xi);
  }

  // Two equal times in the stretch leave the polynomial undefined: hold the value of the last
  // point at or before xi.
  for (int k = 0; k < nord; ++k) {
    for (int j = k + 1; j <= nord; ++j) {
      if (x(s + k) == x(s + j)) {
        warn_start(xi);
        int at = 0;
        for (int i = 1; i <= nord; ++i)
          if (x(s + i) <= xi) at = i;
        w(at + 1) = 1.0f;
        return;
      }
    }
  }

  // Lagrange weights in single precision: product over j != k of (xi - x_j) / (x_k - x_j).
  real sum = 0.0f;
  for (int k = 0; k <= nord; ++k) {
    real p = 1.0f;
    for (int j = 0; j <= nord; ++j) {
      if (j == k) continue;
      p *= xi - x(s + j);
      p /= x(s + k) - x(s + j);
    }
    w(k + 1) = p;
    sum += p;
  }
  // The weights sum to 1 in exact arithmetic; normalise away the rounding.
  for (int k = 1; k <= m; ++k) w(k) /= sum;
}

real plagr_eval(View1<const real> y, View1<const real> w, int nord, int s) {
  real v = 0.0f;
  for (int k = 1; k <= nord + 1; ++k) v += w(k) * y(s + k - 1);
  return v;
}

}  // namespace tav
