// Settings of the sparse linear solvers behind the common solve entry: the solver index and its
// name table, the per-equation relaxation factors and iteration limits, and the iteration limits
// that each solver takes by default. Equation indices: 1 pressure correction, 2 u-momentum,
// 3 v-momentum, 4 sediment concentration, 5 salinity.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Solver indices.
enum SolverType : int {
  kSolvAdi = 0,
  kSolvGaussSeidel = 1,
  kSolvGaussSeidelSor = 2,
  kSolvBicgstab = 3,
  kSolvGmres = 4,
  kSolvHybrid = 5,
  kSolvSip = 6,
  kSolvIccg = 7,
  kSolvIccgstab = 8,
};
constexpr int kSolvNumTypes = 9;
constexpr int kSolvNumEq = 5;

// Storage of the solvers, made by the first solve and kept for the whole run so that no solve
// allocates: the relaxed diagonal of the solve entry, a pool of work vectors, the entry count and
// column numbering of the active-cell matrix, and the incomplete LU factor; the row buffers of a
// factorisation live only while it runs.
struct SolverWork {
  Array1<real> ap;   // relaxed diagonal of the system being solved, ncells entries
  Array2<real> vec;  // work vectors (ncellsD, up to 7): Krylov basis, residuals, stencil factors

  // The matrix of the current system is not stored: the factorisation reads each row from the
  // face coefficients as it reaches it. Row i holds its active neighbours left of the diagonal
  // in increasing column, the diagonal, then those right of it (solv_row_faces); a neighbour
  // met across two faces counts once, through the first. A factorisation that pivots renumbers
  // the columns, and the next one reads the matrix so: colmap(j) is the column of cell j, no
  // storage while no factorisation has pivoted (every cell its own column).
  int nnz = 0;              // entries of the pattern, counted by solv_factor_setup (0: not set up)
  int pattern_cells = -1;   // active cells of the connectivity set up for; -1 none
  Array1<int> colmap;       // column of each cell, ncells entries once a factorisation pivoted
  Array1<int> rowface;      // faces of the row being read (0 the diagonal), faces per cell + 1

  // The row storage of the incomplete factor, made only by factorisations that the streams below
  // cannot take directly (and by the plain form): modified sparse-row storage, alu(i) the inverse
  // pivot of row i, jlu(i) the first position of row i (jlu(1) = ncells + 2); in positions
  // jlu(i)..jlu(i+1)-1 the strict lower part (unit diagonal not stored), then from ju(i) the
  // strict upper part.
  Array1<real> alu;         // inverse pivots, then entry values; grows when the fill needs it
  Array1<int> jlu;          // row pointers, then entry columns; same length as alu
  Array1<int> ju;           // first upper entry of each row, ncells entries
  // The factor laid out for the substitutions: the lower entries of rows 1..n one after the
  // other, the upper entries of rows n..1, each entry a value and its column as an offset from
  // its row, so that each substitution reads one stream front to back and neither reads the
  // other's half nor row pointers. The lower entries of a row by increasing column, the upper
  // ones by decreasing column. The factorisation writes its rows straight into the streams when
  // it does not pivot, every offset fits 16 bits and every row count 8 bits; otherwise it makes
  // the factor in alu, jlu, ju and lays the streams out from there when they can hold it (ok),
  // else the substitutions read that row storage. The substitutions read the values through
  // the runs below, which carry the offsets and entry counts; the per-entry offsets and per-row
  // counts serve the factorisation alone and are released after it (with the row buffers).
  struct LuStreams {
    Array1<real> lval, uval;        // lower and upper entry values, capacity at least the count
    Array1<std::int16_t> loff, uoff;  // column minus row of each entry, while factorising
    Array1<std::uint8_t> nl, nu;    // lower and upper entries of each row, ncells entries, idem
    Array1<real> dinv;              // inverse pivot of each row, ncells entries
    // Runs of consecutive rows whose entries sit at the same offsets in the same order (the rows
    // of a regular block of cells), for substitutions that keep the offsets of a run at hand in
    // place of reading one per entry: each run a record (first row, rows, entries per row, then
    // those offsets), the records one after the other; the lower runs by increasing row, the
    // upper runs from row n down, as the sweeps meet them.
    Array1<int> lruns, uruns;
    bool ok = false;                // the streams hold the factor
  };
  LuStreams lu;
  // Storage of a factorisation under way, made by it and released after it.
  Array1<real> row_val;     // factorisation row buffer, ncells + 1 entries
  Array1<int> row_col;      // its columns (1..n) and column markers (n+1..2n)
  Array1<int> perm;         // column permutation (1..n) and its inverse (n+1..2n), row storage
  Array1<int> upos;         // first upper entry of each row in the streams while they are made
  // Factorisations go to the row storage and lay the streams out from it, as they do when the
  // streams cannot take the rows directly (the plain form, for tests and benches).
  bool factor_plain = false;

  // Factors kept between solves, one per equation (1..5), so that a factor serves further outer
  // iterations and steps while its equation's matrix changes little. The factor of the equation
  // being solved sits in alu, jlu, ju and lu; kept(e) holds equation e's factor while another is
  // there, and the held equation's entry the spare storage. A kept factor is valid for the wet
  // flags of its factorisation and counts the Krylov iterations its first solve took.
  struct KeptFactor {
    Array1<real> alu;
    Array1<int> jlu, ju;
    LuStreams lu;
    bool valid = false;   // a factor of this equation's matrix is stored
    int wet_gen = 0;      // wet-flag generation it was factorised for
    int iter_fresh = 0;   // iterations of the first solve with it
  };
  std::array<KeptFactor, kSolvNumEq + 1> kept;  // entry 0 unused
  int eq = 0;            // equation of the solve under way; 0: the factor serves one call alone
  int held = 0;          // equation whose factor sits in alu, jlu, ju; 0: none
  int wet_gen = 0;       // changes of the wet cells seen by the solve entry
  bool res_ready = false;  // work vector 1 holds the residual of phi, left by the solve entry
  int nf_uniform = 0;      // faces of every cell of the pattern's grid (solv_uniform_faces)
  // Runs of cells with equal neighbour offsets (solv_face_runs) and the active and ghost cell
  // counts of the connectivity they were found for (-1: none yet).
  Array1<int> face_runs;
  int face_runs_cells = -1, face_runs_cellsD = -1;
  bool runs_off = false;  // the passes over the cells ignore the runs (their plain form, for tests)
  Array1<std::uint8_t> wet_seen;  // wet (1) or dry (0) cells of the last solve, ncells entries

  // Time spent since the set-up, for the run's timing reports [s]: in the solve entry (the
  // factorisations included) and in the factorisations alone.
  double time_solve = 0.0, time_factor = 0.0;
};

struct SolverVars {
  int type = kSolvGmres;                          // matrix solver index 0..8 (card MATRIX_SOLVER)
  std::array<std::string, kSolvNumTypes> names;   // solver names by index
  Array1<real> relax = Array1<real>(kSolvNumEq);  // under-relaxation of each equation [-]
  Array1<int> maxit = Array1<int>(kSolvNumEq);    // iteration limit of each equation
  // Limits given by cards (0: none); after the flow set-up, the base limits the solve restores.
  Array1<int> maxit0 = Array1<int>(kSolvNumEq);
  // Largest normalised start residual, in every cell, of a system of equation e (1..5) that the
  // solve entry leaves as it is (0, the default: every system is solved) [-].
  std::array<real, kSolvNumEq + 1> res_skip{};
  real sor_relax = 1.8f;  // over-relaxation factor of the SOR solver [-]
  real tol_min = 0.01f;   // tolerance of the common solve entry [-]
  int status = 1;         // 0 failure, 1 normal, 2 converged, 3 ended unconverged
  int lfil = 8;           // fill-in per row of the incomplete factorisation
  real droptol = 0.001f;  // drop tolerance of the incomplete factorisation [-]
  real permtol = 0.5f;    // pivoting tolerance of the incomplete factorisation [-]
  SolverWork work;        // storage of the solvers (solv_init)
  // The report of a failed solve at cell i of equation ieq; null: the header of diag_solver_fail
  // alone. The run points it at the full report of the flow, sediment and wave state.
  void (*fail_report)(int i, int ieq) = nullptr;
};
extern SolverVars solv;

// Solver defaults: GMRES, the name table, the factorisation parameters and a normal status.
// The relaxation factors and iteration limits are hydrodynamic settings (flow_default).
void solv_default();

// Index of a solver name ("ADI", "GAUSS-SEIDEL", ..., "ICCGSTAB"), compared exactly after
// trailing blanks are removed; -1 when the name is none of them.
int solv_type_from_name(std::string_view name);

// True when the index names a solver that actually solves (ADI is a name without a solver).
bool solv_type_solves(int type);

// Default iteration limits of a solver for equations 1..5 (entry 0 unused); false, leaving the
// limits untouched, for an index outside 0..8.
bool solv_maxit_defaults(int type, std::array<int, kSolvNumEq + 1>& limits);

// Default number of outer iterations of the implicit flow step for a solver on a grid of ncells
// active cells; 0 when the solver has none (ADI, or an index outside 0..8).
int solv_outer_iter_default(int type, int ncells);

}  // namespace tav
