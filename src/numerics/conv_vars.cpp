/*
 * Defines the shared convection state and resizes work arrays only when an extent differs.
 */
#include "grid/grid_vars.hpp"
#include "numerics/conv_deferred.hpp"

namespace tav {

ConvVars conv;

void conv_work_fit(Array2<real>& w) {
  if (w.size(1) != grid.nmaxfaces || w.size(2) != grid.ncellsD) w.resize(grid.nmaxfaces, grid.ncellsD);
}

}  // namespace tav
