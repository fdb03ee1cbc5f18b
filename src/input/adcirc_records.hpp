// Readers of the records of a parent ADCIRC run that drive a nested boundary: the water levels of
// "fort.63" and the depth-averaged velocities of "fort.64", one record per output time. The
// nesting module holds the file open, past its two header lines; each call reads the next record
// from where the previous one stopped. A record is a time line (the time [s] first, the rest of
// the line ignored) and n node values: water levels as node-level pairs in one free-format run,
// velocities one node per line (node, un, vn). Node numbers are read and not compared with the
// position. A record that cannot be read stops the run, naming the file, the line and the value.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"
#include "common/listread.hpp"

namespace tav {

// The two header lines of a record file, read from its start: a title, then the counts line,
// which begins with the number of records and the number of nodes of each record. kind names
// the file in messages ("  ADCIRC fort.63 file"). A counts line that does not begin with two
// whole numbers of 0 or more stops the run naming the file, the line and the value.
void read_fort6x_header(CardFile& file, const char* kind, long long& nrec, long long& nnodes);

// Next water-level record: its time [s] and the levels of nodes 1..n [m]. status 0.
void read_fort63_step(CardFile& file, int n, real& time, View1<real> wse, int& status);

// Next velocity record: its time [s] and the velocity components of nodes 1..n [m/s]; a component
// above 5 m/s in magnitude is kept with a warning. status 0.
void read_fort64_step(CardFile& file, int n, real& time, View1<real> un, View1<real> vn, int& status);

}  // namespace tav
