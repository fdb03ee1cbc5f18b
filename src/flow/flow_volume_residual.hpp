// Water-volume residual of the last step, cell by cell: how far the continuity equation is from
// conserving water.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// res(i) for every active cell i [m^3]: the change of stored volume over the step (two-level, or
// the three-level weights tfac1..3 when run.flow_tlev is 2) plus the volume that left through the
// faces in the step, minus the net rain of the step over the cell; net_rain the precipitation
// less the evaporation rate [m/h] (0 without rain), taken times the ramp. Dry cells too.
void flow_volume_residual(Array1<real>& res, real net_rain);

}  // namespace tav
