// Wetting and drying of the implicit scheme: depth and wet flag of every cell from the water
// level and the bed, removal of wet cells that the flow cannot sustain (behind closed boundaries,
// in one- and two-cell-wide channels that are too shallow, and, without ponding, wet areas cut
// off from every open boundary and structure), start values of newly wetted cells, and closure
// of every face between a wet and a dry cell.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// The full update of h and iwet from p, zb and the drying depths; see the header comment.
void flow_wetdry();

// The wetting and drying of the starting state: when the update leaves every active cell dry
// (water with no open boundary and no structure to hold it), ponding is switched on and the
// update repeated.
void flow_wetdry_start();

// The no-ponding rule: dries every wet cell that no path of wet cells joins to a boundary cell
// string or a structure.
void flow_wetdry_connect();

// Distance of each active cell from the nearest dry cell (ghost cells included), less half the
// square root of that cell's area, i.e. roughly to its edge [m]; 1e6 m without a dry cell.
// Writes dist(1..ncells). A binned search: the work storage grows on the first call only.
void flow_wall_distance(Array1<real>& dist);

// flow_wall_distance into flow.work.walldist when a wet flag has changed since the last time
// (or there was none).
void flow_wall_distance_update();

}  // namespace tav
