// The sediment formula library against values worked out by hand from the published formulas:
// grain properties, hiding and exposure, and the transport rates of the capacity formulas.
// Reference state: sea water at 20 C (1024.76 kg/m^3, UNESCO 1981; 1.05e-6 m^2/s, Sharqawy et
// al. 2010), quartz of 2650 kg/m^3, g 9.81 m/s^2.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/array.hpp"
#include "sediment/sed_adapt.hpp"
#include "sediment/sed_capacity.hpp"
#include "sediment/sed_grain.hpp"
#include "sediment/sed_hiding.hpp"
#include "sediment/sed_lundkemo.hpp"

using namespace tav;

namespace {

constexpr float kG = 9.81f;
constexpr float kRhow = 1024.76f;
constexpr float kNu = 1.05e-6f;
constexpr float kS = 2650.0f / kRhow;

// Relative closeness: |got - want| <= tol |want|.
void expect_rel(double got, double want, double tol, const char* what) {
  EXPECT_NEAR(got, want, tol * std::fabs(want)) << what;
}

}  // namespace

// Soulsby's and Wu-Wang's grain properties of 0.1, 0.2 and 0.4 mm quartz in sea water.
TEST(SedGrain, ReferenceGrains) {
  const float d = 0.0002f;
  const float dstar = sed_dimless_diam(kG, kNu, kS, d);
  expect_rel(dstar, 4.833, 5e-4, "D*");
  expect_rel(sed_fall_soulsby(kNu, d, dstar, 0.0f), 0.02449, 1e-3, "Soulsby fall velocity");
  const float theta = sed_shields_crit_soulsby(dstar);
  expect_rel(theta, 0.04919, 1e-3, "Soulsby critical Shields");
  expect_rel(theta * (2650.0f - kRhow) * kG * d, 0.1568, 1e-3, "critical stress");
  expect_rel(sed_shields_crit_wuwang(dstar), 0.05507, 1e-3, "Wu-Wang critical Shields");
  expect_rel(sed_fall_wuwang(kNu, 0.7f, d, dstar), 0.01866, 1e-3, "Wu-Wang fall velocity");
  struct Grain {
    float d, ws, theta;
  };
  for (const Grain g : {Grain{0.0001f, 0.00726f, 0.0795f}, Grain{0.0004f, 0.05806f, 0.0335f}}) {
    const float ds = sed_dimless_diam(kG, kNu, kS, g.d);
    expect_rel(sed_fall_soulsby(kNu, g.d, ds, 0.0f), g.ws, 2e-3, "fall velocity");
    expect_rel(sed_shields_crit_soulsby(ds), g.theta, 2e-3, "critical Shields");
  }
  // Fresher, colder water (1025 kg/m^3, 1.1812e-6 m^2/s) over the same 0.2 mm grain.
  const float s2 = 2650.0f / 1025.0f;
  const float ds2 = sed_dimless_diam(kG, 1.1812e-6f, s2, d);
  EXPECT_NEAR(ds2, 4.47, 0.01);
  EXPECT_NEAR(sed_shields_crit_soulsby(ds2), 0.0519, 2e-4);
  EXPECT_NEAR(sed_fall_soulsby(1.1812e-6f, d, ds2, 0.0f), 0.0225, 1e-4);
  EXPECT_NEAR(sed_shields_crit_wuwang(ds2), 0.0575, 2e-4);
  EXPECT_NEAR(sed_fall_wuwang(1.1812e-6f, 0.7f, d, ds2), 0.0171, 1e-4);
  // A suspension of solid grains does not settle.
  EXPECT_NEAR(sed_fall_soulsby(kNu, d, dstar, 1.0f), 0.0f, 1e-9);
}

// Wu-Wang's critical Shields number steps: the row of the larger D* applies at each boundary.
TEST(SedGrain, WuWangSteps) {
  EXPECT_NEAR(sed_shields_crit_wuwang(std::nextafter(10.0f, 0.0f)), 0.0369, 1e-4);
  EXPECT_NEAR(sed_shields_crit_wuwang(10.0f), 0.0368, 1e-4);
  EXPECT_NEAR(sed_shields_crit_wuwang(std::nextafter(20.0f, 0.0f)), 0.0305, 1e-4);
  EXPECT_NEAR(sed_shields_crit_wuwang(20.0f), 0.0306, 1e-4);
  EXPECT_NEAR(sed_shields_crit_wuwang(1.0f), 0.126, 1e-6);
  EXPECT_EQ(sed_shields_crit_wuwang(150.0f), 0.052f);
  EXPECT_EQ(sed_shields_crit_wuwang(1e4f), 0.052f);
  EXPECT_EQ(sed_shields_crit_wuwang(std::numeric_limits<float>::quiet_NaN()), 0.052f);
}

// Class limits make every diameter the geometric mean of its limits, and back.
TEST(SedGrain, ClassLimits) {
  Array1<real> d(3), lim(4), back(3);
  d(1) = 0.1f;
  d(2) = 0.2f;
  d(3) = 0.4f;
  sed_limits_from_diams(3, d, lim);
  const float want[] = {0.0707f, 0.1414f, 0.2828f, 0.5657f};
  for (int k = 1; k <= 4; ++k) EXPECT_NEAR(lim(k), want[k - 1], 1e-4) << k;
  sed_diams_from_limits(3, lim, back);
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(back(k), d(k), 1e-6) << k;
  // One class: half a phi unit on either side.
  Array1<real> one(1), lim1(2);
  one(1) = 0.2f;
  sed_limits_from_diams(1, one, lim1);
  EXPECT_NEAR(lim1(1) * lim1(2), 0.04f, 1e-6);
  EXPECT_NEAR(lim1(2) / lim1(1), 2.0f, 1e-5);
}

// The further settling velocities against their formulas worked in double precision, and the
// Wu-Wang porosity of 0.2 mm sand.
TEST(SedGrain, FurtherFormulas) {
  const double rg = (kS - 1.0) * kG;
  const double nu = kNu;
  for (double d : {5e-5, 2e-4, 2e-3}) {
    double vr;
    if (d <= 1e-4) vr = rg * d * d / (18 * nu);
    else if (d <= 1e-3) vr = 10 * nu / d * (std::sqrt(1 + 0.01 * rg * d * d * d / (nu * nu)) - 1);
    else vr = 1.1 * std::sqrt(rg * d);
    expect_rel(sed_fall_vanrijn(kG, kNu, kS, static_cast<float>(d)), vr, 1e-4, "van Rijn");
    const double a = 13.95 * nu / d;
    expect_rel(sed_fall_zhang(kG, kNu, kS, static_cast<float>(d)), std::sqrt(a * a + 1.09 * rg * d) - a, 1e-4, "Zhang");
    const double b = 36 * nu * nu / (rg * d * d * d);
    expect_rel(sed_fall_rubey(kG, kNu, kS, static_cast<float>(d)),
               (std::sqrt(2.0 / 3.0 + b) - std::sqrt(b)) * std::sqrt(rg * d), 1e-4, "Rubey");
  }
  // 0.2 mm sand settles at about 2.4 cm/s by every formula.
  EXPECT_NEAR(sed_fall_vanrijn(kG, kNu, kS, 2e-4f), 0.0245, 0.003);
  EXPECT_NEAR(sed_porosity_wuwang(0.2f), 0.4238, 1e-3);
}

// Hiding and exposure coefficients, one table.
TEST(SedHiding, Coefficients) {
  Array1<real> d(2), p(2);
  d(1) = 0.0001f;
  d(2) = 0.001f;
  p(1) = 0.0f;
  p(2) = 1.0f;
  struct Case {
    const char* what;
    float got, want, tol;
  };
  const float lo = 0.01f, hi = 100.0f;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"WU 0.1 mm on 1 mm, m 0.6", sed_hide_clamp(sed_hide_wu(2, d, 1, p, 0.6f), lo, hi), 3.981f, 1e-3f},
      {"EGIAZAROFF r 0.5", sed_hide_egiazaroff(0.5f, 1.0f), 1.711f, 1e-3f},
      {"EGIAZAROFF r 2", sed_hide_egiazaroff(2.0f, 1.0f), 0.655f, 1e-3f},
      {"EGIAZAROFF r 1/19 (pole)", sed_hide_clamp(sed_hide_egiazaroff(1.0f, 19.0f), lo, hi), hi, 0.0f},
      {"EGIAZAROFF r 1", sed_hide_egiazaroff(0.3f, 0.3f), 1.0f, 1e-6f},
      {"ASHIDA_MICHIUE r 1", sed_hide_ashida(0.3f, 0.3f), 1.0f, 1e-6f},
      {"HAYASHI r 1", sed_hide_hayashi(0.3f, 0.3f), 1.0f, 1e-6f},
      {"HAYASHI r below 1", sed_hide_hayashi(0.99999f, 1.0f), 1.0f, 1e-4f},
      {"HAYASHI r above 1", sed_hide_hayashi(1.00001f, 1.0f), 1.0f, 1e-4f},
      {"HAYASHI r 0.5", sed_hide_hayashi(0.5f, 1.0f), 2.0f, 1e-6f},
      {"ASHIDA_MICHIUE at 0.4 from above", sed_hide_ashida(0.4f, 1.0f), 2.108f, 1e-3f},
      {"ASHIDA_MICHIUE at 0.4 from below", sed_hide_ashida(0.39999f, 1.0f), 2.108f, 1e-3f},
      {"PARKER d50 = d", sed_hide_power(0.2f, 0.2f, 0.3f), 1.0f, 1e-6f},
      {"PARKER finer class", sed_hide_power(0.1f, 0.2f, 1.0f), 2.0f, 1e-6f},
      {"empty layer EGIAZAROFF", sed_hide_clamp(sed_hide_egiazaroff(0.2f, 0.0f), lo, hi), lo, 0.0f},
      {"not a number", sed_hide_clamp(nan, lo, hi), hi, 0.0f},
      {"minimum above maximum", sed_hide_clamp(5.0f, 10.0f, 1.0f), 10.0f, 0.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, c.tol) << c.what;
  // One class: WU gives 1; an empty mixing layer gives 0/0, hence the maximum.
  Array1<real> p0(2), p1(1);
  p1(1) = 1.0f;
  EXPECT_NEAR(sed_hide_wu(1, d, 1, p1, 0.6f), 1.0f, 1e-6f);
  EXPECT_EQ(sed_hide_clamp(sed_hide_wu(2, d, 1, p0, 0.6f), lo, hi), hi);
}

// The per-cell kernel writes each formula's coefficient for every cell and class: three cells
// of two classes, one cell of a single class present, one empty.
TEST(SedHiding, KernelPerCell) {
  const int nc = 3, ns = 2;
  Array1<real> diam(ns), d50(nc);
  Array2<real> frac(nc + 1, ns), xi(nc + 1, ns);  // one ghost cell, not written
  diam(1) = 0.0002f;
  diam(2) = 0.0008f;
  frac(1, 1) = 0.5f;
  frac(1, 2) = 0.5f;
  frac(2, 1) = 1.0f;
  d50.fill(0.0004f);
  for (int f = 1; f <= 5; ++f) {
    xi.fill(-7.0f);
    sed_hiding(static_cast<SedHiding>(f), nc, ns, diam, frac, d50, 0.6f, 0.01f, 100.0f, xi);
    for (int k = 1; k <= ns; ++k) EXPECT_EQ(xi(4, k), -7.0f) << "ghost cell, formula " << f;
    const float dm = 0.5f * (0.0002f + 0.0008f);
    Array1<real> p(ns);
    p(1) = 0.5f;
    p(2) = 0.5f;
    for (int k = 1; k <= ns; ++k) {
      float want = 0;
      switch (f) {
        case 1: want = sed_hide_egiazaroff(diam(k), dm); break;
        case 2: want = sed_hide_power(diam(k), 0.0004f, 0.6f); break;
        case 3: want = sed_hide_wu(ns, diam, k, p, 0.6f); break;
        case 4: want = sed_hide_ashida(diam(k), dm); break;
        case 5: want = sed_hide_hayashi(diam(k), dm); break;
      }
      EXPECT_NEAR(xi(1, k), sed_hide_clamp(want, 0.01f, 100.0f), 1e-5f) << f << " " << k;
    }
    // Cell 2 holds class 1 only: the mean diameter is class 1's.
    if (f == 1 || f == 4 || f == 5) {
      EXPECT_NEAR(xi(2, 1), 1.0f, 1e-5f) << f;
    }
    // Cell 3 is empty: 0 (the minimum) by the mean-diameter formulas, 0/0 (the maximum) by WU.
    if (f == 1 || f == 4 || f == 5) {
      EXPECT_EQ(xi(3, 1), 0.01f) << f;
    }
    if (f == 3) {
      EXPECT_EQ(xi(3, 1), 100.0f);
    }
  }
}

// Rates of the capacity formulas, currents only, in 2 m of water at 1 m/s over 0.2 mm sand:
// the capacity rho_s (qb + qs)/(U h) and the suspended share.
TEST(SedCapacity, CurrentRates) {
  const float h = 2.0f, u = 1.0f, d = 0.0002f;
  const float dstar = sed_dimless_diam(kG, kNu, kS, d);
  EXPECT_NEAR(sed_ucrit_vanrijn(h, d, d), 0.3731, 2e-4);
  auto cap = [&](SedRates r) { return 2650.0f * (r.qb + r.qs) / (u * h); };
  auto rsk = [](SedRates r) { return r.qs / (r.qb + r.qs); };
  const SedRates svr = sed_rate_svr_c(kG, h, u, kS, d, d, dstar, 1.0f);
  expect_rel(cap(svr), 0.4806, 2e-3, "Soulsby-van Rijn capacity");
  EXPECT_NEAR(rsk(svr), 0.855, 1e-3);
  const SedRates vr = sed_rate_vr_c(kG, h, u, kS, d, d, dstar, 1.0f);
  expect_rel(cap(vr), 0.4345, 2e-3, "van Rijn capacity");
  EXPECT_NEAR(rsk(vr), 0.945, 1e-3);
  // Hiding raises the critical velocity by sqrt(xi); enough of it stops transport.
  const SedRates none = sed_rate_svr_c(kG, h, u, kS, d, d, dstar, 8.0f);
  EXPECT_EQ(none.qb + none.qs, 0.0f);
  EXPECT_EQ(sed_rate_vr_c(kG, h, 0.3f, kS, d, d, dstar, 1.0f).qs, 0.0f);
  // Watanabe with a bed stress of 3.192 Pa, A = 0.5.
  const float kw = 0.5f / (kRhow * kG);
  const float taucr = 0.04919f * (2650.0f - kRhow) * kG * d;
  EXPECT_NEAR(2650.0f * sed_rate_watanabe(kw, u, 3.192f, taucr, 1.0f) / (u * h), 0.2000, 3e-4);
  EXPECT_EQ(sed_rate_watanabe(kw, u, 0.1f, taucr, 1.0f), 0.0f);
}

// Under waves: without waves the wave forms reduce to the current forms; the orbital motion
// stirs more sand; the Watanabe stress of waves alone is the wave stress of Swart's factor.
TEST(SedCapacity, WaveRates) {
  const float h = 2.0f, u = 1.0f, d = 0.0002f;
  const float dstar = sed_dimless_diam(kG, kNu, kS, d);
  const SedRates c = sed_rate_svr_c(kG, h, u, kS, d, d, dstar, 1.0f);
  const SedRates w0 = sed_rate_svr_wc(kG, h, u, 0.0032f, 0.0f, kS, d, d, dstar, 1.0f);
  EXPECT_FLOAT_EQ(w0.qb, c.qb);
  EXPECT_FLOAT_EQ(w0.qs, c.qs);
  const SedRates w = sed_rate_svr_wc(kG, h, u, 0.0032f, 0.5f, kS, d, d, dstar, 1.0f);
  EXPECT_GT(w.qs, 2.0f * c.qs);
  // van Rijn with waves: with no orbital motion the blend is all current.
  const SedRates v0 = sed_rate_vr_wc(kG, h, u, 0.0f, 8.0f, kS, d, d, dstar, 1.0f);
  const SedRates vc = sed_rate_vr_c(kG, h, u, kS, d, d, dstar, 1.0f);
  EXPECT_NEAR(v0.qs, vc.qs, 1e-6f * vc.qs + 1e-12f);
  // Critical orbital velocity of 0.2 mm sand under 8 s waves (van Rijn 1993): 0.24 (1.586 g)^0.66
  // (2e-4)^0.33 8^0.33.
  EXPECT_NEAR(sed_uwcrit_vanrijn(kG, 8.0f, kS, d),
              0.24 * std::pow((kS - 1.0) * kG, 0.66) * std::pow(2e-4, 0.33) * std::pow(8.0, 0.33), 1e-5);
  // Waves of 0.5 m/s and 8 s, no current: A = 0.6366 m, A/ks = 1273, fw = exp(5.5 * 1273^-0.2 - 6.3).
  const double fw = std::exp(5.5 * std::pow(0.5 * 8 / (2 * M_PI) / (2.5 * 2e-4), -0.2) - 6.3);
  EXPECT_NEAR(sed_taumax_watanabe(kRhow, d, 0.0f, 0.0f, 0.5f, 8.0f), 0.5 * kRhow * fw * 0.25, 1e-3);
  // A current of 1 Pa at right angles adds in quadrature.
  const float tw = sed_taumax_watanabe(kRhow, d, 0.0f, 0.0f, 0.5f, 8.0f);
  EXPECT_NEAR(sed_taumax_watanabe(kRhow, d, 1.0f, static_cast<float>(M_PI / 2), 0.5f, 8.0f),
              std::sqrt(1.0 + tw * tw), 1e-4);
}

// Adaptation coefficients of the library at the reference state.
TEST(SedAdapt, Coefficients) {
  EXPECT_NEAR(sed_alpha_lin(0.0225f, 0.05f), 3.315, 1e-3);
  EXPECT_EQ(sed_alpha_lin(0.4f * std::exp(-6.0f), 1.0f), 0.1f);
  EXPECT_EQ(sed_alpha_lin(0.4f * std::exp(50.0f), 1.0f), 30.0f);
  const float sqrtg = std::sqrt(kG);
  // Chezy coefficient 18 log10(4 h / d90) (White-Colebrook with ks = 3 d90): about 83 m^0.5/s.
  EXPECT_NEAR(sed_alpha_armanini(sqrtg, 2.0f, 0.0002f, 0.02449f, 0.05f), 16.81, 0.01);
  EXPECT_NEAR(sed_alpha_armanini(sqrtg, 2.0f, 0.0002f, 0.02449f, 0.25f), 1.760, 0.002);
  EXPECT_NEAR(sed_tadapt_gallappatti(2.0f, 1.0f, 0.0225f, 0.05f), 18.94, 0.01);
  EXPECT_EQ(sed_tadapt_gallappatti(0.01f, 1.0f, 0.0225f, 0.05f) >= 0.2f, true);
  EXPECT_NEAR(sed_adapt_aux2(0.03f, 1.0f, 1.1f), 1.0, 1e-6);
  EXPECT_EQ(sed_adapt_aux2(0.2f, 1.0f, 10.0f), 1.3f);
  EXPECT_EQ(sed_adapt_aux2(0.2f, 1.0f, 0.01f), 0.4f);
  EXPECT_NEAR(sed_adapt_aux1(1.0f, 1.0f, 1.0f, 1.6f), 1.0, 1e-6);
}

// The per-cell coefficient of each total-load method on four cells: three wet cells (the third
// still water) and one dry one.
TEST(SedAdapt, TotalLoadMethods) {
  const int n = 4;
  Array1<real> h(n), uv(n), ustar(n), d90(n), dzb(n), fsus(n), ws(n), alphat(n), vltot(n), vlbed(n), vlsus(n);
  Array1<int> iwet(n);
  const float d = 0.0002f;
  for (int i = 1; i <= n; ++i) {
    h(i) = 2.0f;
    uv(i) = 1.0f;
    ustar(i) = 0.05f;
    d90(i) = d;
    iwet(i) = 1;
    fsus(i) = 0.25f;
  }
  uv(3) = 0.0f;
  ustar(3) = 0.0f;
  iwet(4) = 0;
  dzb(2) = 0.01f;  // cell 2 gained sediment; the others did not change
  Array1<real> d50(n), frac(n), corey(1);
  d50.fill(d);
  sed_adapt_fall(n, false, SedFallForm::kSoulsby, 0.0f, kNu, sed_dimless_diam(kG, kNu, kS, 1.0f), d50, 1,
                 View2<const real>(frac.data(), 1, n, 1, 1), corey, ws);
  EXPECT_NEAR(ws(1), 0.02449, 2e-5);
  const SedAdaptFields f{h, uv, ustar, iwet, d90, dzb, fsus, ws};
  SedAdaptSettings s;
  auto run = [&](int tot, int bed, int susp) {
    // Methods by their numbers in the adaptation keyword tables.
    s.tot = static_cast<SedAdaptTotal>(tot);
    s.bed = static_cast<SedAdaptBed>(bed);
    s.susp = static_cast<SedAdaptSusp>(susp);
    alphat.fill(-1.0f);
    vltot.fill(7.0f);
    vlbed.fill(10.0f);
    vlsus.fill(20.0f);
    sed_adapt_total(n, s, f, alphat, vltot, vlbed, vlsus);
    EXPECT_EQ(alphat(4), 0.0f) << "dry cell, method " << tot;
  };
  run(1, 1, 1);  // constant length 10 m: U h / (ws L)
  EXPECT_NEAR(alphat(1), 8.166, 0.01);
  EXPECT_EQ(alphat(3), 0.0f);
  run(2, 1, 1);  // constant time 2 s: h / (ws T)
  EXPECT_NEAR(alphat(1), 2.0 / (ws(1) * 2.0), 1e-3);
  run(3, 1, 1);  // the dataset lengths
  EXPECT_NEAR(alphat(1), 2.0 / (ws(1) * 7.0), 1e-3);
  run(4, 1, 1);  // erosion 10 m where the bed did not rise, deposition 5 m where it did
  EXPECT_NEAR(alphat(1), 2.0 / (ws(1) * 10.0), 1e-3);
  EXPECT_NEAR(alphat(2), 2.0 / (ws(1) * 5.0), 1e-3);
  run(5, 1, 1);  // the longer of the two lengths
  EXPECT_EQ(vltot(1), 20.0f);
  EXPECT_NEAR(alphat(1), 2.0 / (ws(1) * 20.0), 1e-3);
  run(6, 1, 1);  // weighted by the suspended share
  EXPECT_NEAR(vltot(1), 0.75 * 10 + 0.25 * 20, 1e-5);
  run(5, 2, 2);  // time lengths: U T, floored at 5 hdry where there is no current
  EXPECT_NEAR(vlbed(1), 2.0, 1e-6);
  EXPECT_NEAR(vlbed(3), 0.25, 1e-6);
  EXPECT_NEAR(vlsus(3), 0.25, 1e-6);
  EXPECT_NEAR(vlsus(4), 2.0, 1e-6);  // dry cells get their lengths too
  run(5, 5, 6);  // depth-dependent bed length; Lin
  EXPECT_NEAR(vlbed(1), 20.0, 1e-5);
  EXPECT_NEAR(vlsus(1), 2.0 / (ws(1) * sed_alpha_lin(ws(1), 0.05f)), 1e-3);
  run(5, 4, 5);  // erosion and deposition bed lengths; Armanini-di Silvio
  EXPECT_EQ(vlbed(1), 10.0f);
  EXPECT_EQ(vlbed(2), 5.0f);
  EXPECT_NEAR(vlsus(1), 2.0 / (ws(1) * 16.81), 1e-3);
  run(5, 1, 7);  // Gallappatti; still water has no time scale: the least length, not NaN
  EXPECT_NEAR(vlsus(1), sed_tadapt_gallappatti(2.0f, 1.0f, ws(1), 0.05f), 1e-3);
  EXPECT_EQ(vlsus(3), 0.25f);
  EXPECT_FALSE(std::isnan(alphat(3)));
  run(5, 1, 8);  // XBEACH time 0.05 h / ws
  EXPECT_NEAR(vlsus(1), 0.05 * 2.0 / ws(1), 1e-3);
  run(5, 1, 3);  // constant alpha
  EXPECT_NEAR(vlsus(1), 2.0 / (ws(1) * 2.0), 1e-3);

  // One grain size: every cell settles at the class's velocity.
  sed_adapt_fall(n, true, SedFallForm::kSoulsby, 0.03f, kNu, 1.0f, d50, 1, View2<const real>(frac.data(), 1, n, 1, 1),
                 corey, ws);
  for (int i = 1; i <= n; ++i) EXPECT_EQ(ws(i), 0.03f);
}

namespace {

// One wet cell of 2 m at 1 m/s over 0.2 mm sand, a dry cell, a wet cell of still water (no bed
// stress); one
// class of 0.2 mm; bed stress 3.192 Pa, Manning n 0.02; waves as given.
struct CapCase {
  static constexpr int n = 3;
  Array1<real> h{n}, uv{n}, u{n}, v{n}, taubm{n}, manning{n}, cfrict{n}, d50{n}, d90{n}, worb{n}, worbrep{n},
      wper{n}, wang{n};
  Array1<int> iwet{n};
  Array1<real> diam{1}, dstar{1}, ws{1}, taucr{1};
  Array2<real> cap{n, 1}, rsk{n, 1}, xi{n, 1};
  SedCapSettings s;
  CapCase() {
    for (int i = 1; i <= n; ++i) {
      h(i) = 2.0f;
      uv(i) = u(i) = 1.0f;
      taubm(i) = 3.192f;
      manning(i) = 0.02f;
      cfrict(i) = 0.0031f;
      d50(i) = d90(i) = 0.0002f;
      wper(i) = 8.0f;
      iwet(i) = 1;
    }
    iwet(2) = 0;
    uv(3) = u(3) = 0.0f;
    taubm(3) = 0.0f;
    diam(1) = 0.0002f;
    dstar(1) = sed_dimless_diam(kG, kNu, kS, 0.0002f);
    ws(1) = sed_fall_soulsby(kNu, 0.0002f, dstar(1), 0.0f);
    taucr(1) = sed_shields_crit_soulsby(dstar(1)) * (2650.0f - kRhow) * kG * 0.0002f;
    s.rhow = kRhow;
    s.g = kG;
    s.watanabe_k = 0.5f / (kRhow * kG);
    xi.fill(1.0f);
  }
  void run(SedCapForm formula, bool waves, bool hide = false) {
    s.formula = formula;
    s.waves = waves;
    const SedCapFields f{h, uv, u, v, iwet, taubm, manning, cfrict, d50, d90, worb, worbrep, wper, wang};
    sed_capacity(n, s, f, SedCapClasses{1, diam, dstar, ws, taucr}, hide ? View2<const real>(xi) : View2<const real>(),
                 cap, rsk);
  }
};

}  // namespace

// Capacity by each formula in the reference flow; dry cells carry nothing.
TEST(SedCapacity, KernelReferenceFlow) {
  struct Want {
    SedCapForm formula;
    double cap, rsk;
  };
  const Want wants[] = {{SedCapForm::kSoulsby, 0.4806, 0.855},
                        {SedCapForm::kVanRijn, 0.4345, 0.945},
                        {SedCapForm::kWatanabe, 0.2000, 0.945},
                        {SedCapForm::kWu, 0.1333, 0.783}};
  for (const Want& w : wants) {
    CapCase c;
    c.run(w.formula, false);
    EXPECT_NEAR(c.cap(1, 1), w.cap, 2e-3 * w.cap) << static_cast<int>(w.formula);
    EXPECT_NEAR(c.rsk(1, 1), w.rsk, 1.5e-3) << static_cast<int>(w.formula);
    EXPECT_EQ(c.cap(2, 1), 0.0f) << static_cast<int>(w.formula);
    EXPECT_EQ(c.rsk(2, 1), w.formula == SedCapForm::kWu ? 0.0f : 1.0f) << static_cast<int>(w.formula);
    EXPECT_EQ(c.cap(3, 1), 0.0f) << static_cast<int>(w.formula);
    // Hiding coefficients of 1 change nothing.
    const float before = c.cap(1, 1);
    c.run(w.formula, false, true);
    EXPECT_EQ(c.cap(1, 1), before) << static_cast<int>(w.formula);
    // Without waves the wave forms of Soulsby, van Rijn and Watanabe give the current capacity.
    if (w.formula != SedCapForm::kWu) {
      c.run(w.formula, true);
      EXPECT_NEAR(c.cap(1, 1), before, 1e-5 * before) << static_cast<int>(w.formula);
    }
    // Only suspended load scaled: the capacity scales with the suspended share.
    c.s.blsf = 0.0f;
    c.run(w.formula, false);
    EXPECT_NEAR(c.cap(1, 1), before * w.rsk, 3e-3 * before) << static_cast<int>(w.formula);
    // The upper limit cuts the capacity, not its suspended share.
    c.s.blsf = 1.0f;
    c.s.cap_max = 0.1f;
    c.run(w.formula, false);
    EXPECT_EQ(c.cap(1, 1), 0.1f) << static_cast<int>(w.formula);
    EXPECT_NEAR(c.rsk(1, 1), w.rsk, 1.5e-3) << static_cast<int>(w.formula);
  }
  // Hiding raises the critical stress: coarse-class exposure less than 1 adds transport.
  CapCase c;
  c.run(SedCapForm::kSoulsby, false);
  const float plain = c.cap(1, 1);
  c.xi.fill(0.5f);
  c.run(SedCapForm::kSoulsby, false, true);
  EXPECT_GT(c.cap(1, 1), plain);
  // WU without bed friction has no grain shear: suspended load only.
  c.manning.fill(0.0f);
  c.run(SedCapForm::kWu, false);
  EXPECT_NEAR(c.rsk(1, 1), 1.0, 1e-6);
  EXPECT_TRUE(std::isfinite(c.cap(1, 1)));
}

// Waves stir more sand by every formula; WU's wave path gives finite capacities.
TEST(SedCapacity, KernelWaves) {
  for (SedCapForm formula : {SedCapForm::kSoulsby, SedCapForm::kVanRijn, SedCapForm::kWatanabe, SedCapForm::kWu}) {
    CapCase calm;
    calm.worb.fill(0.05f);
    calm.worbrep.fill(0.05f);
    calm.run(formula, true);
    CapCase rough;
    rough.worb.fill(0.6f);
    rough.worbrep.fill(0.6f);
    rough.run(formula, true);
    EXPECT_TRUE(std::isfinite(rough.cap(1, 1))) << static_cast<int>(formula);
    EXPECT_GT(rough.cap(1, 1), calm.cap(1, 1)) << static_cast<int>(formula);
    EXPECT_EQ(rough.cap(2, 1), 0.0f) << static_cast<int>(formula);
  }
}

// Very shallow wet cells by SOULSBY and VAN_RIJN, currents only, 0.5 m/s over 0.2 mm sand: at
// 1 mm, below a quarter of d90 (where the critical velocity turns negative) and at 1e-30 m the
// kernel gives the published rates evaluated in double precision (upper limit lifted); a wet cell
// the flow has emptied (depth 0) takes the limit of the rates as the depth goes to zero, the
// upper limit all as bed load, and nothing in still water; every formula stays finite there,
// with waves too.
TEST(SedCapacity, ShallowAndEmptiedWetCells) {
  const double d = 2e-4, s = kS, rg = (s - 1.0) * kG;
  struct Case {
    SedCapForm formula;
    double h;
  };
  const Case cases[] = {{SedCapForm::kSoulsby, 1e-3}, {SedCapForm::kSoulsby, 2e-5}, {SedCapForm::kSoulsby, 1e-30},
                        {SedCapForm::kVanRijn, 1e-3}, {SedCapForm::kVanRijn, 2e-5}, {SedCapForm::kVanRijn, 1e-30}};
  for (const Case& k : cases) {
    CapCase c;
    c.s.cap_max = 1e30f;
    c.h(1) = static_cast<real>(k.h);
    c.uv(1) = c.u(1) = 0.5f;
    c.run(k.formula, false);
    const double u = 0.5, dstar = c.dstar(1);
    const double uc = 0.19 * std::pow(d, 0.1) * std::log10(4.0 * k.h / d);
    const double mob = (u - uc) / std::sqrt(rg * d);
    const bool svr = k.formula == SedCapForm::kSoulsby;
    const double qb = (svr ? 0.005 : 0.015) * u * k.h * std::pow(d / k.h, 1.2) * std::pow(mob, svr ? 2.4 : 1.5);
    const double qs = 0.012 * u * d * std::pow(dstar, -0.6) * std::pow(mob, 2.4);
    const double cap = 2650.0 * (qb + qs) / std::max(u * k.h, svr ? 1e-5 : 1e-15);
    EXPECT_NEAR(c.cap(1, 1), cap, 2e-3 * cap) << static_cast<int>(k.formula) << " h " << k.h;
    EXPECT_NEAR(c.rsk(1, 1), qs / (qb + qs), 2e-3) << static_cast<int>(k.formula) << " h " << k.h;
  }
  for (SedCapForm formula : {SedCapForm::kSoulsby, SedCapForm::kVanRijn, SedCapForm::kWatanabe, SedCapForm::kWu}) {
    for (bool waves : {false, true}) {
      CapCase c;
      c.worb.fill(0.3f);
      c.worbrep.fill(0.3f);
      c.h(1) = c.h(3) = 0.0f;  // cell 1 at 1 m/s, cell 3 still
      c.run(formula, waves);
      for (int i : {1, 3}) {
        EXPECT_TRUE(std::isfinite(c.cap(i, 1)) && std::isfinite(c.rsk(i, 1)))
            << static_cast<int>(formula) << " " << waves << " " << i;
        EXPECT_GE(c.cap(i, 1), 0.0f);
      }
      // (WU's wave stresses move sand without a current.)
      if (formula != SedCapForm::kWu || !waves) {
        EXPECT_EQ(c.cap(3, 1), 0.0f) << static_cast<int>(formula) << " " << waves;
      }
      if (formula == SedCapForm::kSoulsby || formula == SedCapForm::kVanRijn) {
        EXPECT_EQ(c.cap(1, 1), c.s.cap_max) << static_cast<int>(formula) << " " << waves;
        EXPECT_EQ(c.rsk(1, 1), 0.0f) << static_cast<int>(formula) << " " << waves;
        c.s.blsf = 0.0f;  // suspended load only
        c.run(formula, waves);
        EXPECT_EQ(c.cap(1, 1), c.s.cap_max) << static_cast<int>(formula) << " " << waves;
        EXPECT_EQ(c.rsk(1, 1), 1.0f) << static_cast<int>(formula) << " " << waves;
      }
      if (formula == SedCapForm::kWatanabe) {
        EXPECT_EQ(c.rsk(1, 1), 0.0f) << waves;
      }
    }
  }
}

// LUND-KEMO under currents only: 2 m of water at 1 m/s over 0.2 mm sand. The current ripples
// (height 1000 d50 / 7, steepness 1/7: roughness 7500/49 d50 = 153.06 d50) enter the suspended
// load, not the bed load.
TEST(SedLundKemo, CurrentsOnly) {
  const float d = 0.0002f, h = 2.0f, u = 1.0f;
  const float dstar = sed_dimless_diam(kG, kNu, kS, d);
  const float ws = sed_fall_soulsby(kNu, d, dstar, 0.0f);
  const float taucr = sed_shields_crit_soulsby(dstar) * (2650.0f - kRhow) * kG * d;
  const SedLkStress st = sed_lk_stress(true, kG, h, u, 0.0f, 10.0f, 0.0f, 2650.0f, kRhow, d);
  const SedLkStress flat = sed_lk_stress(false, kG, h, u, 0.0f, 10.0f, 0.0f, 2650.0f, kRhow, d);
  // Current friction of the ripple, grain and sheet-flow roughness (the sheet-flow part by hand).
  const double rg = (kS - 1.0) * kG;
  const double y = std::log(1.0 / (rg * h));
  const double ksc = h * std::exp(0.0083 * y * y + 1.269405 * y - 4.167248);
  const double a = 0.4 / (std::log((7500.0 / 49.0 * d + 2 * d + ksc) / (30 * h)) + 1);
  EXPECT_NEAR(st.f_c, 2 * a * a, 1e-5);
  EXPECT_EQ(st.tau_cp, flat.tau_c);
  EXPECT_GT(st.tau_c, st.tau_cp);
  EXPECT_EQ(st.tau_w, 0.0f);

  Array1<real> hh(2), uv(2), uu(2), vv(2), d50(2), none(2), diam(1), dst(1), wsk(1), tcr(1);
  Array1<int> iwet(2);
  hh.fill(h);
  uv.fill(u);
  uu.fill(u);
  d50.fill(d);
  iwet(1) = 1;
  diam(1) = d;
  dst(1) = dstar;
  wsk(1) = ws;
  tcr(1) = taucr;
  Array2<real> cap(2, 1), rsk(2, 1), eps(2, 1), cr(2, 1), xi(2, 1);
  SedLkSettings s;
  s.rhow = kRhow;
  s.g = kG;
  const SedLkFields f{hh, uv, uu, vv, d50, iwet, none, none, none, none};
  sed_cap_lundkemo(2, 1, s, f, diam, dst, wsk, tcr, View2<const real>(), cap, rsk, eps, cr, View2<real>());
  EXPECT_NEAR(cap(1, 1), 0.6069, 2e-3 * 0.6069);
  EXPECT_NEAR(rsk(1, 1), 0.935, 1.5e-3);
  EXPECT_GT(eps(1, 1), 0.0f);
  EXPECT_GT(cr(1, 1), 0.0f);
  EXPECT_EQ(cap(2, 1), 0.0f);  // dry
  EXPECT_EQ(rsk(2, 1), 1.0f);
  const float plain = cap(1, 1);
  // Hiding divides both rates: 1 changes nothing, 2 halves the capacity.
  xi.fill(1.0f);
  sed_cap_lundkemo(2, 1, s, f, diam, dst, wsk, tcr, xi, cap, rsk, eps, cr, View2<real>());
  EXPECT_EQ(cap(1, 1), plain);
  xi.fill(2.0f);
  sed_cap_lundkemo(2, 1, s, f, diam, dst, wsk, tcr, xi, cap, rsk, eps, cr, View2<real>());
  EXPECT_NEAR(cap(1, 1), 0.5f * plain, 1e-6f);
  // Still water moves nothing: no capacity, all of it counted as suspended.
  uv.fill(0.0f);
  uu.fill(0.0f);
  sed_cap_lundkemo(2, 1, s, f, diam, dst, wsk, tcr, View2<const real>(), cap, rsk, eps, cr, View2<real>());
  EXPECT_EQ(cap(1, 1), 0.0f);
  EXPECT_EQ(rsk(1, 1), 1.0f);
}

// Waves: mean and maximum stresses of waves alone; ripples vanish at high mobility.
TEST(SedLundKemo, WaveStresses) {
  const float d = 0.0002f;
  const SedLkStress w = sed_lk_stress(true, kG, 2.0f, 0.0f, 0.5f, 8.0f, 0.0f, 2650.0f, kRhow, d);
  EXPECT_NEAR(w.tau_wm, 0.5f * w.tau_w, 1e-6f);
  EXPECT_NEAR(w.tau_cw, w.tau_w, 1e-6f);
  EXPECT_EQ(w.tau_c, 0.0f);
  EXPECT_GT(w.tau_cw, w.tau_cwp);  // ripples roughen the bed
  // psi = uw^2 / ((s-1) g d) above 250: no wave ripples, the two stresses agree.
  const float uw = std::sqrt(300.0f * (kS - 1.0f) * kG * d);
  const SedLkStress sheet = sed_lk_stress(true, kG, 2.0f, 0.0f, uw, 8.0f, 0.0f, 2650.0f, kRhow, d);
  EXPECT_NEAR(sheet.tau_cw, sheet.tau_cwp, 1e-6f * sheet.tau_cw);
  const float uw250 = std::sqrt(250.0f * (kS - 1.0f) * kG * d);
  EXPECT_TRUE(std::isfinite(sed_lk_stress(true, kG, 2.0f, 0.0f, uw250, 8.0f, 0.0f, 2650.0f, kRhow, d).tau_cw));
}

// Undertow of waves of 1 m (Hrms 0.7071 m), 8 s and 40 m in 2 m of water (depth below the trough
// 1.6464 m, celerity 5 m/s): the mass-flux return flow 0.5964 Hrms^2 / (c ht) = 0.03623 m/s, with
// a breaking fraction of 0.5 the roller part 0.0896 c 0.78 h Qb / ht = 0.21224 m/s on top.
TEST(SedLundKemo, Undertow) {
  const float d = 0.0002f, ws = 0.02f, eps = 0.01f, cr = 1e-4f;
  const double hrms = 1.0 / 1.414214, ht = 2.0 - 0.5 * hrms;
  const SedLkUndertow calm = sed_lk_undertow(2.0f, 1.0f, 8.0f, 40.0f, 0.0f, 2650.0f, kRhow, d, ws, 0.005f, 0.15f,
                                             0.8f, 1.2f, cr, eps);
  EXPECT_NEAR(calm.ur, 0.596448 * hrms * hrms / (5.0 * ht), 1e-6);
  EXPECT_NEAR(calm.ur, 0.036226, 1e-5);
  const SedLkUndertow u = sed_lk_undertow(2.0f, 1.0f, 8.0f, 40.0f, 0.5f, 2650.0f, kRhow, d, ws, 0.005f, 0.15f, 0.8f,
                                          1.2f, cr, eps);
  const double ur = 0.036226 + 0.0896 * 5.0 * 1.56 * 0.5 / ht;
  EXPECT_NEAR(u.ur, ur, 2e-5);
  EXPECT_NEAR(u.ur_rel, ur * ht / hrms, 5e-5);
  // Suspended load under the trough and above it, with E = exp(-ht ws / eps).
  const double e = std::exp(-ht * ws / eps);
  expect_rel(u.qus, ur * cr * (eps / ws) * (1 - e), 1e-4, "qus");
  expect_rel(u.qroll, ur * ht / hrms * cr * (eps / ws) * e * 2 * std::sinh(0.5 * hrms * ws / eps), 1e-4, "qroll");
  const double th = 0.8 / ((2650.0 - kRhow) * 9.81 * d);
  expect_rel(u.qub, 12 * std::sqrt(0.0025) * ur * d * th * std::exp(-4.5 * 0.15 / 1.2), 1e-4, "qub");
  // The roller term of the second form in place of the breaking term.
  const SedLkUndertow u2 = sed_lk_undertow2(2.0f, static_cast<float>(hrms), 8.0f, 40.0f, 0.1f, 2650.0f, kRhow, d, ws,
                                            0.005f, 0.15f, 0.8f, 1.2f, cr, eps);
  EXPECT_NEAR(u2.ur, 0.036226 + 1.12 * 0.1 / ht, 2e-5);
  // Below 1e-4 m/s nothing; with the trough at or below the bed (h <= Hrms/2) nothing either.
  const SedLkUndertow tiny = sed_lk_undertow(2.0f, 0.01f, 8.0f, 40.0f, 0.0f, 2650.0f, kRhow, d, ws, 0.005f, 0.15f,
                                             0.8f, 1.2f, cr, eps);
  EXPECT_EQ(tiny.ur, 0.0f);
  EXPECT_EQ(tiny.qus, 0.0f);
  for (float h : {0.3f, 0.5f * (1.0f / 1.414214f)}) {
    const SedLkUndertow dry = sed_lk_undertow(h, 1.0f, 8.0f, 40.0f, 0.5f, 2650.0f, kRhow, d, ws, 0.005f, 0.15f, 0.8f,
                                              1.2f, cr, eps);
    for (float q : {dry.ur, dry.ur_rel, dry.qus, dry.qroll, dry.qub}) EXPECT_EQ(q, 0.0f) << h;
  }
}

// Asymmetry bed load across the three Ursell ranges, and the breaking-fraction fit.
TEST(SedLundKemo, AsymmetryAndBreaking) {
  const float d = 0.0002f;
  const double th = 0.8 / ((2650.0 - kRhow) * kG * d), ex = std::exp(-4.5 * 0.15 / 1.2);
  // Ursell number Hrms g T^2 / h^2 and the asymmetry R of each range (fits by hand).
  struct Case {
    float h, hrms, t;
  };
  auto poly1 = [](double x) {
    return 0.04921138 + 0.04681084 * x - 0.005056764 * x * x + 0.0002841238 * std::pow(x, 3) -
           7.935128e-6 * std::pow(x, 4) + 8.649462e-8 * std::pow(x, 5);
  };
  auto poly2 = [](double x) {
    return 0.2442656 + 0.002322352 * x - 0.0009955405 * x * x + 9.043785e-5 * std::pow(x, 3) -
           3.677715e-6 * std::pow(x, 4) + 5.688513e-8 * std::pow(x, 5);
  };
  // Ursell numbers 11.0 and 122.6 (first fit), 490.5 and 706.3 (second), 2307 (constant 0.21).
  const Case cases[] = {{4.0f, 0.5f, 6.0f}, {2.0f, 0.5f, 10.0f}, {1.0f, 0.5f, 10.0f}, {1.0f, 0.5f, 12.0f},
                        {0.5f, 0.3f, 14.0f}};
  for (const Case& c : cases) {
    const double ur = c.hrms * 9.81 * c.t * c.t / (c.h * c.h);
    const double r = ur < 290 ? poly1(ur / 10) : (ur < 2000 ? poly2(ur / 100) : 0.21);
    const double want = 6 * std::sqrt(0.01) * d * 2 * (1 - 0.4 * c.hrms / c.h) * 0.5 * r * th * ex;
    expect_rel(sed_lk_asymload(kG, c.h, c.hrms, c.t, 50.0f, 0.5f, 2650.0f, kRhow, d, 0.02f, 0.15f, 0.8f, 1.2f), want,
               1e-4, "asym");
  }
  // Breaking fraction of (Hrms/(0.78 h))^2: none below 0.13, all from 1 on.
  EXPECT_EQ(sed_lk_breakfrac(2.0f, 0.5f, 0.78f), 0.0f);
  EXPECT_EQ(sed_lk_breakfrac(1.0f, 0.78f, 0.78f), 1.0f);
  const double a = 0.5;
  EXPECT_NEAR(sed_lk_breakfrac(1.0f, static_cast<float>(0.78 * std::sqrt(a)), 0.78f),
              0.028625855 - 0.40087873 * a + 1.2953117 * a * a + 0.9925638881 * a * a * a -
                  1.420121016 * a * a * a * a + 0.5046975858 * std::pow(a, 5),
              1e-5);
}

namespace {

// A breaking fraction that records what it was asked.
float g_qb_h = 0.0f, g_qb_hrms = 0.0f, g_qb_l = 0.0f, g_qb_gamma = 0.0f;
void qb_fixed(real h, real hrms, real l, real gamma, real& q) {
  g_qb_h = h;
  g_qb_hrms = hrms;
  g_qb_l = l;
  g_qb_gamma = gamma;
  q = 0.3f;
}

}  // namespace

// Wave-induced transport of the kernel: the asymmetry load onshore, and the roller, undertow
// suspended and undertow bed loads weighed by the surf-zone weight; cells too shallow or under too
// low waves keep their value.
TEST(SedLundKemo, WaveInducedTransport) {
  const float d = 0.0002f;
  const float dstar = sed_dimless_diam(kG, kNu, kS, d);
  const float ws = sed_fall_soulsby(kNu, d, dstar, 0.0f);
  const float taucr = sed_shields_crit_soulsby(dstar) * (2650.0f - kRhow) * kG * d;
  // Cells: 1 in the surf zone (h = latest height), 2 outside it (h = 3 heights), 3 half way
  // (weight 0.5), 4 too shallow (h 0.15 = 3 hmin), 5 waves too low (2 hmin), 6 trough below the bed.
  constexpr int n = 6;
  Array1<real> h(n), uv(n), u(n), v(n), d50(n), worb(n), wper(n), wang(n), wdiss(n), whgt(n), whgt_new(n), wlen(n),
      worbrep(n), diam(1), dst(1), wsk(1), tcr(1);
  Array1<int> iwet(n);
  const float hs[n] = {1.0f, 3.0f, 2.0f, 0.15f, 2.0f, 0.3f};
  const float hw[n] = {1.0f, 1.0f, 1.0f, 1.0f, 0.1f, 1.0f};
  for (int i = 1; i <= n; ++i) {
    h(i) = hs[i - 1];
    whgt(i) = hw[i - 1];
    whgt_new(i) = 1.0f;
    uv(i) = u(i) = 0.3f;
    d50(i) = d;
    worb(i) = worbrep(i) = 0.6f;
    wper(i) = 8.0f;
    wlen(i) = 40.0f;
    wdiss(i) = 20.0f;
    iwet(i) = 1;
  }
  diam(1) = d;
  dst(1) = dstar;
  wsk(1) = ws;
  tcr(1) = taucr;
  Array2<real> cap(n, 1), rsk(n, 1), eps(n, 1), cr(n, 1), qwave(n, 1);
  qwave.fill(7.0f);
  SedLkSettings s;
  s.rhow = kRhow;
  s.g = kG;
  s.waves = true;
  s.wave_on = true;
  s.wfac_bed_on = 1.1f;
  s.wfac_sus_on = 1.3f;
  s.wfac_sus_off = 0.7f;
  s.wfac_bed_off = 0.9f;
  s.break_prob = qb_fixed;
  const SedLkFields f{h, uv, u, v, d50, iwet, worb, wper, wang, wdiss, whgt, whgt_new, wlen, worbrep};
  sed_cap_lundkemo(n, 1, s, f, diam, dst, wsk, tcr, View2<const real>(), cap, rsk, eps, cr, qwave);
  EXPECT_NEAR(g_qb_hrms, 1.0f / 1.414214f, 1e-6f);
  EXPECT_EQ(g_qb_l, 40.0f);
  EXPECT_EQ(g_qb_gamma, 0.78f);
  const float weight[] = {1.0f, 0.0f, 0.5f};
  for (int i = 1; i <= 3; ++i) {
    const SedLkStress st = sed_lk_stress(true, kG, h(i), 0.3f, 0.6f, 8.0f, 0.0f, 2650.0f, kRhow, d);
    const SedLkSusp sp = sed_lk_susp(kG, h(i), 0.3f, 0.6f, 2650.0f, kRhow, d, ws, dstar, st, 20.0f, taucr);
    const SedLkUndertow ut = sed_lk_undertow(h(i), 1.0f, 8.0f, 40.0f, 0.3f, 2650.0f, kRhow, d, ws, st.f_c, taucr,
                                             st.tau_cwmp, st.tau_cwp, sp.cr, sp.eps);
    const float qa = sed_lk_asymload(kG, h(i), 1.0f / 1.414214f, 8.0f, 40.0f, 0.6f, 2650.0f, kRhow, d, st.f_w, taucr,
                                     st.tau_cwmp, st.tau_cwp);
    const double want =
        2650.0 * (1.1 * qa + weight[i - 1] * (1.3 * ut.qroll - 0.7 * ut.qus - 0.9 * ut.qub));
    EXPECT_NEAR(qwave(i, 1), want, 1e-5 * std::fabs(want) + 1e-12) << i;
    EXPECT_GT(ut.qus, 0.0f);
  }
  // In the surf zone the undertow outweighs the asymmetry for these fine grains: offshore.
  EXPECT_LT(qwave(1, 1), 0.0f);
  EXPECT_EQ(qwave(4, 1), 7.0f);
  EXPECT_EQ(qwave(5, 1), 7.0f);
  // Trough below the bed: no undertow, the asymmetry load alone, finite.
  EXPECT_TRUE(std::isfinite(qwave(6, 1)));
  const SedLkStress st6 = sed_lk_stress(true, kG, 0.3f, 0.3f, 0.6f, 8.0f, 0.0f, 2650.0f, kRhow, d);
  const float qa6 = sed_lk_asymload(kG, 0.3f, 1.0f / 1.414214f, 8.0f, 40.0f, 0.6f, 2650.0f, kRhow, d, st6.f_w, taucr,
                                    st6.tau_cwmp, st6.tau_cwp);
  EXPECT_NEAR(qwave(6, 1), 2650.0 * 1.1 * qa6, 1e-5 * std::fabs(2650.0 * qa6));
  // The wave-induced transport leaves the capacity as it was.
  Array2<real> cap0(n, 1);
  s.wave_on = false;
  sed_cap_lundkemo(n, 1, s, f, diam, dst, wsk, tcr, View2<const real>(), cap0, rsk, eps, cr, View2<real>());
  for (int i = 1; i <= n; ++i) EXPECT_EQ(cap0(i, 1), cap(i, 1));
}

// Diameter at a cumulative fraction of one mixture of 0.1-0.2, 0.2-0.4 and 0.4-0.8 mm in shares
// 0.2, 0.3, 0.5.
TEST(SedGrain, MixPercentile) {
  Array1<real> lim(4), lnl(4), f(3), key(4);
  const float l[] = {0.1f, 0.2f, 0.4f, 0.8f};
  for (int m = 1; m <= 4; ++m) {
    lim(m) = l[m - 1];
    lnl(m) = std::log(lim(m));
    key(m) = static_cast<float>(m);
  }
  f(1) = 0.2f;
  f(2) = 0.3f;
  f(3) = 0.5f;
  float d = 0.0f;
  sed_mix_percentile(3, key, lim, lnl, f, 0.35f, d);
  EXPECT_NEAR(d, std::sqrt(0.2 * 0.4), 1e-6);  // half way through class 2
  sed_mix_percentile(3, key, lim, lnl, f, 0.5f, d);
  EXPECT_NEAR(d, 0.4f, 1e-6f);
  sed_mix_percentile(3, key, lim, lnl, f, 0.1f, d);
  EXPECT_NEAR(d, std::sqrt(0.1 * 0.2), 1e-6);
  sed_mix_percentile(3, key, lim, lnl, f, 1.0f, d);
  EXPECT_EQ(d, 0.8f);  // at the full sum: the top limit
  // Limits 3 and 4 count as one point: class 2's bracket runs from limit 2 to limit 4.
  key(4) = key(3);
  sed_mix_percentile(3, key, lim, lnl, f, 0.35f, d);
  const double w = (1.0 - 0.35) / 0.8;
  EXPECT_NEAR(d, std::exp((1 - w) * std::log(0.8) + w * std::log(0.2)), 1e-6);
}
