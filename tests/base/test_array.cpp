#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <type_traits>

#include "base/array.hpp"
#include "base/array_view3.hpp"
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

// Views index like the array they view (its lower bounds included), write through to it, and
// convert to views that only read.
TEST(ArrayView, IndexesLikeTheArrayAndWritesThrough) {
  Array1<int> a(0, 3);
  View1<int> va = a;
  EXPECT_EQ(va.lbound(), 0);
  EXPECT_EQ(va.ubound(), 3);
  va(0) = 5;
  va(3) = 8;
  EXPECT_EQ(a(0), 5);
  EXPECT_EQ(a(3), 8);
  View1<const int> ca = va;
  EXPECT_EQ(ca(3), 8);
  EXPECT_EQ(ca.data(), a.data());
  static_assert(!std::is_assignable_v<decltype(ca(0)), int>, "a const view reads only");

  Array2<real> f;
  f.resize_bounds(1, 4, -1, 2);  // four faces of cells -1..2
  View2<real> vf = f;
  vf(4, -1) = 1.5f;
  vf(1, 2) = 2.5f;
  EXPECT_EQ(f(4, -1), 1.5f);
  EXPECT_EQ(f.data()[3], 1.5f);  // face index fastest
  EXPECT_EQ(f.data()[f.size() - 4], 2.5f);
  const Array2<real>& cf = f;
  View2<const real> vcf = cf;
  EXPECT_EQ(vcf(1, 2), 2.5f);
  EXPECT_EQ(vcf.lbound(2), -1);
  EXPECT_EQ(vcf.ubound(2), 2);

  // A spectrum (row, frequency, direction): the row index fastest, then the frequency.
  Array3<real> sp;
  sp.resize_bounds(0, 2, 1, 3, 1, 4);
  View3<real> vs = sp;
  vs(2, 3, 4) = 4.5f;
  vs(0, 2, 1) = 0.5f;
  EXPECT_EQ(sp.data()[sp.size() - 1], 4.5f);
  EXPECT_EQ(sp.data()[3], 0.5f);
  View3<const real> cvs = vs;
  EXPECT_EQ(cvs(2, 3, 4), 4.5f);
  EXPECT_EQ(cvs.lbound(1), 0);
  EXPECT_EQ(cvs.size(3), 4);
}

// Swapping exchanges storage, bounds and extents; the elements stay where they were.
TEST(Array, SwapExchangesStorageWithoutCopying) {
  Array1<real> a(0, 2), b(5);
  a.fill(1.0f);
  b.fill(2.0f);
  const real* pa = a.data();
  const real* pb = b.data();
  swap(a, b);
  EXPECT_EQ(a.data(), pb);
  EXPECT_EQ(b.data(), pa);
  EXPECT_EQ(a.lbound(), 1);
  EXPECT_EQ(a.size(), 5);
  EXPECT_EQ(b.lbound(), 0);
  EXPECT_EQ(b(0), 1.0f);
  Array2<int> c(2, 3), d;
  c(2, 3) = 7;
  swap(c, d);
  EXPECT_FALSE(c.allocated());
  EXPECT_EQ(d(2, 3), 7);
  EXPECT_EQ(d.size(2), 3);
}

// Whole-grid arrays start at different offsets within a page (so that a loop over several of
// them at one index does not meet 4 KB address aliasing), aligned to a cache line, zeroed, and
// released whole (the checked build's address sanitizer catches a wrong release).
TEST(Array, LargeArraysStartAtStaggeredCacheLines) {
  std::set<std::uintptr_t> offsets;
  for (int k = 0; k < 8; ++k) {
    Array1<real> a(40000);  // 160 KB
    Array2<double> b(4, 5000);
    for (const void* p : {static_cast<const void*>(a.data()), static_cast<const void*>(b.data())}) {
      const auto addr = reinterpret_cast<std::uintptr_t>(p);
      EXPECT_EQ(addr % 64, 0u);
      offsets.insert(addr % 4096);
    }
    EXPECT_EQ(a(1), 0.0f);
    EXPECT_EQ(a(40000), 0.0f);
    EXPECT_EQ(b(4, 5000), 0.0);
    a(40000) = 1.0f;
    Array1<real> c = a;  // a copy is staggered storage of its own
    EXPECT_EQ(c(40000), 1.0f);
  }
  EXPECT_GE(offsets.size(), 12u);
}

#ifdef TAV_BOUNDS_CHECK
TEST(ArrayView, BoundsCheckedInTestBuild) {
  Array1<int> a(0, 3);
  View1<const int> v = a;
  EXPECT_THROW(v(-1), std::out_of_range);
  EXPECT_THROW(v(4), std::out_of_range);
  Array2<real> f(4, 2);
  View2<real> vf = f;
  EXPECT_THROW(vf(5, 1), std::out_of_range);
  EXPECT_THROW(vf(1, 0), std::out_of_range);
  EXPECT_NO_THROW(vf(4, 2));
  // One past the last row of a small spectrum of 3 rows, 2 frequencies and 5 bins.
  Array3<real> sp(3, 2, 5);
  View3<const real> vs = sp;
  EXPECT_THROW(vs(4, 1, 1), std::out_of_range);
  EXPECT_THROW(vs(1, 3, 1), std::out_of_range);
  EXPECT_THROW(vs(1, 1, 0), std::out_of_range);
  EXPECT_NO_THROW(vs(3, 2, 5));
}
#endif
