// Vector kernels: the summation order that fixes the rounding of the reductions, the exact
// handling of zero scalars, empty vectors and the non-number tests.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "numerics/vec_kernels.hpp"

using namespace tav;

namespace {

Array1<real> vec(std::initializer_list<real> v) {
  Array1<real> a(static_cast<int>(v.size()));
  int i = 0;
  for (real x : v) a(++i) = x;
  return a;
}

constexpr real kInf = std::numeric_limits<real>::infinity();
const real kNaN = std::numeric_limits<real>::quiet_NaN();

}  // namespace

TEST(VecKernels, ReductionsSumTheRemainderFirstThenWholeBlocks) {
  // Single precision holds integers exactly up to 2^24; at 1e8 the spacing is 8, so an added 1
  // is lost while an added 7 rounds up to 8.
  // vec_dot, n = 7: elements 1-2 first (1e8 + 1 -> 1e8), then the block 3-7 on its own
  // (-1e8 + 1 + 0 + 0 + 0 -> -1e8), then their sum: exactly 0. Summing element by element would
  // give 1 (1e8 + 1 - 1e8 + 1), and blocks before the remainder 1 as well.
  Array1<real> x = vec({1e8f, 1.0f, -1e8f, 1.0f, 0.0f, 0.0f, 0.0f});
  Array1<real> ones = vec({1, 1, 1, 1, 1, 1, 1});
  EXPECT_EQ(vec_dot(7, x, ones), 0.0f);
  EXPECT_EQ(vec_dot(7, ones, x), 0.0f);

  // vec_sumsq and vec_asum, n = 9: elements 1-2 (1e8 + 1 -> 1e8), then a block of seven ones
  // summed to 7 before it meets the total: 1e8 + 7 rounds to 100000008. One by one every 1 is lost.
  Array1<real> y = vec({1e4f, 1, 1, 1, 1, 1, 1, 1, 1});
  EXPECT_EQ(vec_sumsq(9, y), 100000008.0f);
  Array1<real> z = vec({1e8f, -1, 1, -1, 1, -1, 1, -1, 1});
  EXPECT_EQ(vec_asum(9, z), 100000008.0f);
  // Shorter than one block: plain sums.
  EXPECT_EQ(vec_dot(3, x, ones), 0.0f);
  Array1<real> pair = vec({3, 4});
  EXPECT_EQ(vec_sumsq(2, pair), 25.0f);
}

TEST(VecKernels, NonNumberTests) {
  EXPECT_TRUE(isnan_r4(kNaN));
  EXPECT_TRUE(isnan_r4(std::numeric_limits<real>::signaling_NaN()));
  EXPECT_TRUE(isnan_r4(-kNaN));
  EXPECT_FALSE(isnan_r4(kInf));
  EXPECT_FALSE(isnan_r4(-kInf));
  EXPECT_FALSE(isnan_r4(0.0f));
  EXPECT_FALSE(isnan_r4(std::numeric_limits<real>::denorm_min()));
  EXPECT_TRUE(isnan_r8(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_TRUE(isnan_r8(std::numeric_limits<double>::signaling_NaN()));
  EXPECT_FALSE(isnan_r8(std::numeric_limits<double>::infinity()));
}

TEST(VecKernels, ZeroScalarsAreExact) {
  // y + 0*x is skipped: a non-number in y survives, and an infinity in x does not reach y.
  Array1<real> y = vec({kNaN, 2.0f, 3.0f});
  Array1<real> xi = vec({1.0f, kInf, 1.0f});
  vec_axpy(3, 0.0f, xi, y);
  EXPECT_TRUE(std::isnan(y(1)));
  EXPECT_EQ(y(2), 2.0f);
  EXPECT_EQ(y(3), 3.0f);
  Array1<real> xh = vec({1.0f, 1.0f, 0.5f});
  vec_axpy(3, 2.0f, xh, y);
  EXPECT_EQ(y(2), 4.0f);
  EXPECT_EQ(y(3), 4.0f);

  // Scaling by zero writes exact zeros, also over infinities and non-numbers.
  Array1<real> x = vec({kInf, -kInf, kNaN, -3.0f});
  Array1<real> c = vec({9, 9, 9, 9});
  vec_scale_copy(4, 0.0f, x, c);
  vec_scale(4, 0.0f, x);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(x(i), 0.0f);
    EXPECT_FALSE(std::signbit(x(i)));
    EXPECT_EQ(c(i), 0.0f);
  }
  Array1<real> s = vec({1.5f, -2.0f});
  vec_scale(2, -2.0f, s);
  EXPECT_EQ(s(1), -3.0f);
  EXPECT_EQ(s(2), 4.0f);

  // A combination skips its zero columns, so a broken column weighted by zero leaves no trace.
  Array2<real> v(2, 3);
  const real cols[3][2] = {{kNaN, kInf}, {1.0f, 2.0f}, {-kInf, 5.0f}};
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 2; ++i) v(i, j) = cols[j - 1][i - 1];
  Array1<real> out(2);
  Array1<real> s1 = vec({0.0f, 3.0f, 0.0f}), s2 = vec({0.0f, 0.0f});
  vec_combine(2, 3, v, s1, out);
  EXPECT_EQ(out(1), 3.0f);
  EXPECT_EQ(out(2), 6.0f);
  vec_combine(2, 2, v, s2, out);
  EXPECT_EQ(out(1), 0.0f);
}

TEST(VecKernels, ElementwiseOperations) {
  Array1<real> x = vec({1, 2, 3}), z(3), a = vec({4, 5, 6}), b = vec({2, 2, 0.5f}), one = vec({1, 1, 1});
  vec_mul(3, x, a, z);
  EXPECT_EQ(z(3), 18.0f);
  vec_mul_inplace(3, x, b);
  EXPECT_EQ(x(2), 4.0f);
  EXPECT_EQ(x(3), 1.5f);
  vec_add_inplace(3, x, one);
  EXPECT_EQ(x(1), 3.0f);
  vec_scale_copy(3, 0.5f, x, z);
  EXPECT_EQ(z(2), 2.5f);
}

TEST(VecKernels, EmptyVectorsWriteNothing) {
  Array1<real> x = vec({1, 2}), y = vec({5, 6}), w = vec({1});
  for (int n : {0, -1, -7}) {
    EXPECT_EQ(vec_dot(n, x, y), 0.0f);
    EXPECT_EQ(vec_sumsq(n, x), 0.0f);
    EXPECT_EQ(vec_asum(n, x), 0.0f);
    vec_axpy(n, 2.0f, x, y);
    vec_scale(n, 0.0f, y);
    vec_scale_copy(n, 0.0f, x, y);
    vec_add_inplace(n, y, x);
    vec_mul(n, x, x, y);
    vec_mul_inplace(n, y, x);
    Array2<real> v(2, 1);
    vec_combine(n, 1, v, w, y);
    EXPECT_EQ(y(1), 5.0f);
    EXPECT_EQ(y(2), 6.0f);
  }
}

// The fused update-and-reduce kernels give bit for bit what the two separate calls give, for
// lengths that leave every remainder of the dot's blocks of 5 and the sum of squares' blocks of
// 7, and for a zero scalar (no update at all: a non-number in y stays).
TEST(VecKernels, FusedUpdateAndReduceEqualTheSeparateCalls) {
  for (int n : {1, 4, 5, 6, 7, 11, 12, 13, 34, 35, 36}) {
    for (real a : {0.0f, -0.37f, 1.9e3f}) {
      Array1<real> x(n), y(n), z(n);
      for (int i = 1; i <= n; ++i) {
        // Values of mixed size and sign, so that the order of the additions shows in the rounding.
        x(i) = std::sin(1.7f * i) * std::pow(10.0f, static_cast<real>(i % 5));
        y(i) = std::cos(0.9f * i) * std::pow(10.0f, static_cast<real>((3 * i) % 7) - 2.0f);
        z(i) = 1.0f / (1.0f + 0.3f * i) - 0.4f;
      }
      if (a == 0.0f) y(1) = kNaN;
      Array1<real> y1 = y, y2 = y;
      vec_axpy(n, a, x, y1);
      const real dot = vec_dot(n, z, y1);
      const real ss = vec_sumsq(n, y1);
      const real fdot = vec_axpy_dot(n, a, x, y2, z);
      for (int i = 1; i <= n; ++i) {
        if (!std::isnan(y1(i))) {
          EXPECT_EQ(y2(i), y1(i)) << n << " " << a << " " << i;
        }
      }
      EXPECT_TRUE(dot == fdot || (std::isnan(dot) && std::isnan(fdot))) << n << " " << a;
      Array1<real> y3 = y;
      const real fss = vec_axpy_sumsq(n, a, x, y3);
      EXPECT_TRUE(ss == fss || (std::isnan(ss) && std::isnan(fss))) << n << " " << a;
      if (a == 0.0f) {
        EXPECT_TRUE(std::isnan(y2(1)) && std::isnan(y3(1)));
      }
    }
  }
}
