// The depth grid of the wave model: the header (cell counts, cell size, the kind of cell sizes),
// the depth rows from J = nj down to 1 with their clamps and the depth scalars derived from them,
// the first two flow-to-wave planes, and the cell sizes along I and J.
#pragma once

namespace tav {

// Header and depth rows of the depth file held open in wave.work.dep_file; the depth scalars and
// transfer plane 1. A grid above 2500 cells either way, or below 1, a cell size that is not
// positive, and a short or unreadable depth row stop the run naming the file.
void wave_read_depth_rows();

// Transfer plane 2 from the water level, the cell sizes (square, constant along J, or variable
// from the end of the file; a size that is not positive stops the run) with their messages; closes the depth file and forms the lengths.
void wave_read_cell_sizes();
// Warns when no cell of the grid holds water: a grid of land only carries no waves.
void wave_check_wet();

}  // namespace tav
