// Interpolation weights that depend only on the grid, computed once at set-up: the weight of the
// neighbour at every face (interp.wf) and, on unstructured grids, the weights of the cells
// around every mesh node (interp.wnode).
#pragma once

namespace tav {

// Call once after grid_init, the boundary set-up and the flow initialisation, before the
// gradient set-up. Face weights for every grid (interp_weights_alloc); on unstructured grids
// (ncellpoly > 0) also the node weights: the active cells around a node weigh by their
// reciprocal area, normalised to sum 1; ghost cells weigh 0, and a node touched only by ghost
// cells keeps zero weights.
void grid_nbr_weights_init();

}  // namespace tav
