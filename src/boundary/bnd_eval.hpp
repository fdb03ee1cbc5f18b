// Forcing of every open boundary at the model time: the discharge of each flux boundary, the
// level of every entry of each water-level boundary and the velocity of every entry of the
// boundaries that also prescribe velocity. Evaluated once per time step, before the scheme's
// boundary terms read the results from the records (flux_value, wse_cell, vel_u_cell, vel_v_cell).
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// What the evaluation reads besides the records: the model time [h] (from the start date of the
// run), the hours from 00:00 on 1 January of the start year to that start, the ramp factor [-]
// the total depth of every cell [m] (rating curves) and the wet flag of every cell (gaps of
// nested boundaries are filled in wet cells only).
struct BndEvalInputs {
  real timehrs = 0.0f;
  real start_toff = 0.0f;
  real ramp = 1.0f;
  View1<const real> h;
  View1<const int> iwet;
};

// Evaluates every record, kind by kind. A forcing value that is not finite stops the run with a
// message naming the boundary and the model time.
void bnd_eval(const BndEvalInputs& in);

}  // namespace tav
