// Wind formulas of the water surface: the drag coefficient of a 10 m wind and the conversion of
// a wind speed measured at some height to the 10 m reference height, with three further drag
// laws and a linear ramp that the forcing does not use. Pure functions, single precision.
#pragma once
#include "base/types.hpp"

namespace tav {

// Drag coefficient Cd of a wind speed w at 10 m [m/s]: (kappa / (14.56 - 2 ln max(w, 0.01)))^2
// up to 30 m/s (Charnock's law in logarithmic form, kappa 0.4 times the drag scale factor), above
// it max(0.00386 - 4e-5 w, 0.0015), the saturation of the drag in storm winds.
real wind_drag_coef(real w, real kappa = 0.4f);

// Factor that turns a speed measured at height z [m] into one at zr [m]: (zr / max(z, 0.01))^p,
// the 1/7 power law of the atmospheric surface layer.
real wind_height_conv(real z, real zr = 10.0f, real p = 0.1428571f);

// Drag laws with a second parameter b and the two linear laws (Garratt-like), limited to
// 0.00075..0.00264; the linear ramp from (x1, y1) to (x2, y2), held outside.
real wind_drag_coef_2par(real w, real b);
real wind_drag_coef_lin1(real w);
real wind_drag_coef_lin2(real w);
real ramp_linear(real x, real x1, real x2, real y1, real y2);

}  // namespace tav
