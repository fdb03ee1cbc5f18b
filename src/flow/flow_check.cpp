// Debug checks of the discretised equations.
#include "flow/flow_check.hpp"

#include <cmath>

#include "common/diag.hpp"
#include "flow/flow_implicit.hpp"
#include "flow/flow_solver_fail.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/solver_settings.hpp"

namespace tav {

namespace {

constexpr int kEqU = 2, kEqV = 3;
// Magnitude above which a flux or coefficient on a face to a dry cell is reported.
constexpr real kDryFaceTol = 1e-15f;

}  // namespace

void flow_check_coef(void (*diag_write)()) {
  const FlowVars& f = flow;
  const GridVars& g = grid;
  int& st = solv.status;
  st = 1;
  auto report = [&st](int i, int eq, const char* what, const char* field) {
    if (field)
      diag_print_warning(what, field);
    else
      diag_print_warning(what);
    flow_solver_fail(i, eq);
    st = 0;
  };
  for (int i = 1; i <= g.ncells; ++i) {
    if (std::isnan(f.work.su(i))) report(i, kEqU, "Source term su(i) = NaN", "for U velocity component");
    if (std::isnan(f.work.sv(i))) report(i, kEqV, "Source term sv(i) = NaN", "for V velocity component");
    if (std::isnan(f.work.spu(i))) report(i, kEqU, "Source term spu(i) = NaN", "for U velocity component");
    if (std::isnan(f.work.spv(i))) report(i, kEqV, "Source term spv(i) = NaN", "for V velocity component");
    for (int k = 1; k <= g.ncface(i); ++k) {
      const real a = f.work.acoef(k, i);
      if (std::isnan(a)) report(i, kEqU, "Coefficient term acoef(k,i) = NaN", "for velocity fields");
      // A face that touches a dry cell carries neither flow nor momentum exchange.
      if (f.state.iwet(i) * f.state.iwet(g.cell2cell(k, i)) != 0) continue;
      if (std::fabs(f.state.flux(k, i)) > kDryFaceTol) report(i, kEqU, "Non-zero flux between at dry boundary", nullptr);
      if (std::fabs(a) >= kDryFaceTol)
        report(i, kEqU, "Non-zero coefficient at dry boundary for velocity fields", nullptr);
    }
  }
  if (st == 0 && diag_write) diag_write();
}

void flow_check_nan(int eq, void (*diag_write)()) {
  const FlowVars& f = flow;
  const GridVars& g = grid;
  int& st = solv.status;
  st = 1;
  bool written = false;
  for (int i = 1; i <= g.ncells; ++i) {
    auto report = [&](const char* line) {
      console_line(line);
      flow_solver_fail(i, eq);
      st = 0;
    };
    if (std::isnan(f.work.su(i))) report("su(i)=NaN");
    if (std::isnan(f.work.sp(i))) report("sp(i)=NaN");
    for (int k = 1; k <= g.ncface(i); ++k)
      if (std::isnan(f.work.acoef(k, i))) report("acoef(k,i)=NaN");
    // The datasets show the state at the first bad cell.
    if (st == 0 && !written) {
      if (diag_write) diag_write();
      written = true;
    }
  }
}

}  // namespace tav
