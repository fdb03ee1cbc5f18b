// Structured grids: the description attributes, the axis coordinates, the extrusion, and the
// grid's property groups.
#include "datafile/xf_grids.hpp"

#include <fmt/format.h>

#include "datafile/xf_groups.hpp"
#include "datafile/xf_h5.hpp"
#include "datafile/xf_storage.hpp"

namespace tav {

namespace {

// The copy gives the one-element span the exact 32-bit type the attribute helper takes, whatever
// type int is on the platform.
xid write_int(xid grid, const char* name, int value) {
  const std::int32_t v = value;
  return xfpWriteAttributeInt(grid, name, 1, std::span<const std::int32_t>(&v, 1));
}

// Reads into a local and copies out only on success, so after a failed read the caller's variable
// keeps its earlier value and must not be taken as a result.
xid read_int(xid grid, const char* name, int& value) {
  std::int32_t v = 0;
  xid st = xfpReadAttributeInt(grid, name, 1, std::span<std::int32_t>(&v, 1));
  if (st >= 0) value = v;
  return st;
}

xid write_double(xid grid, const char* name, double value) {
  return xfpWriteAttributeDouble(grid, name, 1, std::span<const double>(&value, 1));
}

xid read_double(xid grid, const char* name, double& value) {
  double v = 0.0;
  xid st = xfpReadAttributeDouble(grid, name, 1, std::span<double>(&v, 1));
  if (st >= 0) value = v;
  return st;
}

// The helper's own status is dropped, so the answer reaches the caller through exists alone.
xid has(xid grid, const char* name, bool& exists) {
  xfpDoesAttributeExist(grid, name, exists);
  return 1;
}

// A 1-D contiguous dataset of n doubles of fixed length.
xid write_values(xid grid, const char* name, int n, std::span<const double> values) {
  // A negative n must be refused before the casts below: as a std::size_t, -1 would become the
  // largest possible count. Zero passes this test.
  if (n < 0) return XF_WRONG_SIZE;
  // Guards the first(n) call below, whose behaviour is undefined when n exceeds the span's size.
  if (!xf_fits(static_cast<std::size_t>(n), values.size(), "xgrid_write", name)) return XF_NO_MEMORY;
  DsetParams p;
  xfpInitDsetParams(p, 1, false, -1);
  xfpSetDsetDims(p, 0, static_cast<xsize>(n), static_cast<xsize>(n), 0);
  // The span may be longer than n; the values after the first n are not written.
  return xfpWriteDsetDouble(grid, name, p, values.first(static_cast<std::size_t>(n)));
}

xid read_values(xid grid, const char* name, int n, std::span<double> values) {
  {
    // Probes for the dataset so that a missing one gives XF_DSET_FAILURE. The handle lives only in
    // this inner block, so the probe is over before the read opens the dataset by name.
    DsetH d(xf_probe_dataset(grid, name));
    if (!d.ok()) return XF_DSET_FAILURE;
  }
  return xfpReadDset1DDouble(grid, name, n, values);
}

// Tries to open the group first and creates it only when that fails, so repeated calls lead to the
// same group. A group that is already there is returned without a look at its type. On failure id
// receives the same status that is returned, so it must be tested before use.
xid props_at(xid grid, const char* name, xid& id) {
  hid_t g = xf_probe_group(grid, name);
  if (g < 0) g = xfpCreateGroup(grid, name, "PROPERTIES");
  id = g;
  return g;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Writes

xid xgrid_write_type(xid grid, int code) {
  if (code < 0 || code > 3) return XF_GRID_BAD_CODE;
  return write_int(grid, "Gridtype", code);
}

// Has to be written before xgrid_write_coords_k, which reads it back from the file to decide
// whether "CoordsK" is allowed.
xid xgrid_write_num_dims(xid grid, int n) {
  if (n < 2 || n > 3) return XF_GRID_BAD_DIMS;
  return write_int(grid, "Numdimensions", n);
}

// Has to be written before xgrid_write_extrusion, which picks its counting rule from it. Kind 1 is
// accepted here although it takes no extrusion values.
xid xgrid_write_extrude_type(xid grid, int code) {
  if (code < 0 || code > 3) return XF_GRID_BAD_CODE;
  return write_int(grid, "Extrudetype", code);
}

// The three numbers form one attribute of length 3; xgrid_read_origin relies on the order x, y, z.
xid xgrid_write_origin(xid grid, double x, double y, double z) {
  const double v[3] = {x, y, z};
  return xfpWriteAttributeDouble(grid, "Origin", 3, v);
}

xid xgrid_write_orientation(xid grid, int code) {
  if (code != 0 && code != 1) return XF_GRID_BAD_CODE;
  return write_int(grid, "Orientation", code);
}

xid xgrid_write_bearing(xid grid, double value) { return write_double(grid, "Bearing", value); }
xid xgrid_write_dip(xid grid, double value) { return write_double(grid, "Dip", value); }
xid xgrid_write_roll(xid grid, double value) { return write_double(grid, "Roll", value); }
xid xgrid_write_comp_origin(xid grid, int code) { return write_int(grid, "CompOrigin", code); }
xid xgrid_write_direction(xid grid, int code) { return write_int(grid, "Direction", code); }
// The cell counts are stored as given, with no range check. "NumI" and "NumJ" must be in the file
// before xgrid_write_extrusion is called for kinds 2 and 3.
xid xgrid_write_num_i(xid grid, int count) { return write_int(grid, "NumI", count); }
xid xgrid_write_num_j(xid grid, int count) { return write_int(grid, "NumJ", count); }
xid xgrid_write_num_k(xid grid, int count) { return write_int(grid, "NumK", count); }

xid xgrid_write_coords_i(xid grid, int n, std::span<const double> values) {
  return write_values(grid, "CoordsI", n, values);
}

xid xgrid_write_coords_j(xid grid, int n, std::span<const double> values) {
  return write_values(grid, "CoordsJ", n, values);
}

xid xgrid_write_coords_k(xid grid, int n, std::span<const double> values) {
  int dims = 0;
  xid st = read_int(grid, "Numdimensions", dims);
  if (st < 0) return st;
  // Tested before write_values, so a 2-D grid never gets the dataset.
  if (dims != 3) return XF_GRID_BAD_DIMS;
  return write_values(grid, "CoordsK", n, values);
}

// Works out from the attributes already in the file how many values the extrusion needs, and
// writes only when n agrees. With NumI = 3, NumJ = 2 and 4 layers, kind 0 needs 4 values, kind 2
// needs (3 + 1)(2 + 1) 4 = 48 and kind 3 needs 3 * 2 * 4 = 24.
xid xgrid_write_extrusion(xid grid, int layers, int n, std::span<const double> values) {
  int kind = 0;
  xid st = read_int(grid, "Extrudetype", kind);
  if (st < 0) return st;
  // Kept in 64 bits because the product can outgrow an int: 50000 by 50000 cells in a single layer
  // already make 2.5 thousand million. The comparison with n is then made on the unwrapped number.
  long long need = 0;
  if (kind == 0) {
    need = layers;
  } else if (kind == 2 || kind == 3) {
    int ni = 0, nj = 0;
    if ((st = read_int(grid, "NumI", ni)) < 0) return st;
    if ((st = read_int(grid, "NumJ", nj)) < 0) return st;
    // Kind 2 gives values at the cell corners (nodes), kind 3 at the cells, of every layer.
    const long long ci = kind == 2 ? ni + 1LL : ni;
    const long long cj = kind == 2 ? nj + 1LL : nj;
    need = ci * cj * layers;
  } else {
    // Kind 1 ends here, as does any other stored code without a rule above.
    return XF_GRID_EXTRUDE_TYPE;
  }
  // The sign test is needed besides the comparison: for kind 0, layers = -2 with n = -2 would
  // agree with each other.
  if (n < 0 || need != n) {
    xfpPushErrorMessage(
        fmt::format("Error in xgrid_write_extrusion: {} values given, extrusion kind {} with {} "
                    "layers needs {}",
                    n, kind, layers, need));
    return XF_GRID_EXTRUDE_COUNT;
  }
  // write_values makes this test too, but here it comes before "Extrudelayers" is written, so a
  // span that is too short does not leave a layer count without its values.
  if (!xf_fits(static_cast<std::size_t>(n), values.size(), "xgrid_write_extrusion", "Extrudevals")) return XF_NO_MEMORY;
  if ((st = write_int(grid, "Extrudelayers", layers)) < 0) return st;
  return write_values(grid, "Extrudevals", n, values);
}

// ---------------------------------------------------------------------------------------------
// Reads

xid xgrid_read_type(xid grid, int& code) { return read_int(grid, "Gridtype", code); }
xid xgrid_read_num_dims(xid grid, int& n) { return read_int(grid, "Numdimensions", n); }
xid xgrid_read_extrude_type(xid grid, int& code) { return read_int(grid, "Extrudetype", code); }
xid xgrid_read_orientation(xid grid, int& code) { return read_int(grid, "Orientation", code); }
xid xgrid_read_comp_origin(xid grid, int& code) { return read_int(grid, "CompOrigin", code); }
xid xgrid_read_direction(xid grid, int& code) { return read_int(grid, "Direction", code); }
xid xgrid_read_num_i(xid grid, int& count) { return read_int(grid, "NumI", count); }
xid xgrid_read_num_j(xid grid, int& count) { return read_int(grid, "NumJ", count); }
xid xgrid_read_num_k(xid grid, int& count) { return read_int(grid, "NumK", count); }
xid xgrid_read_extrude_layers(xid grid, int& layers) { return read_int(grid, "Extrudelayers", layers); }

// The values go through a local array, so x, y and z change together or not at all.
xid xgrid_read_origin(xid grid, double& x, double& y, double& z) {
  double v[3] = {0.0, 0.0, 0.0};
  xid st = xfpReadAttributeDouble(grid, "Origin", 3, v);
  if (st >= 0) {
    x = v[0];
    y = v[1];
    z = v[2];
  }
  return st;
}

xid xgrid_read_bearing(xid grid, double& value) { return read_double(grid, "Bearing", value); }
xid xgrid_read_dip(xid grid, double& value) { return read_double(grid, "Dip", value); }
xid xgrid_read_roll(xid grid, double& value) { return read_double(grid, "Roll", value); }

xid xgrid_has_origin(xid grid, bool& exists) { return has(grid, "Origin", exists); }
xid xgrid_has_bearing(xid grid, bool& exists) { return has(grid, "Bearing", exists); }
xid xgrid_has_dip(xid grid, bool& exists) { return has(grid, "Dip", exists); }
xid xgrid_has_roll(xid grid, bool& exists) { return has(grid, "Roll", exists); }
xid xgrid_has_comp_origin(xid grid, bool& exists) { return has(grid, "CompOrigin", exists); }
xid xgrid_has_direction(xid grid, bool& exists) { return has(grid, "Direction", exists); }

xid xgrid_read_coords_i(xid grid, int n, std::span<double> values) { return read_values(grid, "CoordsI", n, values); }
xid xgrid_read_coords_j(xid grid, int n, std::span<double> values) { return read_values(grid, "CoordsJ", n, values); }
xid xgrid_read_coords_k(xid grid, int n, std::span<double> values) { return read_values(grid, "CoordsK", n, values); }
// n follows the rule in xgrid_write_extrusion; for kind 0 it is the number that
// xgrid_read_extrude_layers gives.
xid xgrid_read_extrude_vals(xid grid, int n, std::span<double> values) {
  return read_values(grid, "Extrudevals", n, values);
}

// ---------------------------------------------------------------------------------------------
// Property groups

xid xgrid_props_group(xid grid, xid& id) { return props_at(grid, "PROPERTIES", id); }
// The cell and node groups carry the same type, "PROPERTIES", as the grid's own property group
// when created here, so they are told apart by name and not by "Grouptype".
xid xgrid_cell_props_group(xid grid, xid& id) { return props_at(grid, "GridCellProps", id); }
xid xgrid_node_props_group(xid grid, xid& id) { return props_at(grid, "GridNodeProps", id); }

}  // namespace tav
