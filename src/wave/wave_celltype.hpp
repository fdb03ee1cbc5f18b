// The geometry of one pass of the march on the working grid: the first column holding a
// structure, water depth over bottom-mound crests, per-column flags and smallest depths, depths
// and currents at the cell corners, blocked cells of "block.dat", the type of every cell, the
// last column of the leading plain channel, and the forward and backward reflection cells with
// their face angles and coefficients.
#pragma once

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Cycle step 15, once per pass after the fields of the working grid.
void wave_cells_pass();

// --- Kernels over the working grid of nx columns and ny rows -----------------------------------

// Corner values (nx + 1) x (ny + 1) of a cell field c: corners copy their cell, edge nodes take
// the mean of their two cells, interior nodes the mean of their four; every node of the first
// column except its two corners, and every interior node, at least `floor`. Column nx + 1 follows
// the rule of column 1 on the cells of column nx.
void wave_node_values(int nx, int ny, real floor, View2<const real> c, View2<real> node);
// Cell types from the depths: 2 lateral rows, 0 dry, 4/5 wet with a dry cell at J - 1 / J + 1,
// 8 dry at I - 1 (6 also at J - 1, 7 also at J + 1), 9 lateral wet cell after a dry one.
void wave_cell_types(int nx, int ny, View2<const real> d, View2<int> type);

}  // namespace tav
