// Cell and face connectivity shared by the grid readers: allocation of the per-cell and face
// arrays for a known cell count, the back-link of a ghost cell to its active cell, and the
// consistency test of finished connectivity. The Cartesian, XMDF and telescoping readers build
// their faces with these; the unstructured-mesh operations (node strings, node-to-cell table,
// neighbour search through shared nodes, ghosts of open faces) join them here.
#pragma once
#include <string>

#include "base/types.hpp"

namespace tav {

// Allocates, all zero, for grid.ncellsD cells and grid.nmaxfaces faces: idfull, x, y, dx, dy,
// zb, ncface, cell2cell, geom_idir and zbk. idfull gets max(ncellsfull, ncellsD)
// entries so that it can be read for any cell id.
void grid_alloc_cells();

// Side opposite side 1..4 (north, east, south, west); 0 for any other code.
int grid_opposite_side(int side);

// Verifies the finished connectivity of the active cells: every face 1..ncface(i) leads to a
// cell in 1..ncellsD, and ncface is within 1..nmaxfaces. A failure is fatal and names the cell.
void grid_check_connectivity(const std::string& source);

// --- Unstructured meshes ---------------------------------------------------------------------
// The mesh reader calls these in this order once it has set ncells, ncellsD (ncells plus one
// ghost per node-string segment), nmaxfaces, nnodes and the node strings, and
// filled ncface and cell2node of the active cells. A failure stops the run naming grid.settings.file.

// One ghost cell per node-string segment, numbered from ncells + 1 in string and segment order:
// ncface 1 and the two end nodes of its segment.
void grid_nodestr_ghosts();
// Rebuilds node2cell and nncell from cell2node (active cells by their face count, ghost cells by
// their two nodes), cells listed in increasing id; nmaxcellsnode becomes the most cells at one
// node. Writes the node-to-cell table when out.settings.node2cell is on.
void grid_node2cell();
// Rebuilds cell2cell: the neighbour across each face is a cell that has both end nodes of the
// face, found among the cells of its first node; of several, the highest id (a ghost before an
// active cell).
void grid_cell2cell_nodes();
// Gives every face of an active cell that is still without a neighbour a ghost cell of its own
// (active cells in id order, faces in face order), raising ncellsD; then writes the cell-to-node
// and cell-to-cell tables when their output switches are on.
void grid_ghost_open_faces();
// Builds geom_kback for every cell, ghosts included, and checks that each face's neighbour leads
// back to the cell; a face that does not is fatal.
void grid_kback_2dm();

// Free-format numbers for message lines.
std::string free_int(long long v);
std::string free_real(double v);

}  // namespace tav
