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

}  // namespace tav
