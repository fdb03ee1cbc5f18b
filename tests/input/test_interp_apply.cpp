#include <gtest/gtest.h>

#include <array>

#include "input/interp_apply.hpp"

using namespace tav;

namespace {

constexpr real kDef = -999.0f;

// Outside-point rules: taper weight 0.25, source value 8, target value 4 before the call.
struct ModeCase {
  int mode;
  real wet_source;  // written when the source is valid
  real dry_source;  // written when the source is not valid
};
constexpr std::array<ModeCase, 6> kModes{{
    {1, 2.0f, kDef},   // w v
    {2, 5.0f, kDef},   // (1 - w) t + w v
    {3, 8.0f, kDef},   // v
    {7, 4.0f, kDef},   // other positive modes write nothing but the default
    {0, 4.0f, 4.0f},   // untouched
    {-2, 4.0f, 4.0f},
}};

// Four wave points (4 x 1): a block of four cells, a block with one dry cell, a block of dry
// cells, and an outside point of code 0 on cell 5.
struct F2W {
  Array1<real> v{6};
  Array1<int> iwet{6};
  Array3<int> idx{5, 4, 1};
  Array3<real> wgt{4, 4, 1};
  F2W() {
    const real vals[6] = {1, 2, 3, 4, 8, 100};
    for (int c = 1; c <= 6; ++c) v(c) = vals[c - 1];
    iwet.fill(1);
    const real w4[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    for (int p = 1; p <= 3; ++p) {
      idx(1, p, 1) = 4;
      for (int k = 1; k <= 4; ++k) {
        idx(k + 1, p, 1) = k;
        wgt(k, p, 1) = w4[k - 1];
      }
    }
    idx(1, 4, 1) = 0;
    idx(2, 4, 1) = 5;
    wgt(1, 4, 1) = 0.25f;
  }
};

TEST(InterpApply, FlowToWaveStencilsDryCellsAndOutsideModes) {
  for (const ModeCase& m : kModes)
    for (bool wet : {true, false}) {
      F2W s;
      s.iwet(5) = wet ? 1 : 0;
      // Point 2 loses cell 1 to drying; point 3 sees only dry cells (cell 6 as all four).
      s.iwet(6) = 0;
      for (int k = 1; k <= 4; ++k) s.idx(k + 1, 3, 1) = 6;
      s.idx(2, 2, 1) = 6;
      Array2<real> t(4, 1);
      t.fill(4.0f);
      interp_scal_apply(s.v, s.iwet, interp_point_view(s.idx), interp_point_view(s.wgt), t, kDef, m.mode);
      EXPECT_FLOAT_EQ(t(1, 1), 0.1f * 1 + 0.2f * 2 + 0.3f * 3 + 0.4f * 4);
      EXPECT_FLOAT_EQ(t(2, 1), (0.2f * 2 + 0.3f * 3 + 0.4f * 4) / 0.9f);  // renormalised over three
      EXPECT_EQ(t(3, 1), kDef);
      EXPECT_FLOAT_EQ(t(4, 1), wet ? m.wet_source : m.dry_source) << "mode " << m.mode << " wet " << wet;
      // The vector form applies the same rules to each component.
      Array1<real> u2(6);
      for (int c = 1; c <= 6; ++c) u2(c) = 2 * s.v(c);
      Array2<real> tu(4, 1), tv(4, 1);
      tu.fill(8.0f);
      tv.fill(4.0f);
      interp_vec_apply(u2, s.v, s.iwet, interp_point_view(s.idx), interp_point_view(s.wgt), tu, tv, kDef, m.mode);
      for (int p = 1; p <= 3; ++p) EXPECT_FLOAT_EQ(tv(p, 1), t(p, 1));
      EXPECT_FLOAT_EQ(tv(4, 1), t(4, 1));
    }
}

TEST(InterpApply, FlowToWaveKeepsCodeMinusOneAndBlendsToTargetAtZeroWeight) {
  F2W s;
  s.idx(1, 1, 1) = -1;
  s.idx(2, 1, 1) = 5;
  s.wgt(1, 1, 1) = 1.0f;
  s.wgt(1, 4, 1) = 0.0f;  // at or beyond the extrapolation distance
  for (int mode : {1, 2, 3}) {
    Array2<real> t(4, 1);
    t.fill(4.0f);
    interp_scal_apply(s.v, s.iwet, interp_point_view(s.idx), interp_point_view(s.wgt), t, kDef, mode);
    EXPECT_EQ(t(1, 1), 4.0f) << mode;
    EXPECT_EQ(t(4, 1), mode == 1 ? 0.0f : mode == 2 ? 4.0f : 8.0f) << mode;
  }
}

// Wave grid 3 x 2; cell 1 bilinear in wave cell (1,1), cell 2 matching at the last column
// (3,2), cell 3 outside with edge point (2,1), cell 4 a record (f >= 1, g < 1) left alone.
struct W2F {
  Array2<real> v{3, 2};
  Array2<int> mask{3, 2};
  Array2<int> ij{2, 4};
  Array2<real> w{4, 4};
  W2F() {
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 2; ++j) v(i, j) = static_cast<real>(10 * i + j);
    mask.fill(1);
    ij(1, 1) = 1;
    ij(2, 1) = 1;
    w(1, 1) = 0.1f;
    w(2, 1) = 0.2f;
    w(3, 1) = 0.3f;
    w(4, 1) = 0.4f;
    ij(1, 2) = 3;
    ij(2, 2) = 2;
    w(1, 2) = 1.0f;
    ij(1, 3) = -2;
    ij(2, 3) = -1;
    w(1, 3) = 0.25f;
    ij(1, 4) = 1;
    ij(2, 4) = -1;
  }
};

TEST(InterpApply, WaveToFlowMaskedCornersAndOutsideModes) {
  for (const ModeCase& m : kModes)
    for (bool valid : {true, false}) {
      W2F s;
      s.v(2, 1) = 8.0f;            // the outside cell's edge point
      s.mask(2, 1) = valid ? 1 : 0;  // also a corner (2,1) of cell 1
      Array1<real> t(4);
      t.fill(4.0f);
      interp_scal_ext(s.v, s.mask, s.ij, s.w, 4, t, kDef, m.mode);
      // Corners (1,1), (2,1), (2,2), (1,2).
      const real full = 0.1f * 11 + 0.2f * 8 + 0.3f * 22 + 0.4f * 12;
      const real part = (0.1f * 11 + 0.3f * 22 + 0.4f * 12) / 0.8f;
      EXPECT_FLOAT_EQ(t(1), valid ? full : part);
      EXPECT_EQ(t(2), 32.0f);
      EXPECT_FLOAT_EQ(t(3), valid ? m.wet_source : m.dry_source) << "mode " << m.mode;
      EXPECT_EQ(t(4), 4.0f);
    }
  // Every corner masked: the default value.
  W2F s;
  s.mask.fill(0);
  Array1<real> tu(4), tv(4);
  interp_vec_ext(s.v, s.v, s.mask, s.ij, s.w, 2, tu, tv, kDef, 1);
  EXPECT_EQ(tu(1), kDef);
  EXPECT_EQ(tv(2), kDef);
}

}  // namespace
