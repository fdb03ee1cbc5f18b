// The sparse linear solvers of the implicit transport equations and their common solve entry.
//
// Every implicit equation (1 pressure correction, 2 u-momentum, 3 v-momentum, 4 sediment
// concentration of one size class, 5 salinity) is one cell-centred system: for active cells
// i = 1..ncells
//   aP(i) phi(i) = sum over faces k = 1..ncface(i) of acoef(k,i) phi(cell2cell(k,i)) + su(i),
// with aP(i) = sum of acoef(k,i) - sp(i) (the linearised source is su + sp phi). phi has ncellsD
// entries; a neighbour above ncells is a ghost cell whose phi holds a known boundary value, so
// its term is a known source and it is never solved for. The caller guarantees aP(i) != 0.
//
// Every solver takes the same arguments: the connectivity, the iteration limit, acoef, the
// (relaxed) diagonal aP, su and phi; it updates phi(1..ncells) in place and stops at its limit
// without reporting non-convergence: callers judge the result by the residual norms of the
// solve entry. Only the stencil solvers (and a broken-down BiCGSTAB) report a failure, by
// setting solv.status to 0. The solvers share module storage (solv.work) and are not
// re-entrant.
#pragma once
#include <type_traits>

#include "base/array.hpp"
#include "base/types.hpp"
#include "numerics/solver_settings.hpp"

namespace tav {

// Connectivity of the cell-centred system: counts, faces per cell and the cell across each face.
struct SolvConn {
  int ncells = 0;              // active cells: the unknowns
  int ncellsD = 0;             // active plus ghost cells: the length of phi
  View1<const int> ncface;     // faces of each cell
  View2<const int> cell2cell;  // (k,i): cell across face k of cell i
};
// The connectivity of the grid module's grid.
SolvConn solv_conn();

// The number of faces shared by every active cell, 0 when the counts differ (or there are no
// cells): the loops over a cell's faces of a grid of quadrilaterals then have a fixed length.
int solv_uniform_faces(const SolvConn& c);

// Sum of acoef(k,i) x(cell2cell(k,i)) over the faces of cell i, in face order; NF > 0 is the face
// count of every cell known in advance (solv_uniform_faces), 0 reads it per cell.
template <int NF>
inline real solv_nb_sum(const SolvConn& c, View2<const real> acoef, View1<const real> x, int i) {
  const int nf = NF > 0 ? NF : c.ncface(i);
  real s = 0.0f;
  for (int k = 1; k <= nf; ++k) s += acoef(k, i) * x(c.cell2cell(k, i));
  return s;
}

// Runs of consecutive active cells whose four faces lead to neighbours at the same offsets, for a
// grid whose active cells all have four faces (solv_uniform_faces 4): records of six ints (first
// cell, cells, then cell2cell(k,i) - i for k = 1..4), one after the other in cell order, closed by
// a first cell of 0. Every active cell lies in one run: the interior of each row of a regular
// block is one long run, a cell beside a ghost or a refinement junction usually a run of its own.
// Passes over the cells read a run's offsets once and address the neighbours by them, in place
// of reading cell2cell for every face. Found at the first call for a connectivity and kept (in
// solv.work); empty (a lone closing 0) when the cells do not all have four faces.
const Array1<int>& solv_face_runs(const SolvConn& c);

// Sum of acoef(k,i) x(i + o[k-1]) over the four faces of cell i, in face order: solv_nb_sum with
// the neighbours addressed by the offsets of the cell's run, to the same bits.
inline real solv_nb_sum_runs(View2<const real> acoef, View1<const real> x, int i, const int* o) {
  real s = 0.0f;
  s += acoef(1, i) * x(i + o[0]);
  s += acoef(2, i) * x(i + o[1]);
  s += acoef(3, i) * x(i + o[2]);
  s += acoef(4, i) * x(i + o[3]);
  return s;
}

// Calls body(i, o) for every active cell i in increasing order, o the offsets of its run.
template <class Body>
void solv_for_face_runs(const Array1<int>& runs, Body&& body) {
  for (int q = 1; runs(q) != 0; q += 6) {
    const int o[4] = {runs(q + 2), runs(q + 3), runs(q + 4), runs(q + 5)};
    const int i1 = runs(q) + runs(q + 1);
    for (int i = runs(q); i < i1; ++i) body(i, o);
  }
}

// Calls body(std::integral_constant<int, NF>) with NF = 4 when every cell has four faces (nfu,
// from solv_uniform_faces, is 4), else 0.
template <class Body>
void solv_face_count_dispatch(int nfu, Body&& body) {
  if (nfu == 4)
    body(std::integral_constant<int, 4>());
  else
    body(std::integral_constant<int, 0>());
}

// --- Set-up and solve entry -------------------------------------------------------------------

// Replaces a stencil solver (SIP, ICCG, ICCGSTAB) by GMRES when the grid's active cells do not
// all have four faces in the Cartesian numbering (north and east neighbours after the cell, south
// and west before it): silently for SIP and ICCG on a telescoping grid with junction cells,
// otherwise with a warning naming the solver and the grid kind.
void solv_fit_grid();

// Readies the solvers for a run: solv_fit_grid, the fill limit of the solver in force (8 for
// GMRES, 35 for BICGSTAB and HYBRID) and empty storage. Each solver makes its storage at its
// first solve (the factor of the Krylov solvers, the work vectors of the Krylov and stencil
// solvers) and keeps it, so that later solves allocate nothing, until solv_work_release hands
// back what holds nothing between solves; a run that never solves holds none. A factorisation
// alone makes its row buffers and releases them at its end.
void solv_init();

// Under-relaxes the system of equation ieq with solv.relax(ieq) (aP = (sum acoef - sp)/alpha,
// su += (1 - alpha) aP phi), writes the normalised start residual of every active cell into res
// (0 in dry cells) and its rms over all active cells into flow_res(ieq), and hands the system to
// the solver of solv.type with the limit solv.maxit(ieq). solv.status is 1 on return unless a
// solver failed or, in debug mode, phi holds a non-number (then the first such cell is reported).
// A system whose normalised start residual is at most solv.res_skip(ieq) in every cell is
// already solved to that tolerance: phi is left as it is and no solver runs.
void solv_solve(View2<const real> acoef, View1<real> su, View1<const real> sp, View1<real> res, View1<real> phi,
                int ieq, View1<const int> iwet, View1<real> flow_res);

// --- Point-iterative solvers: fixed numbers of sweeps over the cells, any grid ------------------

// niter forward Gauss-Seidel sweeps.
void solv_gs(const SolvConn& c, int niter, View2<const real> acoef, View1<const real> ap, View1<const real> su,
             View1<real> phi);
// Forward Gauss-Seidel sweeps to a tolerance: at least nmin, then until the largest change of
// phi over a sweep is at most tol + rel |phi| (rel covers the rounding of a large phi), at most
// nmax. Returns the sweeps done and the largest change of the last one; converged tells which.
struct SolvSweeps {
  int sweeps = 0;
  real change = 0.0f;  // largest |change| of phi over the last sweep
  bool converged = false;
};
SolvSweeps solv_gs_tol(const SolvConn& c, int nmin, int nmax, real tol, real rel, View2<const real> acoef,
                       View1<const real> ap, View1<const real> su, View1<real> phi);
// niter forward sweeps over-relaxed by omega.
void solv_sor(const SolvConn& c, int niter, real omega, View2<const real> acoef, View1<const real> ap,
              View1<const real> su, View1<real> phi);
// niter/2 double sweeps (forward, then backward); an odd niter loses its last sweep.
void solv_sgs(const SolvConn& c, int niter, View2<const real> acoef, View1<const real> ap, View1<const real> su,
              View1<real> phi);
// niter/2 over-relaxed double sweeps.
void solv_ssor(const SolvConn& c, int niter, real omega, View2<const real> acoef, View1<const real> ap,
               View1<const real> su, View1<real> phi);

// --- The active-cell matrix and the ILUTP preconditioner ---------------------------------------

// The faces behind the entries of row i of the matrix, in the order of its row: the faces of the
// active neighbours left of the diagonal by increasing neighbour, 0 for the diagonal, then those
// right of it; a neighbour across two faces counts once, through the first. Ghost neighbours have
// no entry. Writes faces(1..m) (room for the cell's faces and one) and the number of entries left
// of the diagonal into nlow; returns m.
int solv_row_faces(const SolvConn& c, int i, View1<int> faces, int& nlow);
// Readies the factorisation for the connectivity: counts the matrix entries (the factor storage
// follows at the first factorisation), restores the plain column
// numbering and forgets every kept factor.
void solv_factor_setup(const SolvConn& c);
// Threshold incomplete LU factorisation with column pivoting (Saad 1994, ILUTP) of the matrix of
// the system, aP(i) on the diagonal and -acoef(k,i) in the column of every active neighbour,
// read row by row from the coefficients, with solv.lfil, solv.droptol and solv.permtol; the
// factor storage grows when the fill needs more room. The storage that only the factorisation
// reads (row buffers, stream offsets and counts) is released at its end and its pages returned
// to the system.
void solv_ilutp(const SolvConn& c, View2<const real> acoef, View1<const real> ap);
// Puts the kept factor of equation eq (1..5) into the factor storage (alu, jlu, ju), the one
// held before back into its place; eq 0 leaves the storage to a factor of one call alone. No
// values are copied.
void solv_factor_hold(int eq);
// Forgets every kept factor (a new connectivity, or matrices that changed wholesale).
void solv_factor_forget();
// x = (LU)^-1 y with the stored factor; x and y may be the same vector.
void solv_lusol(int n, View1<const real> y, View1<real> x);
// y = s y, then x = (LU)^-1 y, in one pass of the forward substitution; x and y distinct.
void solv_lusol_scaled(int n, real s, View1<real> y, View1<real> x);
// Reorders a(1..n), with the companion integers ind, so that the ncut entries of largest
// magnitude come first (a partial quicksort; nothing moves when ncut is outside 1..n-1).
void solv_qsplit(View1<real> a, View1<int> ind, int n, int ncut);

// --- Krylov solvers, right-preconditioned by ILUTP -----------------------------------------------
// Called for an equation of the solve entry (solv.work.eq > 0), a solver reuses that equation's
// kept factor while the wet flags stay as they were and its iterations do not grow: GMRES
// refactorises at a restart once it needs more cycles than the factor's first solve took and
// one more; BiCGSTAB marks the factor for renewal at its next call. Called directly (eq 0) they
// factorise on every call.

// Work vectors of GMRES: the basis V(1..4) in vectors 1..4, its preconditioned vectors in 5..7.
constexpr int kSolvGmresVectors = 7;
// Restarted GMRES with a Krylov dimension of 3; niter counts the restart cycles. Stops when the
// residual estimate falls to 0.001 of the first residual of the call.
void solv_gmres(const SolvConn& c, int niter, View2<const real> acoef, View1<const real> ap, View1<const real> su,
                View1<real> phi);
// BiCGSTAB; stops when the 1-norm of the residual falls below 0.001 of its start value. A
// breakdown stops with the last iterate and, unless that already meets the tolerance, sets
// solv.status to 0.
void solv_bicgstab(const SolvConn& c, int niter, View2<const real> acoef, View1<const real> ap, View1<const real> su,
                   View1<real> phi);

// --- Stencil solvers: the five-point system of a Cartesian grid (faces 1 N, 2 E, 3 S, 4 W) -----

// Stone's strongly implicit procedure with partial cancellation 0.92.
void solv_sip(const SolvConn& c, int niter, View2<const real> acoef, View1<const real> ap, View1<const real> su,
              View1<real> phi);
// Conjugate gradients preconditioned by the incomplete Cholesky factor of the five-point matrix.
void solv_iccg(const SolvConn& c, int niter, View2<const real> acoef, View1<const real> ap, View1<const real> su,
               View1<real> phi);
// BiCGSTAB preconditioned by the same incomplete Cholesky diagonal.
void solv_iccgstab(const SolvConn& c, int niter, View2<const real> acoef, View1<const real> ap,
                   View1<const real> su, View1<real> phi);

// --- Work storage shared by the solvers ---------------------------------------------------------

// Makes room for m work vectors of nd entries; the pool is reallocated only when it is too small.
void solv_work_reserve(int nd, int m);
// Work vector j of the pool (entries 1..nd).
View1<real> solv_work_vec(int j);
// Releases the storage that holds nothing from one solve to the next, the work vectors and the
// relaxed diagonal, and hands its pages back to the system; the next solve makes it again. A
// caller whose solves come in bursts (the outer iterations of a flow step) calls it after a
// burst, so that what runs between bursts (output) does not sit on top of it.
void solv_work_release();

}  // namespace tav
