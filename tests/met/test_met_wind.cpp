// Wind drag and wind-height formulas against their closed forms: Charnock's logarithmic law up to
// 30 m/s, the saturated linear law above it, and the 1/7 power law of the wind profile.
#include <gtest/gtest.h>

#include <cmath>

#include "met/met_wind.hpp"

namespace {
using namespace tav;

struct DragCase {
  real w, cd, tol;
};

// Values of (0.4 / (14.56 - 2 ln W))^2 and of max(0.00386 - 4e-5 W, 0.0015).
const DragCase kDrag[] = {
    {0.0f, 2.83e-4f, 0.01e-4f}, {5.0f, 1.24e-3f, 0.01e-3f},  {10.0f, 1.6146e-3f, 0.0005e-3f},
    {20.0f, 2.18e-3f, 0.01e-3f}, {40.0f, 2.26e-3f, 0.001e-3f}, {100.0f, 1.5e-3f, 1e-9f},
};

TEST(MetWind, DragCoefficientTable) {
  for (const DragCase& c : kDrag) EXPECT_NEAR(wind_drag_coef(c.w), c.cd, c.tol) << c.w;
}

TEST(MetWind, DragBranchesMeetAt30) {
  EXPECT_NEAR(wind_drag_coef(30.0f), 2.66e-3f, 0.01e-3f);
  EXPECT_NEAR(wind_drag_coef(30.001f), 2.66e-3f, 0.01e-3f);
  // Doubling kappa quadruples the logarithmic law and leaves the linear one.
  EXPECT_NEAR(wind_drag_coef(10.0f, 0.8f), 4.0f * wind_drag_coef(10.0f), 1e-9f);
  EXPECT_EQ(wind_drag_coef(40.0f, 0.8f), wind_drag_coef(40.0f));
}

TEST(MetWind, HeightConversion) {
  EXPECT_FLOAT_EQ(wind_height_conv(10.0f), 1.0f);
  EXPECT_NEAR(wind_height_conv(0.0f), std::pow(1000.0, 1.0 / 7.0), 1e-3);  // 2.683
  EXPECT_NEAR(wind_height_conv(0.0f), 2.683f, 1e-3f);
  EXPECT_NEAR(wind_height_conv(2.0f), 1.2585f, 1e-4f);
  EXPECT_NEAR(wind_height_conv(20.0f), 0.906f, 1e-3f);
}

TEST(MetWind, UnusedLawsAndRamp) {
  EXPECT_NEAR(wind_drag_coef_lin1(10.0f), 1.42e-3f, 1e-7f);
  EXPECT_FLOAT_EQ(wind_drag_coef_lin1(100.0f), 0.00264f);
  EXPECT_FLOAT_EQ(wind_drag_coef_lin2(0.0f), 0.00075f);
  const double d = 0.4 / (16.11 - 0.5 * std::log(2.0) - 2.48 * std::log(10.0));
  EXPECT_NEAR(wind_drag_coef_2par(10.0f, 2.0f), d * d, 1e-8);
  EXPECT_FLOAT_EQ(ramp_linear(0.0f, 1.0f, 3.0f, 10.0f, 20.0f), 10.0f);
  EXPECT_FLOAT_EQ(ramp_linear(2.0f, 1.0f, 3.0f, 10.0f, 20.0f), 15.0f);
  EXPECT_FLOAT_EQ(ramp_linear(4.0f, 1.0f, 3.0f, 10.0f, 20.0f), 20.0f);
}

}  // namespace
