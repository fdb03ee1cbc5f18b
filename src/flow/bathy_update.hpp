// Bathymetry update: the bed follows a dataset of bed depths given at a sequence of times. Two
// records that bracket the model time are kept, interpolated linearly in time and blended with
// the initial bed through the ramp factor; after a bed change the bed slopes, the face bed
// elevations and the water depth follow, keeping the unit discharges.
//
// Record 1 of the dataset applies at model time 0 whatever its stored time: a record stored at
// T seconds applies at (T - T1) / 3600 hours, T1 being the stored time of record 1.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Set-up (called by run set-up after grid_init when grid.settings.bathyupd is on): zb0 = zb, both levels at the initial
// bed depth -zb, record 1 read into the earlier level and the levels stepped to bracket the
// start time. A dataset whose first record cannot be read stops the run naming the file and
// path.
void bathy_init();

// Bed at the model time run.timehrs into values (ncellsD entries): sign -1 gives the bed
// elevation [m, positive up], +1 the bed depth [m, positive down]. Active cells take
// (1 - ramp) zb0 + ramp (bed of the dataset interpolated in time), with the sign applied; the
// ghost cells of the boundary cell strings copy their cell; other ghost cells are untouched.
// Reads a record only when the model time passes a level; after the last record the bed stays
// at it. A later record that cannot be read for another reason than the end of the dataset
// stops the run naming the file, path and record.
void bathy_update_step(Array1<real>& values, int sign);

// After a change of zb: the bed slopes dzbx, dzby (unlimited gradient), the face bed elevations
// zbk (linear), and the new time level of h, u, v from the previous one (h1, u1, v1): the depth
// h = max(hdry, p/g - zb) of the active cells with u and v rescaled so that u h and v h stay,
// h = max(hmin, p/g - zb) in the boundary ghost cells, the previous values elsewhere.
void depth_update_after_bed();

}  // namespace tav
