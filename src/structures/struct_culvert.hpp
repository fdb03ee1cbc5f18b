// Culvert hydraulics: the discharge of a barrel between an upstream and a downstream water level
// by flow regime (part-full barrel with its critical limit, inlet-controlled full barrel, full
// barrel), with its derivatives for the implicit coupling.
#pragma once
#include "base/types.hpp"

namespace tav {

struct CulvertBarrel {
  int type = 2;         // 1 circular, 2 box
  real radius = 0.0f;   // [m]
  real width = 0.0f;    // [m]
  real height = 0.0f;   // barrel height, the diameter of a circular barrel [m]
  real length = 0.0f;   // [m]
  real darcy = 0.04f;   // Darcy friction factor [-]
  real manning = 0.02f; // [s/m^(1/3)]
};

struct CulvertFlow {
  real q = 0.0f;     // discharge upstream to downstream [m^3/s]
  real dq_u = 0.0f;  // dq/d(upstream level) [m^2/s]
  real dq_w = 0.0f;  // dq/d(downstream level) [m^2/s]
  real area = 0.0f;  // flow area of the regime [m^2]
};

// Discharge from level eta_u over invert inv_u to level eta_w over invert inv_w (eta_u > eta_w),
// with the entrance loss at the upstream end and the exit loss at the downstream end; g [m/s^2].
CulvertFlow culvert_discharge(const CulvertBarrel& b, real eta_u, real eta_w, real inv_u, real inv_w, real entry_u,
                              real exit_w, real g);

}  // namespace tav
