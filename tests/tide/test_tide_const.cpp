// The tidal constituent table: the yearly rows against published values and against the
// formulas they come from, lookups by name, and tide_fac_compute.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "common/diag.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"
#include "tide/tide_const.hpp"

namespace {
using namespace tav;

// Smallest difference of two angles [deg].
double angle_diff(double a, double b) {
  const double d = std::fabs(std::fmod(a - b, 360.0));
  return std::min(d, 360.0 - d);
}

// Speeds against the published values of Schureman (1958), Table 2 (M2 28.9841042, K1
// 15.0410686, O1 13.9430356, N2 28.4397295 deg/h) and the solar ones that follow from the length
// of the mean solar day (S2 30 deg/h exactly, SA 360 deg per 365.2422 days).
TEST(TideConst, SpeedsMatchPublishedValues) {
  TideTable t;
  tide_const_table(2000, t);
  struct Case {
    const char* name;
    double speed;
  };
  const Case cases[] = {{"M2", 28.9841042}, {"K1", 15.0410686}, {"O1", 13.9430356}, {"N2", 28.4397295},
                        {"S2", 30.0},       {"SA", 360.0 / (365.2422 * 24.0)}};
  for (const Case& c : cases) {
    const int k = tide_const_index(t, c.name);
    ASSERT_GT(k, 0) << c.name;
    EXPECT_NEAR(t.speed(k), c.speed, 2e-6) << c.name;
  }
  // M2 is twice the rate of the mean lunar day: 2 x (15 + 0.0410686 - 0.5490165) deg/h, with the
  // mean motions of the Sun and the Moon of Schureman's Table 1.
  EXPECT_NEAR(t.speed(1), 2.0 * (15.0 + 0.0410686 - 0.5490165), 1e-5);
  // K1 (T + h) and O1 (T - 2s + h) add up to M2.
  EXPECT_NEAR(t.speed(tide_const_index(t, "K1")) + t.speed(tide_const_index(t, "O1")), t.speed(1), 1e-5);
}

TEST(TideConst, YearLookup) {
  TideTable t;
  tide_const_table(2000, t);
  EXPECT_FLOAT_EQ(t.nodal(1), 1.022f);
  EXPECT_FLOAT_EQ(t.eqarg(1), 134.705f);
  EXPECT_EQ(tide_const_index(t, "LDA2"), 16);
  EXPECT_EQ(tide_const_index(t, "LAMBDA2"), 0);
  EXPECT_EQ(tide_const_index(t, "m2"), 0);
  EXPECT_EQ(tide_const_index(t, "MS4"), 37);
  // Years without a row: names, speeds and species stay, f 1 and V0+u 0, and nothing is said.
  for (int year : {1849, 2051}) {
    tavtest::Console con;
    TideTable o;
    tide_const_table(year, o);
    EXPECT_EQ(con.text(), "");
    for (int k = 1; k <= kTideNcon; ++k) {
      EXPECT_EQ(o.name(k), t.name(k));
      EXPECT_EQ(o.speed(k), t.speed(k));
      EXPECT_EQ(o.species(k), t.species(k));
      EXPECT_EQ(o.nodal(k), 1.0f);
      EXPECT_EQ(o.eqarg(k), 0.0f);
    }
  }
}

// Every stored row equals its formulas rounded to three decimals, except the published check
// rows, which the formulas meet within 0.001 in f and 0.015 deg in V0+u.
TEST(TideConst, StoredRowsFollowTheFormulas) {
  for (int row = 0; row < kTideNyears; ++row) {
    const int year = kTideFirstYear + row;
    ASSERT_EQ(kTideYearF[row][0], static_cast<float>(year));
    Array1<double> f, vu;
    tide_year_values(year, f, vu);
    for (int k = 1; k <= kTideNcon; ++k) {
      const double fk = (k == 18 || k == 33) ? 1.0 : f(k);
      EXPECT_NEAR(kTideYearF[row][k], fk, 0.0010001) << year << " " << k;
      EXPECT_LE(angle_diff(kTideYearVu[row][k], vu(k)), 0.015) << year << " " << k;
      EXPECT_GE(kTideYearVu[row][k], 0.0f);
      EXPECT_LT(kTideYearVu[row][k], 360.0f);
    }
  }
  for (const TideCheckRow& c : kTideCheckRows) {
    TideTable t;
    tide_const_table(c.year, t);
    for (std::size_t j = 0; j < c.f.size(); ++j) {
      EXPECT_EQ(t.nodal(kTideCheckIndex[j]), c.f[j]) << c.year;
      EXPECT_EQ(t.eqarg(kTideCheckIndex[j]), c.vu[j]) << c.year;
    }
    EXPECT_EQ(t.nodal(2), 1.0f);
    EXPECT_EQ(t.eqarg(2), 0.0f);
  }
}

// Over a period of zero days starting 1 January 2000 at 0 h, the factors are the 2000 row.
TEST(TideConst, FacComputeMeetsTheYearRow) {
  tavtest::Console con;
  Array1<real> speed, f, vu;
  tide_fac_compute(2000, 1, 1, 0.0f, 0.0f, {"O1", "M2", "K1", "LAMBDA2"}, speed, f, vu);
  TideTable t;
  tide_const_table(2000, t);
  const int idx[] = {6, 1, 4, 16};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(speed(i), t.speed(idx[i - 1]));
    EXPECT_NEAR(f(i), t.nodal(idx[i - 1]), 0.0015);
    EXPECT_LE(angle_diff(vu(i), t.eqarg(idx[i - 1])), 0.02);
  }
  EXPECT_EQ(con.text(),
            " TIDAL FACTORS STARTING:  HR- 0.00,  DAY-  1,  MONTH-  1  YEAR- 2000\n"
            " FOR A RUN LASTING     0.00 DAYS\n");
}

TEST(TideConst, FacComputeRefusesAnUnknownName) {
  tavtest::TempDir dir;
  tavtest::reset_modules();
  diag.file = dir.file("TAV_DIAG.txt");
  tavtest::Console con;
  Array1<real> speed, f, vu;
  EXPECT_THROW(tide_fac_compute(2000, 1, 1, 0.0f, 1.0f, {"M2", "LDA2"}, speed, f, vu), FatalError);
  EXPECT_NE(con.text().find("ERROR: Constituent not found\n  Name: LDA2\n"), std::string::npos) << con.text();
}

}  // namespace
