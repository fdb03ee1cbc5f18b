#include <gtest/gtest.h>

#include "base/array.hpp"
#include "base/types.hpp"

using namespace tav;

TEST(Array, OneBasedAndFirstIndexFastest) {
  Array2<int> a(3, 2);
  int n = 0;
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 3; ++i) a(i, j) = ++n;
  // Memory order runs down the first index.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(a.data()[k], k + 1);
  Array3<real> b(2, 3, 4);
  b(2, 3, 4) = 7.0f;
  EXPECT_EQ(b.data()[b.size() - 1], 7.0f);
  EXPECT_EQ(b.ubound(3), 4);
}

TEST(Array, GivenLowerBoundsAndCopies) {
  Array1<double> a(0, 4);
  EXPECT_EQ(a.size(), 5);
  a(0) = 1.5;
  Array1<double> c = a;
  c(0) = 2.5;
  EXPECT_EQ(a(0), 1.5);
  Array2<bool> flags;
  flags.resize_bounds(1, 4, -1, 2);
  flags(4, -1) = true;
  EXPECT_TRUE(flags(4, -1));
  EXPECT_FALSE(flags(1, 2));
}

#ifdef TAV_BOUNDS_CHECK
TEST(Array, BoundsCheckedInTestBuild) {
  Array1<int> a(3);
  EXPECT_THROW(a(0), std::out_of_range);
  EXPECT_THROW(a(4), std::out_of_range);
  Array2<int> b(2, 2);
  EXPECT_THROW(b(1, 3), std::out_of_range);
}
#endif
