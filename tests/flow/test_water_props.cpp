#include <gtest/gtest.h>

#include <cmath>

#include "flow/water_props.hpp"

using namespace tav;

// One-atmosphere densities of the international equation of state of sea water (EOS-80) as
// published with it (UNESCO 1981; Fofonoff and Millard 1983 check values), and the density of
// pure water (Bigg 1967).
TEST(WaterProps, DensityMatchesPublishedEos80Values) {
  struct Case {
    real t, s, rho;
  };
  const Case cases[] = {
      {15.0f, 35.0f, 1025.972f}, {25.0f, 35.0f, 1023.343f}, {5.0f, 35.0f, 1027.675f},
      {5.0f, 0.0f, 999.967f},    {25.0f, 0.0f, 997.048f},   {0.0f, 0.0f, 999.843f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(water_density_unesco(c.t, c.s), c.rho, 2e-3) << "T=" << c.t << " S=" << c.s;
    // The variant differs only in the fifth digit of one pure-water coefficient.
    EXPECT_NEAR(water_density_unesco_alt(c.t, c.s), c.rho, 2e-2) << "T=" << c.t << " S=" << c.s;
  }
}

TEST(WaterProps, OtherEquationsOfStateAgreeNearStandardSeaWater) {
  const real ref = water_density_unesco(15.0f, 35.0f);
  EXPECT_NEAR(water_density_eckart(15.0f, 35.0f), ref, 0.05);
  EXPECT_NEAR(water_density_linear(15.0f, 35.0f), ref, 0.05);
  // Denser when colder and saltier, for every law.
  for (auto rho : {water_density_unesco, water_density_eckart, water_density_linear}) {
    EXPECT_GT(rho(5.0f, 35.0f), rho(25.0f, 35.0f));
    EXPECT_GT(rho(15.0f, 35.0f), rho(15.0f, 20.0f));
  }
}

TEST(WaterProps, ViscosityMatchesTabulatedWater) {
  // Sea water at 15 C and 35 ppt: 1.181e-6 m^2/s, within 1 % of the ITTC (2011) table value
  // 1.18831e-6 m^2/s at 35.16 g/kg; this is the model's default kinematic viscosity.
  const real nu = water_visc_dyn(15.0f, 35.0f) / water_density_unesco(15.0f, 35.0f);
  EXPECT_NEAR(nu, 1.181e-6, 0.0005e-6);
  EXPECT_NEAR(nu, 1.18831e-6, 0.01 * 1.18831e-6);
  // Fresh water: dynamic viscosity over density of pure water (IAPWS 2008 viscosity, Bigg 1967
  // density): 1.1385e-6 m^2/s at 15 C and 1.0034e-6 m^2/s at 20 C, to the fit's accuracy.
  EXPECT_NEAR(water_visc_kin_fresh(15.0f), 1.1385e-6, 0.001e-6);
  EXPECT_NEAR(water_visc_kin_fresh(20.0f), 1.0034e-6, 0.002e-6);
}

TEST(WaterProps, SalinitySolvedBackFromDensity) {
  // A density of 1025 kg/m^3 at 15 C is sea water of 33.74 ppt.
  const real s = water_salinity_from_density(15.0f, 1025.0f);
  EXPECT_NEAR(s, 33.74, 0.01);
  EXPECT_NEAR(water_density_unesco(15.0f, s), 1025.0f, 1e-3);
  // Round trip from a known salinity, inside and outside the start bracket 25..35 ppt.
  for (real s0 : {0.5f, 10.0f, 30.0f, 40.0f}) {
    const real rho = water_density_unesco(10.0f, s0);
    EXPECT_NEAR(water_salinity_from_density(10.0f, rho), s0, 2e-3) << s0;
  }
}

TEST(WaterProps, CoriolisParameter) {
  EXPECT_EQ(coriolis_f(0.0f), 0.0f);
  EXPECT_NEAR(coriolis_f(45.0f), 1.0284e-4, 0.0001e-4);
  EXPECT_NEAR(coriolis_f(-45.0f), -1.0284e-4, 0.0001e-4);
  EXPECT_NEAR(coriolis_f(90.0f), 1.4544411e-4, 1e-10);
  // Beta at the equator 2 Omega / R.
  EXPECT_NEAR(coriolis_beta(0.0f), 2.2829e-11, 0.0001e-11);

  Array1<real> y(3), f(3);
  y(1) = -1000.0f;
  y(2) = 500.0f;
  y(3) = 2000.0f;
  coriolis_beta_plane(y, 500.0f, 30.0f, f);
  EXPECT_EQ(f(2), coriolis_f(30.0f));  // at the reference northing exactly f0
  const real beta = coriolis_beta(30.0f);
  EXPECT_NEAR(f(1), coriolis_f(30.0f) - 1500.0f * beta, 1e-12);
  EXPECT_NEAR(f(3), coriolis_f(30.0f) + 1500.0f * beta, 1e-12);
  EXPECT_GT(f(3), f(1));  // f grows northward in the northern hemisphere
}

TEST(WaterProps, StreamlineCurvature) {
  // Still water and a uniform current have straight (or no) streamlines.
  EXPECT_EQ(streamline_curvature(0, 0, 0, 1, 2, 3, 4), 0.0f);
  EXPECT_EQ(streamline_curvature(1.0f, 0.5f, 1.25f, 0, 0, 0, 0), 0.0f);
  // Solid-body rotation u = -w y, v = w x: circles of radius r, curvature 1/r (counter-clockwise
  // turning is positive; the opposite sense of rotation gives -1/r).
  const real w = 0.05f;
  for (real r : {10.0f, 250.0f}) {
    for (real th : {0.0f, 0.7f, 2.0f}) {
      const real x = r * std::cos(th), yy = r * std::sin(th);
      const real u = -w * yy, v = w * x;
      EXPECT_NEAR(streamline_curvature(u, v, u * u + v * v, 0, -w, w, 0), 1.0f / r, 1e-4f / r);
      EXPECT_NEAR(streamline_curvature(-u, -v, u * u + v * v, 0, w, -w, 0), -1.0f / r, 1e-4f / r);
    }
  }
  // Below a speed of 1e-3 m/s the divisor is held at (1e-6)^1.5 = 1e-9.
  EXPECT_NEAR(streamline_curvature(1e-4f, 0, 1e-8f, 0, 0, 1.0f, 0), 10.0f, 1e-3f);
}
