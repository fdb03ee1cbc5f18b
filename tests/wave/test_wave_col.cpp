// Column steps worked out by hand: cell types and wet segments of a column, the growth limiter,
// the smoothing across the rows, and the energy of bins blocked by an opposing current.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/array.hpp"
#include "wave/wave_col.hpp"

namespace {
using namespace tav;

// A column (i = 2) of the given set-up types (4: dry below, 5: dry above, 8: dry behind) behind a
// column of interior cells.
Array2<int> column_types(const std::vector<int>& t) {
  Array2<int> a(2, static_cast<int>(t.size()));
  for (int j = 1; j <= static_cast<int>(t.size()); ++j) {
    a(1, j) = 1;
    a(2, j) = t[j - 1];
  }
  return a;
}

std::string segments_of(const std::vector<int>& t) {
  Array2<int> a = column_types(t);
  const int ny = static_cast<int>(t.size());
  wave_col_types(a, 2, ny);
  std::string out;
  wave_col_segments(View2<const int>(a), 2, ny, [&](int r1, int r2) {
    out += std::to_string(r1) + "-" + std::to_string(r2) + " ";
  });
  return out;
}

TEST(WaveCol, SegmentsOfAColumn) {
  struct Case {
    std::vector<int> types;
    std::string segments;
  };
  const std::vector<Case> cases{
      {{1, 1, 1, 1, 1}, "1-5 "},                   // all wet: edge rows close the column
      {{0, 1, 1, 1, 0}, "2-4 "},                   // dry ends: lowest and highest wet rows bound it
      {{1, 5, 0, 0, 4, 1, 1}, "1-2 5-7 "},         // an island (rows 3, 4) splits the column
      {{0, 0, 0, 0}, ""},                          // all dry: nothing solved
      {{1, 0, 0, 5, 0, 4}, "1-4 "},                // a lone wet row closes over the dry rows below it;
                                                   // the top edge row opens a segment never closed
      {{1, 1, 8, 1, 1}, "1-5 "},                   // dry behind only: follows the cell behind it
      {{0, 0, 1, 1, 0, 0}, "3-4 "},
  };
  for (const Case& c : cases) EXPECT_EQ(segments_of(c.types), c.segments) << ::testing::PrintToString(c.types);
}

TEST(WaveCol, TypesOfTheEndsOfAColumn) {
  Array2<int> a = column_types({0, 1, 1, 1, 1, 0});
  wave_col_types(a, 2, 6);
  EXPECT_EQ(a(2, 2), 4);
  EXPECT_EQ(a(2, 5), 5);
  Array2<int> b = column_types({1, 1, 1});
  wave_col_types(b, 2, 3);
  EXPECT_EQ(b(2, 1), 2);
  EXPECT_EQ(b(2, 3), 2);
}

// Bins 1..5 of one row; the intrinsic frequency changes sign where an opposing current blocks.
TEST(WaveCol, BlockedBinsAreInterpolated) {
  struct Case {
    std::vector<float> sig;
    std::vector<float> energy;
  };
  const std::vector<Case> cases{
      {{1, 1, 1, 1, 1}, {2, 2, 2, 2, 2}},                // nothing blocked: action x sigma
      {{-1, -1, 1, 1, 1}, {0, 1, 2, 2, 2}},              // blocked at the low end: ramp from 0 at bin 1
      {{1, 1, 1, -1, -1}, {2, 2, 2, 1, 0}},              // at the high end: straight fall to 0 at the last bin
      {{1, -1, -1, 1, 1}, {2, 2, 2, 2, 2}},              // in the middle: across from bin 1 to bin 4
  };
  for (const Case& c : cases) {
    Array2<float> act(1, 5), sig(1, 5);
    for (int b = 1; b <= 5; ++b) {
      act(1, b) = 2.0f;
      sig(1, b) = c.sig[b - 1];
    }
    wave_col_energy(act, sig, 1, 1, 5);
    for (int b = 1; b <= 5; ++b) EXPECT_FLOAT_EQ(act(1, b), c.energy[b - 1]) << "bin " << b;
  }
}

TEST(WaveCol, GrowthIsLimitedByDepth) {
  Array2<float> act(3, 2), up(3, 2), depw(1, 3);
  Array1<float> total(3);
  for (int j = 1; j <= 3; ++j) {
    for (int b = 1; b <= 2; ++b) up(j, b) = 1.0f;
    total(j) = 2.0f + 1e-6f;
    depw(1, j) = j == 1 ? 0.0f : 100.0f;
  }
  // Row 1 at the shore doubles, row 2 in deep water grows 40 %, row 3 turns negative.
  act(1, 1) = act(1, 2) = 2.0f;
  act(2, 1) = act(2, 2) = 1.4f;
  act(3, 1) = -1.0f;
  act(3, 2) = 0.5f;
  wave_col_limit(act, up, total, depw, 1, 1, 3, 1, 2);
  EXPECT_FLOAT_EQ(act(1, 1), 1.0f);  // no growth at a depth of 0
  EXPECT_FLOAT_EQ(act(2, 2), 1.4f);  // within 1.5 in deep water
  EXPECT_FLOAT_EQ(act(3, 1), 1.0f);  // back to the upwave action
}

// Uniform depth: the smoothing keeps a uniform row of values and spreads a single peak 1:1:1.
TEST(WaveCol, SmoothingAcrossTheRowsKeepsAUniformField) {
  Array2<float> act(5, 1), copy(5, 1), depw(1, 5);
  for (int j = 1; j <= 5; ++j) {
    act(j, 1) = j == 3 ? 3.0f : 1.0f;
    depw(1, j) = 10.0f;
  }
  wave_col_smooth(act, copy, depw, 1, 1, 5, 1, 1);
  EXPECT_NEAR(act(3, 1), 5.0f / 3.0f, 1e-5);
  EXPECT_NEAR(act(2, 1), 5.0f / 3.0f, 1e-5);
  EXPECT_NEAR(act(1, 1), 1.0f, 1e-5);
  double sum = 0;
  for (int j = 2; j <= 4; ++j) sum += act(j, 1);
  EXPECT_NEAR(sum, 5.0, 1e-4);
}

// A row behind a dry cell below: the bins below the peak are raised to a floor growing towards
// the peak; a peak in the first bin has no lower side to spread to.
TEST(WaveCol, ShadowSpreadingRaisesTheShadowSide) {
  Array2<float> act(1, 5);
  for (int b = 1; b <= 5; ++b) act(1, b) = b == 3 ? 1.0f : 0.0f;
  wave_col_shadow(act, 1, 1, 5, 2.5f, true, false);
  EXPECT_FLOAT_EQ(act(1, 1), 150.0f * 2 / (2 * 3 * 5));
  EXPECT_FLOAT_EQ(act(1, 2), 150.0f * 1 / (2 * 3 * 5));
  EXPECT_FLOAT_EQ(act(1, 3), 1.0f);
  EXPECT_FLOAT_EQ(act(1, 5), 100.0f * 3 / (3 * 4 * 7) / 1.5f);
  Array2<float> first(1, 3);
  first(1, 1) = 1.0f;
  wave_col_shadow(first, 1, 1, 3, 1.5f, true, false);
  EXPECT_EQ(first(1, 2), 0.0f);
}

}  // namespace
