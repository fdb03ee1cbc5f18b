#include "numerics/der_eval.hpp"

#include <algorithm>

#include "grid/grid_vars.hpp"
#include "numerics/der_limiters.hpp"

namespace tav {

namespace {

// One stencil sum: sum over k of w[k] * f(c[k]), in entry order and single precision. f points
// at entry 1 of a 1-based field.
inline real stencil_sum(int n, const int* c, const real* w, const real* f) {
  real s = 0.0f;
  for (int k = 0; k < n; ++k) s += w[k] * f[c[k] - 1];
  return s;
}

// The same sum over two fields with one stencil, in one pass: each sum in the order above.
inline void stencil_sum2(int n, const int* c, const real* w, const real* f, const real* g, real& sf, real& sg) {
  real a = 0.0f, b = 0.0f;
  for (int k = 0; k < n; ++k) {
    const int j = c[k] - 1;
    a += w[k] * f[j];
    b += w[k] * g[j];
  }
  sf = a;
  sg = b;
}

// Start of the column of cell i in a (nsten, ncellsD) table.
template <class T>
inline T* column(View2<T> a, int i) {
  return a.data() + static_cast<std::size_t>(a.size(1)) * static_cast<std::size_t>(i - 1);
}

// Sum over a compact pattern of n entries with face slots sl and weights w at cell i: the same
// products in the same order as over the full tables, the cells found through cell2cell (c2c
// points at the column of cell i).
inline real pattern_sum(int n, const int* sl, const real* w, int i, const int* c2c, const real* f) {
  real s = 0.0f;
  for (int k = 0; k < n; ++k) s += w[k] * f[(sl[k] == 0 ? i : c2c[sl[k] - 1]) - 1];
  return s;
}

inline void pattern_sum2(int n, const int* sl, const real* w, int i, const int* c2c, const real* f, const real* g,
                         real& sf, real& sg) {
  real a = 0.0f, b = 0.0f;
  for (int k = 0; k < n; ++k) {
    const int j = (sl[k] == 0 ? i : c2c[sl[k] - 1]) - 1;
    a += w[k] * f[j];
    b += w[k] * g[j];
  }
  sf = a;
  sg = b;
}

// The stencil tables of one set, unpacked once per call.
struct Stencils {
  View1<const int> ncx, ncy, ncrx, ncry;
  View2<const int> icx, icy, icrx, icry;
  View2<const real> wcx, wcy, wcrxy, wcryx, wcrxx, wcryy;
  int ndim;
  // Compact form.
  bool compact;
  const int* pat = nullptr;
  const int *pnx = nullptr, *pny = nullptr, *psx = nullptr, *psy = nullptr;
  const real *pwx = nullptr, *pwy = nullptr;
  std::size_t ns = 0;
  const int* c2c = nullptr;
  std::size_t nf = 0;
  explicit Stencils(const DerCoefRec& r)
      : ncx(r.ncx), ncy(r.ncy), ncrx(r.ncrx), ncry(r.ncry), icx(r.icx), icy(r.icy), icrx(r.icrx), icry(r.icry),
        wcx(r.wcx), wcy(r.wcy), wcrxy(r.wcrxy), wcryx(r.wcryx), wcrxx(r.wcrxx), wcryy(r.wcryy), ndim(r.ndim),
        compact(r.compact) {
    if (!compact) return;
    pat = r.pat.data();
    pnx = r.pnx.data();
    pny = r.pny.data();
    psx = r.psx.data();
    psy = r.psy.data();
    pwx = r.pwx.data();
    pwy = r.pwy.data();
    ns = static_cast<std::size_t>(r.nsten);
    c2c = grid.cell2cell.data();
    nf = static_cast<std::size_t>(grid.cell2cell.size(1));
  }
  const int* faces(int i) const { return c2c + nf * static_cast<std::size_t>(i - 1); }
  int pattern(int i) const { return pat[i - 1]; }
  std::size_t at(int i) const { return ns * static_cast<std::size_t>(pattern(i)); }
  real sum_x(int i, const real* f) const {
    if (compact) return pattern_sum(pnx[pattern(i)], psx + at(i), pwx + at(i), i, faces(i), f);
    return stencil_sum(ncx(i), column(icx, i), column(wcx, i), f);
  }
  real sum_y(int i, const real* f) const {
    if (compact) return pattern_sum(pny[pattern(i)], psy + at(i), pwy + at(i), i, faces(i), f);
    return stencil_sum(ncy(i), column(icy, i), column(wcy, i), f);
  }
};

// Pointer p such that p[c - 1] is entry c of the field, whatever its lower bound.
inline const real* base1(View1<const real> f) { return f.data() + (1 - f.lbound()); }

// The fields are read through raw pointers in the cell loops; make sure, in checked builds, that
// they cover every cell a stencil may name.
inline void check_field(int ndim, View1<const real> f) {
  detail::check_index(1, ndim, f.lbound(), f.ubound());
  detail::check_index(1, 1, f.lbound(), f.ubound());
}

// Keeps the incoming gradient as the previous one for the CBGGCR correction.
void keep_old(View1<const real> from, Array1<real>& to) {
  if (to.size() != from.size() || to.lbound() != from.lbound()) to.resize_bounds(from.lbound(), from.ubound());
  std::copy(from.data(), from.data() + from.size(), to.begin());
}

// CBGGCR correction of joint cell i: the x derivative takes the neighbours' previous y
// derivatives and the y derivative their previous x derivatives.
inline void correct_joint(const Stencils& st, int i, const real* gx, const real* gy, View1<real> dx, View1<real> dy) {
  real d = dx(i);
  const int* c = column(st.icrx, i);
  const real* w = column(st.wcrxy, i);
  for (int k = 0; k < st.ncrx(i); ++k) d += w[k] * gy[c[k] - 1];
  dx(i) = d;
  d = dy(i);
  c = column(st.icry, i);
  w = column(st.wcryx, i);
  for (int k = 0; k < st.ncry(i); ++k) d += w[k] * gx[c[k] - 1];
  dy(i) = d;
}

// CBGGCR correction of polygonal cell i with both previous derivatives of the entry cells.
inline void correct_poly(const Stencils& st, int i, const real* gx, const real* gy, View1<real> dx, View1<real> dy) {
  real d = dx(i);
  const int* c = column(st.icrx, i);
  const real* wxx = column(st.wcrxx, i);
  const real* wxy = column(st.wcrxy, i);
  for (int k = 0; k < st.ncrx(i); ++k) d += wxx[k] * gx[c[k] - 1] + wxy[k] * gy[c[k] - 1];
  dx(i) = d;
  d = dy(i);
  c = column(st.icry, i);
  const real* wyx = column(st.wcryx, i);
  const real* wyy = column(st.wcryy, i);
  for (int k = 0; k < st.ncry(i); ++k) d += wyx[k] * gx[c[k] - 1] + wyy[k] * gy[c[k] - 1];
  dy(i) = d;
}

// Plain sums at cells 1..ncells.
void sums_all(const Stencils& st, int ncells, const real* f, View1<real> dphix, View1<real> dphiy) {
  if (st.compact) {
    for (int i = 1; i <= ncells; ++i) {
      const int q = st.pattern(i);
      const std::size_t p = st.ns * static_cast<std::size_t>(q);
      const int* c2c = st.faces(i);
      dphix(i) = pattern_sum(st.pnx[q], st.psx + p, st.pwx + p, i, c2c, f);
      dphiy(i) = pattern_sum(st.pny[q], st.psy + p, st.pwy + p, i, c2c, f);
    }
    return;
  }
  for (int i = 1; i <= ncells; ++i) {
    dphix(i) = st.sum_x(i, f);
    dphiy(i) = st.sum_y(i, f);
  }
}

// The CBGGCR correction changes the joint and polygonal cells only: on a grid of simple cells the
// plain sums are the gradient and the incoming one need not be kept.
inline bool corrects(const DerCoefRec& rec) {
  return rec.scheme == kDerCbggcr && grid.ncelljoint + grid.ncellpoly > 0;
}

// Plain sums at every active cell, then the CBGGCR correction with the gradient that the arrays
// held on entry (kept in gx_old, gy_old).
void eval_all(const DerCoefRec& rec, View1<const real> phi, View1<real> dphix, View1<real> dphiy,
              Array1<real>& gx_old, Array1<real>& gy_old) {
  const GridVars& g = grid;
  const Stencils st(rec);
  check_field(st.ndim, phi);
  const bool recon = corrects(rec);
  if (recon) {
    keep_old(dphix, gx_old);
    keep_old(dphiy, gy_old);
  }
  sums_all(st, g.ncells, base1(phi), dphix, dphiy);
  if (!recon) return;
  const real* gx = base1(gx_old);
  const real* gy = base1(gy_old);
  const View1<const int> idjoint = g.geom_idjoint;
  for (int m = 1; m <= g.ncelljoint; ++m) correct_joint(st, idjoint(m), gx, gy, dphix, dphiy);
  for (int i = 1; i <= g.ncellpoly; ++i) correct_poly(st, i, gx, gy, dphix, dphiy);
}

}  // namespace

void der_grad_eval(const DerCoefRec& rec, int limiter, View1<const real> phi, View1<real> dphix, View1<real> dphiy) {
  eval_all(rec, phi, dphix, dphiy, der.work1, der.work2);
  if (limiter >= kLimMinmod && limiter <= kLimLcdv) der_grad_lim(phi, limiter, dphix, dphiy);
}

void der_gradvec_eval(const DerCoefRec& rec, int limiter, View1<const real> u, View1<const real> v, View1<real> dux,
                      View1<real> duy, View1<real> dvx, View1<real> dvy) {
  const GridVars& g = grid;
  const Stencils st(rec);
  check_field(st.ndim, u);
  check_field(st.ndim, v);
  const bool recon = corrects(rec);
  if (recon) {
    keep_old(dux, der.work1);
    keep_old(duy, der.work2);
    keep_old(dvx, der.work3);
    keep_old(dvy, der.work4);
  }
  // Both components in one pass over each stencil: the same sums in the same order as one
  // component at a time.
  const real* fu = base1(u);
  const real* fv = base1(v);
  const int n = g.ncells;
  if (st.compact) {
    for (int i = 1; i <= n; ++i) {
      const std::size_t p = st.at(i);
      const int q = st.pattern(i);
      const int* c2c = st.faces(i);
      real ux, vx, uy, vy;
      pattern_sum2(st.pnx[q], st.psx + p, st.pwx + p, i, c2c, fu, fv, ux, vx);
      pattern_sum2(st.pny[q], st.psy + p, st.pwy + p, i, c2c, fu, fv, uy, vy);
      dux(i) = ux;
      duy(i) = uy;
      dvx(i) = vx;
      dvy(i) = vy;
    }
  } else {
    for (int i = 1; i <= n; ++i) {
      const int nx = st.ncx(i), ny = st.ncy(i);
      const int* cx = column(st.icx, i);
      const real* wx = column(st.wcx, i);
      const int* cy = column(st.icy, i);
      const real* wy = column(st.wcy, i);
      real ux, vx, uy, vy;
      stencil_sum2(nx, cx, wx, fu, fv, ux, vx);
      stencil_sum2(ny, cy, wy, fu, fv, uy, vy);
      dux(i) = ux;
      duy(i) = uy;
      dvx(i) = vx;
      dvy(i) = vy;
    }
  }
  if (recon) {
    const View1<const int> idjoint = g.geom_idjoint;
    const real *ux = base1(der.work1), *uy = base1(der.work2), *vx = base1(der.work3), *vy = base1(der.work4);
    for (int m = 1; m <= g.ncelljoint; ++m) {
      correct_joint(st, idjoint(m), ux, uy, dux, duy);
      correct_joint(st, idjoint(m), vx, vy, dvx, dvy);
    }
    for (int i = 1; i <= g.ncellpoly; ++i) {
      correct_poly(st, i, ux, uy, dux, duy);
      correct_poly(st, i, vx, vy, dvx, dvy);
    }
  }
  if (limiter >= kLimMinmod && limiter <= kLimLcdv) der_gradvec_lim(u, v, limiter, dux, duy, dvx, dvy);
}

void der_grad_eval_nonsimple(const DerCoefRec& rec, int limiter, View1<const real> phi, View1<real> dphix,
                             View1<real> dphiy) {
  const GridVars& g = grid;
  if (g.ncellpoly >= 1) {
    der_grad_eval(rec, limiter, phi, dphix, dphiy);
    return;
  }
  const Stencils st(rec);
  check_field(st.ndim, phi);
  const bool recon = rec.scheme == kDerCbggcr;
  if (recon) {
    keep_old(dphix, der.work1);
    keep_old(dphiy, der.work2);
  }
  const real* f = base1(phi);
  const View1<const int> idjoint = g.geom_idjoint;
  for (int m = 1; m <= g.ncelljoint; ++m) {
    const int i = idjoint(m);
    dphix(i) = st.sum_x(i, f);
    dphiy(i) = st.sum_y(i, f);
  }
  if (!recon) return;
  const real* gx = base1(der.work1);
  const real* gy = base1(der.work2);
  for (int m = 1; m <= g.ncelljoint; ++m) correct_joint(st, idjoint(m), gx, gy, dphix, dphiy);
}

void der_sumx(const DerCoefRec& rec, int i, View1<const real> phi, real& d) {
  const Stencils st(rec);
  check_field(st.ndim, phi);
  d = st.sum_x(i, base1(phi));
}

void der_sumy(const DerCoefRec& rec, int i, View1<const real> phi, real& d) {
  const Stencils st(rec);
  check_field(st.ndim, phi);
  d = st.sum_y(i, base1(phi));
}

void der_grad_all(const DerCoefRec& rec, View1<const real> a, View1<const real> b, View1<real> ax, View1<real> by) {
  const Stencils st(rec);
  check_field(st.ndim, a);
  check_field(st.ndim, b);
  const real* fa = base1(a);
  const real* fb = base1(b);
  const int n = grid.ncells;
  for (int i = 1; i <= n; ++i) {
    ax(i) = st.sum_x(i, fa);
    by(i) = st.sum_y(i, fb);
  }
}

void der_grad_cell(const DerCoefRec& rec, int i, View1<const real> a, View1<const real> b, real& ax, real& by) {
  const Stencils st(rec);
  check_field(st.ndim, a);
  check_field(st.ndim, b);
  ax = st.sum_x(i, base1(a));
  by = st.sum_y(i, base1(b));
}

void der_grad_cell_scalar(const DerCoefRec& rec, int i, View1<const real> phi, real& gx, real& gy) {
  const Stencils st(rec);
  check_field(st.ndim, phi);
  gx = st.sum_x(i, base1(phi));
  gy = st.sum_y(i, base1(phi));
}

real der_face_normal_deriv(int i, int k, View1<const real> phi, View1<const real> dphix,
                           View1<const real> dphiy) {
  const GridVars& g = grid;
  const int n = g.cell2cell(k, i);
  if (n > g.ncells) return (phi(n) - phi(i)) / g.dn(k, i);
  const int kb = g.geom_kback(k, i);
  return (phi(n) - phi(i) - g.rpx(k, i) * dphix(i) - g.rpy(k, i) * dphiy(i) + g.rpx(kb, n) * dphix(n) +
          g.rpy(kb, n) * dphiy(n)) /
         g.dn(k, i);
}

}  // namespace tav
