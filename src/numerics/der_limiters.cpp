#include "numerics/der_limiters.hpp"

#include <algorithm>
#include <cmath>

#include "grid/geom_cartesian.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/der_vars.hpp"

namespace tav {

real der_limfn_minmod(real r) {
  const real rp = std::max(r, 0.0f);
  const real b = 2.0f / (1.0f + rp);
  return std::min(rp * b, b);
}

real der_limfn_vanleer(real r) {
  const real rp = std::max(r, 0.0f);
  return 4.0f * rp / ((1.0f + rp) * (1.0f + rp));
}

real der_limfn_vanalbada(real r) {
  const real rp = std::max(r, 0.0f);
  return 2.0f * rp / (rp * rp + 1.0f);
}

real der_limfn_muscl(real r) {
  const real rp = std::max(r, 0.0f);
  const real b = 4.0f / (1.0f + rp);
  return std::min(rp * b, std::min(b, 1.0f));
}

real der_limfn_bj(real r) { return std::max(0.0f, std::min(1.0f, r)); }

real der_limfn_venkat(real r) { return std::max(0.0f, ((2.0f + r) * r + 0.001f) / (r * r + 2.001f + r)); }

namespace {

// The grid as the limiter kernels read it, unpacked from the grid module once per call: the
// cell classes, the connectivity and the centre-to-face vectors.
struct LimGrid {
  int ncellsimple, ncelljoint, ncellpoly;
  View1<const int> idsimple, idjoint, ncface, nxface, nyface;
  View2<const int> cell2cell;
  FaceIntView idir;
  View2<const int> kxface, kyface;
  FaceView rx, ry;
};

LimGrid lim_grid() {
  geom_axis_faces();
  const GridVars& g = grid;
  return {g.ncellsimple,   g.ncelljoint,  g.ncellpoly,   g.geom_idsimple, g.geom_idjoint,
          g.ncface,        g.geom_nxface, g.geom_nyface, g.cell2cell,     g.geom_idir,
          g.geom_kxface,   g.geom_kyface, g.rx,          g.ry};
}

// The kernels take the limiter function as a callable so that the dispatch below can hand them
// the function itself, which the compiler then inlines into the cell loops. The fields and
// gradients come as views; the kernels touch no module state.

// Ratio kernel. Ratios: the spacing ratios rgx, rgy are given (a limiter was chosen at set-up);
// without them the spacing counts as even.
template <bool Ratios, class Fn>
void lim_ratio(Fn fn, const LimGrid& g, View1<const real> rgx, View1<const real> rgy, View1<const real> phi,
               View1<real> dphix, View1<real> dphiy) {
  auto limit = [&](int i, real vn, real ve, real vs, real vw) {
    const real p = phi(i);
    real d = p - vw;
    if (std::fabs(d) > 1e-10f) {
      real r = (ve - p) / d;
      if constexpr (Ratios) r *= rgx(i);
      dphix(i) = dphix(i) * fn(r);
    }
    d = p - vs;
    if (std::fabs(d) > 1e-10f) {
      real r = (vn - p) / d;
      if constexpr (Ratios) r *= rgy(i);
      dphiy(i) = dphiy(i) * fn(r);
    }
  };
  for (int m = 1; m <= g.ncellsimple; ++m) {
    const int i = g.idsimple(m);
    limit(i, phi(g.cell2cell(1, i)), phi(g.cell2cell(2, i)), phi(g.cell2cell(3, i)), phi(g.cell2cell(4, i)));
  }
  // Joint cells: on each side the neighbour value farthest from the cell's own value (the first
  // such face on a tie); a side without a differing neighbour keeps the cell's value.
  for (int m = 1; m <= g.ncelljoint; ++m) {
    const int i = g.idjoint(m);
    const real p = phi(i);
    real side[5] = {p, p, p, p, p};
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int c = g.idir(k, i);
      const real pn = phi(g.cell2cell(k, i));
      if (c >= 1 && c <= 4 && std::fabs(pn - p) > std::fabs(side[c] - p)) side[c] = pn;
    }
    limit(i, side[1], side[2], side[3], side[4]);
  }
}

// The ratio kernel with the spacing ratios of the derivative module, chosen once per call.
template <class Fn>
void lim_ratio(Fn fn, View1<const real> phi, View1<real> dphix, View1<real> dphiy) {
  const LimGrid g = lim_grid();
  if (der.rgx.allocated())
    lim_ratio<true>(fn, g, der.rgx, der.rgy, phi, dphix, dphiy);
  else
    lim_ratio<false>(fn, g, View1<const real>(), View1<const real>(), phi, dphix, dphiy);
}

// Factor that keeps the extrapolation e to one face within [lo, hi] (both measured from the
// cell value): the bounds kernel passes the neighbourhood range with a small dead band around
// e = 0, the face kernel the difference to the face's neighbour.
template <class Fn>
real bj_face(Fn fn, real alpha, real e, real lo, real hi) {
  if (e > 1e-6f) return std::min(alpha, fn(hi / e));
  if (e < -1e-6f) return std::min(alpha, fn(lo / e));
  return alpha;
}
template <class Fn>
real lcd_face(Fn fn, real alpha, real e, real d) {
  const real dmax = std::max(d, 0.0f), dmin = std::min(d, 0.0f);
  if (e > dmax) return std::min(alpha, fn(dmax / e));
  if (e < dmin) return std::min(alpha, fn(dmin / e));
  return alpha;
}

template <class Fn>
void lim_bj(Fn fn, View1<const real> phi, View1<real> dphix, View1<real> dphiy) {
  const LimGrid g = lim_grid();
  // Simple cells: each component over the cell's owned faces of its own direction.
  auto component = [&](int i, int nface, View2<const int> faces, FaceView r, View1<real> grad) {
    const real p = phi(i);
    real pmax = p, pmin = p;
    for (int m = 1; m <= nface; ++m) {
      const real pn = phi(g.cell2cell(faces(m, i), i));
      pmax = std::max(pmax, pn);
      pmin = std::min(pmin, pn);
    }
    real alpha = 1.0f;
    for (int m = 1; m <= nface; ++m) {
      const int k = faces(m, i);
      alpha = bj_face(fn, alpha, grad(i) * r(k, i), pmin - p, pmax - p);
    }
    grad(i) = alpha * grad(i);
  };
  for (int m = 1; m <= g.ncellsimple; ++m) {
    const int i = g.idsimple(m);
    component(i, g.nxface(i), g.kxface, g.rx, dphix);
    component(i, g.nyface(i), g.kyface, g.ry, dphiy);
  }
  // Joint and polygonal cells: one factor for both components over all faces.
  auto whole = [&](int i) {
    const real p = phi(i);
    real pmax = p, pmin = p;
    for (int k = 1; k <= g.ncface(i); ++k) {
      const real pn = phi(g.cell2cell(k, i));
      pmax = std::max(pmax, pn);
      pmin = std::min(pmin, pn);
    }
    real alpha = 1.0f;
    for (int k = 1; k <= g.ncface(i); ++k)
      alpha = bj_face(fn, alpha, dphix(i) * g.rx(k, i) + dphiy(i) * g.ry(k, i), pmin - p, pmax - p);
    dphix(i) = alpha * dphix(i);
    dphiy(i) = alpha * dphiy(i);
  };
  for (int m = 1; m <= g.ncelljoint; ++m) whole(g.idjoint(m));
  for (int i = 1; i <= g.ncellpoly; ++i) whole(i);
}

template <class Fn>
void lim_lcd(Fn fn, View1<const real> phi, View1<real> dphix, View1<real> dphiy) {
  const LimGrid g = lim_grid();
  auto component = [&](int i, int nface, View2<const int> faces, FaceView r, View1<real> grad) {
    real alpha = 1.0f;
    for (int m = 1; m <= nface; ++m) {
      const int k = faces(m, i);
      alpha = lcd_face(fn, alpha, grad(i) * r(k, i), phi(g.cell2cell(k, i)) - phi(i));
    }
    grad(i) = alpha * grad(i);
  };
  for (int m = 1; m <= g.ncellsimple; ++m) {
    const int i = g.idsimple(m);
    component(i, g.nxface(i), g.kxface, g.rx, dphix);
    component(i, g.nyface(i), g.kyface, g.ry, dphiy);
  }
  auto whole = [&](int i) {
    real alpha = 1.0f;
    for (int k = 1; k <= g.ncface(i); ++k)
      alpha = lcd_face(fn, alpha, dphix(i) * g.rx(k, i) + dphiy(i) * g.ry(k, i), phi(g.cell2cell(k, i)) - phi(i));
    dphix(i) = alpha * dphix(i);
    dphiy(i) = alpha * dphiy(i);
  };
  for (int m = 1; m <= g.ncelljoint; ++m) whole(g.idjoint(m));
  for (int i = 1; i <= g.ncellpoly; ++i) whole(i);
}

// Inlined forms of the limiter functions for the dispatch.
constexpr auto kMinmod = [](real r) { return der_limfn_minmod(r); };
constexpr auto kVanLeer = [](real r) { return der_limfn_vanleer(r); };
constexpr auto kVanAlbada = [](real r) { return der_limfn_vanalbada(r); };
constexpr auto kMuscl = [](real r) { return der_limfn_muscl(r); };
constexpr auto kBj = [](real r) { return der_limfn_bj(r); };
constexpr auto kVenkat = [](real r) { return der_limfn_venkat(r); };

}  // namespace

void der_lim_ratio(DerLimFn fn, View1<const real> phi, View1<real> dphix, View1<real> dphiy) {
  lim_ratio(fn, phi, dphix, dphiy);
}
void der_lim_bj(DerLimFn fn, View1<const real> phi, View1<real> dphix, View1<real> dphiy) {
  lim_bj(fn, phi, dphix, dphiy);
}
void der_lim_lcd(DerLimFn fn, View1<const real> phi, View1<real> dphix, View1<real> dphiy) {
  lim_lcd(fn, phi, dphix, dphiy);
}

// Each component of a vector field is limited from its own values, so the vector kernels are
// the scalar kernels applied to u and to v.
void der_lim_ratio_vec(DerLimFn fn, View1<const real> u, View1<const real> v, View1<real> dux,
                       View1<real> duy, View1<real> dvx, View1<real> dvy) {
  lim_ratio(fn, u, dux, duy);
  lim_ratio(fn, v, dvx, dvy);
}
void der_lim_bj_vec(DerLimFn fn, View1<const real> u, View1<const real> v, View1<real> dux,
                    View1<real> duy, View1<real> dvx, View1<real> dvy) {
  lim_bj(fn, u, dux, duy);
  lim_bj(fn, v, dvx, dvy);
}
void der_lim_lcd_vec(DerLimFn fn, View1<const real> u, View1<const real> v, View1<real> dux,
                     View1<real> duy, View1<real> dvx, View1<real> dvy) {
  lim_lcd(fn, u, dux, duy);
  lim_lcd(fn, v, dvx, dvy);
}

void der_grad_lim(View1<const real> phi, int limiter, View1<real> dphix, View1<real> dphiy) {
  switch (limiter) {
    case kLimMinmod: lim_ratio(kMinmod, phi, dphix, dphiy); break;
    case kLimVanLeer: lim_ratio(kVanLeer, phi, dphix, dphiy); break;
    case kLimVanAlbada: lim_ratio(kVanAlbada, phi, dphix, dphiy); break;
    case kLimMuscl: lim_ratio(kMuscl, phi, dphix, dphiy); break;
    case kLimBj: lim_bj(kBj, phi, dphix, dphiy); break;
    case kLimBjv: lim_bj(kVenkat, phi, dphix, dphiy); break;
    case kLimLcd: lim_lcd(kBj, phi, dphix, dphiy); break;
    case kLimLcdv: lim_lcd(kVenkat, phi, dphix, dphiy); break;
    default: break;
  }
}

// Velocity gradients are limited with the same kernel as scalar fields for every code,
// the face-bounded ones (LCD, LCDV) included.
void der_gradvec_lim(View1<const real> u, View1<const real> v, int limiter, View1<real> dux,
                     View1<real> duy, View1<real> dvx, View1<real> dvy) {
  if (limiter < kLimMinmod || limiter > kLimLcdv) return;
  der_grad_lim(u, limiter, dux, duy);
  der_grad_lim(v, limiter, dvx, dvy);
}

}  // namespace tav
