// Reader of unstructured meshes in the 2dm text format: triangles ("E3T") and quadrilaterals
// ("E4Q") by their corner nodes, nodes ("ND") with their coordinates and elevation, and node
// strings ("NS") that mark boundaries. Each element becomes an active cell whose faces are its
// edges; ghost cells stand on node-string segments and on every other open face.
#pragma once

namespace tav {

// Reads grid.settings.file in two passes (count, then fill) and builds the mesh connectivity: counts
// (nnodes, ncells, ncellsD, nmaxfaces, nmaxcellsnode = 8, ncellpoly), node strings, node
// coordinates (znode = minus the card's z, so elevation positive up), ncface, cell2node,
// cell2cell, node2cell, nncell and geom_kback; ncellsfull becomes nnodes (datasets of a mesh
// hold node values). Bad input stops the run with a message naming the file, the line or card
// and the id: an unreadable line, element or node ids out of range or used twice, a node
// repeated within an element, an element whose nodes are collinear or coincide, a node string
// that is unended, longer than 1000 nodes or names an unknown node, element kinds other than
// E3T and E4Q, and the connectivity failures (a node in more than 8 cells, a face that does not
// lead back).
void grid_read_2dm();

}  // namespace tav
