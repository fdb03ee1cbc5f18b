// Interpolation of a parent's solution window to the entries of a nested boundary: in space with
// the fixed stencils of the set-up (one parent step at a time, kept in the boundary's own window
// of levels), in time with Lagrange weights at the model time; water-level gaps in wet cells are
// filled along the string, implausible velocities reported.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "base/fixfmt.hpp"
#include "boundary/bnd_nest.hpp"
#include "common/diag.hpp"
#include "common/out_tsd.hpp"
#include "input/lagrange.hpp"

namespace tav {

namespace {

constexpr real kNoLevel = -999.0f;  // marker of a missing water level [m]

View1<real> col(View2<real> t, int k) { return View1<real>(&t(1, k), 1, t.size(1)); }

// A row of the series file: time [s] and the values of one level, pairs for velocity.
void append_row(const NestSeriesOut& out, real time_h, View2<const real> a, View2<const real> b, int k, int n) {
  const int ncol = b.size(1) > 0 ? 2 * n : n;
  Array1<real> row(ncol);
  for (int i = 1; i <= n; ++i) {
    if (b.size(1) > 0) {
      row(2 * i - 1) = a(i, k);
      row(2 * i) = b(i, k);
    } else {
      row(i) = a(i, k);
    }
  }
  out_tsd_append(out.file, ncol, time_h * 3600.0f, row);
}

// The boundary's window (times, levels a and, for velocity, b) advanced to timehrs through the
// parent's window: filled from the parent's first slots at the first call, then one parent step
// more per pass while the model time is past level max(order, 2).
void advance_levels(View1<const real> ptimes, View2<const real> pa, View2<const real> pb, const NestStencil& st,
                    int order, View1<real> times, View2<real> a, View2<real> b, bool& filled,
                    const NestSeriesOut& out, real timehrs, const char* title) {
  const int q = order + 1, n = st.n;
  const bool vel = b.size(1) > 0;
  const real none = vel ? 0.0f : kNoLevel;
  // A flag, not the times, marks the first fill: a parent that started a step or more before the
  // child has times at or below zero in its window.
  if (!filled) {
    filled = true;
    for (int r = 1; r <= q; ++r) {
      times(r) = ptimes(r);
      nest_interp_space(st, pa, r, none, col(a, r));
      if (vel) nest_interp_space(st, pb, r, none, col(b, r));
    }
    if (out.on) {
      out_tsd_create(out.file, title, "Unassigned", vel ? 2 * n : n, 0, out.start_day);
      for (int r = 1; r <= q; ++r) append_row(out, times(r), a, b, r, n);
    }
  }
  const int m = std::max(order, 2);
  while (timehrs > times(m)) {
    for (int k = 1; k < q; ++k) {
      times(k) = times(k + 1);
      std::copy_n(&a(1, k + 1), n, &a(1, k));
      if (vel) std::copy_n(&b(1, k + 1), n, &b(1, k));
    }
    int s = 0;
    for (int k = 1; k <= ptimes.size() && s == 0; ++k)
      if (ptimes(k) > times(q)) s = k;
    // The parent's window always runs past the model time; without a later step the pass ends here.
    const bool later = s > 0;
    if (!later) s = 1;
    times(q) = ptimes(s);
    nest_interp_space(st, pa, s, none, col(a, q));
    if (vel) nest_interp_space(st, pb, s, none, col(b, q));
    if (out.on) append_row(out, times(q), a, b, q, n);
    if (!later) break;
  }
}

// Lagrange weights (at most three levels) at t over the boundary's times; s the first level.
struct TimeWeights {
  std::array<real, 3> w{};
  int nord = -1, s = 0;
};

TimeWeights time_weights(View1<const real> times, int order, real t) {
  TimeWeights tw;
  plagr_fit(times.size(), times, t, View1<real>(tw.w.data(), 1, 3), std::min(order, 2), tw.nord, tw.s);
  return tw;
}

}  // namespace

void nest_interp_space(const NestStencil& st, View2<const real> values, int s, real none, View1<real> out) {
  for (int c = 1; c <= st.n; ++c) {
    const int k = st.idx(1, c);
    real sum = 0.0f, wsum = 0.0f;
    for (int j = 1; j <= k; ++j) {
      const real v = values(st.idx(j + 1, c), s);
      if (v > -90.0f) {
        sum += st.wgt(j, c) * v;
        wsum += st.wgt(j, c);
      }
    }
    out(c) = wsum < 1e-4f ? none : sum / wsum;
  }
}

void nest_gap_fill(int n, View1<const int> gap, View1<real> values) {
  for (int i = 1; i <= n; ++i) {
    if (!gap(i)) continue;
    int a = 0, b = 0;
    for (int k = i - 1; k >= 1 && a == 0; --k)
      if (!gap(k)) a = k;
    for (int k = i + 1; k <= n && b == 0; ++k)
      if (!gap(k)) b = k;
    if (a > 0 && b > 0) {
      const real f = std::clamp(static_cast<real>(i - a) / static_cast<real>(b - a), 0.0f, 1.0f);
      values(i) = (1.0f - f) * values(a) + f * values(b);
    } else if (a > 0) {
      values(i) = values(a);
    } else if (b > 0) {
      values(i) = values(b);
    } else {
      diag_print_warning("Could not fill-in gap", "  Boundary String Cell:" + fmt_i(i, 6));
    }
  }
}

void nest_wse_interp(View1<const real> par_times, View2<const real> par_wse, const NestStencil& st, int order,
                     View1<real> times, View2<real> lev, bool& filled, const NestSeriesOut& out,
                     View1<const int> cells, View1<const int> iwet, real timehrs, View1<real> wse) {
  advance_levels(par_times, par_wse, View2<const real>(), st, order, times, lev, View2<real>(), filled, out, timehrs,
                 "Boundary WSE");
  const int q = order + 1, n = st.n;
  if (timehrs <= times(1) + 1e-5f) {
    for (int i = 1; i <= n; ++i) wse(i) = lev(i, 1);
  } else if (timehrs >= times(q)) {
    for (int i = 1; i <= n; ++i) wse(i) = lev(i, q);
  } else {
    const TimeWeights tw = time_weights(times, order, timehrs);
    for (int i = 1; i <= n; ++i) {
      real sum = 0.0f, wsum = 0.0f;
      for (int k = 0; k <= tw.nord; ++k) {
        const real v = lev(i, tw.s + k);
        if (v > -99.0f) {
          sum += tw.w[static_cast<std::size_t>(k)] * v;
          wsum += tw.w[static_cast<std::size_t>(k)];
        }
      }
      wse(i) = std::fabs(wsum) < 1e-15f ? kNoLevel : sum / wsum;
    }
  }
  // Gaps: wet entries without a level. A dry entry is never a gap. The flags are made only
  // when there is one.
  auto is_gap = [&](int i) { return iwet(cells(i)) == 1 && wse(i) == kNoLevel; };
  bool any = false;
  for (int i = 1; i <= n && !any; ++i) any = is_gap(i);
  if (!any) return;
  Array1<int> gap(n);
  for (int i = 1; i <= n; ++i) gap(i) = is_gap(i) ? 1 : 0;
  nest_gap_fill(n, gap, wse);
}

void nest_vel_interp(View1<const real> par_times, View2<const real> par_u, View2<const real> par_v,
                     const NestStencil& st, int order, View1<real> times, View2<real> ulev, View2<real> vlev,
                     bool& filled, const NestSeriesOut& out, real timehrs, View1<real> u, View1<real> v) {
  advance_levels(par_times, par_u, par_v, st, order, times, ulev, vlev, filled, out, timehrs, "Boundary Vel");
  const int q = order + 1, n = st.n;
  if (timehrs <= times(1)) {
    for (int i = 1; i <= n; ++i) {
      u(i) = ulev(i, 1);
      v(i) = vlev(i, 1);
    }
  } else if (timehrs >= times(q)) {
    for (int i = 1; i <= n; ++i) {
      u(i) = ulev(i, q);
      v(i) = vlev(i, q);
    }
  } else {
    const TimeWeights tw = time_weights(times, order, timehrs);
    for (int i = 1; i <= n; ++i) {
      real su = 0.0f, sv = 0.0f;
      for (int k = 0; k <= tw.nord; ++k) {
        su += tw.w[static_cast<std::size_t>(k)] * ulev(i, tw.s + k);
        sv += tw.w[static_cast<std::size_t>(k)] * vlev(i, tw.s + k);
      }
      u(i) = su;
      v(i) = sv;
    }
  }
  for (int i = 1; i <= n; ++i) {
    if (!(std::fabs(u(i)) > 3.0f || std::fabs(v(i)) > 3.0f)) continue;
    std::string idx = "   Interpolation Index: ", coef = "   Interpolation Coeff: ";
    for (int j = 1; j <= st.idx.size(1); ++j) idx += " " + std::to_string(st.idx(j, i));
    for (int j = 1; j <= st.wgt.size(1); ++j) coef += " " + fmt_es(st.wgt(j, i), 12, 4);
    diag_print_warning("Large forcing velocities found", ("   Cell: " + std::to_string(i)).substr(0, 100),
                       ("   Velocities: " + fmt_es(u(i), 12, 4) + " " + fmt_es(v(i), 12, 4)).substr(0, 100),
                       idx.substr(0, 100), coef.substr(0, 100));
  }
}

}  // namespace tav
