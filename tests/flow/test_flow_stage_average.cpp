// The end of the two-stage explicit step, a pass over the cells side by side, against the plain
// cell-by-cell walk it replaces, bit for bit, over cells wet and deep, wet with a mean depth below
// the drying depth, flagged dry on deep water, empty, and on a negative zero depth; and the means
// it forms: the depth is the mean of the two stages' depths and, for a cell that stays wet, the
// discharge the mean of their discharges.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "base/array.hpp"
#include "flow/flow_step_explicit.hpp"

using namespace tav;

namespace {

// The plain walk: the mean of volume and momentum, a cell still (flag 0, no velocity) unless it
// was wet and the mean depth reaches hdry.
void stage_average_reference(const ExplicitStageAverageIn& in, Array1<int>& iwet, Array1<real>& h, Array1<real>& u,
                             Array1<real>& v, Array1<real>& eta) {
  for (int i = 1; i <= in.ncells; ++i) {
    const real hn = 0.5f * (in.h0(i) + in.h2(i));
    h(i) = hn;
    eta(i) = hn + in.zb(i);
    if (iwet(i) == 1 && hn >= in.hdry) {
      const real c = 0.5f / hn;
      u(i) = c * (in.h0(i) * in.u0(i) + in.h2(i) * in.u2(i));
      v(i) = c * (in.h0(i) * in.v0(i) + in.h2(i) * in.v2(i));
    } else {
      iwet(i) = 0;
      u(i) = 0.0f;
      v(i) = 0.0f;
    }
  }
}

bool same_bits(const Array1<real>& a, const Array1<real>& b, int n) {
  for (int i = 1; i <= n; ++i)
    if (std::bit_cast<std::uint32_t>(a(i)) != std::bit_cast<std::uint32_t>(b(i))) return false;
  return true;
}

}  // namespace

TEST(ExplicitStageAverageCells, MatchesTheCellByCellWalkAndAveragesVolumeAndMomentum) {
  const int n = 1003;  // several vector widths and a remainder
  const real hdry = 0.05f;
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> r(-1.0f, 1.0f);
  Array1<real> h0(n), u0(n), v0(n), h2(n), u2(n), v2(n), zb(n);
  Array1<int> flags(n);
  for (int i = 1; i <= n; ++i) {
    zb(i) = -2.0f + r(rng);
    u0(i) = r(rng);
    v0(i) = r(rng);
    u2(i) = r(rng);
    v2(i) = r(rng);
    flags(i) = 1;
    switch (i % 6) {
      case 0:  // wet and deep
      case 1:
        h0(i) = 1.5f + r(rng);
        h2(i) = 1.5f + r(rng);
        break;
      case 2:  // wet, the mean depth about the drying depth
        h0(i) = hdry + 0.02f * r(rng);
        h2(i) = hdry + 0.02f * r(rng);
        break;
      case 3:  // the second stage left it dry on deep water
        h0(i) = 1.0f + r(rng);
        h2(i) = 1.0f + r(rng);
        flags(i) = 0;
        break;
      case 4:  // empty
        h0(i) = h2(i) = 0.0f;
        break;
      default:  // a negative zero depth beside some water
        h0(i) = -0.0f;
        h2(i) = 0.2f * (1.0f + r(rng));
        break;
    }
  }
  ExplicitStageAverageIn in;
  in.ncells = n;
  in.h0 = h0;
  in.u0 = u0;
  in.v0 = v0;
  in.h2 = h2;
  in.u2 = u2;
  in.v2 = v2;
  in.zb = zb;
  in.hdry = hdry;
  Array1<real> ha(n), ua(n), va(n), ea(n), hb(n), ub(n), vb(n), eb(n);
  Array1<int> wa = flags, wb = flags;
  explicit_stage_average(in, wa, ha, ua, va, ea);
  stage_average_reference(in, wb, hb, ub, vb, eb);
  EXPECT_TRUE(same_bits(ha, hb, n));
  EXPECT_TRUE(same_bits(ua, ub, n));
  EXPECT_TRUE(same_bits(va, vb, n));
  EXPECT_TRUE(same_bits(ea, eb, n));
  int wet = 0, still = 0;
  for (int i = 1; i <= n; ++i) {
    ASSERT_EQ(wa(i), wb(i)) << "cell " << i;
    // Volume: the mean depth (a halving is exact), the level on it.
    EXPECT_EQ(ha(i), 0.5f * (h0(i) + h2(i))) << "cell " << i;
    if (wa(i) == 1) {
      ++wet;
      const double q = 0.5 * (static_cast<double>(h0(i)) * u0(i) + static_cast<double>(h2(i)) * u2(i));
      EXPECT_NEAR(static_cast<double>(ha(i)) * ua(i), q, 1e-6 * (std::fabs(q) + 1.0)) << "cell " << i;
    } else {
      ++still;
      EXPECT_EQ(ua(i), 0.0f);
      EXPECT_EQ(va(i), 0.0f);
    }
  }
  EXPECT_GT(wet, n / 3);
  EXPECT_GT(still, n / 3);
}
