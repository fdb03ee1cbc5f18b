// Reader of a Cartesian flow grid stored in an XMDF model data file: the cell types, the column
// and row edge distances and the depth dataset, ending in the active-cell build; and the reader
// of the coordinate-system description stored beside the grid.
#pragma once

namespace tav {

// Reads grid.settings.file: "CellTypes" in the group of grid.settings.celltypes_path, "CoordsI" and "CoordsJ" in
// the group named by the first component of grid.settings.depth_path, and step 1 of the depth dataset at
// grid.settings.depth_path; then builds the active cells. Every library status is tested: a file, group,
// property or dataset that cannot be read stops the run naming the file and the item.
void grid_read_xmdf();

// Fills grid.settings.proj, grid.settings.hproj_label and grid.settings.vproj_label from the "Coordinates" group beside the
// grid (the units, vertical datum and the well-known-text description of the projection).
void grid_read_coords();

}  // namespace tav
