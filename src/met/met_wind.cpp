#include "met/met_wind.hpp"

#include <algorithm>
#include <cmath>

namespace tav {

// (Charnock's law in logarithmic form, Cd = (kappa / (14.56 - 2 ln W))^2; linear saturation above 30 m/s)
real wind_drag_coef(real w, real kappa) {
  if (w <= 30.0f) {
    const real d = kappa / (14.56f - 2.0f * std::log(std::max(w, 0.01f)));
    return d * d;
  }
  return std::max(0.00386f - 4e-5f * w, 0.0015f);
}

// (power law of the atmospheric surface layer, U(zr) = U(z) (zr / z)^p, p = 1/7)
real wind_height_conv(real z, real zr, real p) { return std::pow(zr / std::max(z, 0.01f), p); }

// (logarithmic drag law with a roughness parameter b, Cd = (0.4 / (16.11 - 0.5 ln b - 2.48 ln W))^2)
real wind_drag_coef_2par(real w, real b) {
  const real d = 0.4f / (16.11f - 0.5f * std::log(std::max(b, 0.001f)) - 2.48f * std::log(std::max(w, 0.01f)));
  return d * d;
}

// (linear drag laws of the Garratt kind, Cd = (a + b W) 1e-3 within 0.00075..0.00264)
real wind_drag_coef_lin1(real w) { return std::clamp((0.75f + 0.067f * w) * 0.001f, 0.00075f, 0.00264f); }
real wind_drag_coef_lin2(real w) { return std::clamp((0.49f + 0.065f * w) * 0.001f, 0.00075f, 0.00264f); }

real ramp_linear(real x, real x1, real x2, real y1, real y2) {
  if (x <= x1) return y1;
  if (x > x2) return y2;
  return y1 + (y2 - y1) * (x - x1) / (x2 - x1);
}

}  // namespace tav
