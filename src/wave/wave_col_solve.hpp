// Solvers of the five-band system of one wet segment of a column, for one frequency: the
// point-iterative Gauss-Seidel solvers GSR (isolv 0) and GSM (isolv 2) and the line-relaxation
// solver ADI (isolv 1). The system (slot 1 the diagonal, 2 and 3 the rows below and above, 4 and
// 5 the bins below and above; unknowns numbered bin fastest, then row) is read from the wave
// model's system storage; on success the solution goes into the action of the segment's rows.
#pragma once

#include "base/array.hpp"
#include "base/types.hpp"
#include "wave/wave_col_vars.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

// Views of one segment's system: coefficients and unknown numbers (slot 1..5, unknown), the
// right-hand side and the iterate.
struct WaveSystemView {
  View2<const real> amat;
  View2<const int> aidx;
  View1<const real> rhs;
  View1<real> x;
  View1<int> mask;  // work of the relaxation sweeps, one entry per unknown
};

// Outcome of a solve: status 0 converged (or nothing to iterate), 1 a diagonal slot that does not
// name its own unknown, 2 no convergence; the iterations made and the last relative change.
struct WaveSolveResult {
  int status = 0;
  int iters = 0;
  real change = 0;
};

enum class WaveGsKind { kGsr, kGsm };

// Tolerance and iteration limit of a solver on a grid of the given spacing [m]: fine grids
// (0.5 m or less) iterate to 1e-6, coarser ones to 1e-3.
struct WaveSolveLimits {
  real tol;
  int limit;
};
WaveSolveLimits wave_gs_limits(real cell_size);
WaveSolveLimits wave_adi_limits(real cell_size);

// Gauss-Seidel sweeps of n unknowns (rows of nb, bins fastest) from the start b/diag, in place in
// sys.x, in the order of the unknowns' numbers. Neighbour values of 1e-18 or less count as 0 (the
// action is never negative), and a running neighbour sum above 100 is dropped before the next
// term (guards a coupling that would swamp the diagonal).
WaveSolveResult wave_gs_kernel(WaveGsKind kind, const WaveSystemView& sys, int n, int nb, WaveSolveLimits lim);

// Line relaxation of the segment's nr rows x nb bins: tridiagonal sweeps along the bins, row by
// row, then along the rows, bin by bin. Leaves the iterate in the work grid adi_x.
WaveSolveResult wave_adi_kernel(const WaveSystemView& sys, int nr, int nb, WaveSolveLimits lim,
                                WaveColVars::Work& w);

// Stores unknowns 1..nr*nb into act(r1 .. r1+nr-1, bin1 .. bin1+nb-1), bins fastest; a value
// above 5000 (a runaway iterate) is stored as 0 and also reset in x.
void wave_store_solution(View1<real> x, int r1, int nr, int bin1, int nb, View2<real> act);

// The system storage of a column and the action the solution goes into, bound once per column:
// coefficients and unknown numbers (slot, unknown), right-hand side, iterate, action (row, bin);
// the bins bin1..ndir and the grid spacing [m] that sets the tolerances.
struct WaveColSystem {
  View2<real> amat;
  View2<int> aidx;
  View1<real> rhs, x;
  View2<real> act;
  int bin1 = 1, ndir = 0;
  real cell_size = 0.0f;
  View1<int> mask;  // work of the relaxation sweeps
};
WaveColSystem wave_col_system();


// Solves the segment r1..r2 of column `col` (the column only names the console line of a failure)
// of n unknowns with the solver `which`; returns the status. On failure the console gets
// "GSR TYPE 1:"/"GSR TYPE 2:" (GSM and "ADI TYPE 2" alike) and the action of the segment is left
// as it was. The ADI solver works in `w`, sized by wave_col_alloc.
int wave_col_solve(WaveColSolver which, const WaveColSystem& sys, WaveColVars::Work& w, int col, int r1, int r2, int n);

// The solvers on the wave model's system storage.
int wave_solve_gsr(int col, int r1, int r2, int n);
int wave_solve_gsm(int col, int r1, int r2, int n);
int wave_adi_solve(int col, int r1, int r2, int n);

}  // namespace tav
