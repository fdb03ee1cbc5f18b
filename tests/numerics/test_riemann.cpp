// Approximate Riemann solvers: consistency with the physical flux, the lake at rest, the
// mirror symmetry of Roe's flux, supercritical flow, and the wet/dry thresholds.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "numerics/riemann.hpp"

using namespace tav;

namespace {

struct State {
  real h, eta, u, v;
};

std::array<real, 3> flux(RiemannFn fn, const State& l, const State& r, real nx, real ny,
                         const RiemannConst& rc = RiemannConst()) {
  std::array<real, 3> f{-99.0f, -99.0f, -99.0f};
  fn(l.h, r.h, l.eta, r.eta, l.u, r.u, l.v, r.v, nx, ny, rc, f);
  return f;
}

// Physical advective flux (q, u q, v q) of a state across the normal, q = h un.
std::array<double, 3> physical(const State& s, double nx, double ny) {
  const double q = s.h * (s.u * nx + s.v * ny);
  return {q, s.u * q, s.v * q};
}

struct Solver {
  const char* name;
  RiemannFn fn;
};
const Solver kSolvers[] = {{"roe", riemann_roe}, {"hll", riemann_hll}, {"hllc", riemann_hllc}};

}  // namespace

TEST(Riemann, IdenticalStatesGiveThePhysicalFlux) {
  struct Case {
    State s;
    real nx, ny;
  };
  const Case cases[] = {{{1.0f, 0.2f, 0.5f, -0.3f}, 1.0f, 0.0f},
                        {{3.0f, 1.0f, -1.2f, 0.7f}, 0.6f, 0.8f},
                        {{0.3f, -0.5f, 0.1f, 0.2f}, 0.0f, -1.0f},
                        {{2.0f, 0.0f, 9.0f, 1.0f}, 1.0f, 0.0f}};  // supercritical, un > c
  for (const Solver& s : kSolvers)
    for (const Case& c : cases) {
      SCOPED_TRACE(s.name);
      const auto f = flux(s.fn, c.s, c.s, c.nx, c.ny);
      const auto p = physical(c.s, c.nx, c.ny);
      for (int m = 0; m < 3; ++m) EXPECT_NEAR(f[m], p[m], 1e-5 * (1 + std::fabs(p[m]))) << m;
    }
  // Roe's jumps all vanish, and HLL with un > c takes the left flux itself: both exact.
  const State a{1.0f, 0.2f, 0.5f, -0.3f}, sup{2.0f, 0.0f, 9.0f, 1.0f};
  const real q = a.h * a.u;
  EXPECT_EQ(flux(riemann_roe, a, a, 1.0f, 0.0f), (std::array<real, 3>{q, a.u * q, a.v * q}));
  const real qs = sup.h * sup.u;
  EXPECT_EQ(flux(riemann_hll, sup, sup, 1.0f, 0.0f), (std::array<real, 3>{qs, sup.u * qs, sup.v * qs}));
}

TEST(Riemann, LakeAtRest) {
  // A still, flat surface at 1 m over beds 1 m and 0.5 m deep apart: no flux through HLL and
  // Roe, whose wave terms act on the elevation jump, not on the depth jump.
  const State deep{2.0f, 1.0f, 0.0f, 0.0f}, shallow{0.5f, 1.0f, 0.0f, 0.0f};
  for (const Solver& s : {kSolvers[0], kSolvers[1]})
    for (auto n : {std::array<real, 2>{1.0f, 0.0f}, std::array<real, 2>{0.6f, 0.8f}}) {
      SCOPED_TRACE(s.name);
      EXPECT_EQ(flux(s.fn, deep, shallow, n[0], n[1]), (std::array<real, 3>{0.0f, 0.0f, 0.0f}));
      EXPECT_EQ(flux(s.fn, shallow, deep, n[0], n[1]), (std::array<real, 3>{0.0f, 0.0f, 0.0f}));
    }
  // HLLC's star states scale the elevation itself by (SL - unL) / (SL - us): with the
  // two-rarefaction star velocity us = cL - cR > 0 and SL = min(-cL, us - cs) = -cL, the
  // left star state gives F = SL (chi - 1) eta along with a normal momentum flux SL us hL chi.
  const double cl = std::sqrt(9.81 * 2.0), cr = std::sqrt(9.81 * 0.5);
  const double us = cl - cr, sl = -cl, chi = sl / (sl - us);
  const auto f = flux(riemann_hllc, deep, shallow, 0.6f, 0.8f);
  EXPECT_NEAR(f[0], sl * (chi - 1.0) * 1.0, 1e-5);
  EXPECT_NEAR(f[1], sl * 0.6 * us * 2.0 * chi, 1e-4);
  EXPECT_NEAR(f[2], sl * 0.8 * us * 2.0 * chi, 1e-4);
  EXPECT_GT(std::fabs(f[0]), 1.0f);
}

TEST(Riemann, RoeMirrorSymmetry) {
  // Swapping the states and reversing the normal describes the same face seen from the other
  // side: the flux changes sign.
  const State l{1.5f, 0.3f, 0.8f, -0.4f}, r{0.7f, -0.1f, -0.2f, 0.6f};
  for (auto n : {std::array<real, 2>{1.0f, 0.0f}, std::array<real, 2>{0.28f, -0.96f}}) {
    const auto a = flux(riemann_roe, l, r, n[0], n[1]);
    const auto b = flux(riemann_roe, r, l, -n[0], -n[1]);
    for (int m = 0; m < 3; ++m) EXPECT_NEAR(a[m], -b[m], 1e-5) << m;
    EXPECT_NE(a[0], 0.0f);
  }
}

TEST(Riemann, SupercriticalFlowFromTheRight) {
  // Both waves run against the normal (un + c < 0): HLL takes the right flux.
  const State l{1.0f, 0.0f, -10.0f, 1.0f}, r{0.8f, -0.2f, -10.0f, 2.0f};
  const real q = 0.8f * -10.0f;
  EXPECT_EQ(flux(riemann_hll, l, r, 1.0f, 0.0f), (std::array<real, 3>{q, -10.0f * q, 2.0f * q}));
  EXPECT_EQ(flux(riemann_hllc, l, r, 1.0f, 0.0f), (std::array<real, 3>{q, -10.0f * q, 2.0f * q}));
}

TEST(Riemann, DryBedSpeeds) {
  // HLL: left at or below hdry, still water on the right: the wave speeds are the dry-bed
  // speeds SL = -2 cR, SR = cR, so the volume flux is SL SR (etaR - etaL) / (SR - SL)
  // = -2/3 cR (etaR - etaL).
  const RiemannConst rc;
  const State wet{1.0f, 1.0f, 0.0f, 0.0f};
  for (real hl : {0.0f, 0.04f, rc.hdry}) {
    const State dry{hl, 0.5f + hl, 0.0f, 0.0f};
    const auto f = flux(riemann_hll, dry, wet, 1.0f, 0.0f, rc);
    EXPECT_NEAR(f[0], -2.0 / 3.0 * std::sqrt(9.81) * (1.0 - dry.eta), 1e-5) << hl;
  }
  // Both sides at or below their drying depth: no flux.
  const State d1{0.05f, 0.1f, 0.3f, 0.0f}, d2{0.01f, 0.0f, -0.2f, 0.0f};
  EXPECT_EQ(flux(riemann_hll, d1, d2, 1.0f, 0.0f, rc), (std::array<real, 3>{0.0f, 0.0f, 0.0f}));
  const State e1{0.049f, 0.1f, 0.3f, 0.0f};
  EXPECT_EQ(flux(riemann_hllc, e1, d2, 1.0f, 0.0f, rc), (std::array<real, 3>{0.0f, 0.0f, 0.0f}));
}

TEST(Riemann, WetThresholds) {
  // A depth equal to the threshold is dry for HLL (wet above hdry) and wet for HLLC (wet from
  // hmin): the flux at the threshold joins the dry side for HLL and the wet side for HLLC.
  RiemannConst rc;
  rc.hdry = 0.05f;
  rc.hmin = 0.05f;
  // Shallow water running towards a shallow right side, so that both sides' wave speeds
  // matter (HLLC then takes its left star state).
  const State right{0.1f, -0.4f, 0.5f, 0.0f};
  auto at = [&](RiemannFn fn, real h) {
    return flux(fn, State{h, h - 0.5f, 1.0f, 0.1f}, right, 1.0f, 0.0f, rc)[0];
  };
  const real below = 0.04999f, above = 0.05001f;
  EXPECT_NEAR(at(riemann_hll, 0.05f), at(riemann_hll, below), 1e-3);
  EXPECT_GT(std::fabs(at(riemann_hll, 0.05f) - at(riemann_hll, above)), 1e-2);
  EXPECT_NEAR(at(riemann_hllc, 0.05f), at(riemann_hllc, above), 1e-3);
  EXPECT_GT(std::fabs(at(riemann_hllc, 0.05f) - at(riemann_hllc, below)), 1e-2);
}

TEST(Riemann, SelectionBySolverCard) {
  EXPECT_EQ(riemann_select(1), riemann_roe);
  EXPECT_EQ(riemann_select(2), riemann_hll);
  EXPECT_EQ(riemann_select(3), riemann_hllc);
  EXPECT_EQ(riemann_select(0), riemann_hll);
  EXPECT_EQ(riemann_select(7), riemann_hll);
}
