// The geometry of one pass of the march on the working grid: the first column holding a
// structure, water depth over bottom-mound crests, per-column flags and smallest depths, depths
// and currents at the cell corners, blocked cells of "block.dat", the type of every cell, the
// last column of the leading plain channel, and the forward and backward reflection cells with
// their face angles and coefficients.
#pragma once

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Types of a working cell. The dry-side types run in this order, so that "at least kDryBelow" is
// a wet cell beside or behind a dry one and "at least kDryBehindBelow" one with a dry cell behind
// it (or a lateral cell after a dry one).
namespace wave_cell {
constexpr int kBlocked = -1;          // a blocked cell of "block.dat": the march skips it
constexpr int kDry = 0;               // land
constexpr int kWet = 1;               // a wet interior cell
constexpr int kLateral = 2;           // wet, on the first or last row: zero-gradient edge
constexpr int kLateralOpen = 3;       // edge row of the backward pass: the outward coupling dropped
constexpr int kDryBelow = 4;          // wet, dry at J - 1
constexpr int kDryAbove = 5;          // wet, dry at J + 1
constexpr int kDryBehindBelow = 6;    // wet, dry at I - 1 and J - 1
constexpr int kDryBehindAbove = 7;    // wet, dry at I - 1 and J + 1
constexpr int kDryBehind = 8;         // wet, dry at I - 1
constexpr int kLateralAfterDry = 9;   // wet edge-row cell after a dry one: no inflow
}  // namespace wave_cell

// Cycle step 15, once per pass after the fields of the working grid.
void wave_cells_pass();

// --- Kernels over the working grid of nx columns and ny rows -----------------------------------

// Corner values (nx + 1) x (ny + 1) of a cell field c: corners copy their cell, edge nodes take
// the mean of their two cells, interior nodes the mean of their four; every node of the first
// column except its two corners, and every interior node, at least `floor`. Column nx + 1 follows
// the rule of column 1 on the cells of column nx.
void wave_node_values(int nx, int ny, real floor, View2<const real> c, View2<real> node);
// Cell types (wave_cell) from the depths: dry, wet, lateral on the first and last rows, the
// dry-side types inside, and lateral wet cells after a dry one.
void wave_cell_types(int nx, int ny, View2<const real> d, View2<int> type);

}  // namespace tav
