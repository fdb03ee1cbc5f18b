// Boundary records that the flow model reads: the cell strings of the open boundaries (one record
// per boundary: its cells and, for each, the face that leads to the boundary's ghost cell) and
// the wall-face list of the closed faces on the grid's edge. The boundary set-up fills them once
// the grid is built; they do not change during a run.
#pragma once
#include "base/array.hpp"

namespace tav {

// Cell string of one open boundary.
struct BndCellStringRec {
  int kind = 0;       // kind code (1..10) of the boundary that owns the string
  int ncells = 0;     // number of entries
  Array1<int> cells;  // active cell of each entry, in string order
  Array1<int> faces;  // face of each entry cell that leads to the boundary's ghost cell
};

struct BndVars {
  int nstr = 0;                         // number of cell strings
  Array1<BndCellStringRec> cellstring;  // cell strings 1..nstr
  // Wall faces: active cell icell(j) and its face kface(j) lead to a ghost cell that belongs to
  // no cell string, i.e. a ghost cell behind a closed boundary.
  int ncell = 0;
  Array1<int> icell;
  Array1<int> kface;
};
extern BndVars bnd;

}  // namespace tav
