// Cell and face geometry of Cartesian and telescoping grids: areas, face lengths, outward
// normals, centre distances, centre-to-face vectors split into normal and tangential parts, the
// simple/joint cell classes, the faces each cell owns, global centre coordinates (when first
// asked) and the projection labels of output headers. Computed once at set-up; the time loop
// only reads it.
#pragma once

namespace tav {

// Requires the reader's counts, connectivity, positions and extents. Stops the run when the
// horizontal units are not metres, a face has no back link, a face has no length, two
// neighbouring centres coincide along the face normal, or a face side code is not 1..4.
void geom_cartesian();

// The owned faces of each cell split by axis (geom_nxface, geom_kxface along x; geom_nyface,
// geom_kyface along y), in owned-face order. Only the limiters, the telescoping reconstruction,
// the skewness correction and the general deferred convection read them, so geom_cartesian does
// not store them (it checks their length): each of those readers calls this first, and the lists
// are built from geom_kfuniq and geom_idir at the first call after a Cartesian or telescoping
// grid was set up. Does nothing on other grids or when the lists exist.
void geom_axis_faces();

// The cell centres in global coordinates (xglob, yglob): x0 + x cos(a) - y sin(a),
// y0 + x sin(a) + y cos(a) for the grid angle a, over every cell of x and y. Only boundary-string,
// nesting, meteorological, steering and save-point set-up and the solver-failure report read
// them, so geom_cartesian does not store them: each of those readers calls this first. Does
// nothing when they exist (meshes form them with the grid) or before the grid has centres.
void grid_global_centres();

}  // namespace tav
