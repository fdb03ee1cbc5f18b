// Face interpolation weights: the share of the centre-to-centre distance that lies on a cell's
// own side of each face, by cell class (simple and joint Cartesian cells from their extents,
// polygonal cells from the normal distances of the two centres to the face).
#pragma once

namespace tav {

// Allocates interp.wf (nmaxfaces, ncellsD), zeroes it and fills it: simple cells, then joint
// cells, then polygonal cells. Needs the grid connectivity, the cell classes, dx, dy and, on
// unstructured grids, the owned-face lists and rnx, rny.
void interp_weights_alloc();

}  // namespace tav
