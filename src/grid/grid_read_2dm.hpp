// Reader of unstructured meshes in the 2dm text format: triangles ("E3T") and quadrilaterals
// ("E4Q") by their corner nodes, nodes ("ND") with their coordinates and elevation, and node
// strings ("NS") that mark boundaries. Each element becomes an active cell whose faces are its
// edges; ghost cells stand on node-string segments and on every other open face.
#pragma once

namespace tav {

// Reads grid.settings.file in two passes (count, then fill) and builds the mesh connectivity: counts
// (nnodes, ncells, ncellsD, nmaxfaces, nmaxcellsnode, ncellpoly), node strings, the mesh origin
// (xorigin, yorigin: the lower-left corner of the nodes' extent, read in double precision) and
// the node coordinates relative to it, znode (minus the card's z, so elevation positive up),
// ncface, cell2node, cell2cell, node2cell, nncell and geom_kback; ncellsfull becomes nnodes
// (datasets of a mesh hold node values). Element cards of kinds not read (E6T, E8Q, E9Q, E2L,
// E3L) are counted and named: in the error when no E3T or E4Q element is left, else in one
// warning. Bad input stops the run with a message naming the file, the line or card and the id:
// an unreadable line, element or node ids out of range or used twice, a node repeated within an
// element, an element whose nodes are collinear or coincide or whose edges cross, a node string
// that is unended, longer than 1000 nodes, names an unknown node or runs between two active
// cells, E4R and E5J elements, and a face that does not lead back.
void grid_read_2dm();

}  // namespace tav
