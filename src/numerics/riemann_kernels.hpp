// The approximate Riemann solvers of riemann.hpp as inline kernels of the same signature, for
// face loops that take the solver as a template argument (chosen once outside the loop) so that
// it is inlined into them; riemann.cpp defines the named solvers from these. HLL also runs over a
// batch of faces at once, in the form the face loops call.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>

#include "base/bit_select.hpp"
#include "numerics/riemann.hpp"

namespace tav::riemann_kernels {

// One-sided quantities of a state seen across a face with normal (nx, ny).
struct Side {
  real un;  // normal velocity [m/s]
  real c;   // celerity sqrt(g h) [m/s]
  real q;   // normal discharge h un [m^2/s]
};

inline Side side(real h, real u, real v, real nx, real ny, real grav) {
  const real un = u * nx + v * ny;
  return {un, std::sqrt(grav * h), h * un};
}

// The one-sided physical flux (q, u q, v q) of a state with normal discharge q.
inline void set_flux(std::array<real, 3>& f, real q, real u, real v) {
  f[0] = q;
  f[1] = u * q;
  f[2] = v * q;
}

// The face states and fluxes of a batch of faces, one array per quantity: a face loop gathers
// its faces into one and calls a batch solver, so that the wave speeds of neighbouring faces
// (chains of divisions and square roots) overlap and vectorise rather than wait on each other.
template <int N>
struct FaceBatch {
  real hL[N], hR[N], etaL[N], etaR[N], uL[N], uR[N], vL[N], vR[N], nx[N], ny[N];  // as the solvers take them
  real f0[N], f1[N], f2[N];                                                       // flux f[0..2]
};

// Wave speeds with a dry bed on one side, the left one's when it is wet, else the right one's:
// the front moves at un + 2c into the dry side (Toro, 2001, ch. 10). Formed without a branch, so
// that a batch loop calling it vectorises; both sides dry or both wet are the caller's cases.
inline void dry_bed_speeds(real unL, real cL, real unR, real cR, bool wetL, real& sl, real& sr) {
  sl = select_if(wetL, unL - cL, unR - 2.0f * cR);
  sr = select_if(wetL, unL + 2.0f * cL, unR + cR);
}

// HLL at one face, every branch of the solver formed and the one that applies selected, so that
// a loop of faces calling it has no branch and vectorises, in two parts. The first part: the
// celerities cL, cR, normal velocities unL, unR and, for both sides wet, the primitive-variable
// estimate of the star depth hs (Toro, 2001, ch. 10), a square root and a division deep.
// NxZero, NyZero: the caller knows the normal's x or y component to be zero (a face across y or
// x of a Cartesian grid), and its term is left out of the normal velocities: the same values (a
// term v 0 adds nothing, save that it turns a -0 into +0, or a velocity that is not finite into
// NaN, where it has no weight).
template <bool NxZero = false, bool NyZero = false>
[[gnu::always_inline]] inline void hll_star(real hL, real hR, real uL, real uR, real vL, real vR, real nx, real ny,
                                            real grav, real& cL, real& cR, real& unL, real& unR, real& hs) {
  cL = std::sqrt(grav * hL);
  cR = std::sqrt(grav * hR);
  if constexpr (NyZero) {
    unL = uL * nx;
    unR = uR * nx;
  } else if constexpr (NxZero) {
    unL = vL * ny;
    unR = vR * ny;
  } else {
    unL = uL * nx + vL * ny;
    unR = uR * nx + vR * ny;
  }
  const real hsum = hL + hR;
  hs = 0.5f * hsum - 0.25f * (unR - unL) * hsum / (cL + cR);
}

// The second part, from the first part's values: the wave speeds and the flux (f0, f1, f2). A
// loop may run the two parts as two passes over its faces: each pass then waits on a shorter
// chain of divisions and square roots, and the faces of a pass overlap. NxZero, NyZero as for
// hll_star: the wave term of the momentum across the normal is then left out.
template <bool NxZero = false, bool NyZero = false>
[[gnu::always_inline]] inline void hll_flux(real hL, real hR, real etaL, real etaR, real uL, real uR, real vL, real vR,
                                            real nx, real ny, real hdry, real cL, real cR, real unL, real unR,
                                            real hs, real& f0, real& f1, real& f2) {
  const real qL = hL * unL, qR = hR * unR;
  const bool wetL = hL > hdry, wetR = hR > hdry;
  // Both sides wet: the shock or rarefaction factor of each wave.
  const real hsum = hL + hR;
  const real shockL = std::sqrt(0.5f * hsum * hs / (hL * hL));
  const real shockR = std::sqrt(0.5f * hsum * hs / (hR * hR));
  const real rhoL = select_if(hs > hL, shockL, 1.0f);
  const real rhoR = select_if(hs > hR, shockR, 1.0f);
  real slDry, srDry;
  dry_bed_speeds(unL, cL, unR, cR, wetL, slDry, srDry);
  const bool both = wetL & wetR;
  const real sl = select_if(both, unL - cL * rhoL, slDry);
  const real sr = select_if(both, unR + cR * rhoR, srDry);
  // HLL average; the wave term acts on the elevation jump and on the jump of the normal
  // discharge along the normal.
  const real inv = 1.0f / (sr - sl);
  const real ssr = sl * sr;
  const real dq = qR - qL;
  const real m0 = (sr * qL - sl * qR + ssr * (etaR - etaL)) * inv;
  const real m1 = NxZero ? (sr * uL * qL - sl * uR * qR) * inv : (sr * uL * qL - sl * uR * qR + ssr * nx * dq) * inv;
  const real m2 = NyZero ? (sr * vL * qL - sl * vR * qR) * inv : (sr * vL * qL - sl * vR * qR + ssr * ny * dq) * inv;
  // Upwind flux where both waves run one way; nothing across a face dry on both sides.
  const bool none = !(wetL | wetR), left = sl >= 0.0f, mid = sr > 1e-10f;
  f0 = select_if(none, 0.0f, select_if(left, qL, select_if(mid, m0, qR)));
  f1 = select_if(none, 0.0f, select_if(left, uL * qL, select_if(mid, m1, uR * qR)));
  f2 = select_if(none, 0.0f, select_if(left, vL * qL, select_if(mid, m2, vR * qR)));
}

// HLL at one face: both parts.
[[gnu::always_inline]] inline void hll_face(real hL, real hR, real etaL, real etaR, real uL, real uR, real vL,
                                            real vR, real nx, real ny, real grav, real hdry, real& f0, real& f1,
                                            real& f2) {
  real cL, cR, unL, unR, hs;
  hll_star(hL, hR, uL, uR, vL, vR, nx, ny, grav, cL, cR, unL, unR, hs);
  hll_flux(hL, hR, etaL, etaR, uL, uR, vL, vR, nx, ny, hdry, cL, cR, unL, unR, hs, f0, f1, f2);
}

// HLL over the first n faces of a batch, each value formed by the same operations as in a
// face-by-face solve.
template <int N>
inline void hll_batch(FaceBatch<N>& b, int n, const RiemannConst& rc) {
  const real grav = rc.grav, hdry = rc.hdry;
  for (int m = 0; m < n; ++m)
    hll_face(b.hL[m], b.hR[m], b.etaL[m], b.etaR[m], b.uL[m], b.uR[m], b.vL[m], b.vR[m], b.nx[m], b.ny[m], grav, hdry,
             b.f0[m], b.f1[m], b.f2[m]);
}

// HLL at one face: a batch of one.
inline void hll(real hL, real hR, real etaL, real etaR, real uL, real uR, real vL, real vR, real nx, real ny,
                const RiemannConst& rc, std::array<real, 3>& f) {
  FaceBatch<1> b;
  b.hL[0] = hL;
  b.hR[0] = hR;
  b.etaL[0] = etaL;
  b.etaR[0] = etaR;
  b.uL[0] = uL;
  b.uR[0] = uR;
  b.vL[0] = vL;
  b.vR[0] = vR;
  b.nx[0] = nx;
  b.ny[0] = ny;
  hll_batch(b, 1, rc);
  f = {b.f0[0], b.f1[0], b.f2[0]};
}

// Any face-by-face solver over the first n faces of a batch.
template <int N, class Solver>
inline void batch_by_face(Solver solver, FaceBatch<N>& b, int n, const RiemannConst& rc) {
  std::array<real, 3> f{};
  for (int m = 0; m < n; ++m) {
    solver(b.hL[m], b.hR[m], b.etaL[m], b.etaR[m], b.uL[m], b.uR[m], b.vL[m], b.vR[m], b.nx[m], b.ny[m], rc, f);
    b.f0[m] = f[0];
    b.f1[m] = f[1];
    b.f2[m] = f[2];
  }
}

inline void hllc(real hL, real hR, real etaL, real etaR, real uL, real uR, real vL, real vR, real nx, real ny,
                 const RiemannConst& rc, std::array<real, 3>& f) {
  const Side L = side(hL, uL, vL, nx, ny, rc.grav);
  const Side R = side(hR, uR, vR, nx, ny, rc.grav);
  // Two-rarefaction estimates of the star celerity and velocity (Toro, 2001, ch. 10).
  const real cs = 0.5f * (L.c + R.c) + 0.25f * (L.un - R.un);
  const real us = 0.5f * (L.un + R.un) + L.c - R.c;
  const bool wetL = hL >= rc.hmin, wetR = hR >= rc.hmin;
  real sl = 0.0f, sr = 0.0f;
  if (wetL && wetR) {
    sl = std::min(L.un - L.c, us - cs);
    sr = std::max(R.un + R.c, us + cs);
  } else if (wetL || wetR) {
    dry_bed_speeds(L.un, L.c, R.un, R.c, wetL, sl, sr);
  } else {
    f = {0.0f, 0.0f, 0.0f};
    return;
  }
  if (sl >= 0.0f) {
    set_flux(f, L.q, uL, vL);
  } else if (us >= 0.0f) {
    // Left star state: elevation and normal momentum us h scaled by chi, along the normal.
    const real chi = (sl - L.un) / (sl - us);
    const real dm = us * hL * chi - L.q;
    f[0] = L.q + sl * (etaL * chi - etaL);
    f[1] = uL * L.q + sl * nx * dm;
    f[2] = vL * L.q + sl * ny * dm;
  } else if (sr >= 0.0f) {
    const real chi = (sr - R.un) / (sr - us);
    const real dm = us * hR * chi - R.q;
    f[0] = R.q + sr * (etaR * chi - etaR);
    f[1] = uR * R.q + sr * nx * dm;
    f[2] = vR * R.q + sr * ny * dm;
  } else {
    set_flux(f, R.q, uR, vR);
  }
}

inline void roe(real hL, real hR, real etaL, real etaR, real uL, real uR, real vL, real vR, real nx, real ny,
                const RiemannConst& rc, std::array<real, 3>& f) {
  // Roe averages (Roe, 1981): velocities weighted by sqrt(h), the celerity of the mean depth and
  // the geometric-mean depth.
  const real su = std::sqrt(hL), sv = std::sqrt(hR);
  const real ut = (su * uL + sv * uR) / (su + sv);
  const real vt = (su * vL + sv * vR) / (su + sv);
  const real ct = std::sqrt(0.5f * rc.grav * (hL + hR));
  const real ht = su * sv;
  const real unt = nx * ut + ny * vt;
  // Jumps of elevation, normal and tangential velocity, and the wave strengths.
  const real deta = etaR - etaL;
  const real dun = nx * (uR - uL) + ny * (vR - vL);
  const real dut = nx * (vR - vL) - ny * (uR - uL);
  const real a1 = 0.5f * (deta - ht * dun / ct);
  const real a2 = ht * dut;
  const real a3 = 0.5f * (deta + ht * dun / ct);
  const real l1 = std::fabs(unt - ct), l2 = std::fabs(unt), l3 = std::fabs(unt + ct);
  const real qL = hL * (uL * nx + vL * ny), qR = hR * (uR * nx + vR * ny);
  const real w1 = l1 * a1, w2 = l2 * a2, w3 = l3 * a3;
  f[0] = 0.5f * (qL + qR) - 0.5f * (w1 + w3);
  f[1] = 0.5f * (uL * qL + uR * qR) - 0.5f * (w1 * (ut - ct * nx) - w2 * ny + w3 * (ut + ct * nx));
  f[2] = 0.5f * (vL * qL + vR * qR) - 0.5f * (w1 * (vt - ct * ny) + w2 * nx + w3 * (vt + ct * ny));
}


}  // namespace tav::riemann_kernels
