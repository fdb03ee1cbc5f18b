// Cell volume residual of the last step: how far each cell is from conserving water, for the
// percent volume error of the output.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Volume residual of every active cell over the last step [m^3]: storage change plus the outflow
// through its faces minus the net rain, res(1..ncells).
void flow_volume_residual(View1<real> res);

// The residual of cells 1..n: res = (h - h1) A + dt sum(flux) for the two-level scheme (tlev 1),
// (tfac1 h - tfac2 h1 + tfac3 h2) A + dt sum(flux) for the three-level one, minus A r with the
// net rain depth r of the step [m].
void flow_volume_residual_kernel(int n, int tlev, real tfac1, real tfac2, real tfac3, real dt, real r,
                                 View1<const real> areap, View1<const int> ncface, View2<const real> flux,
                                 View1<const real> h, View1<const real> h1, View1<const real> h2, View1<real> res);

}  // namespace tav
