// Set-up of the solver storage and the common solve entry of every implicit equation.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>

#include "common/diag.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/diag_solver_fail.hpp"
#include "numerics/solv.hpp"
#include "numerics/vec_kernels.hpp"

namespace tav {

namespace {

bool is_stencil(int type) { return type == kSolvSip || type == kSolvIccg || type == kSolvIccgstab; }

// True when every active cell has four faces in the Cartesian order that the stencil solvers
// rely on: the north and east neighbours after the cell, the south and west ones before it, each
// either active or a ghost.
bool five_point_order(const SolvConn& c) {
  for (int i = 1; i <= c.ncells; ++i) {
    if (c.ncface(i) != 4) return false;
    for (int k = 1; k <= 4; ++k) {
      const int j = c.cell2cell(k, i);
      if (j < 1 || j > c.ncellsD || j == i) return false;
      const bool ghost = j > c.ncells;
      if (!ghost && (k <= 2) != (j > i)) return false;
    }
  }
  return true;
}

}  // namespace

void solv_fit_grid() {
  const int t = solv.type;
  if (!is_stencil(t)) return;
  const bool poly = grid.ncellpoly > 0, joint = grid.ncelljoint > 0;
  if (!poly && !joint && five_point_order(solv_conn())) return;
  // SIP and ICCG give way to GMRES beside refinement junctions without a word; every other
  // mismatch is reported.
  if (poly || !joint || t == kSolvIccgstab) {
    const std::string name = solv.names[static_cast<std::size_t>(t)];
    const char* grid_kind = poly    ? "an unstructured grid"
                            : joint ? "a telescoping grid"
                                    : "a grid whose cells are not in the Cartesian order";
    diag_print_warning("Matrix solver " + name + " needs a regular Cartesian grid",
                       "  MATRIX_SOLVER " + name + " on " + grid_kind, "  Using the solver GMRES");
  }
  solv.type = kSolvGmres;
}

void solv_init() {
  solv_fit_grid();
  solv.work = SolverWork();
  // The storage of the solver in force is made by its first solve: the row buffers and the
  // factor of the Krylov solvers, the work vectors of the Krylov and stencil solvers,
  // and the relaxed diagonal. A run whose equations never reach the solve entry (an explicit
  // one) holds none of it.
  switch (solv.type) {
    case kSolvGmres:
      solv.lfil = 8;
      break;
    case kSolvBicgstab:
    case kSolvHybrid:
      solv.lfil = 35;
      break;
    default:
      break;
  }
}

void solv_solve(View2<const real> acoef, View1<real> su, View1<const real> sp, View1<real> res, View1<real> phi,
                int ieq, View1<const int> iwet, View1<real> flow_res) {
  const auto t0 = std::chrono::steady_clock::now();
  const SolvConn c = solv_conn();
  const int n = c.ncells;
  if (solv.work.ap.size() != n) solv.work.ap.resize(n);
  View1<real> ap = solv.work.ap;

  // Under-relaxation: the diagonal grows by 1/alpha and the source carries the difference at the
  // current phi, so a converged solution is unchanged. Then the start residual per cell,
  // normalised by the diagonal; dry cells count as zero. One pass over the cells: a cell's
  // residual needs only its own relaxed diagonal and source. GMRES starts from the same
  // residual, unnormalised, which the pass leaves in its first work vector. On a grid of
  // four-face cells the pass goes by the face runs and sums the squares in a second, short one.
  const real alpha = solv.relax(ieq);
  const bool relaxed = alpha != 1.0f;
  const bool keep = solv.type == kSolvGmres && n > 0;
  View1<real> r0;
  if (keep) {
    solv_work_reserve(c.ncellsD, kSolvGmresVectors);
    r0 = solv_work_vec(1);
  }
  real ss = 0.0f;  // sum of the squared residuals, in the order of vec_sumsq
  real rmax = 0.0f;  // largest |normalised residual|
  // Cell i with nf faces and neighbour sum nb; returns its squared residual.
  auto cell = [&](int i, int nf, real nb, auto keep_c) {
    real s = 0.0f;
    for (int k = 1; k <= nf; ++k) s += acoef(k, i);
    // Division by an alpha of 1 is exact, so the unrelaxed equations skip it.
    ap(i) = relaxed ? (s - sp(i)) / alpha : s - sp(i);
    if (relaxed) su(i) = su(i) + (1.0f - alpha) * ap(i) * phi(i);
    const real r = iwet(i) == 0 ? 0.0f : (su(i) + nb - ap(i) * phi(i)) / ap(i);
    res(i) = r;
    rmax = std::max(rmax, std::fabs(r));
    if constexpr (decltype(keep_c)::value) r0(i) = su(i) - ap(i) * phi(i) + nb;
    return r * r;
  };
  auto pass = [&](auto keep_c) {
    const Array1<int>& runs = solv_face_runs(c);
    if (n > 0 && runs(1) != 0 && !solv.work.runs_off) {
      // Every cell has four faces: the neighbours by the offsets of the runs, then the squares
      // summed from res, whose entries are the residuals r the cells squared. The same values
      // in the same order as the pass below; the largest residual does not depend on the order.
      solv_for_face_runs(runs, [&](int i, const int* o) { cell(i, 4, solv_nb_sum_runs(acoef, phi, i, o), keep_c); });
      ss = vec_sumsq(n, res);
      return;
    }
    ss = vec_blocked_sum<7>(n, [&](int i) { return cell(i, c.ncface(i), solv_nb_sum<0>(c, acoef, phi, i), keep_c); });
  };
  if (keep)
    pass(std::true_type());
  else
    pass(std::false_type());
  const real rnorm = n > 0 ? std::sqrt(ss / static_cast<real>(n)) : 0.0f;
  flow_res(ieq) = rnorm;

  // The Krylov solvers keep a factor per equation, valid while the wet flags stay as they were.
  SolverWork& wk = solv.work;
  wk.eq = ieq;
  // One byte a cell: the solvers tell wet from dry cells alone, so a cell's flag is kept as
  // 1 (wet) or 0, and 2 before the first solve, which no flag equals.
  if (wk.wet_seen.size() != n) {
    wk.wet_seen.resize(n);
    wk.wet_seen.fill(2);
  }
  // Any difference, by one pass without an early exit (vectorised).
  int diff = 0;
  for (int i = 1; i <= n; ++i) diff |= wk.wet_seen(i) ^ static_cast<int>(iwet(i) != 0);
  if (diff != 0) {
    for (int i = 1; i <= n; ++i) wk.wet_seen(i) = static_cast<std::uint8_t>(iwet(i) != 0);
    ++wk.wet_gen;
  }

  solv.status = 1;
  // A system that its start value already solves to the caller's tolerance in every cell (the
  // maximum, not the rms, so that a few cells far from their solution still get one) is left as
  // it is: the correction a solve would make is of the size of that residual. No solver runs.
  const real skip = solv.res_skip[static_cast<std::size_t>(ieq)];
  const bool solved = skip > 0.0f && rmax <= skip && std::isfinite(rnorm);
  const int nit = solv.maxit(ieq);
  if (!solved) {
    switch (solv.type) {
      case kSolvGaussSeidel:
        solv_gs(c, nit, acoef, ap, su, phi);
        break;
      case kSolvGaussSeidelSor:
        if (ieq == 1 && rnorm < 0.001f)
          solv_ssor(c, nit, solv.sor_relax, acoef, ap, su, phi);
        else
          solv_sgs(c, nit, acoef, ap, su, phi);
        break;
      case kSolvBicgstab:
        solv_bicgstab(c, nit, acoef, ap, su, phi);
        break;
      case kSolvGmres:
        solv.work.res_ready = keep;
        solv_gmres(c, nit, acoef, ap, su, phi);
        solv.work.res_ready = false;
        break;
      case kSolvHybrid:
        if (ieq == 1 && rnorm > 1e-4f) {
          solv_bicgstab(c, nit, acoef, ap, su, phi);
        } else {
          // Point sweeps with raised limits: four times the base for the flow equations, three
          // times the velocity limits for sediment and salinity; the base limits come back after.
          Array1<int>& m = solv.maxit;
          const Array1<int>& base = solv.maxit0;
          for (int k = 1; k <= 3; ++k) m(k) = 4 * base(k);
          m(4) = 3 * base(2);
          m(5) = 3 * base(3);
          if (ieq == 1 && rnorm < 0.001f)
            solv_sor(c, m(ieq), solv.sor_relax, acoef, ap, su, phi);
          else
            solv_gs(c, m(ieq), acoef, ap, su, phi);
          for (int k = 1; k <= kSolvNumEq; ++k) m(k) = base(k);
        }
        break;
      case kSolvSip:
        solv_sip(c, nit, acoef, ap, su, phi);
        break;
      case kSolvIccg:
        if (ieq == 1)
          solv_iccg(c, nit, acoef, ap, su, phi);
        else
          solv_sip(c, nit, acoef, ap, su, phi);
        break;
      case kSolvIccgstab:
        if (ieq == 1)
          solv_iccg(c, nit, acoef, ap, su, phi);
        else
          solv_iccgstab(c, nit, acoef, ap, su, phi);
        break;
      default:  // ADI is a name without a solver: phi stays as it is
        break;
    }
  }
  wk.eq = 0;

  // Debug mode: the first non-number in the solution is reported with its cell.
  if (diag.debug_mode) {
    for (int i = 1; i <= n; ++i) {
      if (isnan_r4(phi(i))) {
        console_free("isnan(phi(i))");
        if (solv.fail_report) solv.fail_report(i, ieq);
        else diag_solver_fail(i, ieq);
        solv.status = 0;
        break;
      }
    }
  }
  solv.work.time_solve += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace tav
