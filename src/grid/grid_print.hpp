// The grid's part of the set-up summary: grid file, depth dataset, orientation, origin, average
// latitude, cell counts, telescoping classes and the horizontal projection, on the console and
// in the log; with text echo on, also the Cartesian grid text file.
#pragma once

namespace tav {

void grid_print();

}  // namespace tav
