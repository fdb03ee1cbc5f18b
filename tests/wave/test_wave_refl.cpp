// Forward reflection: the look-ups of the reflection-cell list and the coupling of a strip's
// dry-side row into the bin mirrored about the face (10 bins of 18 degrees, face along the
// march: bin d reflects into bin 11 - d).
#include <gtest/gtest.h>

#include <array>

#include "support/module_reset.hpp"
#include "wave/wave_fixture.hpp"
#include "wave/wave_refl.hpp"
#include "wave/wave_vars.hpp"

namespace {
using namespace tav;

class WaveRefl : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    wave_size(10, 10);
    wavetest::list_room(10);
    WaveVars::Settings& o = wave.settings;
    o.wave_halfpi = 1.5707964f;
    o.wave_deg2rad = 0.017453292f;
    wave_spc.state.wave_bin1 = 1;
    wave_spc.state.wave_ndir = 10;
    wave_spc.state.wave_dtheta = 18.0f * o.wave_deg2rad;
    wave.state.wave_fref_on = 1;
  }
  void add(int i, int j, real rc, real ang) {
    WaveGridVars::Work& grw = wave_grid.work;
    const int e = ++grw.wave_nfref;
    grw.wave_fref_ij(1, e) = i;
    grw.wave_fref_ij(2, e) = j;
    grw.wave_fref_rc(e) = rc;
    grw.wave_fref_ang(e) = ang;
  }
  // One row of 10 unknowns (bins 1..10) with outward couplings -1 on slots 2 and 3 (rows outside
  // the strip) and the bin neighbours; unknown m is bin m.
  void row(Array2<real>& a, Array2<int>& x) {
    a.resize(5, 10);
    x.resize(5, 10);
    for (int m = 1; m <= 10; ++m) {
      a(1, m) = 4.0f;
      x(1, m) = m;
      a(2, m) = -1.0f;
      x(2, m) = m - 10;
      a(3, m) = -1.0f;
      x(3, m) = m + 10;
      a(4, m) = m > 1 ? -0.5f : 0.0f;
      x(4, m) = m > 1 ? m - 1 : 0;
      a(5, m) = m < 10 ? -0.25f : 0.0f;
      x(5, m) = m < 10 ? m + 1 : 0;
    }
  }
};

TEST_F(WaveRefl, LookUpsTakeTheFirstMatchingEntry) {
  EXPECT_EQ(wave_fref_coef(3, 4), 0.0f);  // empty list
  add(3, 4, 0.7f, 30.0f);
  add(3, 4, 0.2f, 60.0f);
  add(5, 4, 0.9f, 10.0f);
  EXPECT_EQ(wave_fref_coef(3, 4), 0.7f);
  EXPECT_EQ(wave_refl_lookup(3, 4), 30.0f);
  EXPECT_EQ(wave_fref_coef(5, 4), 0.9f);
  EXPECT_EQ(wave_fref_coef(4, 3), 0.0f);
  EXPECT_EQ(wave_refl_lookup(4, 3), 0.0f);
}

struct CoupleCase {
  int bin;
  int slot;     // slot that takes the reflected coupling
  int unknown;  // unknown that slot multiplies afterwards
  real value;
};

// Face angle 0, dry side below (type 4), bin directions d x 18 - 90 degrees: bins heading at or
// above the face direction reflect into bin 11 - d with R^2 = 0.64 of the outward coupling -1;
// the others lose the outward coupling.
TEST_F(WaveRefl, MirroredBinCoupling) {
  add(2, 1, 0.8f, 0.0f);
  const std::array<CoupleCase, 4> cases{{
      {4, 2, 7, 0.0f},               // -18 deg: heading away; slot 2 names bin 7 with nothing
      {5, 5, 6, -0.25f - 0.64f},     // mirror bin 6 is the bin above: added to slot 5
      {6, 4, 5, -0.5f - 0.64f},      // mirror bin 5 is the bin below: added to slot 4
      {8, 2, 3, -0.64f},             // mirror bin 3: slot 2 now couples to it
  }};
  for (const auto& c : cases) {
    Array2<real> a;
    Array2<int> x;
    row(a, x);
    wave_refl_couple(2, 1, c.bin, c.bin, 4, 10, a, x);
    EXPECT_NEAR(a(c.slot, c.bin), c.value, 1e-6f) << "bin " << c.bin;
    EXPECT_EQ(x(c.slot, c.bin), c.unknown) << "bin " << c.bin;
  }
  // Nine bins of 20 degrees: bin 5 (10 deg) is its own mirror and adds to its diagonal.
  wave_spc.state.wave_ndir = 9;
  wave_spc.state.wave_dtheta = 20.0f * wave.settings.wave_deg2rad;
  Array2<real> a;
  Array2<int> x;
  row(a, x);
  wave_refl_couple(2, 1, 5, 5, 4, 9, a, x);
  EXPECT_NEAR(a(1, 5), 4.0f - 0.64f, 1e-6f);
}

// A large face angle sends the mirror outside the spectrum: the coupling is dropped and no
// unknown outside the row is named. Forward reflection off: R = 0, a zero coupling.
TEST_F(WaveRefl, MirrorOutsideRangeAndReflectionOff) {
  add(2, 1, 0.8f, 80.0f);  // shift trunc(160/18) = 8: bin d mirrors into 19 - d
  Array2<real> a;
  Array2<int> x;
  row(a, x);
  wave_refl_couple(2, 1, 10, 10, 4, 10, a, x);  // 90 deg >= 80: incoming; mirror bin 9
  EXPECT_NEAR(a(4, 10), -0.5f - 0.64f, 1e-6f);
  wave_refl_couple(2, 1, 7, 7, 4, 10, a, x);  // mirror bin 12: outside
  EXPECT_EQ(a(2, 7), 0.0f);
  EXPECT_EQ(x(2, 7), 0);

  add(2, 2, 0.8f, 0.0f);
  wave.state.wave_fref_on = 0;
  row(a, x);
  wave_refl_couple(2, 2, 8, 8, 5, 10, a, x);  // dry side above (type 5), 54 deg > 0: not incoming
  EXPECT_EQ(a(3, 8), 0.0f);
  EXPECT_EQ(x(3, 8), 3);
  row(a, x);
  wave_refl_couple(2, 2, 3, 3, 5, 10, a, x);  // -36 deg: incoming, but R = 0
  EXPECT_EQ(a(3, 3), 0.0f);
  EXPECT_EQ(x(3, 3), 8);
}

}  // namespace
