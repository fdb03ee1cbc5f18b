// Krylov solvers of the cell-centred system, right-preconditioned by the ILUTP factor, which is
// reused across solves of the same equation while it serves (see solv.hpp). Products with the
// matrix come from the face coefficients directly; ghost neighbours enter only the residual,
// through phi, and the work vectors that the products read keep zero ghost entries.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "numerics/solv.hpp"
#include "numerics/vec_kernels.hpp"

namespace tav {

namespace {

constexpr int kKrylovDim = 3;  // GMRES basis size before a restart
static_assert(kSolvGmresVectors == 2 * kKrylovDim + 1);

// Makes the preconditioner of the solve ready: the kept factor of the equation under way while
// it is valid for the present wet flags (unless renew), else the factorisation set up for this
// connectivity and the system factorised. True when it was factorised.
bool factorise(const SolvConn& c, View2<const real> acoef, View1<const real> ap, bool renew = false) {
  SolverWork& wk = solv.work;
  if (wk.pattern_cells != c.ncells) solv_factor_setup(c);
  const int e = wk.eq;
  solv_factor_hold(e);
  SolverWork::KeptFactor* k = e > 0 ? &wk.kept[static_cast<std::size_t>(e)] : nullptr;
  if (k != nullptr && !renew && k->valid && k->wet_gen == wk.wet_gen) return false;
  const auto t0 = std::chrono::steady_clock::now();
  solv_ilutp(c, acoef, ap);
  if (k != nullptr) {
    k->valid = true;
    k->wet_gen = wk.wet_gen;
    k->iter_fresh = -1;  // set by the first solve with it
  }
  wk.time_factor += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return true;
}

// Records the iterations of a solve with the kept factor of the equation under way: the first
// solve with a fresh factor sets the count the later ones are held to. True when a reused factor
// needed more than that count and one more.
bool factor_tired(int iter) {
  SolverWork& wk = solv.work;
  if (wk.eq <= 0) return false;
  SolverWork::KeptFactor& k = wk.kept[static_cast<std::size_t>(wk.eq)];
  if (k.iter_fresh < 0) {
    k.iter_fresh = iter;
    return false;
  }
  return iter > k.iter_fresh + 1;
}

// r(i) = su(i) - aP(i) phi(i) + sum of acoef(k,i) phi(nb), ghost values included.
template <int NF = 0>
inline real residual(const SolvConn& c, View2<const real> acoef, View1<const real> ap, View1<const real> su,
                     View1<const real> phi, int i) {
  return su(i) - ap(i) * phi(i) + solv_nb_sum<NF>(c, acoef, phi, i);
}

// (A x)(i) = aP(i) x(i) - sum of acoef(k,i) x(nb); x must have zero ghost entries.
template <int NF = 0>
inline real product(const SolvConn& c, View2<const real> acoef, View1<const real> ap, View1<const real> x, int i) {
  return ap(i) * x(i) - solv_nb_sum<NF>(c, acoef, x, i);
}

// Zeroes a work vector over all of its nd entries.
void zero(View1<real> x) { std::fill(x.data(), x.data() + x.size(), 0.0f); }

// phi(i) += y(l) z_l(i) for l = 1..nj in order of l, skipping a zero y(l), as nj calls of
// vec_axpy would, in one pass over the cells.
template <int M>
void add_terms(int n, const real* c, const real* const* z, real* phi) {
  for (int i = 0; i < n; ++i) {
    real p = phi[i];
    for (int m = 0; m < M; ++m) p = p + c[m] * z[m][i];
    phi[i] = p;
  }
}

void add_correction(int n, int nj, const real* y, const std::array<View1<real>, kKrylovDim + 1>& zb,
                    View1<real> phi) {
  real c[kKrylovDim] = {};
  const real* z[kKrylovDim] = {};
  int m = 0;
  for (int l = 1; l <= nj; ++l) {
    if (y[l] == 0.0f) continue;
    const View1<real>& zl = zb[static_cast<std::size_t>(l)];
    detail::check_index(1, n, zl.lbound(), zl.ubound());
    c[m] = y[l];
    z[m++] = &zl(1);
  }
  detail::check_index(1, n, phi.lbound(), phi.ubound());
  real* const ph = &phi(1);
  static_assert(kKrylovDim == 3);
  switch (m) {
    case 1: add_terms<1>(n, c, z, ph); break;
    case 2: add_terms<2>(n, c, z, ph); break;
    case 3: add_terms<3>(n, c, z, ph); break;
    default: break;
  }
}

// The restart cycles of GMRES with a factor made ready (fresh: made by this call); NF the face
// count of every cell, or 0.
template <int NF>
void gmres_cycles(const SolvConn& c, int niter, View2<const real> acoef, View1<const real> ap, View1<const real> su,
                  View1<real> phi, bool fresh) {
  const int n = c.ncells;

  // The basis V(1..4) and its preconditioned vectors Z(1..3): the correction of a cycle is the
  // combination of the Z already formed for the Arnoldi products, so it needs no substitution of
  // its own. The products read Z across ghost faces: their ghost entries stay zero.
  solv_work_reserve(c.ncellsD, kSolvGmresVectors);
  std::array<View1<real>, kKrylovDim + 2> vb;  // vb[1..4] the basis
  std::array<View1<real>, kKrylovDim + 1> zb;  // zb[1..3] the preconditioned basis
  for (int j = 1; j <= kKrylovDim + 1; ++j) vb[static_cast<std::size_t>(j)] = solv_work_vec(j);
  for (int j = 1; j <= kKrylovDim; ++j) {
    View1<real> z = solv_work_vec(kKrylovDim + 1 + j);
    for (int i = n + 1; i <= c.ncellsD; ++i) z(i) = 0.0f;
    zb[static_cast<std::size_t>(j)] = z;
  }
  auto V = [&](int j) { return vb[static_cast<std::size_t>(j)]; };
  auto Z = [&](int j) { return zb[static_cast<std::size_t>(j)]; };

  // Hessenberg matrix h(1..4, 1..3), rotations and right-hand side, 1-based.
  real h[kKrylovDim + 2][kKrylovDim + 1] = {};
  real cs[kKrylovDim + 1] = {}, sn[kKrylovDim + 1] = {};
  real g[kKrylovDim + 2] = {}, y[kKrylovDim + 1] = {};
  real eps = 0.0f;

  // The passes over the vectors are fused where one loop can produce a vector and reduce it:
  // the residual with its sum of squares, the product with its first Gram-Schmidt dot, each
  // Gram-Schmidt update with the next dot or the final sum of squares. The normalisation of a
  // new basis vector waits for the substitution that reads it next (none after the last step
  // of a cycle). Every value and sum is formed in the same order as by the separate vector
  // kernels.
  SolverWork& wk = solv.work;
  bool given = wk.res_ready;  // V(1) holds the residual of phi at the call
  wk.res_ready = false;
  // On a grid of four-face cells the residual and the products address the neighbours by the
  // offsets of the face runs, then reduce in a second pass over the vector they wrote: the same
  // values and sums, in the same order, as the fused passes.
  const Array1<int>& runs = solv_face_runs(c);
  const bool by_runs = NF == 4 && runs(1) != 0 && !wk.runs_off;
  int since = 0;  // restart cycles since the factor was made
  for (int its = 0;;) {
    View1<real> v1 = V(1);
    if (!given && by_runs)
      solv_for_face_runs(runs, [&](int i, const int* o) {
        v1(i) = su(i) - ap(i) * phi(i) + solv_nb_sum_runs(acoef, phi, i, o);
      });
    const real ss = given || by_runs ? vec_sumsq(n, v1) : vec_blocked_sum<7>(n, [&](int i) {
      const real r = residual<NF>(c, acoef, ap, su, phi, i);
      v1(i) = r;
      return r * r;
    });
    given = false;
    const real beta = std::sqrt(ss + 1e-15f);
    // The tolerance is fixed by the first residual of the call.
    if (its == 0) eps = 0.001f * beta;
    real scale = 1.0f / (beta + 1e-15f);  // of V(j), applied by its substitution
    g[1] = beta;

    int j = 0;
    real rho = 0.0f;
    do {
      ++j;
      View1<real> vn = V(j + 1), w = Z(j);
      solv_lusol_scaled(n, scale, V(j), w);
      // Modified Gram-Schmidt against the basis so far.
      View1<const real> vf = V(1);
      if (by_runs) {
        View1<const real> wc = w;
        solv_for_face_runs(runs, [&](int i, const int* o) { vn(i) = ap(i) * wc(i) - solv_nb_sum_runs(acoef, wc, i, o); });
        h[1][j] = vec_dot(n, vf, vn);
      } else {
        h[1][j] = vec_blocked_sum<5>(n, [&](int i) {
          const real p = product<NF>(c, acoef, ap, w, i);
          vn(i) = p;
          return vf(i) * p;
        });
      }
      for (int l = 1; l < j; ++l) h[l + 1][j] = vec_axpy_dot(n, -h[l][j], V(l), vn, V(l + 1));
      const real t = std::sqrt(vec_axpy_sumsq(n, -h[j][j], V(j), vn) + 1e-15f);
      h[j + 1][j] = t;
      scale = 1.0f / std::max(t, 1e-15f);
      // Earlier Givens rotations on the new column, then the one that clears h(j+1,j).
      for (int l = 1; l < j; ++l) {
        const real hl = cs[l] * h[l][j] + sn[l] * h[l + 1][j];
        h[l + 1][j] = -sn[l] * h[l][j] + cs[l] * h[l + 1][j];
        h[l][j] = hl;
      }
      real gam = std::sqrt(h[j][j] * h[j][j] + h[j + 1][j] * h[j + 1][j]);
      if (gam == 0.0f) gam = 1e-15f;
      cs[j] = h[j][j] / gam;
      sn[j] = h[j + 1][j] / gam;
      g[j + 1] = -sn[j] * g[j];
      g[j] = cs[j] * g[j];
      h[j][j] = cs[j] * h[j][j] + sn[j] * h[j + 1][j];
      rho = std::abs(g[j + 1]);
    } while (j < kKrylovDim && rho > eps);

    // Least-squares coefficients from the triangle, then the correction sum of y(l) Z(l).
    const int nj = j;
    y[nj] = g[nj] / h[nj][nj];
    for (int l = nj - 1; l >= 1; --l) {
      real s = g[l];
      for (int q = l + 1; q <= nj; ++q) s -= h[l][q] * y[q];
      y[l] = s / h[l][l];
    }
    // One pass; terms added in order of l, a zero coefficient skipped, as by vec_axpy. The
    // vectors with a nonzero coefficient are picked once, so the pass itself has no branch.
    add_correction(n, nj, y, zb, phi);

    ++its;
    ++since;
    const bool done = rho <= eps || its >= niter;
    // A reused factor that needs more restart cycles than its first solve is renewed: the cycles
    // left run with a factor of the present matrix, which the next solves reuse.
    if (fresh) {
      if (done) factor_tired(since);
    } else if (!done && factor_tired(since)) {
      factorise(c, acoef, ap, true);
      fresh = true;
      since = 0;
    }
    if (done) break;
  }
}

}  // namespace

void solv_gmres(const SolvConn& c, int niter, View2<const real> acoef, View1<const real> ap, View1<const real> su,
                View1<real> phi) {
  if (c.ncells < 1) return;
  const bool fresh = factorise(c, acoef, ap);
  if (niter < 1) return;
  solv_face_count_dispatch(solv.work.nf_uniform, [&](auto nfc) { gmres_cycles<decltype(nfc)::value>(c, niter, acoef, ap, su, phi, fresh); });
}

void solv_bicgstab(const SolvConn& c, int niter, View2<const real> acoef, View1<const real> ap,
                   View1<const real> su, View1<real> phi) {
  const int n = c.ncells;
  if (n < 1) return;
  solv_work_reserve(c.ncellsD, 6);
  View1<real> r = solv_work_vec(1), rt = solv_work_vec(2), p = solv_work_vec(3), v = solv_work_vec(4),
              t = solv_work_vec(5), y = solv_work_vec(6);

  // Start residual; the 1e-15 keeps its norm off exact zero when phi already solves the system.
  real r0 = 0.0f;
  for (int i = 1; i <= n; ++i) {
    real s = 0.0f;
    for (int k = 1; k <= c.ncface(i); ++k) s += acoef(k, i) * phi(c.cell2cell(k, i));
    r(i) = su(i) + 1e-15f - ap(i) * phi(i) + s;
    rt(i) = r(i);
    p(i) = v(i) = t(i) = 0.0f;
    r0 += std::abs(r(i));
  }
  const bool fresh = factorise(c, acoef, ap);
  zero(y);
  if (niter < 1) return;
  // Iterations done, recorded for the kept factor on every return below.
  int done = 0;
  struct Note {
    bool fresh;
    int& done;
    ~Note() {
      if (factor_tired(done) && !fresh) solv.work.kept[static_cast<std::size_t>(solv.work.eq)].valid = false;
    }
  } note{fresh, done};

  real rho_old = 1.0f, alpha = 1.0f, omega = 1.0f;
  real rnorm = r0;
  for (int it = 1; it <= niter; ++it) {
    done = it;
    const real rho = vec_dot(n, rt, r);
    const real beta = alpha * rho / (rho_old * omega + 1e-15f);
    rho_old = rho;
    for (int i = 1; i <= n; ++i) p(i) = beta * (p(i) - omega * v(i)) + r(i);

    solv_lusol(n, p, y);
    real rtv = 0.0f;
    for (int i = 1; i <= n; ++i) {
      v(i) = product(c, acoef, ap, y, i);
      rtv += rt(i) * v(i);
    }
    alpha = rho / rtv;
    // Breakdown: the shadow residual is orthogonal to the search direction. Stop with the last
    // iterate; it counts as a failure unless it already meets the tolerance.
    if (rtv == 0.0f || !std::isfinite(rtv) || !std::isfinite(alpha)) {
      if (!(rnorm == 0.0f || rnorm < 0.001f * r0)) solv.status = 0;
      return;
    }
    for (int i = 1; i <= n; ++i) {
      phi(i) += alpha * y(i);
      r(i) -= alpha * v(i);
    }

    solv_lusol(n, r, y);
    real tr = 0.0f, tt = 0.0f;
    for (int i = 1; i <= n; ++i) {
      t(i) = product(c, acoef, ap, y, i);
      tr += t(i) * r(i);
      tt += t(i) * t(i);
    }
    omega = tr / std::max(tt, 1e-15f);
    rnorm = 0.0f;
    for (int i = 1; i <= n; ++i) {
      phi(i) += omega * y(i);
      r(i) -= omega * t(i);
      rnorm += std::abs(r(i));
    }
    if (rnorm / r0 < 0.001f) return;
  }
}

}  // namespace tav
