// Point-iterative solvers: each cell update takes its neighbours' current values, so cells
// already visited in a sweep contribute their new values. No convergence test, except in
// solv_gs_tol: otherwise the number of sweeps is the limit. Ghost entries of phi are read, never
// written.
#include "numerics/solv.hpp"

#include <algorithm>
#include <cmath>

namespace tav {

namespace {

// Neighbour sum of cell i in face order, with the current values of phi.
inline real nbr_sum(const SolvConn& c, View2<const real> acoef, View1<const real> phi, int i) {
  real s = 0.0f;
  const int nf = c.ncface(i);
  for (int k = 1; k <= nf; ++k) s += acoef(k, i) * phi(c.cell2cell(k, i));
  return s;
}

// One Gauss-Seidel sweep over the cells first..last in steps of step (+1 forward, -1 backward).
void sweep_gs(const SolvConn& c, View2<const real> acoef, View1<const real> ap, View1<const real> su,
              View1<real> phi, int first, int last, int step) {
  for (int i = first; i != last + step; i += step) phi(i) = (nbr_sum(c, acoef, phi, i) + su(i)) / ap(i);
}

// One forward Gauss-Seidel sweep that tells whether every change stayed within tol + rel |phi|,
// and the largest change.
bool sweep_gs_within(const SolvConn& c, View2<const real> acoef, View1<const real> ap, View1<const real> su,
                     View1<real> phi, real tol, real rel, real& change) {
  bool within = true;
  real big = 0.0f;
  for (int i = 1; i <= c.ncells; ++i) {
    const real p = (nbr_sum(c, acoef, phi, i) + su(i)) / ap(i);
    const real d = std::fabs(p - phi(i));
    within = within && d <= tol + rel * std::fabs(p);
    big = std::max(big, d);
    phi(i) = p;
  }
  change = big;
  return within;
}

// One over-relaxed sweep.
void sweep_sor(const SolvConn& c, real omega, View2<const real> acoef, View1<const real> ap, View1<const real> su,
               View1<real> phi, int first, int last, int step) {
  const real keep = 1.0f - omega;
  for (int i = first; i != last + step; i += step)
    phi(i) = keep * phi(i) + omega * (nbr_sum(c, acoef, phi, i) + su(i)) / ap(i);
}

}  // namespace

void solv_gs(const SolvConn& c, int niter, View2<const real> acoef, View1<const real> ap, View1<const real> su,
             View1<real> phi) {
  if (c.ncells < 1) return;
  for (int it = 1; it <= niter; ++it) sweep_gs(c, acoef, ap, su, phi, 1, c.ncells, 1);
}

SolvSweeps solv_gs_tol(const SolvConn& c, int nmin, int nmax, real tol, real rel, View2<const real> acoef,
                       View1<const real> ap, View1<const real> su, View1<real> phi) {
  SolvSweeps r;
  if (c.ncells < 1) {
    r.converged = true;
    return r;
  }
  while (r.sweeps < nmax) {
    ++r.sweeps;
    const bool within = sweep_gs_within(c, acoef, ap, su, phi, tol, rel, r.change);
    if (within && r.sweeps >= nmin) {
      r.converged = true;
      break;
    }
  }
  return r;
}

void solv_sor(const SolvConn& c, int niter, real omega, View2<const real> acoef, View1<const real> ap,
              View1<const real> su, View1<real> phi) {
  if (c.ncells < 1) return;
  for (int it = 1; it <= niter; ++it) sweep_sor(c, omega, acoef, ap, su, phi, 1, c.ncells, 1);
}

void solv_sgs(const SolvConn& c, int niter, View2<const real> acoef, View1<const real> ap, View1<const real> su,
              View1<real> phi) {
  if (c.ncells < 1) return;
  for (int it = 1; it <= niter / 2; ++it) {
    sweep_gs(c, acoef, ap, su, phi, 1, c.ncells, 1);
    sweep_gs(c, acoef, ap, su, phi, c.ncells, 1, -1);
  }
}

void solv_ssor(const SolvConn& c, int niter, real omega, View2<const real> acoef, View1<const real> ap,
               View1<const real> su, View1<real> phi) {
  if (c.ncells < 1) return;
  for (int it = 1; it <= niter / 2; ++it) {
    sweep_sor(c, omega, acoef, ap, su, phi, 1, c.ncells, 1);
    sweep_sor(c, omega, acoef, ap, su, phi, c.ncells, 1, -1);
  }
}

}  // namespace tav
