/*
 * Collects the report of a failed solve as a list of lines and hands it to diag_write_block in one
 * call. The lines give the equation, the flow iteration, the cell ID and the coordinates, which
 * come from different arrays depending on the grid type.
 */
#include "numerics/diag_solver_fail.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/diag.hpp"
#include "common/run_vars.hpp"
#include "grid/geom_cartesian.hpp"
#include "grid/grid_connect.hpp"
#include "grid/grid_vars.hpp"

namespace tav {

namespace {

constexpr std::array<std::string_view, 5> kEquations = {"pressure", "U-momentum", "V-momentum",
                                                        "sediment transport", "salinity transport"};

// Entry i of a per-cell array, or the fallback where the grid kind does not have the array.
template <class T>
T entry(const Array1<T>& a, int i, T fallback) {
  // The bounds test lets an unallocated or shorter array give the fallback. A cell ID may
  // therefore be i itself, and a coordinate printed as 0 may mean that the array has no entry.
  return i >= a.lbound() && i <= a.ubound() ? a(i) : fallback;
}

}  // namespace

void diag_solver_fail(int i, int ieq) {
  std::vector<std::string> lines{""};
  if (ieq >= 1 && ieq <= 5)
    lines.push_back(" ERROR in solving the " + std::string(kEquations[static_cast<std::size_t>(ieq - 1)]) +
                    " equation");
  lines.push_back(" Flow Iteration: " + free_int(run.flow_iter));
  lines.push_back(" Cell ID: " + free_int(entry(grid.idfull, i, i)));
  grid_global_centres();
  if (grid.settings.type != 0) {
    lines.push_back(" Global Coordinates:  " + free_real(entry(grid.x, i, 0.0f)) + " " +
                    free_real(entry(grid.y, i, 0.0f)));
  } else {
    lines.push_back(" Global Coordinates:  " + free_real(entry(grid.xglob, i, 0.0f)) + " " +
                    free_real(entry(grid.yglob, i, 0.0f)));
    // Read without a fallback, so on a type 0 grid i must lie within icol and jrow.
    lines.push_back(" i: " + free_int(grid.icol(i)) + ", j: " + free_int(grid.jrow(i)));
  }
  diag_write_block(lines);
}

}  // namespace tav
