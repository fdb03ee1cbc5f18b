// The Cartesian grid text file ("_grid.cart"): orientation, origin, numbers of columns and rows,
// column widths and row heights, and the depth and activity of every cell, one keyword per line.
// Read as the flow grid when the grid file's extension is "cart"; written as a text echo of a
// Cartesian grid. A file written for a grid reads back into the same grid.
#pragma once

namespace tav {

// Reads grid.settings.file and builds the active cells (grid_build_active). Missing or unreadable
// counts, resolutions, depths or activity stop the run naming the file and line.
void grid_read_ascii();

// Writes the current Cartesian grid to out.settings.grid_rec + "_grid.cart".
void grid_write_cart();

}  // namespace tav
