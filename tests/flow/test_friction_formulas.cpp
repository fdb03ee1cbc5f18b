// Bed friction formulas against values worked out by hand from the published formulas.
#include <gtest/gtest.h>

#include <cmath>

#include "flow/friction_formulas.hpp"
#include "sediment/sed_vars.hpp"

namespace {
using namespace tav;

struct Case {
  const char* what;
  double got, want, tol;  // tol relative
};

TEST(FrictionFormulas, PublishedValues) {
  FricWcCoef ht91, gm79, data13;
  fric_wc_coef_table(kWcHt91, ht91);
  fric_wc_coef_table(kWcGm79, gm79);
  fric_wc_coef_table(kWcData13, data13);
  real dh = 0, dl = 0, rl = 0, rh = 0, mh = 0, ml = 0;
  fric_dune_dims(5.0f, 0.0002f, 10.0f, dh, dl);
  fric_ripple_soulsby(0.0002f, rl, rh);
  fric_megaripple_dims(2.0f, 0.0f, 0.0f, mh, ml);
  const real cd1 = fric_cd_from_manning(9.81f, 0.02f, 1.0f, 10.0f);
  // a = log10(A/z0) = 1 with A = 1 m: Uw T = 2 pi, z0 = 0.1 m.
  const real fw_gm79_a1 = fric_fw_table(gm79, 0.1f, 1.0f, 6.2831855f);
  const Case cases[] = {
      // Manning's n 0.02 in 1 m of water: g n^2; and back.
      {"cd from n, h 1 m", cd1, 9.81 * 0.0004, 1e-5},
      {"n from cd, h 1 m", fric_manning_from_cd(9.81f, cd1, 1.0f, 10.0f), 0.02, 1e-5},
      // In 20 m the depth is capped at 10 m.
      {"cd from n, h 20 m", fric_cd_from_manning(9.81f, 0.02f, 20.0f, 10.0f), 0.003924 / std::pow(10.0, 0.3333), 1e-4},
      // z0 at or above h/2 takes h/2: (0.4/(ln 2 - 1))^2.
      {"cd at z0 = h/2", fric_cd_from_z0(0.5f, 1.0f), 1.6993, 1e-4},
      {"cd at z0 = h", fric_cd_from_z0(3.0f, 1.0f), 1.6993, 1e-4},
      {"cd near the pole z0 = h/e", fric_cd_from_z0(0.37f, 1.0f), 1.6993, 1e-4},
      // Log-law drag at z0 = 0.01 h: (0.4/(ln 100 - 1))^2.
      {"cd at z0 = h/100", fric_cd_from_z0(0.01f, 1.0f), std::pow(0.4 / (std::log(100.0) - 1.0), 2), 1e-5},
      {"z0 of cd 0.0025, h 1", fric_z0_from_cd(0.0025f, 1.0f), std::exp(-9.0), 1e-5},
      {"wall cd capped at z0 = L/2", fric_cd_log(1.0f, 5.0f), std::pow(0.4 / std::log(2.0), 2), 1e-5},
      {"wall cd at z0 = L/100", fric_cd_log(1.0f, 0.01f), std::pow(0.4 / std::log(100.0), 2), 1e-5},
      // Relative roughness: exp(-1 - 0.4/sqrt(0.0025)) = exp(-9).
      {"z0/h", fric_z0h(0.7f, 0.7f, 0.0025f), 1.234e-4, 1e-3},
      // HT91 drag halfway between log10(z0/h) = -3 and -4.
      {"HT91 cd at L -3.5", fric_cd_table(ht91, 1.0f, std::pow(10.0f, -3.5f)), 3.38e-3, 2e-3},
      {"GM79 fw at a = 1 capped", fw_gm79_a1, 0.3, 1e-6},
      {"GM79 fw raw at a = 1", std::exp(2 * gm79.F[0] - gm79.F[1]), 0.354, 2e-3},
      {"HT91 fw at a = 3", fric_fw_table(ht91, 0.001f, 1.0f, 6.2831855f), std::exp(-3.6045382), 1e-4},
      // Van Rijn dunes in 5 m over 0.2 mm sand at transport stage 10.
      {"dune height", dh, 0.11 * 5 * std::pow(4e-5, 0.3) * (1 - std::exp(-5.0)) * 15, 1e-4},
      {"dune length", dl, 36.5, 1e-6},
      {"ripple length", rl, 0.2, 1e-6},
      {"ripple height", rh, 0.2 / 7, 1e-5},
      {"ripple roughness", fric_ks_bedform(rh, rl), 0.0327, 2e-3},
      {"no megaripples in still water", mh, 0.0, 0.0},
      {"megaripple length", ml, 2.0, 0.0},
      {"Soulsby critical Shields at D* 4.465", sed_shields_crit_soulsby(4.465f), 0.0519, 2e-3},
      {"wave-current speed along", fric_vel_wavecur(1.0f, 0.5f, 0.0f), 1.5, 1e-6},
      {"wave-current speed against", fric_vel_wavecur(1.0f, 0.5f, 3.1415927f), 0.5, 1e-5},
      {"transport roughness at threshold", fric_ks_transp1(2e-4f, 0.05f, 0.05f), 0.0, 0.0},
  };
  for (const Case& c : cases) {
    if (c.want == 0.0) EXPECT_EQ(c.got, 0.0) << c.what;
    else EXPECT_NEAR(c.got, c.want, c.tol * std::fabs(c.want)) << c.what;
  }
}

// The guards that replace an infinity or a 0/0.
TEST(FrictionFormulas, FiniteAtTheEdges) {
  FricWcCoef c;
  fric_wc_coef_table(kWcHt91, c);
  EXPECT_EQ(fric_wall_law(1e-6f, 0.5f, 0.001f, 0.0f), 0.0f);
  EXPECT_EQ(fric_tau_max(c, 0.0f, 0.0f, 0.003f, 0.01f, 0.0f), 0.0f);
  EXPECT_FLOAT_EQ(fric_tau_max(c, 0.0f, 2.0f, 0.003f, 0.01f, 0.0f), 2.0f);
  EXPECT_LE(fric_cd_log(0.1f, 1.0f), 0.34f);
  // The viscous sublayer: a slow flow near a smooth wall gives nu/z.
  EXPECT_NEAR(fric_wall_law(1e-6f, 0.001f, 1e-7f, 1e-3f), 1e-6f / 0.001f, 1e-6);
  // DATA2 with a still current: no mean stress and no effective velocity, whatever the waves.
  const FricStress s = fric_stress_data2(1025.0f, 0.003f, 0.001f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 8.0f);
  EXPECT_EQ(s.taum, 0.0f);
  EXPECT_EQ(s.ue, 0.0f);
  // QUAD in still water: ue = sqrt(0.65) Uw, no stress.
  const FricStress q = fric_stress_quad(0.65f, 1025.0f, 0.003f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
  EXPECT_NEAR(q.ue, std::sqrt(0.65f), 1e-6);
  EXPECT_EQ(q.taum, 0.0f);
  // Current-dominated Soulsby-Whitehouse ripples growing from a flat bed (a time scale of zero)
  // take their equilibrium at once instead of 0/0.
  real hgt = 0, len = 0, dir = 0;
  const real dt = 60.0f, s_rel = 2650.0f / 1025.0f;
  fric_ripple_sw(9.81f, s_rel, 2e-4f, 4.465f, 0.052f, 2.0f, 0.6f, 0.0f, 8.0f, 0.0f, 180000.0f, hgt, len, dir, &dt);
  real heq = 0, leq = 0, deq = 0;
  fric_ripple_sw(9.81f, s_rel, 2e-4f, 4.465f, 0.052f, 2.0f, 0.6f, 0.0f, 8.0f, 0.0f, 180000.0f, heq, leq, deq, nullptr);
  EXPECT_TRUE(std::isfinite(hgt) && std::isfinite(len));
  EXPECT_NEAR(len, leq, 1e-6f);
  EXPECT_GT(heq, 0.0f);
  // Dunes of a dry cell (zero depth): none, and no roughness from them, rather than 0 times
  // infinity; a thin film has dunes of height going to zero with the depth.
  real dh = -1, dl = -1;
  fric_dune_dims(0.0f, 2e-4f, 10.0f, dh, dl);
  EXPECT_EQ(dh, 0.0f);
  EXPECT_EQ(dl, 0.0f);
  EXPECT_EQ(fric_ks_dune(dh, dl), 0.0f);
  fric_dune_dims(1e-4f, 2e-4f, 10.0f, dh, dl);
  EXPECT_NEAR(dh, 0.11 * 1e-4 * std::pow(2.0, 0.3) * (1 - std::exp(-5.0)) * 15, 1e-9);
  EXPECT_TRUE(std::isfinite(fric_ks_dune(dh, dl)));
}

// The mean-stress ratio of the table models grows with the wave share and stays 1 without a
// current; the HT91 mean stress with weak waves tends to the current stress.
TEST(FrictionFormulas, WaveCurrentStressLimits) {
  for (int model : {kWcData13, kWcHt91, kWcF84, kWcDsk88, kWcGm79}) {
    FricWcCoef c;
    fric_wc_coef_table(model, c);
    EXPECT_EQ(fric_ratio_mean(c, 0.0f, 1.0f, 0.003f, 0.01f, 0.0f), 1.0f) << model;
    const real r1 = fric_ratio_mean(c, 1.0f, 0.1f, 0.003f, 0.01f, 0.0f);
    EXPECT_GT(r1, 1.0f) << model;
  }
  FricWcCoef c;
  fric_wc_coef_table(kWcHt91, c);
  const FricStress nw = fric_stress_ht91(c, 1025.0f, 5.0f, 0.001f, 1.0f, 0.0f, 0.0f, 0.0f, 0.001f, 8.0f, 0.0f);
  EXPECT_NEAR(nw.taum, 1025.0f * fric_cd_table(c, 5.0f, 0.001f), 1e-3);
}

}  // namespace
