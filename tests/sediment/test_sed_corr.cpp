// Total-load correction factors: the suspended-load factor table of the exponential and Rouse
// concentration profiles against the published telling entries of each shape, the closed form of
// the exponential shape, the bilinear lookup, and the per-cell factors btk, sed_betas and u_b.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "base/array.hpp"
#include "sediment/sed_corr.hpp"
#include "sediment/sed_grain.hpp"

using namespace tav;

namespace {

constexpr float kG = 9.81f;
constexpr float kRhow = 1024.76f;
constexpr float kNu = 1.05e-6f;
constexpr float kS = 2650.0f / kRhow;

// Telling entries of the two shapes: rows x = z0/h, columns the profile parameter y.
constexpr std::array<double, 6> kTellX{0.0001, 0.0010, 0.0030, 0.0060, 0.0090, 0.0120};
constexpr std::array<double, 7> kTellYExp{0.01, 1.02, 4.05, 9.10, 19.20, 49.50, 100.0};
constexpr std::array<double, 7> kTellYRouse{0.001, 0.051, 0.201, 0.451, 0.951, 2.451, 4.951};
constexpr double kTellExp[6][7] = {{0.999, 0.966, 0.873, 0.777, 0.683, 0.567, 0.492},
                                   {1.000, 0.980, 0.878, 0.783, 0.706, 0.635, 0.601},
                                   {1.000, 1.000, 0.924, 0.843, 0.784, 0.738, 0.720},
                                   {1.000, 1.000, 0.991, 0.924, 0.879, 0.846, 0.835},
                                   {1.000, 1.000, 1.000, 0.996, 0.958, 0.932, 0.923},
                                   {1.000, 1.000, 1.000, 1.000, 1.000, 1.000, 0.999}};
constexpr double kTellRouse[6][7] = {{0.998, 0.988, 0.950, 0.865, 0.633, 0.423, 0.414},
                                     {1.000, 1.000, 0.973, 0.917, 0.811, 0.648, 0.595},
                                     {1.000, 1.000, 1.000, 0.972, 0.901, 0.791, 0.741},
                                     {1.000, 1.000, 1.000, 1.000, 0.983, 0.905, 0.864},
                                     {1.000, 1.000, 1.000, 1.000, 1.000, 0.987, 0.953},
                                     {1.000, 1.000, 1.000, 1.000, 1.000, 1.000, 1.000}};

// Node numbers of a value on an axis.
int node(double v, double v0, double dv) { return static_cast<int>(std::lround((v - v0) / dv)) + 1; }

class SedBetas : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sed_betas_build(SedProfile::kExponential, exp_);
    sed_betas_build(SedProfile::kRouse, rouse_);
  }
  static SedBetasTable exp_, rouse_;
};
SedBetasTable SedBetas::exp_;
SedBetasTable SedBetas::rouse_;

}  // namespace

// The table built from the profiles' definition holds the published entries: within 0.01 from a
// roughness of 0.003 on, about 0.02 from 0.001; at the smallest roughness the published entries lie
// below the definition by at most 0.07 (exponential) and 0.12 (Rouse).
TEST_F(SedBetas, TableHoldsTellingEntries) {
  struct Shape {
    const SedBetasTable* tab;
    const std::array<double, 7>* ys;
    const double (*tell)[7];
    double low_gap;
  };
  const Shape shapes[] = {{&exp_, &kTellYExp, kTellExp, 0.07}, {&rouse_, &kTellYRouse, kTellRouse, 0.12}};
  for (const Shape& sh : shapes) {
    ASSERT_EQ(sh.tab->t.size(), 120 * 100);
    for (std::size_t r = 0; r < kTellX.size(); ++r) {
      for (std::size_t c = 0; c < sh.ys->size(); ++c) {
        const int ix = node(kTellX[r], 0.0001, 0.0001);
        const int iy = node((*sh.ys)[c], sh.tab->y0, sh.tab->dy);
        const double got = sh.tab->t(ix, iy), want = sh.tell[r][c];
        // At x = 0.001 the published Rouse entries of strong stratification lie up to 0.023 below
        // the definition (0.648 and 0.595 against 0.671 and 0.616 by fine quadrature).
        const double mid_tol = sh.tab->shape == SedProfile::kRouse ? 0.025 : 0.02;
        const double tol = kTellX[r] >= 0.003 ? 0.01 : (kTellX[r] >= 0.001 ? mid_tol : sh.low_gap + 0.002);
        EXPECT_NEAR(got, want, tol) << "shape " << static_cast<int>(sh.tab->shape) << " x " << kTellX[r] << " y "
                                    << (*sh.ys)[c];
        if (kTellX[r] < 0.001) EXPECT_GE(got, want - 0.002);
      }
    }
    // Every entry is rounded to three decimals and lies in [0.1, 1].
    for (int iy = 1; iy <= 100; ++iy)
      for (int ix = 1; ix <= 120; ++ix) {
        const float v = sh.tab->t(ix, iy);
        EXPECT_NEAR(v * 1000.0f, std::round(v * 1000.0f), 1e-3f);
        EXPECT_GE(v, 0.1f);
        EXPECT_LE(v, 1.0f);
      }
  }
}

// The closed form of the exponential shape agrees with the published entries within 0.01 from a
// roughness of 0.003 on, and with the quadrature of the definition everywhere.
TEST_F(SedBetas, ExpClosedForm) {
  for (std::size_t r = 0; r < kTellX.size(); ++r) {
    for (std::size_t c = 0; c < kTellYExp.size(); ++c) {
      const float x = static_cast<float>(kTellX[r]), y = static_cast<float>(kTellYExp[c]);
      const double closed = sed_betas_exp_closed(x, y);
      if (kTellX[r] >= 0.003) EXPECT_NEAR(closed, kTellExp[r][c], 0.01) << x << " " << y;
      EXPECT_NEAR(closed, sed_betas_integral(SedProfile::kExponential, x, y), 2e-3) << x << " " << y;
    }
  }
  // Uniform concentration over a rough bed and the clamp at its ends.
  EXPECT_EQ(sed_betas_exp_closed(0.012f, 0.01f), 1.0f);
  EXPECT_GE(sed_betas_exp_closed(0.0001f, 1e4f), 0.1f);
}

// Lookups: on nodes the entry, between nodes the bilinear mean, beyond the axes the edge.
TEST_F(SedBetas, Lookup) {
  const SedBetasTable& t = exp_;
  for (const auto& [ix, iy] : std::array<std::pair<int, int>, 4>{{{1, 1}, {30, 4}, {61, 19}, {120, 100}}}) {
    const float x = 0.0001f + static_cast<float>(ix - 1) * 0.0001f;
    const float y = 0.01f + static_cast<float>(iy - 1) * 1.01f;
    EXPECT_NEAR(sed_betas_lookup(t, x, y), t.t(ix, iy), 2e-5f) << ix << " " << iy;
  }
  // Half way between nodes in both directions: the mean of the four corners.
  const float mid = sed_betas_lookup(t, 0.00105f, 4.555f);
  EXPECT_NEAR(mid, 0.25f * (t.t(10, 5) + t.t(11, 5) + t.t(10, 6) + t.t(11, 6)), 2e-5f);
  // Beyond the axes: the edge rows and columns.
  EXPECT_NEAR(sed_betas_lookup(t, 0.05f, 250.0f), t.t(120, 100), 1e-6f);
  EXPECT_NEAR(sed_betas_lookup(t, 0.0f, 0.0f), t.t(1, 1), 1e-6f);
  EXPECT_NEAR(sed_betas_lookup(t, -1.0f, 4.05f), t.t(1, 5), 2e-5f);
  EXPECT_NEAR(sed_betas_lookup(t, 0.003f, 1e9f), t.t(30, 100), 2e-5f);
  // An undefined profile parameter (no settling and no shear) takes the first node, not a wild read.
  EXPECT_NEAR(sed_betas_lookup(t, 0.003f, std::nanf("")), t.t(30, 1), 2e-5f);
  // The Rouse axis of the Rouse table.
  EXPECT_NEAR(sed_betas_lookup(rouse_, 0.006f, 0.451f), rouse_.t(60, 10), 2e-5f);
}

// Bed-load velocity formulas at twice the critical stress, 0.2 mm quartz in sea water.
TEST(SedUb, Formulas) {
  const float d = 0.0002f;
  const double sq = std::sqrt((kS - 1.0) * kG * d);  // 0.05579 m/s
  EXPECT_NEAR(sed_ub_velocity(kG, 2.0f, 1.0f, kS, d), 1.64 * sq, 1e-6);
  EXPECT_NEAR(sed_ub_vanrijn(kG, 2.0f, 1.0f, kS, d), 1.5 * sq, 1e-6);
  EXPECT_NEAR(sed_ub_expo(kG, 2.0f, 1.0f, kS, d), 1.1 * sq * std::pow(2.0, 0.67) * (1 - std::exp(-10.0)), 1e-6);
  // Below the critical stress only the floor of the excess stress remains.
  EXPECT_NEAR(sed_ub_velocity(kG, 0.5f, 1.0f, kS, d), 1.64 * sq * std::sqrt(1e-15), 1e-12);
  EXPECT_NEAR(sed_ub_shear(4.0f, 1.0f, 0.5f, 2.0f), 10.0 * 0.5 * (1 - 0.7 * std::sqrt(0.5)), 1e-5);
  EXPECT_EQ(sed_ub_shear(4.0f, 1.0f, 2.0f, 2.0f), 0.0f);
}

// Per-cell factors of one class of 0.2 mm sand in 2 m of water at 1 m/s, on a bed of relative
// roughness z0/h = 0.005 (drag coefficient 0.00866): cell 1 below the critical stress, cell 2
// above it, cell 3 dry.
TEST_F(SedBetas, PerCellFactors) {
  const float d = 0.0002f;
  const float dstar = sed_dimless_diam(kG, kNu, kS, d);
  const float ws = sed_fall_soulsby(kNu, d, dstar, 0.0f);
  const float taucr = sed_shields_crit_soulsby(dstar) * (2650.0f - kRhow) * kG * d;
  constexpr int n = 3;
  Array1<real> h(n), uv(n), ustar(n), taubm(n), manning(n), cfrict(n), uelwc(n), d50(n), diam(1), wsk(1), tcr(1);
  Array1<int> iwet(n);
  for (int i = 1; i <= n; ++i) {
    h(i) = 2.0f;
    uv(i) = uelwc(i) = 1.0f;
    cfrict(i) = 0.00866f;
    manning(i) = 0.02f;
    d50(i) = d;
    iwet(i) = i < 3 ? 1 : 0;
  }
  taubm(1) = 0.05f;  // grain stress 0.470 x 0.05 Pa, below the critical 0.157 Pa
  taubm(2) = 3.0f;
  for (int i = 1; i <= n; ++i) ustar(i) = std::sqrt(taubm(i) / kRhow);
  diam(1) = d;
  wsk(1) = ws;
  tcr(1) = taucr;
  Array2<real> rsk(n, 1), eps(n, 1), betas(n, 1), ub(n, 1), btk(n, 1);
  eps.fill(0.02f);  // profile parameter h ws / eps = 2.45
  const SedCorrFields f{h, uv, iwet, ustar, taubm, manning, cfrict, uelwc, d50};
  const SedCorrClasses c{1, diam, wsk, tcr};
  const double fr = 0.05 * std::pow(0.0002, 1.0 / 6.0) / 0.02;  // grain share of the Manning n
  for (double r : {0.0, 0.6, 1.0}) {
    rsk.fill(static_cast<float>(r));
    sed_corr(n, exp_, kG, kS, f, c, rsk, eps, betas, ub, btk);
    // The suspended factor follows the closed form of the exponential profile.
    EXPECT_NEAR(betas(1, 1), sed_betas_exp_closed(0.005f, 2.0f * ws / 0.02f), 0.01);
    // Below critical stress: beta_b at its floor 0.2.
    EXPECT_NEAR(btk(1, 1), 1.0 / (r / betas(1, 1) + 5.0 * (1.0 - r)), 1e-5) << r;
    // Above: the bed-load velocity of the grain stress.
    const double tp = std::pow(fr, 1.5) * 3.0;
    const double vb = 1.64 * std::sqrt((kS - 1.0) * kG * d * (tp / taucr - 1.0));
    EXPECT_NEAR(ub(2, 1), vb, 1e-4 * vb);
    const double bb = std::min(std::max(vb, 0.2), 1.0);
    EXPECT_NEAR(btk(2, 1), std::max(1.0 / (r / betas(2, 1) + (1.0 - r) / bb), 0.1), 1e-5) << r;
    // Dry: 1, 1, 0.
    EXPECT_EQ(btk(3, 1), 1.0f);
    EXPECT_EQ(betas(3, 1), 1.0f);
    EXPECT_EQ(ub(3, 1), 0.0f);
  }
  // A bed-load velocity above the current speed: kept by the exponential shape, the current speed
  // by the Rouse shape; beta_b at most 1 in both, so all bed load gives btk 1.
  taubm(2) = 400.0f;
  rsk.fill(0.0f);
  sed_corr(n, exp_, kG, kS, f, c, rsk, eps, betas, ub, btk);
  EXPECT_GT(ub(2, 1), 1.0f);
  EXPECT_EQ(btk(2, 1), 1.0f);
  sed_corr(n, rouse_, kG, kS, f, c, rsk, eps, betas, ub, btk);
  EXPECT_EQ(ub(2, 1), 1.0f);
  EXPECT_EQ(btk(2, 1), 1.0f);
  // Rouse shape: all suspended gives the table's factor at y = ws / (0.4 u*).
  rsk.fill(1.0f);
  sed_corr(n, rouse_, kG, kS, f, c, rsk, eps, betas, ub, btk);
  EXPECT_NEAR(btk(2, 1), sed_betas_lookup(rouse_, 0.005f, ws / (0.4f * ustar(2))), 1e-4f);
  EXPECT_NEAR(btk(2, 1), sed_betas_integral(SedProfile::kRouse, 0.005, ws / (0.4 * ustar(2))), 0.01);
}
