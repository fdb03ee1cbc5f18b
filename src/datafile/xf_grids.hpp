// Structured (I, J, K indexed) grids in a model data file. A grid is a group typed "GRID" (made
// by group_create_grid) that carries its description as attributes: kind "Gridtype" (0..3),
// "Numdimensions" (2 or 3), extrusion kind "Extrudetype" (0..3), "Origin" (x, y, z),
// "Orientation" (0 or 1), "Bearing", "Dip", "Roll", the codes "CompOrigin" and "Direction", the
// cell counts "NumI", "NumJ", "NumK" and "Extrudelayers"; the coordinates along each axis as the
// datasets "CoordsI", "CoordsJ", "CoordsK" (3-D grids only) and the extrusion values
// "Extrudevals"; and property groups for the grid, its cells and its nodes. The library does
// not relate the coordinate counts to the cell counts, and does not check the group's type.
//
// Integer attributes are created or overwritten; real attributes are created once, so writing
// "Origin", "Bearing", "Dip" or "Roll" a second time fails with HDF5's status. Range checks
// refuse before anything is written.
#pragma once
#include <span>

#include "datafile/xf_frame.hpp"

namespace tav {

// Writes. Codes out of range give XF_GRID_BAD_CODE (kind, extrusion kind, orientation) or
// XF_GRID_BAD_DIMS (dimension count).
xid xgrid_write_type(xid grid, int code);
xid xgrid_write_num_dims(xid grid, int n);
xid xgrid_write_extrude_type(xid grid, int code);
xid xgrid_write_origin(xid grid, double x, double y, double z);
xid xgrid_write_orientation(xid grid, int code);
xid xgrid_write_bearing(xid grid, double value);
xid xgrid_write_dip(xid grid, double value);
xid xgrid_write_roll(xid grid, double value);
xid xgrid_write_comp_origin(xid grid, int code);
xid xgrid_write_direction(xid grid, int code);
xid xgrid_write_num_i(xid grid, int count);
xid xgrid_write_num_j(xid grid, int count);
xid xgrid_write_num_k(xid grid, int count);
xid xgrid_write_coords_i(xid grid, int n, std::span<const double> values);
xid xgrid_write_coords_j(xid grid, int n, std::span<const double> values);
// Only for a grid whose "Numdimensions" is 3 (else XF_GRID_BAD_DIMS; the failed read's status
// when it cannot be read).
xid xgrid_write_coords_k(xid grid, int n, std::span<const double> values);
// Extrusion into layers. The value count n depends on "Extrudetype": 0 one value per layer
// (n = layers); 2 one value per grid node and layer (n = (NumI + 1)(NumJ + 1) layers); 3 one
// value per cell and layer (n = NumI NumJ layers); any other kind has no values
// (XF_GRID_EXTRUDE_TYPE). Another n gives XF_GRID_EXTRUDE_COUNT and writes nothing.
xid xgrid_write_extrusion(xid grid, int layers, int n, std::span<const double> values);

// Reads of the attributes: HDF5's status when absent, XF_WRONG_CLASS, XF_SPACE_NOT_SIMPLE or
// XF_WRONG_SIZE when not of the expected class and count. Outputs are set only on success.
xid xgrid_read_type(xid grid, int& code);
xid xgrid_read_num_dims(xid grid, int& n);
xid xgrid_read_extrude_type(xid grid, int& code);
xid xgrid_read_orientation(xid grid, int& code);
xid xgrid_read_comp_origin(xid grid, int& code);
xid xgrid_read_direction(xid grid, int& code);
xid xgrid_read_num_i(xid grid, int& count);
xid xgrid_read_num_j(xid grid, int& count);
xid xgrid_read_num_k(xid grid, int& count);
xid xgrid_read_extrude_layers(xid grid, int& layers);
xid xgrid_read_origin(xid grid, double& x, double& y, double& z);
xid xgrid_read_bearing(xid grid, double& value);
xid xgrid_read_dip(xid grid, double& value);
xid xgrid_read_roll(xid grid, double& value);

// Presence of the optional attributes; the status is always 1 and an absence leaves the error
// store as it was.
xid xgrid_has_origin(xid grid, bool& exists);
xid xgrid_has_bearing(xid grid, bool& exists);
xid xgrid_has_dip(xid grid, bool& exists);
xid xgrid_has_roll(xid grid, bool& exists);
xid xgrid_has_comp_origin(xid grid, bool& exists);
xid xgrid_has_direction(xid grid, bool& exists);

// Coordinate and extrusion values: the dataset must hold exactly n values (XF_DSET_FAILURE when
// missing or of another shape; XF_NO_MEMORY when values holds fewer than n).
xid xgrid_read_coords_i(xid grid, int n, std::span<double> values);
xid xgrid_read_coords_j(xid grid, int n, std::span<double> values);
xid xgrid_read_coords_k(xid grid, int n, std::span<double> values);
xid xgrid_read_extrude_vals(xid grid, int n, std::span<double> values);

// Property groups of the grid ("PROPERTIES"), its cells ("GridCellProps") and its nodes
// ("GridNodeProps"): opened, or created typed "PROPERTIES" when absent. The identifier is
// returned and stored in id; the caller closes it.
xid xgrid_props_group(xid grid, xid& id);
xid xgrid_cell_props_group(xid grid, xid& id);
xid xgrid_node_props_group(xid grid, xid& id);

}  // namespace tav
