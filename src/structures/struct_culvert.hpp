// Culvert hydraulics: the discharge of a barrel between an upstream and a downstream water level
// by flow regime (part-full barrel with its critical limit, inlet-controlled full barrel, full
// barrel), with its derivatives for the implicit coupling; and the square-root head law that the
// culverts and the tide-gate orifices share.
#pragma once
#include "base/types.hpp"

namespace tav {

// Head below which the square-root law of an orifice or a full barrel, q = K sqrt(dh), gives way
// to a smooth cubic through zero [m]. The root's slope 0.5 / sqrt(dh) grows without bound as the
// levels on the two sides meet (slack water); that slope is the coupling of the two sides in the
// pressure correction, and an unbounded one stalls the outer iterations until the run stops.
constexpr real kStructLinearHead = 0.05f;

// The factor r(dh) of q = K r(dh) and its slope dr/d(dh), for a head dh >= 0 [m]: sqrt(dh) at
// and above kStructLinearHead; below it sqrt(h0) (1.25 x - 0.25 x^3) with x = dh / h0, which meets
// the root with the same value and slope at h0 and has the finite slope 1.25 / sqrt(h0) at zero.
struct HeadRoot {
  real r = 0.0f;   // [m^(1/2)]
  real dr = 0.0f;  // [m^(-1/2)]
};
HeadRoot struct_head_root(real dh);

// The barrel shapes of the culvert TYPE, with the numbers the cards give them.
enum class CulvertShape : int { kCircular = 1, kBox = 2 };

struct CulvertBarrel {
  CulvertShape type = CulvertShape::kBox;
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
