// Convection weight functions and normalised-variable limiters: limits that follow from the
// schemes' definitions (no flow, pure diffusion, flux-dominated faces) and values of the NVD
// functions worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "numerics/conv_weights.hpp"

using namespace tav;

namespace {

struct Weight {
  const char* name;
  AcoefFn fn;
};
const Weight kWeights[] = {{"upwind", acoef_upwind},
                           {"hybrid", acoef_hybrid},
                           {"powerlaw", acoef_powerlaw},
                           {"exponential", acoef_exponential}};

}  // namespace

TEST(ConvWeights, LimitsOfNoFlowAndNoDiffusion) {
  for (const Weight& w : kWeights) {
    SCOPED_TRACE(w.name);
    EXPECT_EQ(w.fn(0.0f, 0.0f), 0.0f);
    // Pure diffusion: the coefficient is the conductance.
    EXPECT_FLOAT_EQ(w.fn(2.5f, 0.0f), 2.5f);
    // Pure convection: inflow brings the neighbour in with the whole flux, outflow not at all.
    for (real f : {-3.0f, -1e-3f, 1e-3f, 3.0f}) EXPECT_FLOAT_EQ(w.fn(0.0f, f), std::max(0.0f, -f)) << f;
  }
  for (real d : {0.0f, 1.0f, 7.0f})
    for (real f : {-5.0f, 0.0f, 5.0f}) EXPECT_EQ(acoef_none(d, f), 0.0f);
}

TEST(ConvWeights, FluxDominatedFaces) {
  // |F| >= D (Peclet number at least 1): the power-law diffusive part vanishes exactly and the
  // exponential one stays at D / (e - 1).
  struct Case {
    real d, f;
  };
  const Case cases[] = {{1.0f, 1.0f}, {1.0f, -1.0f}, {0.5f, 4.0f}, {2.0f, -30.0f}, {1e-3f, 1e-3f}};
  const double e1 = std::exp(1.0) - 1.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.d) + " " + std::to_string(c.f));
    EXPECT_EQ(acoef_powerlaw(c.d, c.f), std::max(0.0f, -c.f));
    EXPECT_NEAR(acoef_exponential(c.d, c.f), c.d / e1 + std::max(0.0, -static_cast<double>(c.f)), 2e-6 * (1 + std::fabs(c.f)));
  }
  // Hybrid: central differencing up to a cell Peclet number of 2, pure upwind beyond.
  EXPECT_FLOAT_EQ(acoef_hybrid(1.0f, 1.0f), 0.5f);
  EXPECT_FLOAT_EQ(acoef_hybrid(1.0f, -1.0f), 1.5f);
  EXPECT_FLOAT_EQ(acoef_hybrid(1.0f, 2.0f), 0.0f);
  EXPECT_FLOAT_EQ(acoef_hybrid(1.0f, -6.0f), 6.0f);
  // Below a Peclet number of 1 the exponential scheme is the exact one-dimensional
  // convection-diffusion weight P / (e^P - 1) (Patankar, 1980), and stays continuous as the
  // flux vanishes.
  for (double p : {0.5, 0.1, 1e-3, 1e-6, 1e-8})
    EXPECT_NEAR(acoef_exponential(1.0f, static_cast<real>(p)), p / std::expm1(p), 1e-6) << p;
  // Between no flow and a flux-dominated face the diffusive parts decrease monotonically.
  for (AcoefFn fn : {acoef_powerlaw, acoef_exponential})
    for (real f = 0.1f; f < 1.0f; f += 0.1f) EXPECT_LT(fn(1.0f, f), fn(1.0f, f - 0.1f)) << f;
}

TEST(ConvWeights, NormalisedVariableValues) {
  struct Case {
    const char* name;
    NvdFn fn;
    real phit;
    double psi;
  };
  const Case cases[] = {
      {"cubista", nvd_cubista, 0.375f, 0.9},     {"cubista", nvd_cubista, 0.75f, 1.5},
      {"cubista", nvd_cubista, 0.5f, 1.0},       {"cubista", nvd_cubista, 0.9f, 1.5},
      {"alvsmart", nvd_alvsmart, 0.25f, 0.8333}, {"alvsmart", nvd_alvsmart, 0.5f, 1.0},
      {"gamma", nvd_gamma, 0.5f, 1.0},           {"gamma", nvd_gamma, 0.25f, 0.5},
      {"gamma", nvd_gamma, 0.8f, 1.0},           {"hoab", nvd_hoab, 1.0f, 2.0},
      {"hoab", nvd_hoab, 0.3f, 1.0},             {"hoab", nvd_hoab, 0.6f, 1.25},
      {"hoab", nvd_hoab, 0.1f, 5.0 / 9.0},
      // The first break of HOAB is the single-precision 0.1667: that value still takes the
      // first branch, 5 * 0.1667 / 0.8333.
      {"hoab", nvd_hoab, 0.1667f, 1.0002},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.fn(c.phit), c.psi, 1e-4) << c.name << " " << c.phit;
  for (NvdFn fn : {nvd_gamma, nvd_cubista, nvd_alvsmart, nvd_hoab})
    for (real p : {-0.5f, 0.0f, 1.0001f, 2.0f}) EXPECT_EQ(fn(p), 0.0f) << p;
  // The branches of CUBISTA and ALVSMART meet without a jump.
  EXPECT_NEAR(nvd_cubista(0.3750001f), nvd_cubista(0.375f), 1e-5);
  EXPECT_NEAR(nvd_alvsmart(0.2500001f), 5.0 / 6.0, 1e-5);
}

TEST(ConvWeights, SelectionByAdvectionScheme) {
  struct Case {
    int scheme;
    AcoefFn momentum, scalar;
    NvdFn nvd;
  };
  const Case cases[] = {{0, acoef_none, acoef_upwind, nullptr},
                        {1, acoef_upwind, acoef_upwind, nullptr},
                        {2, acoef_hybrid, acoef_hybrid, nullptr},
                        {3, acoef_powerlaw, acoef_powerlaw, nullptr},
                        {4, acoef_exponential, acoef_exponential, nullptr},
                        {5, acoef_upwind, acoef_upwind, nullptr},
                        {6, acoef_upwind, acoef_upwind, nvd_gamma},
                        {7, acoef_upwind, acoef_upwind, nvd_cubista},
                        {8, acoef_upwind, acoef_upwind, nvd_alvsmart},
                        {9, acoef_upwind, acoef_upwind, nvd_hoab},
                        {13, acoef_upwind, acoef_upwind, nullptr},
                        {18, acoef_upwind, acoef_upwind, nullptr}};
  for (const Case& c : cases) {
    EXPECT_EQ(acoef_select(c.scheme, true), c.momentum) << c.scheme;
    EXPECT_EQ(acoef_select(c.scheme, false), c.scalar) << c.scheme;
    EXPECT_EQ(nvd_select(c.scheme), c.nvd) << c.scheme;
  }
}
