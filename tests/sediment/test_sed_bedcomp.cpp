// Bed composition from grain-size statistics and its inverse, the percentile diameter of the
// mixing layer: the class limits and log-normal fractions of a 0.3 mm sand of geometric standard
// deviation 1.5, the three members of the log-normal family agreeing on the same mixture, the
// fraction-dataset names, and percentiles at the top of the mixture and across runs of equal
// class diameters.
#include <gtest/gtest.h>

#include <cmath>

#include "base/array.hpp"
#include "grid/grid_vars.hpp"
#include "sediment/sed_bedcomp.hpp"
#include "sediment/sed_grain.hpp"
#include "sediment/sed_vars.hpp"
#include "support/module_reset.hpp"

using namespace tav;

// Five classes spanning a 0.3 mm sand of sigma_g 1.5 from its 0.1 % to its 98 % diameter, and
// the share of each class.
TEST(SedBedComp, LognormalClasses) {
  constexpr int n = 5, ncells = 3;
  Array1<real> d50(ncells), lim(n + 1), diam(n);
  d50.fill(0.3f);
  sed_class_limits(n, ncells, d50, 1.5f, lim);
  const double want_lim[] = {0.066, 0.112, 0.188, 0.316, 0.531, 0.894};
  for (int m = 1; m <= n + 1; ++m) EXPECT_NEAR(lim(m), want_lim[m - 1], 0.0005) << m;
  sed_diams_from_limits(n, lim, diam);
  Array2<real> plane(ncells, n);
  sed_frac_lognormal(n, diam, lim, ncells, d50, 1.5f, plane);
  const double want_pct[] = {0.45, 10.19, 44.91, 38.18, 6.27};
  for (int i = 1; i <= ncells; ++i) {
    double sum = 0.0;
    for (int k = 1; k <= n; ++k) {
      EXPECT_NEAR(100.0 * plane(i, k), want_pct[k - 1], 0.01) << k;
      sum += plane(i, k);
    }
    EXPECT_NEAR(sum, 1.0, 1e-6);
  }
  // D16-D50-D84 of sigma 1.5 (d84/d16 = 2.25) and D35-D50-D90 with (d90/d35)^0.61 = 1.5 give the
  // same mixture.
  Array1<real> d16(ncells), d84(ncells), d35(ncells), d90(ncells);
  d16.fill(0.2f);
  d84.fill(0.45f);
  d35.fill(0.3f);
  d90.fill(0.3f * static_cast<real>(std::pow(1.5, 1.0 / 0.61)));
  Array2<real> p2(ncells, n), p3(ncells, n);
  sed_frac_d16d84(n, diam, lim, ncells, d16, d50, d84, p2);
  sed_frac_percentiles(n, diam, lim, ncells, d35, d50, d90, p3);
  for (int k = 1; k <= n; ++k) {
    EXPECT_NEAR(p2(1, k), plane(1, k), 1e-5) << k;
    EXPECT_NEAR(p3(1, k), plane(1, k), 1e-5) << k;
  }
  // A class far outside a narrow mixture keeps the floor share rather than nothing; a mixture
  // far beyond every class leaves them all at the floor: equal shares.
  Array1<real> coarse(1);
  coarse.fill(0.8f);
  sed_frac_lognormal(n, diam, lim, 1, coarse, 1.1f, plane);
  EXPECT_GT(plane(1, 1), 0.0f);
  EXPECT_LT(plane(1, 1), 1e-15f);
  EXPECT_GT(plane(1, 5), 0.5f);
  coarse.fill(30.0f);
  sed_frac_lognormal(n, diam, lim, 1, coarse, 1.1f, plane);
  for (int k = 1; k <= n; ++k) EXPECT_NEAR(plane(1, k), 0.2f, 1e-6f);
}

TEST(SedBedComp, FractionDatasetPath) {
  EXPECT_EQ(sed_frac_dataset_path("Datasets/Fractions ", 3, 2, true), "Datasets/Fractions_03 (2)");
  EXPECT_EQ(sed_frac_dataset_path("Datasets/Fractions", 12, 10, true), "Datasets/Fractions_12 (10)");
  EXPECT_EQ(sed_frac_dataset_path("Datasets/Fractions", 3, 2, false), "Datasets/Fractions_03");
}

namespace {

class SedPercentile : public ::testing::Test {
 protected:
  // Classes 0.1-0.2, 0.2-0.4, 0.4-0.8 mm with the given diameters; two cells.
  void SetUp() override {
    tavtest::reset_modules();
    grid.ncells = grid.ncellsD = 2;
    sed.settings.nsed = 3;
    sed.state.pbk.resize(2, 3, 1);
    sed.work.cumfrac.resize(4);
    for (int m = 1; m <= 4; ++m) sed.work.cumfrac(m) = std::log(0.0001f * std::pow(2.0f, static_cast<real>(m - 1)));
    sed.work.diam.resize(3);
    for (int k = 1; k <= 3; ++k) sed.work.diam(k) = std::sqrt(std::exp(sed.work.cumfrac(k) + sed.work.cumfrac(k + 1)));
  }
  void TearDown() override { tavtest::reset_modules(); }
  void fractions(int i, real a, real b, real c) {
    sed.state.pbk(i, 1, 1) = a;
    sed.state.pbk(i, 2, 1) = b;
    sed.state.pbk(i, 3, 1) = c;
  }
};

}  // namespace

// Percentiles: ln d linear across the class holding them; 100 % is the top limit.
TEST_F(SedPercentile, TopLimitAndInterpolation) {
  fractions(1, 0.2f, 0.3f, 0.5f);
  fractions(2, 0.0f, 1.0f, 0.0f);  // all in class 2
  Array1<real> d(2);
  sed_percentile_diameter(100.0f, d);
  EXPECT_NEAR(d(1), 0.0008f, 1e-9f);
  EXPECT_NEAR(d(2), 0.0008f, 1e-9f);
  sed_percentile_diameter(35.0f, d);
  EXPECT_NEAR(d(1), std::sqrt(0.0002 * 0.0004), 1e-9);
  EXPECT_NEAR(d(2), 0.0002 * std::pow(2.0, 0.35), 1e-9);
  // A percentile at the upper end of a class is that class's upper limit (cell 1).
  sed_percentile_diameter(50.0f, d);
  EXPECT_NEAR(d(1), 0.0004f, 1e-9f);
  EXPECT_NEAR(d(2), std::sqrt(0.0002 * 0.0004), 1e-9);
}

// Classes 2 and 3 of one diameter form one run spanning limits 2 to 4.
TEST_F(SedPercentile, EqualDiametersOneRun) {
  sed.work.diam(3) = sed.work.diam(2);
  fractions(1, 0.2f, 0.3f, 0.5f);
  fractions(2, 0.2f, 0.3f, 0.5f);
  Array1<real> d(2);
  sed_percentile_diameter(35.0f, d);
  const double w = (1.0 - 0.35) / 0.8;
  EXPECT_NEAR(d(1), std::exp((1 - w) * std::log(0.0008) + w * std::log(0.0002)), 1e-9);
  sed_percentile_diameter(10.0f, d);  // class 1 alone
  EXPECT_NEAR(d(1), 0.0001 * std::pow(2.0, 0.5), 1e-9);
}
