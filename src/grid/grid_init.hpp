// Grid set-up: the choice of the grid reader and the initialisation that follows the reader
// (the geometry by grid kind, then the bathymetry-update dataset).
#pragma once

#include <string>

namespace tav {

// Reads the flow grid with the reader that suits it: a telescoping file grid.settings.tel_file that
// exists is read whatever the cards named (grid.settings.type becomes 1); otherwise grid.settings.type 0 chooses
// by the grid file's extension ("h5" XMDF grid, "cart" Cartesian text file), 1 reads the
// telescoping file, 2 an unstructured mesh. Anything else stops the run, and so does a grid
// without an active cell.
void grid_read();

// The file the grid was read from: the telescoping file for grid type 1, else the grid file.
std::string grid_file_name();

// Finishes the grid after its reader: computes the cell and face geometry for the grid kind
// (geom_cartesian for grid types 0 and 1, geom_general for meshes).
void grid_init();

}  // namespace tav
