// Set-up pieces of the sediment model that work on arrays: the default number of coupling
// iterations, bed fractions from percentile diameters, and the hard bottom from a dataset of
// hard-bottom depths.
#include <gtest/gtest.h>

#include <cmath>

#include "base/array.hpp"
#include "sediment/sed_setup.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

using namespace tav;
using tavtest::Console;
using tavtest::contains;
using tavtest::count_of;

// trunc(0.15 sqrt(ncells/1000) nsed^1.2 morfac^0.8) + 18 when not given, at least 5.
TEST(SedSetup, IterationLimit) {
  struct Case {
    int maxit, ncells, nsed;
    float morfac;
    int want;
  };
  const Case cases[] = {{-1, 4000, 1, 1.0f, 18},  {-1, 4000, 1, 30.0f, 22}, {3, 4000, 1, 1.0f, 5},
                        {-1, 4000, 5, 1.0f, 20},  {12, 4000, 5, 1.0f, 12},  {-1, 0, 1, 1.0f, 18}};
  for (const Case& c : cases) EXPECT_EQ(sed_maxit_default(c.maxit, c.ncells, c.nsed, c.morfac), c.want) << c.maxit;
}

// Classes 0.1-0.2, 0.2-0.4, 0.4-0.8 mm. Cell 1: D10 0.15, D50 0.3, D90 0.6 mm; cell 2: one
// dataset only (all in the class holding it); cell 3: percentiles covering part of the range.
TEST(SedSetup, FractionsFromPercentiles) {
  tavtest::reset_modules();
  Console con;
  Array1<real> lim(4), pct(3);
  const float l[] = {0.1f, 0.2f, 0.4f, 0.8f};
  for (int m = 1; m <= 4; ++m) lim(m) = l[m - 1];
  pct(1) = 10.0f;
  pct(2) = 50.0f;
  pct(3) = 90.0f;
  Array2<real> d(3, 3), plane(3, 3);
  const float ds[3][3] = {{0.15f, 0.3f, 0.6f}, {0.25f, 0.25f, 0.25f}, {0.2f, 0.3f, 0.35f}};
  for (int i = 1; i <= 3; ++i)
    for (int h = 1; h <= 3; ++h) d(i, h) = ds[i - 1][h - 1];
  sed_frac_from_percentiles(3, lim, 3, 3, pct, d, plane);
  // Cell 1: finer than 0.1: 0; than 0.2: 10 + 40 (0.05/0.15) = 23.33; than 0.4: 50 + 40 (0.1/0.3)
  // = 63.33; than 0.8: 100.
  EXPECT_NEAR(plane(1, 1), 0.23333, 1e-5);
  EXPECT_NEAR(plane(1, 2), 0.40, 1e-5);
  EXPECT_NEAR(plane(1, 3), 0.36667, 1e-5);
  // Cell 2: three equal diameters act as one: all material in class 2, no division by zero.
  EXPECT_NEAR(plane(2, 2), 1.0, 1e-6);
  EXPECT_NEAR(plane(2, 1), 1e-10, 1e-12);
  // Cell 3: the limit 0.2 equal to the finest diameter counts as 0 % finer; 0.4 is above the
  // coarsest (0.35): 100 %. Class 2 holds it all, the others the floor.
  EXPECT_NEAR(plane(3, 2), 1.0, 1e-6);
  EXPECT_FALSE(contains(con.text(), "Sum of fractions"));
  // D10 0.05, D50 0.1 and D90 1.0 mm: the classes take in 50 to 81.1 % of the mixture (shares
  // 1 : 2 : 4 of 31.1 %), which is reported and normalised.
  Array2<real> d4(1, 3), p4(1, 3);
  d4(1, 1) = 0.05f;
  d4(1, 2) = 0.1f;
  d4(1, 3) = 1.0f;
  sed_frac_from_percentiles(3, lim, 1, 3, pct, d4, p4);
  EXPECT_EQ(count_of(con.text(), "WARNING: Sum of fractions is less than 0.8"), 1u);
  EXPECT_TRUE(contains(con.text(), "  Cell: 1, Sum: 0.311"));
  EXPECT_NEAR(p4(1, 1), 1.0 / 7.0, 1e-5);
  EXPECT_NEAR(p4(1, 2), 2.0 / 7.0, 1e-5);
  EXPECT_NEAR(p4(1, 3), 4.0 / 7.0, 1e-5);
  tavtest::reset_modules();
}

// Hard-bottom depths over a bed at -2 m: 1 m lies above the bed (lowered to it, reported once per
// cell), 3 m below it, -999 none.
TEST(SedSetup, HardBottom) {
  tavtest::reset_modules();
  Console con;
  Array1<real> zb(4), hz(4);
  Array1<int> ids;
  Array1<real> elev;
  zb.fill(-2.0f);
  hz.fill(-999.0f);
  EXPECT_EQ(sed_hardbottom_set(4, zb, hz, ids, elev), 0);
  EXPECT_EQ(ids.size(), 0);
  EXPECT_EQ(hz(1), -999.0f);
  hz(1) = 1.0f;
  hz(2) = 3.0f;
  hz(4) = 1.0f;
  EXPECT_EQ(sed_hardbottom_set(4, zb, hz, ids, elev), 3);
  EXPECT_EQ(count_of(con.text(), "Specified hard bottom above bed elevation"), 2u);
  EXPECT_TRUE(contains(con.text(), "  Cell: 4"));
  ASSERT_EQ(ids.size(), 3);
  EXPECT_EQ(ids(1), 1);
  EXPECT_EQ(ids(2), 2);
  EXPECT_EQ(ids(3), 4);
  EXPECT_EQ(elev(1), -2.0f);
  EXPECT_EQ(elev(2), -3.0f);
  EXPECT_EQ(hz(3), -999.0f);
  tavtest::reset_modules();
}
