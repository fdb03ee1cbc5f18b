// Stencil solvers of the five-point system of a regular Cartesian grid: every active cell has
// faces 1 north, 2 east, 3 south, 4 west, its south and west neighbours come before it in the
// cell numbering and its north and east neighbours after it (or are ghost cells). The set-up
// (solv_fit_grid) keeps them off other grids. Work vectors have ncellsD entries whose ghost
// entries stay zero, so a ghost neighbour adds nothing to a factor or a substitution; ghost
// values of phi enter only the residual.
#include <algorithm>
#include <cmath>

#include "numerics/solv.hpp"

namespace tav {

namespace {

constexpr real kSipAlpha = 0.92f;  // partial cancellation of Stone's factorisation

// The four neighbours and coefficients of cell i.
struct Five {
  int n, e, s, w;
  real a1, a2, a3, a4;
};
inline Five five(const SolvConn& c, View2<const real> acoef, int i) {
  return {c.cell2cell(1, i), c.cell2cell(2, i), c.cell2cell(3, i), c.cell2cell(4, i),
          acoef(1, i),       acoef(2, i),       acoef(3, i),       acoef(4, i)};
}

// R(i) = a1 phi(N) + a2 phi(E) + a3 phi(S) + a4 phi(W) + su(i) - aP(i) phi(i).
inline real residual(const Five& f, View1<const real> ap, View1<const real> su, View1<const real> phi, int i) {
  return f.a1 * phi(f.n) + f.a2 * phi(f.e) + f.a3 * phi(f.s) + f.a4 * phi(f.w) + su(i) - ap(i) * phi(i);
}

// (A x)(i) = aP(i) x(i) - (a1 x(N) + a2 x(E) + a3 x(S) + a4 x(W)).
inline real product(const Five& f, View1<const real> ap, View1<const real> x, int i) {
  return ap(i) * x(i) - (f.a1 * x(f.n) + f.a2 * x(f.e) + f.a3 * x(f.s) + f.a4 * x(f.w));
}

// Work vectors 1..m of the pool, with zero ghost entries.
void reserve_zero_ghosts(const SolvConn& c, int m) {
  solv_work_reserve(c.ncellsD, m);
  for (int j = 1; j <= m; ++j) {
    View1<real> x = solv_work_vec(j);
    for (int i = c.ncells + 1; i <= c.ncellsD; ++i) x(i) = 0.0f;
  }
}

// Incomplete Cholesky preconditioner z = M^-1 x with the inverse pivots d: forward over the
// south and west neighbours, rescaling, backward over the north and east ones. `tiny` guards
// the rescaling of ICCGSTAB, whose pivots have no floor.
void ic_solve(const SolvConn& c, View2<const real> acoef, View1<const real> d, View1<const real> x, View1<real> z,
              real tiny) {
  const int n = c.ncells;
  for (int i = 1; i <= n; ++i) {
    const Five f = five(c, acoef, i);
    z(i) = (f.a4 * z(f.w) + x(i) + f.a3 * z(f.s)) * d(i);
  }
  for (int i = 1; i <= n; ++i) z(i) = z(i) / (d(i) + tiny);
  for (int i = n; i >= 1; --i) {
    const Five f = five(c, acoef, i);
    z(i) = (f.a2 * z(f.e) + z(i) + f.a1 * z(f.n)) * d(i);
  }
}

}  // namespace

void solv_sip(const SolvConn& c, int niter, View2<const real> acoef, View1<const real> ap, View1<const real> su,
              View1<real> phi) {
  const int n = c.ncells;
  if (n < 1) return;
  reserve_zero_ghosts(c, 7);
  View1<real> bs = solv_work_vec(1), bw = solv_work_vec(2), bp = solv_work_vec(3), cn = solv_work_vec(4),
              ce = solv_work_vec(5), d = solv_work_vec(6), res = solv_work_vec(7);

  // Approximate factors L (bS, bW, bP) and U (cN, cE) of Stone (1968).
  for (int i = 1; i <= n; ++i) {
    const Five f = five(c, acoef, i);
    bs(i) = -f.a3 / (1.0f + kSipAlpha * ce(f.s));
    bw(i) = -f.a4 / (1.0f + kSipAlpha * cn(f.w));
    const real p1 = kSipAlpha * bs(i) * ce(f.s);
    const real p2 = kSipAlpha * bw(i) * cn(f.w);
    bp(i) = 1.0f / (ap(i) + p1 + p2 - bs(i) * cn(f.s) - bw(i) * ce(f.w));
    ce(i) = -(f.a2 + p1) * bp(i);
    cn(i) = -(f.a1 + p2) * bp(i);
    // A vanishing pivot would carry infinities into phi: the solve fails instead.
    if (!std::isfinite(bs(i)) || !std::isfinite(bw(i)) || !std::isfinite(bp(i)) || !std::isfinite(ce(i)) ||
        !std::isfinite(cn(i))) {
      solv.status = 0;
      return;
    }
  }
  if (niter < 1) return;

  real r0 = 0.0f;
  for (int count = 1;; ++count) {
    real ss = 0.0f;
    for (int i = 1; i <= n; ++i) {
      res(i) = residual(five(c, acoef, i), ap, su, phi, i);
      ss += res(i) * res(i);
    }
    const real r = std::sqrt(ss / static_cast<real>(n));
    if (count == 1) r0 = r;
    for (int i = 1; i <= n; ++i) {
      const Five f = five(c, acoef, i);
      d(i) = (res(i) - bs(i) * d(f.s) - bw(i) * d(f.w)) * bp(i);
    }
    for (int i = n; i >= 1; --i) {
      const Five f = five(c, acoef, i);
      d(i) = d(i) - cn(i) * d(f.n) - ce(i) * d(f.e);
    }
    for (int i = 1; i <= n; ++i) phi(i) += d(i);
    // Convergence counts only in the second half of the iterations; a growing residual is a
    // divergence at any time.
    const real q = r / std::max(r0, 1e-6f);
    if (count > niter / 2 && q < 0.001f) return;
    if (q > 10.0f) {
      solv.status = 0;
      return;
    }
    if (count >= niter) return;
  }
}

void solv_iccg(const SolvConn& c, int niter, View2<const real> acoef, View1<const real> ap, View1<const real> su,
               View1<real> phi) {
  const int n = c.ncells;
  if (n < 1) return;
  reserve_zero_ghosts(c, 4);
  View1<real> d = solv_work_vec(1), res = solv_work_vec(2), z = solv_work_vec(3), p = solv_work_vec(4);

  real r0 = 0.0f;
  for (int i = 1; i <= n; ++i) {
    res(i) = residual(five(c, acoef, i), ap, su, phi, i);
    r0 += std::abs(res(i));
  }
  // Pivots of the symmetric incomplete factor from the south and west couplings, floored.
  for (int i = 1; i <= n; ++i) {
    const Five f = five(c, acoef, i);
    d(i) = 1.0f / std::max(ap(i) - f.a4 * f.a4 * d(f.w) - f.a3 * f.a3 * d(f.s), 0.001f);
  }
  if (niter < 1) return;
  for (int i = 1; i <= n; ++i) p(i) = 0.0f;

  real s0 = 1e20f;
  for (int count = 1;; ++count) {
    ic_solve(c, acoef, d, res, z, 0.0f);
    real sigma = 0.0f;
    for (int i = 1; i <= n; ++i) sigma += res(i) * z(i);
    const real beta = sigma / std::max(s0, 1e-10f);
    for (int i = 1; i <= n; ++i) p(i) = beta * p(i) + z(i);
    real tau = 0.0f;
    for (int i = 1; i <= n; ++i) {
      z(i) = product(five(c, acoef, i), ap, p, i);
      tau += p(i) * z(i);
    }
    const real alpha = sigma / std::max(tau, 1e-10f);
    real rn = 0.0f;
    for (int i = 1; i <= n; ++i) {
      phi(i) += alpha * p(i);
      res(i) -= alpha * z(i);
      rn += std::abs(res(i));
    }
    const real q = rn / std::max(r0, 1e-10f);
    if (count > niter / 2 && q < 0.001f) return;
    if (q > 10.0f) {
      solv.status = 0;
      return;
    }
    if (count >= niter) return;
    s0 = sigma;
  }
}

void solv_iccgstab(const SolvConn& c, int niter, View2<const real> acoef, View1<const real> ap,
                   View1<const real> su, View1<real> phi) {
  const int n = c.ncells;
  if (n < 1) return;
  reserve_zero_ghosts(c, 7);
  View1<real> d = solv_work_vec(1), res = solv_work_vec(2), rt = solv_work_vec(3), p = solv_work_vec(4),
              u = solv_work_vec(5), v = solv_work_vec(6), z = solv_work_vec(7);

  // Pivots without a floor; a vanishing one fails the solve before phi is touched.
  for (int i = 1; i <= n; ++i) {
    const Five f = five(c, acoef, i);
    const real piv = ap(i) - f.a4 * f.a4 * d(f.w) - f.a3 * f.a3 * d(f.s);
    d(i) = 1.0f / piv + 1e-20f;
    if (piv == 0.0f || !std::isfinite(d(i))) {
      solv.status = 0;
      return;
    }
  }
  real r0 = 0.0f;
  for (int i = 1; i <= n; ++i) {
    res(i) = residual(five(c, acoef, i), ap, su, phi, i);
    rt(i) = res(i);
    p(i) = u(i) = v(i) = z(i) = 0.0f;
    r0 += std::abs(res(i));
  }
  r0 = std::max(r0, 1e-10f);
  if (niter < 1) return;

  real omega = 1.0f, rho_old = 1.0f, alpha = 1.0f;
  for (int count = 0; count < niter;) {
    real rho = 0.0f;
    for (int i = 1; i <= n; ++i) rho += res(i) * rt(i);
    const real beta = rho * alpha / (omega * rho_old + 1e-20f);
    rho_old = rho;
    for (int i = 1; i <= n; ++i) p(i) = res(i) + beta * (p(i) - omega * u(i));

    ic_solve(c, acoef, d, p, z, 1e-20f);
    real urt = 0.0f;
    for (int i = 1; i <= n; ++i) {
      u(i) = product(five(c, acoef, i), ap, z, i);
      urt += u(i) * rt(i);
    }
    alpha = rho / (urt + 1e-20f);
    for (int i = 1; i <= n; ++i) {
      phi(i) += alpha * z(i);
      res(i) -= alpha * u(i);
    }

    ic_solve(c, acoef, d, res, z, 1e-20f);
    real vr = 0.0f, vv = 0.0f;
    for (int i = 1; i <= n; ++i) {
      v(i) = product(five(c, acoef, i), ap, z, i);
      vr += v(i) * res(i);
      vv += v(i) * v(i);
    }
    omega = vr / (vv + 1e-20f);
    real rn = 0.0f;
    for (int i = 1; i <= n; ++i) {
      phi(i) += omega * z(i);
      res(i) -= omega * v(i);
      rn += std::abs(res(i));
    }
    if (rn / r0 < 0.001f) return;
    ++count;
  }
}

}  // namespace tav
