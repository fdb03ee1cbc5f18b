// Settings of the sparse linear solvers behind the common solve entry: the solver index and its
// name table, the per-equation relaxation factors and iteration limits, and the iteration limits
// that each solver takes by default. Equation indices: 1 pressure correction, 2 u-momentum,
// 3 v-momentum, 4 sediment concentration, 5 salinity.
#pragma once
#include <array>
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

struct SolverVars {
  int type = kSolvGmres;                          // matrix solver index 0..8 (card MATRIX_SOLVER)
  std::array<std::string, kSolvNumTypes> names;   // solver names by index
  Array1<real> relax = Array1<real>(kSolvNumEq);  // under-relaxation of each equation [-]
  Array1<int> maxit = Array1<int>(kSolvNumEq);    // iteration limit of each equation
  // Limits given by cards (0: none); after the flow set-up, the base limits the solve restores.
  Array1<int> maxit0 = Array1<int>(kSolvNumEq);
  real sor_relax = 1.8f;  // over-relaxation factor of the SOR solver [-]
  real tol_min = 0.01f;   // tolerance of the common solve entry [-]
  int status = 1;         // 0 failure, 1 normal, 2 converged, 3 ended unconverged
  int lfil = 8;           // fill-in per row of the incomplete factorisation
  real droptol = 0.001f;  // drop tolerance of the incomplete factorisation [-]
  real permtol = 0.5f;    // pivoting tolerance of the incomplete factorisation [-]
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
