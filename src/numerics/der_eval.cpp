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

// Start of the column of cell i in a (nsten, ncellsD) table.
template <class T>
inline const T* column(const Array2<T>& a, int i) {
  return a.data() + static_cast<std::size_t>(a.size(1)) * static_cast<std::size_t>(i - 1);
}

inline real sum_x(const DerCoefRec& rec, int i, const real* f) {
  return stencil_sum(rec.ncx(i), column(rec.icx, i), column(rec.wcx, i), f);
}
inline real sum_y(const DerCoefRec& rec, int i, const real* f) {
  return stencil_sum(rec.ncy(i), column(rec.icy, i), column(rec.wcy, i), f);
}

// Pointer p such that p[c - 1] is entry c of the field, whatever its lower bound.
inline const real* base1(const Array1<real>& f) { return f.data() + (1 - f.lbound()); }

// The fields are read through raw pointers in the cell loops; make sure, in checked builds, that
// they cover every cell a stencil may name.
inline void check_field(const DerCoefRec& rec, const Array1<real>& f) {
  detail::check_index(1, rec.ndim, f.lbound(), f.ubound());
  detail::check_index(1, 1, f.lbound(), f.ubound());
}

// Keeps the incoming gradient as the previous one for the CBGGCR correction.
void keep_old(const Array1<real>& from, Array1<real>& to) {
  if (to.size() != from.size() || to.lbound() != from.lbound()) to.resize_bounds(from.lbound(), from.ubound());
  std::copy(from.begin(), from.end(), to.begin());
}

// CBGGCR correction of joint cell i: the x derivative takes the neighbours' previous y
// derivatives and the y derivative their previous x derivatives.
inline void correct_joint(const DerCoefRec& rec, int i, const real* gx, const real* gy, Array1<real>& dx,
                          Array1<real>& dy) {
  real d = dx(i);
  const int* c = column(rec.icrx, i);
  const real* w = column(rec.wcrxy, i);
  for (int k = 0; k < rec.ncrx(i); ++k) d += w[k] * gy[c[k] - 1];
  dx(i) = d;
  d = dy(i);
  c = column(rec.icry, i);
  w = column(rec.wcryx, i);
  for (int k = 0; k < rec.ncry(i); ++k) d += w[k] * gx[c[k] - 1];
  dy(i) = d;
}

// CBGGCR correction of polygonal cell i with both previous derivatives of the entry cells.
inline void correct_poly(const DerCoefRec& rec, int i, const real* gx, const real* gy, Array1<real>& dx,
                         Array1<real>& dy) {
  real d = dx(i);
  const int* c = column(rec.icrx, i);
  const real* wxx = column(rec.wcrxx, i);
  const real* wxy = column(rec.wcrxy, i);
  for (int k = 0; k < rec.ncrx(i); ++k) d += wxx[k] * gx[c[k] - 1] + wxy[k] * gy[c[k] - 1];
  dx(i) = d;
  d = dy(i);
  c = column(rec.icry, i);
  const real* wyx = column(rec.wcryx, i);
  const real* wyy = column(rec.wcryy, i);
  for (int k = 0; k < rec.ncry(i); ++k) d += wyx[k] * gx[c[k] - 1] + wyy[k] * gy[c[k] - 1];
  dy(i) = d;
}

// Plain sums at every active cell, then the CBGGCR correction with the gradient that the arrays
// held on entry (kept in gx_old, gy_old).
void eval_all(const DerCoefRec& rec, const Array1<real>& phi, Array1<real>& dphix, Array1<real>& dphiy,
              Array1<real>& gx_old, Array1<real>& gy_old) {
  const GridVars& g = grid;
  check_field(rec, phi);
  const bool recon = rec.scheme == kDerCbggcr;
  if (recon) {
    keep_old(dphix, gx_old);
    keep_old(dphiy, gy_old);
  }
  const real* f = base1(phi);
  for (int i = 1; i <= g.ncells; ++i) {
    dphix(i) = sum_x(rec, i, f);
    dphiy(i) = sum_y(rec, i, f);
  }
  if (!recon) return;
  const real* gx = base1(gx_old);
  const real* gy = base1(gy_old);
  for (int m = 1; m <= g.ncelljoint; ++m) correct_joint(rec, g.geom_idjoint(m), gx, gy, dphix, dphiy);
  for (int i = 1; i <= g.ncellpoly; ++i) correct_poly(rec, i, gx, gy, dphix, dphiy);
}

}  // namespace

void der_grad_eval(const DerCoefRec& rec, int limiter, const Array1<real>& phi, Array1<real>& dphix,
                   Array1<real>& dphiy) {
  eval_all(rec, phi, dphix, dphiy, der.work1, der.work2);
  if (limiter >= kLimMinmod && limiter <= kLimLcdv) der_grad_lim(phi, limiter, dphix, dphiy);
}

void der_gradvec_eval(const DerCoefRec& rec, int limiter, const Array1<real>& u, const Array1<real>& v,
                      Array1<real>& dux, Array1<real>& duy, Array1<real>& dvx, Array1<real>& dvy) {
  eval_all(rec, u, dux, duy, der.work1, der.work2);
  eval_all(rec, v, dvx, dvy, der.work3, der.work4);
  if (limiter >= kLimMinmod && limiter <= kLimLcdv) der_gradvec_lim(u, v, limiter, dux, duy, dvx, dvy);
}

void der_grad_eval_nonsimple(const DerCoefRec& rec, int limiter, const Array1<real>& phi, Array1<real>& dphix,
                             Array1<real>& dphiy) {
  const GridVars& g = grid;
  if (g.ncellpoly >= 1) {
    der_grad_eval(rec, limiter, phi, dphix, dphiy);
    return;
  }
  check_field(rec, phi);
  const bool recon = rec.scheme == kDerCbggcr;
  if (recon) {
    keep_old(dphix, der.work1);
    keep_old(dphiy, der.work2);
  }
  const real* f = base1(phi);
  for (int m = 1; m <= g.ncelljoint; ++m) {
    const int i = g.geom_idjoint(m);
    dphix(i) = sum_x(rec, i, f);
    dphiy(i) = sum_y(rec, i, f);
  }
  if (!recon) return;
  for (int m = 1; m <= g.ncelljoint; ++m)
    correct_joint(rec, g.geom_idjoint(m), base1(der.work1), base1(der.work2), dphix, dphiy);
}

void der_sumx(const DerCoefRec& rec, int i, const Array1<real>& phi, real& d) {
  check_field(rec, phi);
  d = sum_x(rec, i, base1(phi));
}

void der_sumy(const DerCoefRec& rec, int i, const Array1<real>& phi, real& d) {
  check_field(rec, phi);
  d = sum_y(rec, i, base1(phi));
}

void der_grad_all(const DerCoefRec& rec, const Array1<real>& a, const Array1<real>& b, Array1<real>& ax,
                  Array1<real>& by) {
  check_field(rec, a);
  check_field(rec, b);
  for (int i = 1; i <= grid.ncells; ++i) {
    ax(i) = sum_x(rec, i, base1(a));
    by(i) = sum_y(rec, i, base1(b));
  }
}

void der_grad_cell(const DerCoefRec& rec, int i, const Array1<real>& a, const Array1<real>& b, real& ax, real& by) {
  check_field(rec, a);
  check_field(rec, b);
  ax = sum_x(rec, i, base1(a));
  by = sum_y(rec, i, base1(b));
}

void der_grad_cell_scalar(const DerCoefRec& rec, int i, const Array1<real>& phi, real& gx, real& gy) {
  check_field(rec, phi);
  gx = sum_x(rec, i, base1(phi));
  gy = sum_y(rec, i, base1(phi));
}

real der_face_normal_deriv(int i, int k, const Array1<real>& phi, const Array1<real>& dphix,
                           const Array1<real>& dphiy) {
  const GridVars& g = grid;
  const int n = g.cell2cell(k, i);
  if (n > g.ncells) return (phi(n) - phi(i)) / g.dn(k, i);
  const int kb = g.geom_kback(k, i);
  return (phi(n) - phi(i) - g.rpx(k, i) * dphix(i) - g.rpy(k, i) * dphiy(i) + g.rpx(kb, n) * dphix(n) +
          g.rpy(kb, n) * dphiy(n)) /
         g.dn(k, i);
}

}  // namespace tav
