#include "structures/struct_culvert.hpp"

#include <algorithm>
#include <cmath>

namespace tav {

namespace {

constexpr real kPi = 3.14159265f;

struct Section {
  real area, top, perim, dtop;  // area [m^2], top width [m], wetted perimeter [m], d(top)/dy [-]
};

// Part-full cross-section at depth y. A circular barrel is never fuller than its diameter.
Section part_full(const CulvertBarrel& b, real y) {
  // (segment of a circle: area r^2 theta - a sqrt(r^2 - a^2) below the chord at distance a from the centre)
  if (b.type == CulvertShape::kCircular) {
    const real r = b.radius;
    y = std::min(std::max(y, 0.0f), 2.0f * r);
    real a, theta, area, dtop;
    if (y > r) {
      a = y - r;
      theta = kPi - std::acos(a / r);
      area = r * r * theta + a * std::sqrt(r * r - a * a);
      dtop = -2.0f * a / (std::sqrt(r * r - a * a) + 1e-15f);
    } else {
      a = r - y;
      theta = std::acos(a / r);
      area = r * r * theta - a * std::sqrt(r * r - a * a);
      dtop = 2.0f * a / (std::sqrt(r * r - a * a) + 1e-15f);
    }
    return {area, 2.0f * std::sqrt(r * r - a * a) + 1e-15f, 2.0f * r * theta, dtop};
  }
  return {y * b.width, b.width, 2.0f * y + b.width, 0.0f};
}

// Full barrel: area [m^2] and hydraulic radius [m].
void full(const CulvertBarrel& b, real& area, real& rh) {
  if (b.type == CulvertShape::kCircular) {
    area = kPi * b.radius * b.radius;
    rh = 0.5f * b.radius;
  } else {
    area = b.height * b.width;
    rh = 0.5f * area / (b.width + b.height);
  }
}

}  // namespace

HeadRoot struct_head_root(real dh) {
  const real h0 = kStructLinearHead;
  if (dh >= h0) {
    const real r = std::sqrt(dh);
    return {r, 0.5f / r};
  }
  const real s0 = std::sqrt(h0), x = std::max(dh, 0.0f) / h0;
  return {s0 * x * (1.25f - 0.25f * x * x), (1.25f - 0.75f * x * x) / s0};
}

CulvertFlow culvert_discharge(const CulvertBarrel& b, real eta_u, real eta_w, real inv_u, real inv_w, real entry_u,
                              real exit_w, real g) {
  const real d = b.height, len = b.length;
  // Water passes a culvert over its higher invert, the sill: the water below the sill stands
  // still, and the depths that carry the flow are counted from it. Flow towards the higher invert
  // (a barrel laid against the flow, or water running back over the sill of the other end) thus
  // starts from zero as the upstream level rises over the sill, and the regimes below never take
  // a head over the outlet soffit that the upstream level has not reached; a tailwater standing
  // below the sill does not widen the flow through it as the upstream level drops to the sill.
  inv_u = std::max(inv_u, inv_w);
  CulvertFlow out;
  if (eta_w <= inv_w + d) {
    if (eta_u <= inv_u + 1.5f * d) {
      // Inlet and outlet free: part-full barrel at the larger of the critical-depth estimate
      // (2/3 of the upstream head) and the tailwater depth over the sill, limited by critical flow.
      const real y = std::max(0.6666f * (eta_u - inv_u), eta_w - inv_u);
      const Section s = part_full(b, y);
      const real rh = s.area / (s.perim + 1e-15f);
      // (critical flow, Froude number 1: Q = A sqrt(g A / T))
      const real qc = s.area * std::sqrt(g * s.area / s.top);
      // (energy equation with entrance, exit and Manning friction losses, Q = A sqrt(2 g dH / sum of losses))
      const real k = s.area * std::sqrt(2.0f * g / (entry_u + exit_w + 2.0f * g * b.manning * b.manning * len /
                                                                          std::pow(rh, 1.3333f)));
      const HeadRoot dh = struct_head_root(eta_u - eta_w);
      out.area = s.area;
      out.q = k * dh.r;
      if (eta_w <= inv_w || qc < out.q) {
        out.q = qc;
        out.dq_u = 0.5f * std::sqrt(g * s.area / (s.top * s.top * s.top)) * (3.0f * s.top * s.top - s.area * s.dtop);
        out.dq_w = 0.0f;
      } else {
        out.dq_u = k * dh.dr;
        out.dq_w = -out.dq_u;
      }
      return out;
    }
    // Inlet submerged, outlet free: full barrel under the head over the outlet soffit; the exit
    // loss is that of a free jet.
    real area, rh;
    full(b, area, rh);
    const real h = std::sqrt(eta_u - inv_w - d);
    // (energy equation of a full barrel with Darcy-Weisbach friction f L / (4 R) and a free-jet exit loss of 1)
    const real k = area * std::sqrt(2.0f * g / (entry_u + 1.0f + b.darcy * 0.25f * len / rh));
    out.area = area;
    out.q = h * k;
    out.dq_u = 0.5f * k / (h + 1e-15f);
    out.dq_w = 0.0f;
    return out;
  }
  // Outlet submerged: full barrel with entrance, exit and Darcy friction losses.
  real area, rh;
  full(b, area, rh);
  // (energy equation of a full barrel with Darcy-Weisbach friction f L / (4 R))
  const real k = area * std::sqrt(2.0f * g / (entry_u + exit_w + b.darcy * 0.25f * len / rh));
  const HeadRoot dh = struct_head_root(eta_u - eta_w);
  out.area = area;
  out.q = k * dh.r;
  out.dq_u = k * dh.dr;
  out.dq_w = -out.dq_u;
  return out;
}

}  // namespace tav
