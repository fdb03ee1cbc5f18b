// Boundary strings: the chain of cells (cellstring) or mesh nodes (nodestring) along which an open
// boundary lies, read from a model data file ("h5"), from the nodestrings of the mesh read as the
// grid ("2dm") or from a Boundary ID file ("bid"), and turned into boundary entries: one active
// cell with one of its open faces each. Also the writer of the Boundary ID file.
//
// Every failure stops the run naming the boundary, the file and the value at fault: an id out of
// range, a group without "Cells", an end cell without an open face of the direction its inner
// neighbour meets the edge with, a nodestring segment that matches no face, a string on a grid
// whose connectivity it cannot use, and an extension that no reader takes (capitals included).
#pragma once
#include <string>

#include "base/array.hpp"
#include "boundary/bnd_vars.hpp"

namespace tav {

// Reads the string of a boundary record into its entries (cs_ncells, cs_cells, cs_faces). A
// Boundary ID of 0 for "bid" and "2dm" sources is read from the string path. `who` names the
// boundary in messages (one line, e.g. "  Boundary: flux 1").
void bnd_read_cellstring(BndStringRec& r, const std::string& who);

// String number `id` of a Boundary ID file: its count and its ids (exactly count entries).
void bnd_read_bid_file(const std::string& file, int id, int& count, Array1<int>& ids);

// Writes every cell string of bnd.cellstring to `file` in the Boundary ID file format: the
// number of strings, then per string the count and the full-grid ids of its entry cells, a cell
// that repeats the one before it written once.
void bnd_write_bid_file(const std::string& file);

}  // namespace tav
