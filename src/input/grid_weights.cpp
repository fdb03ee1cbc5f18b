/*
 * Runs the face-weight step for every grid, then sizes and fills the node weights only where
 * ncellpoly is positive.
 */
#include "input/grid_weights.hpp"

#include "grid/grid_vars.hpp"
#include "input/interp_face.hpp"
#include "input/interp_vars.hpp"

namespace tav {

void grid_nbr_weights_init() {
  interp_weights_alloc();
  if (grid.ncellpoly <= 0) return;
  interp.wnode.resize(grid.nmaxcellsnode, grid.nnodes);
  interp_idw_weights(grid.nnodes, grid.nncell, grid.nmaxcellsnode, grid.node2cell, grid.ncells, grid.areap,
                     interp.wnode);
}

}  // namespace tav
