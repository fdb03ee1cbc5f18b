/*
 * Defines the global solver state and turns a solver name into an index and the index into default
 * limits. The name table, the limit table and the outer-iteration switch all go by that index. An
 * unknown name gives -1, which the limit function refuses and the outer-iteration function answers
 * with 0. Of the functions here, only solv_default changes the global state.
 */
#include "numerics/solver_settings.hpp"

#include "base/fixfmt.hpp"

namespace tav {

SolverVars solv;

namespace {
// Position is the solver index, so the order must stay that of SolverType, as in kMaxit.
constexpr std::array<std::string_view, kSolvNumTypes> kNames = {
    "ADI", "GAUSS-SEIDEL", "GAUSS-SEIDEL-SOR", "BICGSTAB", "GMRES", "HYBRID", "SIP", "ICCG", "ICCGSTAB"};

// Iteration limits by solver: pressure correction, velocity (u and v), transport (sediment and
// salinity). Point-iterative solvers need many sweeps, Krylov and stencil solvers few.
struct MaxitRow {
  int p, vel, transport;
};
constexpr std::array<MaxitRow, kSolvNumTypes> kMaxit = {{
    {40, 10, 10},   // ADI
    {100, 30, 15},  // GAUSS-SEIDEL
    {80, 20, 15},   // GAUSS-SEIDEL-SOR
    {15, 5, 5},     // BICGSTAB
    {20, 5, 3},     // GMRES
    {20, 5, 3},     // HYBRID
    {30, 7, 5},     // SIP
    {30, 7, 5},     // ICCG
    {30, 7, 5},     // ICCGSTAB
}};
}  // namespace

void solv_default() {
  solv.type = kSolvGmres;
  for (int i = 0; i < kSolvNumTypes; ++i)
    solv.names[static_cast<std::size_t>(i)] = std::string(kNames[static_cast<std::size_t>(i)]);
  solv.lfil = 8;
  solv.droptol = 0.001f;
  solv.permtol = 0.5f;
  solv.status = 1;
}

int solv_type_from_name(std::string_view name) {
  const std::string n = rtrim(name);
  // Searches the constant table, not solv.names, so lookup works before solv_default has run.
  for (int i = 0; i < kSolvNumTypes; ++i)
    if (n == kNames[static_cast<std::size_t>(i)]) return i;
  return -1;
}

bool solv_type_solves(int type) { return type >= kSolvGaussSeidel && type < kSolvNumTypes; }

bool solv_maxit_defaults(int type, std::array<int, kSolvNumEq + 1>& limits) {
  if (type < 0 || type >= kSolvNumTypes) return false;
  const MaxitRow& r = kMaxit[static_cast<std::size_t>(type)];
  // GMRES, for example, gives 20, 5, 5, 3, 3 for equations 1 to 5.
  limits[1] = r.p;
  limits[2] = limits[3] = r.vel;
  limits[4] = limits[5] = r.transport;
  return true;
}

int solv_outer_iter_default(int type, int ncells) {
  switch (type) {
    case kSolvGaussSeidel:
    case kSolvGaussSeidelSor:
      // Integer division: 12000 cells give 2 + 30 = 32.
      return ncells / 5000 + 30;
    case kSolvBicgstab:
    case kSolvGmres:
    case kSolvHybrid:
    case kSolvSip:
    case kSolvIccg:
    case kSolvIccgstab:
      return ncells / 10000 + 20;
    default:
      return 0;
  }
}

}  // namespace tav
