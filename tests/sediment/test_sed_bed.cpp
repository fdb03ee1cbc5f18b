// Bed change and the layered bed: the active-layer balance of several sizes (fractions summing to
// one, class changes summing to the bed change, sediment conserved between water and bed), the
// mixing-layer thickness, the layer bookkeeping at its edges and under deep erosion, the
// hard-bottom cut and the depth update that keeps the suspended mass.
#include <gtest/gtest.h>

#include <cmath>

#include "base/array.hpp"
#include "sediment/sed_bed.hpp"
#include "sediment/sed_mixlay.hpp"
#include "sediment/sed_transport.hpp"

using namespace tav;

namespace {

// Sum over layers 2..nlay of thickness times fraction of class k in cell i.
double layer_mass(const Array2<real>& db, const Array3<real>& pbk, int i, int k, int nlay) {
  double m = 0.0;
  for (int j = 2; j <= nlay; ++j) m += static_cast<double>(db(i, j)) * pbk(i, k, j);
  return m;
}

}  // namespace

// Several sizes in three wet cells and a dry one: the new mixing-layer fractions sum to 1, the
// class changes sum to the bed change, and without relaxation (converged fractions) the bed
// gains what the water loses, class by class; the dry cell has no bed change.
TEST(SedBed, MixedBedChangeBalances) {
  const int n = 4, nsed = 3;
  Array1<int> iwet(n);
  Array1<real> alphat(n), ws(nsed), dzb(n), scratch(4 * nsed);
  Array2<real> conc(n, nsed), cstar(n, nsed), sb(n, nsed), pbk1(n, nsed), db(n, 2), db1(n, 2), pbkint(n, nsed),
      dzbk(n, nsed), pb2(n, nsed);
  Array3<real> pbk(n, nsed, 2);
  const real frac[3] = {0.2f, 0.5f, 0.3f};
  ws(1) = 0.005f;
  ws(2) = 0.02f;
  ws(3) = 0.06f;
  for (int i = 1; i <= n; ++i) {
    iwet(i) = i == 4 ? 0 : 1;
    alphat(i) = 0.5f + 0.2f * i;
    db(i, 1) = 0.02f + 0.005f * i;
    db1(i, 1) = 0.025f;
    db(i, 2) = db1(i, 2) = 0.3f;
    dzb(i) = i == 2 ? -0.01f : 0.001f;
    for (int k = 1; k <= nsed; ++k) {
      pbk1(i, k) = frac[k - 1];
      pbk(i, k, 1) = frac[k - 1];
      pbk(i, k, 2) = frac[nsed - k];
      pb2(i, k) = pbk(i, k, 2);
      // Cell 1 deposits, cell 2 erodes, cell 3 mixed.
      const real cap = (i == 2 ? 2.0f : 0.3f) * (k == 3 && i == 3 ? 4.0f : 1.0f);
      cstar(i, k) = cap * pbk(i, k, 1);
      conc(i, k) = i == 1 ? 1.0f : 0.4f;
      sb(i, k) = 0.0f;
    }
  }
  const SedBedConst b{600.0f, 1590.0f};
  const SedMixedFields f{iwet, alphat, ws, conc, cstar, sb, pbk1, db, db1};
  const real err = sed_bedchange_mixed(n, nsed, b, f, scratch, pbkint, dzb, dzbk, sed_layer(pbk, 1), pb2);
  EXPECT_GT(err, 0.0f);
  for (int i = 1; i <= 3; ++i) {
    double sum = 0.0, sumdz = 0.0;
    for (int k = 1; k <= nsed; ++k) {
      sum += pbk(i, k, 1);
      sumdz += dzbk(i, k);
      EXPECT_GE(pbk(i, k, 1), 1e-20f);
    }
    EXPECT_NEAR(sum, 1.0, 1e-6) << "cell " << i;
    EXPECT_NEAR(sumdz, dzb(i), 1e-6 * std::fabs(dzb(i)) + 1e-12) << "cell " << i;
  }
  EXPECT_GT(dzb(1), 0.0f);
  EXPECT_LT(dzb(2), 0.0f);
  EXPECT_EQ(dzb(4), 0.0f);
  EXPECT_EQ(dzbk(4, 2), 0.0f);
  // Class balance against the exchange with the solved (unrelaxed) fraction p:
  // B dzbk = A alpha ws (C - C*/pb p) with p from the mixing-layer balance.
  for (int i = 1; i <= 3; ++i) {
    const real del = db(i, 1), del1 = db1(i, 1);
    for (int k = 1; k <= nsed; ++k) {
      const double p = (pbk1(i, k) * del1 + dzbk(i, k) - pbkint(i, k) * (dzb(i) - del + del1)) / del;
      const double cper = cstar(i, k) / frac[k - 1];
      const double rhs = 600.0 * alphat(i) * ws(k) * (conc(i, k) - cper * p);
      EXPECT_NEAR(1590.0 * dzbk(i, k), rhs, 1e-4 * std::fabs(rhs) + 1e-9) << "cell " << i << " class " << k;
    }
  }
}

// The interface composition follows the sign of the mixing layer's bottom movement on entry: a
// bottom that stays takes the previous mixing-layer fractions.
TEST(SedBed, InterfaceCompositionAtStillBottom) {
  const int nsed = 2;
  Array1<int> iwet(1);
  Array1<real> alphat(1), ws(nsed), dzb(1), scratch(4 * nsed);
  Array2<real> conc(1, nsed), cstar(1, nsed), sb(1, nsed), pbk1(1, nsed), db(1, 2), db1(1, 2), pbkint(1, nsed),
      dzbk(1, nsed), pb2(1, nsed);
  Array3<real> pbk(1, nsed, 2);
  iwet(1) = 1;
  alphat(1) = 1.0f;
  ws.fill(0.01f);
  db(1, 1) = 0.03f;
  db1(1, 1) = 0.02f;
  dzb(1) = 0.01f;  // dzb - del + del1 = 0
  for (int k = 1; k <= nsed; ++k) {
    pbk1(1, k) = k == 1 ? 0.9f : 0.1f;
    pbk(1, k, 1) = 0.5f;
    pb2(1, k) = k == 1 ? 0.1f : 0.9f;
    cstar(1, k) = 0.1f;
  }
  const SedMixedFields f{iwet, alphat, ws, conc, cstar, sb, pbk1, db, db1};
  sed_bedchange_mixed(1, nsed, {1.0f, 1590.0f}, f, scratch, pbkint, dzb, dzbk, sed_layer(pbk, 1), pb2);
  EXPECT_EQ(pbkint(1, 1), 0.9f);
  EXPECT_EQ(pbkint(1, 2), 0.1f);
}

struct LayerCase {
  const char* what;
  real rise;      // rise F of the mixing layer's bottom [m]
  real db2_old;   // old thickness of layer 2 [m]
  real bottom;    // old thickness of the bottom layer [m]
  real want_db2;  // expected thickness of layer 2 [m], < 0: not checked
  real want_db3;  // expected thickness of layer 3 [m], < 0: not checked
  real gain;      // thickness the stack gains by copying the bottom layer [m], < 0: not checked
};

// Layer bookkeeping with lmin 1/16 m and lmax 1/2 m over six layers (binary fractions, so the
// edges are met exactly; the mixing layer keeps its thickness, so F is the bed change): layer 2
// ending exactly at lmin or lmax is kept; above lmax it is split (F equal to lmin gives two
// halves); below lmin it merges with layer 3, a bottom layer exactly at lmax is halved and a
// thinner one copied (the stack gains its thickness); erosion through layers 2 and 3 merges
// further layers. Where nothing is copied every class's sediment in layers 2..n is the old plus
// F times the interface composition; no layer is empty; every layer's fractions sum to 1.
TEST(SedBed, LayerBookkeepingEdges) {
  const LayerCase cases[] = {
      {"G at lmin", 0.015625f, 0.046875f, 0.25f, 0.0625f, 0.25f, 0.0f},
      {"G at lmax", 0.125f, 0.375f, 0.25f, 0.5f, 0.25f, 0.0f},
      {"split, F above lmin", 0.25f, 0.375f, 0.25f, 0.25f, 0.375f, 0.0f},
      {"split, F at lmin", 0.0625f, 0.5f, 0.25f, 0.28125f, 0.28125f, 0.0f},
      {"merge, bottom at lmax", -0.03125f, 0.0625f, 0.5f, 0.28125f, 0.25f, 0.0f},
      {"merge, bottom copied", -0.03125f, 0.0625f, 0.375f, 0.28125f, 0.25f, 0.375f},
      {"erosion through layers 2 and 3", -0.375f, 0.0625f, 0.375f, 0.1875f, -1.0f, -1.0f},
  };
  const int nlay = 6, nsed = 2;
  const real lmin = 0.0625f, lmax = 0.5f;
  for (const LayerCase& c : cases) {
    SCOPED_TRACE(c.what);
    Array1<int> iwet(1);
    Array1<real> dzb(1);
    Array2<real> db(1, nlay), db1(1, nlay), pbkint(1, nsed);
    Array3<real> pbk(1, nsed, nlay), old(1, nsed, nlay);
    iwet(1) = 1;
    dzb(1) = c.rise;
    db1(1, 1) = 0.03125f;
    db1(1, 2) = c.db2_old;
    for (int j = 3; j < nlay; ++j) db1(1, j) = 0.25f;
    db1(1, nlay) = c.bottom;
    for (int j = 1; j <= nlay; ++j) {
      db(1, j) = db1(1, j);
      pbk(1, 1, j) = 0.1f * j;
      pbk(1, 2, j) = 1.0f - 0.1f * j;
      old(1, 1, j) = pbk(1, 1, j);
      old(1, 2, j) = pbk(1, 2, j);
    }
    pbkint(1, 1) = 0.75f;
    pbkint(1, 2) = 0.25f;
    sed_layer_update(1, nsed, nlay, lmin, lmax, iwet, dzb, db1, pbkint, db, pbk);
    if (c.want_db2 >= 0.0f) {
      EXPECT_EQ(db(1, 2), c.want_db2);
    }
    if (c.want_db3 >= 0.0f) {
      EXPECT_EQ(db(1, 3), c.want_db3);
    }
    EXPECT_EQ(db(1, 1), 0.03125f);
    double total = 0.0, total_old = 0.0;
    for (int j = 2; j <= nlay; ++j) {
      EXPECT_GT(db(1, j), 0.0f) << "layer " << j;
      total += db(1, j);
      total_old += db1(1, j);
      double s = 0.0;
      for (int k = 1; k <= nsed; ++k) {
        EXPECT_GE(pbk(1, k, j), 0.0f);
        s += pbk(1, k, j);
      }
      EXPECT_NEAR(s, 1.0, 1e-6) << "layer " << j;
    }
    if (c.gain < 0.0f) continue;
    EXPECT_NEAR(total, total_old + c.rise + c.gain, 1e-6);
    if (c.gain > 0.0f) continue;
    for (int k = 1; k <= nsed; ++k) {
      const double want = layer_mass(db1, old, 1, k, nlay) + c.rise * pbkint(1, k);
      EXPECT_NEAR(layer_mass(db, pbk, 1, k, nlay), want, 1e-6) << "class " << k;
    }
  }
}

// A dry cell keeps every layer of the previous level, the mixing layer included.
TEST(SedBed, DryCellKeepsLayers) {
  Array1<int> iwet(1);
  Array1<real> dzb(1);
  Array2<real> db(1, 5), db1(1, 5), pbkint(1, 1);
  Array3<real> pbk(1, 1, 5);
  pbk.fill(1.0f);
  for (int j = 1; j <= 5; ++j) {
    db1(1, j) = 0.1f * j;
    db(1, j) = 9.0f;
  }
  dzb(1) = 0.3f;
  sed_layer_update(1, 1, 5, 0.05f, 0.5f, iwet, dzb, db1, pbkint, db, pbk);
  for (int j = 1; j <= 5; ++j) EXPECT_EQ(db(1, j), db1(1, j));
}

// Mixing-layer thickness: a constant thickness under the 2 d50 floor and the layer cap; without
// waves 71.4 d50; under waves half the ripple height 0.22 Aw at a mobility number of 10 and none
// at 250 (then as without waves, with the 142.9 d50 bedform).
TEST(SedBed, MixingLayerThickness) {
  Array1<real> d50(4), worb(4), wper(4);
  Array1<real> db(4);
  d50.fill(0.0003f);
  SedMixlaySettings s;
  s.tmin = 0.005f;
  s.tmax = 0.5f;
  s.rgrav = 1.65f * 9.81f;
  s.constant = true;
  s.thick = 0.0001f;
  sed_mixlay_kernel(1, s, d50, worb, wper, db);
  EXPECT_NEAR(db(1), 0.0006f, 1e-9f);
  d50(1) = 0.4f;
  sed_mixlay_kernel(1, s, d50, worb, wper, db);
  EXPECT_EQ(db(1), 0.5f);
  d50.fill(0.0003f);
  s.constant = false;
  sed_mixlay_kernel(1, s, d50, worb, wper, db);
  EXPECT_NEAR(db(1), 71.42857f * 0.0003f, 1e-7f);
  s.waves = true;
  const real u10 = std::sqrt(10.0f * s.rgrav * 0.0003f), u250 = std::sqrt(250.0f * s.rgrav * 0.0003f);
  worb(1) = u10;
  wper(1) = 8.0f;
  worb(2) = u250;
  wper(2) = 8.0f;
  sed_mixlay_kernel(2, s, d50, worb, wper, db);
  const real aw = u10 * 8.0f / 6.2831855f;
  EXPECT_NEAR(db(1), 0.5f * 0.22f * aw, 2e-4f * aw);
  EXPECT_NEAR(db(2), 0.5f * 142.85715f * 0.0003f, 1e-7f);
}

// The hard-bottom cut: 0.7 of the capacity per call while the new bed would be below the hard
// bottom, nothing at or above it.
TEST(SedBed, HardBottomCut) {
  Array1<int> id(2);
  id(1) = 1;
  id(2) = 2;
  Array1<real> hard(2), zb1(2), dzb(2);
  Array2<real> cap(2, 2);
  cap.fill(1.0f);
  hard(1) = hard(2) = -2.0f;
  zb1(1) = zb1(2) = -1.9f;
  dzb(1) = -0.15f;  // below
  dzb(2) = -0.1f;   // exactly at the hard bottom
  for (int it = 1; it <= 2; ++it) sed_hardbottom_limit(2, 2, id, hard, zb1, dzb, cap);
  EXPECT_NEAR(cap(1, 1), 0.49f, 1e-6f);
  EXPECT_NEAR(cap(1, 2), 0.49f, 1e-6f);
  EXPECT_EQ(cap(2, 1), 1.0f);
  dzb(1) = 0.0f;  // the bed stays above it now: no further cut
  sed_hardbottom_limit(2, 2, id, hard, zb1, dzb, cap);
  EXPECT_NEAR(cap(1, 1), 0.49f, 1e-6f);
}

// The depth follows level and bed; h C is kept where both depths exceed 2 hdry, and a cell that
// becomes (or was) that shallow keeps its concentration.
TEST(SedBed, DepthUpdateKeepsSuspendedMass) {
  const real g = 9.81f, hdry = 0.05f;
  Array1<real> p(3), zb(3), h(3);
  Array2<real> c(3, 2);
  for (int i = 1; i <= 3; ++i) {
    p(i) = 1.0f * g;
    h(i) = 2.0f;
    c(i, 1) = 0.4f;
    c(i, 2) = 0.1f;
  }
  zb(1) = -1.5f;   // new depth 2.5
  zb(2) = 0.92f;   // new depth 0.08 <= 2 hdry
  zb(3) = 1.2f;    // above the level: depth hdry
  sed_depth_update(3, 2, 1.0f / g, hdry, p, zb, h, c);
  EXPECT_NEAR(h(1), 2.5f, 1e-5f);
  EXPECT_NEAR(h(1) * c(1, 1), 2.0f * 0.4f, 1e-5f);
  EXPECT_NEAR(h(1) * c(1, 2), 2.0f * 0.1f, 1e-5f);
  EXPECT_NEAR(h(2), 0.08f, 1e-5f);
  EXPECT_EQ(c(2, 1), 0.4f);
  EXPECT_EQ(h(3), hdry);
  EXPECT_EQ(c(3, 1), 0.4f);
}
