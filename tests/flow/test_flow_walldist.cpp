// The binned wall-distance search against the literal rule (every cell against every dry cell)
// on random grids of every kind, and its recomputation only when a wet flag changes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "flow/flow_vars.hpp"
#include "flow/flow_wetdry.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/conv_test_grids.hpp"

using namespace tav;

namespace {

// The literal rule: the least over the other dry cells j of the centre distance less half the
// side of a square of j's area; 1e6 m without one.
real full_search(int i) {
  real d = 1.0e6f;
  for (int j = 1; j <= grid.ncellsD; ++j) {
    if (flow.state.iwet(j) != 0 || j == i) continue;
    const real dx = grid.x(i) - grid.x(j), dy = grid.y(i) - grid.y(j);
    d = std::min(d, std::sqrt(dx * dx + dy * dy) - 0.5f * std::sqrt(grid.areap(j)));
  }
  return d;
}

class WallDistance : public convtest::ConvTest {
 protected:
  // Dry flags drawn with probability pdry (ghost cells included); the binned result must equal
  // the full search to the bit in every active cell.
  void expect_same_as_full(unsigned seed, double pdry, const std::string& what) {
    std::mt19937 rng(seed);
    std::bernoulli_distribution dry(pdry);
    for (int j = 1; j <= grid.ncellsD; ++j) flow.state.iwet(j) = dry(rng) ? 0 : 1;
    Array1<real> dist(grid.ncells);
    flow_wall_distance(dist);
    int differ = 0;
    for (int i = 1; i <= grid.ncells; ++i) differ += dist(i) == full_search(i) ? 0 : 1;
    EXPECT_EQ(differ, 0) << what << ", seed " << seed << ", dry fraction " << pdry;
  }
};

}  // namespace

TEST_F(WallDistance, BinnedSearchEqualsFullSearchOnRandomGrids) {
  const double fractions[] = {0.0, 0.002, 0.05, 0.3, 0.9, 1.0};
  std::mt19937 rng(4242);
  std::uniform_real_distribution<double> width(0.5, 40.0);
  std::bernoulli_distribution active(0.85), refine(0.6);
  for (unsigned trial = 0; trial < 4; ++trial) {
    const unsigned seed = 100 + trial;
    // Uniform cells with land holes.
    std::vector<int> act(30 * 20);
    for (int& a : act) a = active(rng) ? 1 : 0;
    reset_grid();
    cart(30, 20, 7.5, 12.0, act);
    for (double p : fractions) expect_same_as_full(seed, p, "Cartesian");
    // Columns and rows of random widths, a long thin strip.
    std::vector<double> wx(25), wy(trial == 0 ? 1 : 9);
    for (double& w : wx) w = width(rng);
    for (double& w : wy) w = width(rng);
    reset_grid();
    cart_widths(wx, wy);
    for (double p : fractions) expect_same_as_full(seed, p, "rectilinear");
    // Telescoping: blocks of even column and row refined at random, so that no cell has more
    // than two refined sides.
    reset_grid();
    tel_blocks(14, 11, [&](int bx, int by) { return bx % 2 == 0 && by % 2 == 0 && refine(rng); });
    for (double p : fractions) expect_same_as_full(seed, p, "telescoping");
    // Unstructured: jittered triangles.
    reset_grid();
    mesh(triangles(12));
    for (double p : fractions) expect_same_as_full(seed, p, "mesh");
  }
}

TEST_F(WallDistance, DrySideOfALargeGridMatchesFullSearch) {
  // A dry band along one side and scattered dry cells: distant cells search far.
  cart(80, 60, 10.0, 10.0);
  std::mt19937 rng(9);
  std::bernoulli_distribution scatter(0.01);
  for (int i = 1; i <= grid.ncellsD; ++i)
    flow.state.iwet(i) = (i <= grid.ncells && grid.x(i) > 700.0f) || scatter(rng) ? 0 : 1;
  Array1<real> dist(grid.ncells);
  flow_wall_distance(dist);
  for (int i = 1; i <= grid.ncells; ++i) ASSERT_EQ(dist(i), full_search(i)) << "cell " << i;
}

TEST_F(WallDistance, RecomputedOnlyWhenAWetFlagChanges) {
  cart(6, 5, 10.0, 10.0);
  flow.settings.turb_model = kTurbMixingLength;
  flow.work.walldist.resize(grid.ncellsD);
  flow.state.iwet(3) = 0;
  flow_wall_distance_update();
  EXPECT_EQ(flow.work.walldist(4), full_search(4));
  // Same flags: the stored distances stay as they are.
  flow.work.walldist.fill(-1.0f);
  flow_wall_distance_update();
  EXPECT_EQ(flow.work.walldist(4), -1.0f);
  // One flag changed: recomputed.
  flow.state.iwet(20) = 0;
  flow_wall_distance_update();
  for (int i = 1; i <= grid.ncells; ++i) EXPECT_EQ(flow.work.walldist(i), full_search(i)) << "cell " << i;
}
