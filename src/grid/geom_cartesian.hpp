// Cell and face geometry of Cartesian and telescoping grids: areas, face lengths, outward
// normals, centre distances, centre-to-face vectors split into normal and tangential parts, the
// simple/joint cell classes, the faces each cell owns, global centre coordinates and the
// projection labels of output headers. Computed once at set-up; the time loop only reads it.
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

}  // namespace tav
