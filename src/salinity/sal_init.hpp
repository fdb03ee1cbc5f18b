// Set-up of the salinity module: the boundary records, the salinity arrays and the initial field
// (a constant, a dataset of a model data file, or a scatter set of measured points spread over
// the wet cells by a discrete Laplace smoothing), copied to the older levels and recorded as the
// starting salinity of every boundary cell.
#pragma once
#include <string>

#include "base/array.hpp"
#include "base/types.hpp"
#include "input/dset_check.hpp"

namespace tav {

// Salinities a dataset may give (the initial field, a hot-start state) [ppt]: the range of the
// salinity cards.
inline constexpr DsetRange kSalDsetRange{"Salinity", "ppt", 0.0f, 1000.0f};

// Builds the boundary records, sizes the arrays (ncellsD entries; the level two back when the
// three-level time scheme is in force) and sets the initial salinity of a constant or a dataset.
// Only when salinity is on.
void sal_init();

// The initial salinity of a scatter set, spread over the cells that are wet at the start of the
// run, with the older levels and the boundary reference salinities that follow it; nothing for
// the other kinds. Run control calls it on a cold start once the starting wet and dry cells are
// set: before, a closed basin without ponding has every cell dry, and the set would reach none.
void sal_start();

// A point (x, y) in the coordinates of the grid file in the grid's local frame: shifted to the
// origin (x0, y0) and turned by the stored grid angle [deg].
void sal_ic_local(double x, double y, double angle, double x0, double y0, real& xl, real& yl);

// The initial salinity from the scatter-set file: points read, located in their cells, spread
// by inverse squared distance and smoothed as a discrete Laplace problem with the measured
// points, the boundary cells and the dry cells held fixed. The ghost cells of the boundary
// strings take their cells' values.
void sal_ic_scatter(const std::string& file);

// After a hot start has replaced the salinity: the older levels and the boundary reference
// salinities follow it.
void sal_hot_continue();

}  // namespace tav
