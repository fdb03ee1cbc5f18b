/*
 * Checks how values, value pairs and cell references move between the full grid, which counts
 * inactive cells, and the active numbering, which skips them. The fixture writes a small grid to
 * disk and reads it, so the tests work on the numbering the reader builds in the shared grid
 * object. Maps outward leave -999 where a full cell has no active value; maps inward fill active
 * cells only.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/grid_cart_file.hpp"
#include "grid/grid_fixture.hpp"
#include "grid/grid_map.hpp"
#include "grid/grid_vars.hpp"

using namespace tav;
using gridtest::cart_text;
using gridtest::GridTest;

namespace {

// A 3 x 2 grid whose full-grid cell 2 is inactive: active cells 1..5 are full cells 1, 3, 4, 5, 6.
class GridMap : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    grid.settings.file = dir.write("m_grid.cart", cart_text(3, 2, 10, 10, {1, 2, 3, 4, 5, 6}, {1, 0, 1, 1, 1, 1}));
    // The reader takes no argument, so the path has to be in grid.settings.file before this call.
    grid_read_ascii();
  }
};

}  // namespace

TEST_F(GridMap, FullAndActiveNumberingsRoundTrip) {
  ASSERT_EQ(grid.ncells, 5);
  for (int a = 1; a <= grid.ncells; ++a) EXPECT_EQ(grid.idact(grid.idfull(a)), a);
  for (int k = 1; k <= grid.ncellsfull; ++k) {
    if (grid.idact(k) > 0) {
      EXPECT_EQ(grid.idfull(grid.idact(k)), k);
    }
  }
  EXPECT_EQ(grid.idact(2), 0);

  // Values out to the full grid and back again.
  Array1<real> act(grid.ncellsD), full, back(grid.ncellsD);
  for (int a = 1; a <= grid.ncellsD; ++a) act(a) = 10.0f * a;
  back.fill(-1.0f);
  Array1<int> iwet(grid.ncellsD);
  // full has no size yet and gets one entry per full cell. Flag 1 asks for dry cells too, so the
  // contents of iwet do not decide the result.
  map_active_to_full(act, full, 1, iwet);
  ASSERT_EQ(full.size(), 6);
  EXPECT_EQ(std::vector<real>(full.begin(), full.end()), (std::vector<real>{10, -999, 20, 30, 40, 50}));
  map_full_to_active(full, back);
  for (int a = 1; a <= grid.ncells; ++a) EXPECT_EQ(back(a), act(a));
  // Ghost entries are left alone.
  for (int g = grid.ncells + 1; g <= grid.ncellsD; ++g) EXPECT_EQ(back(g), -1.0f);
}

TEST_F(GridMap, DryCellsAreEmptyUnlessEveryCellIsAsked) {
  Array1<real> act(grid.ncellsD), full;
  act.fill(1.5f);
  Array1<int> iwet(grid.ncellsD);
  iwet.fill(1);
  iwet(3) = 0;  // full cell 4
  // Flag 0 leaves out dry cells: full cell 4 gets the same -999 as inactive cell 2.
  map_active_to_full(act, full, 0, iwet);
  EXPECT_EQ(std::vector<real>(full.begin(), full.end()), (std::vector<real>{1.5, -999, 1.5, -999, 1.5, 1.5}));
  map_active_to_full(act, full, 1, iwet);
  EXPECT_EQ(full(4), 1.5f);
}

TEST_F(GridMap, VectorsArePairs) {
  Array2<real> pairs(2, 6);
  for (int k = 1; k <= 6; ++k) {
    pairs(1, k) = 2.0f * k - 1;
    pairs(2, k) = 2.0f * k;
  }
  Array1<real> vx(grid.ncellsD), vy(grid.ncellsD);
  map_full_to_active_vec(pairs, vx, vy);
  // Active cell 2 is full cell 3: the pair (5, 6).
  EXPECT_EQ(vx(2), 5.0f);
  EXPECT_EQ(vy(2), 6.0f);
  Array2<real> out2;
  Array1<int> iwet(grid.ncellsD);
  map_active_to_full_vec(vx, vy, out2, 1, iwet);
  EXPECT_EQ(out2(1, 2), -999.0f);
  EXPECT_EQ(out2(2, 2), -999.0f);
  // Full cell 6 is active cell 5 and keeps its pair through both maps: 2 * 6 - 1 = 11 and 2 * 6 =
  // 12.
  EXPECT_EQ(out2(1, 6), 11.0f);
  EXPECT_EQ(out2(2, 6), 12.0f);
}

TEST_F(GridMap, CellReferences) {
  Array1<int> ids(3);
  ids(1) = 6;
  ids(2) = 3;
  ids(3) = 1;
  cell_full_to_active(0, ids);  // nothing to do
  EXPECT_EQ(ids(1), 6);
  cell_full_to_active(3, ids);
  EXPECT_EQ(ids(1), 5);
  EXPECT_EQ(ids(2), 2);
  EXPECT_EQ(ids(3), 1);

  // 2 is inactive, 0 and 7 lie just outside 1..6, and -3 is negative.
  for (int bad : {2, 0, 7, -3}) {
    std::vector<int> refs{4, bad, 5};
    std::string text = fatal_text([&] { cell_full_to_active(refs); });
    EXPECT_NE(text.find("ERROR: Problem mapping cell from full grid to active\n  Cell: " + std::to_string(bad) +
                        "\n  Check all cell references including cell strings and structures."),
              std::string::npos)
        << text;
    EXPECT_EQ(refs[0], 3);  // replaced before the run stopped
  }
}

TEST_F(GridMap, ArraysTooShortAreRefused) {
  Array1<real> full(3), act(grid.ncellsD);
  std::string text = fatal_text([&] { map_full_to_active(full, act); });
  EXPECT_NE(text.find("Array src has 3 entries, needs 6"), std::string::npos) << text;
  // Five active cells need a wet flag each, so two entries are too few.
  Array1<int> iwet(2);
  Array1<real> out1;
  text = fatal_text([&] { map_active_to_full(act, out1, 0, iwet); });
  EXPECT_NE(text.find("Array iwet has 2 entries"), std::string::npos) << text;
}
