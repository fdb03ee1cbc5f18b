// Reader of the telescoping grid file: a Cartesian grid with local refinement in which a cell
// may meet two cells of half its size along a side. Every cell is listed with its centre,
// extents, eight neighbour slots (two per side, clockwise from the north-west corner) and depth.
#pragma once

namespace tav {

// Reads grid.settings.tel_file, numbers the active cells, gives every open side (or open half side) a
// ghost cell, and fills the counts, maps, connectivity (up to six faces a cell), positions,
// extents and bed elevations. Unreadable records, neighbour ids outside the grid, cells of no
// or negative extent and cells of more than six faces stop the run naming the file and record.
void grid_read_telescoping();

}  // namespace tav
