// Latitudes of the cells from the cell-latitude dataset of the grid cards (the real property
// "Lats" of a model data file, one value per full-grid cell), for the Coriolis parameter.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Fills lat(1..ncells) [deg] from the dataset grid.settings.lat_file / grid.settings.lat_path: the property "Lats"
// of the group named by the path up to its last "/". Full-grid values reach the active cells
// through grid.idact; on an unstructured grid the values belong to the mesh nodes and each cell
// takes the mean of its nodes. Full-grid cell 1 takes the value of cell 2 (when there is one).
// A file, group or property that cannot be read gives the console line "Error reading all
// Latitudes - setting latitude to zero." and zero latitudes; the run goes on.
void read_latitudes(Array1<real>& lat);

}  // namespace tav
