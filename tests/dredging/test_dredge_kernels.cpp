// The per-cell kernels of the dredging update on cell lists worked by hand: levelling the
// highest ground, the CELL sweep, even placement up to the limits, cell-by-cell filling, and
// the Shell sort that orders the cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "base/array.hpp"
#include "dredging/dredge_init.hpp"
#include "dredging/dredge_update.hpp"
#include "dredging/dredge_vars.hpp"

namespace {

using namespace tav;

// Cells 1..n of 100 m^2 with the given beds.
struct Cells {
  explicit Cells(const std::vector<real>& zb_in) : n(static_cast<int>(zb_in.size())) {
    list.resize(n);
    zb.resize(n);
    area.resize(n);
    for (int j = 1; j <= n; ++j) {
      list(j) = j;
      zb(j) = zb_in[static_cast<std::size_t>(j - 1)];
      area(j) = 100.0f;
    }
  }
  Array1<real> make(real v) const {
    Array1<real> a(n);
    a.fill(v);
    return a;
  }
  int n;
  Array1<int> list;
  Array1<real> zb, area;
};

// Two cells at 2 and 3 m: 50 m^3 cut the shallower to 2.5 m; 300 m^3 bring the first to 3 m
// (100 m^3) and lower both to 4 m with the other 200 m^3.
TEST(DredgeKernels, ShallowLevelsHighestGround) {
  struct Case {
    real vol, d1, d2;
  };
  for (const Case c : {Case{50.0f, 2.5f, 3.0f}, Case{300.0f, 4.0f, 4.0f}, Case{0.0f, 2.0f, 3.0f}}) {
    SCOPED_TRACE(c.vol);
    Cells k({-3.0f, -2.0f});
    Array1<double> d(2), d0(2);
    Array1<int> w(2);
    const double removed = dredge_remove_shallow(k.list, k.zb, k.area, 2, c.vol, d, d0, w);
    EXPECT_NEAR(removed, c.vol, 1e-3);
    EXPECT_NEAR(-k.zb(2), c.d1, 1e-5);
    EXPECT_NEAR(-k.zb(1), c.d2, 1e-5);
  }
}

// The sweep example: three cells 1 m above their dredge depths, 120 m^3 an update.
TEST(DredgeKernels, CellSweep) {
  Cells k({-2.0f, -2.0f, -2.0f});
  const Array1<real> depth = k.make(3.0f);
  int last = 0;
  EXPECT_NEAR(dredge_remove_cell(k.list, depth, k.zb, k.area, 3, 1, 120.0f, last), 120.0, 1e-3);
  EXPECT_EQ(last, 2);
  EXPECT_FLOAT_EQ(k.zb(1), -3.0f);
  EXPECT_NEAR(k.zb(2), -2.2f, 1e-6);
  EXPECT_NEAR(dredge_remove_cell(k.list, depth, k.zb, k.area, 3, 2, 120.0f, last), 120.0, 1e-3);
  EXPECT_EQ(last, 3);
  EXPECT_NEAR(k.zb(3), -2.4f, 1e-6);
  const real left = dredge_avail_volume(k.list, depth, k.zb, k.area, 3, 3);
  EXPECT_NEAR(left, 60.0f, 1e-3);
  // Exactly what the last cell holds: it is finished, and the sweep passes the last cell.
  EXPECT_NEAR(dredge_remove_cell(k.list, depth, k.zb, k.area, 3, 3, left, last), 60.0, 1e-3);
  EXPECT_EQ(last, 4);
  EXPECT_FLOAT_EQ(k.zb(3), -3.0f);
  // Nothing left to remove: the position stays where it was.
  last = 0;
  EXPECT_EQ(dredge_remove_cell(k.list, depth, k.zb, k.area, 3, 2, 50.0f, last), 0.0);
  EXPECT_EQ(last, 2);
}

// 150 m^3 into cells at 3 and 5 m, both limited at 2.5 m: the first takes 0.5 m (50 m^3), the
// second the other 100 m^3 (to 4 m).
TEST(DredgeKernels, UniformCapsAtLimits) {
  struct Case {
    const char* name;
    std::vector<real> zb, lim;
    real vol;
    double placed;
    std::vector<real> depth;
  };
  const Case cases[] = {
      {"shallow cell capped", {-3.0f, -5.0f}, {2.5f, 2.5f}, 150.0f, 150.0, {2.5f, 4.0f}},
      {"even rise", {-3.0f, -5.0f}, {kDredgeUnset, kDredgeUnset}, 100.0f, 100.0, {2.5f, 4.5f}},
      {"capacity", {-2.0f}, {1.7f}, 100.0f, 30.0, {1.7f}},
      {"full", {-1.5f, -1.0f}, {1.5f, 2.0f}, 40.0f, 0.0, {1.5f, 1.0f}},
      // The deeper cell has the least room: it is capped first, and neither goes above its limit.
      {"least room first", {-2.0f, -3.0f}, {0.0f, 2.9f}, 100.0f, 100.0, {1.1f, 2.9f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cells k(c.zb);
    const int n = k.n;
    Array1<real> lim(n), d(n), d0(n), key(n);
    Array1<int> perm(n);
    for (int j = 1; j <= n; ++j) lim(j) = c.lim[static_cast<std::size_t>(j - 1)];
    EXPECT_NEAR(dredge_place_uniform(k.list, lim, k.zb, k.area, n, c.vol, d, d0, key, perm), c.placed, 1e-3);
    for (int j = 1; j <= n; ++j) {
      EXPECT_NEAR(-k.zb(j), c.depth[static_cast<std::size_t>(j - 1)], 1e-5) << "cell " << j;
      EXPECT_GE(-k.zb(j), std::min(lim(j), -c.zb[static_cast<std::size_t>(j - 1)]) - 1e-5f) << "cell " << j;
    }
  }
}

// Cells filled one after the other up to 1 m below their depth of 2 m (100 m^3 each).
TEST(DredgeKernels, CellFill) {
  Cells k({-2.0f, -2.0f, -2.0f});
  const Array1<real> lim = k.make(1.0f);
  int next = 1;
  EXPECT_NEAR(dredge_place_cell(k.list, lim, k.zb, k.area, 3, 120.0f, next), 120.0, 1e-3);
  EXPECT_EQ(next, 2);
  EXPECT_FLOAT_EQ(k.zb(1), -1.0f);
  EXPECT_NEAR(k.zb(2), -1.8f, 1e-6);
  EXPECT_NEAR(dredge_place_cell(k.list, lim, k.zb, k.area, 3, 120.0f, next), 120.0, 1e-3);
  EXPECT_EQ(next, 3);
  EXPECT_NEAR(dredge_place_cell(k.list, lim, k.zb, k.area, 3, 100.0f, next), 60.0, 1e-3);
  EXPECT_EQ(next, 4);
  EXPECT_EQ(dredge_place_cell(k.list, lim, k.zb, k.area, 3, 10.0f, next), 0.0);
  EXPECT_EQ(next, 4);
}

TEST(DredgeKernels, ShellSortCarriesCompanions) {
  Array1<real> keys(3);
  Array1<int> comp(3);
  keys(1) = 30.0f, keys(2) = 10.0f, keys(3) = 20.0f;
  comp(1) = 1, comp(2) = 2, comp(3) = 3;
  dredge_shell_sort(keys, comp, 3);
  EXPECT_EQ(std::vector<real>(keys.begin(), keys.end()), (std::vector<real>{10.0f, 20.0f, 30.0f}));
  EXPECT_EQ(std::vector<int>(comp.begin(), comp.end()), (std::vector<int>{2, 3, 1}));

  // Many keys with repeats (gaps 1, 4, 13, 40, ...): ascending, each companion with its key.
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> pick(0, 50);
  const int n = 500;
  Array1<double> k2(n);
  Array1<int> c2(n);
  std::vector<double> orig(n + 1);
  for (int j = 1; j <= n; ++j) {
    k2(j) = orig[static_cast<std::size_t>(j)] = pick(gen) * 0.25;
    c2(j) = j;
  }
  dredge_shell_sort_dp(k2, c2, n);
  for (int j = 1; j <= n; ++j) {
    if (j > 1) {
      EXPECT_LE(k2(j - 1), k2(j));
    }
    EXPECT_EQ(k2(j), orig[static_cast<std::size_t>(c2(j))]);
  }
  // One key or none: nothing moves.
  dredge_shell_sort(keys, comp, 1);
  EXPECT_EQ(comp(1), 2);
}

}  // namespace
