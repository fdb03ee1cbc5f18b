// A coupled plane beach whose shoreline cell lies inside the drying depth: 45 x 3 cells of 10 m,
// closed on every side, 4.19 m deep offshore (west) rising 0.1167 m a cell, so that column 36 is
// 0.108 m deep and the shoreline cell, column 37, lies 8 mm above still water (drying depth
// 0.05 m). Waves of 1 m and 8 s from the wave model raise the level over the surf zone; after
// some five minutes the level of column 36 passes the shoreline cell's bed plus the drying
// depth and that cell wets holding no water. The run must go on, keep its water and show the
// set-up of a beach; the shoreline cell fills from its neighbour instead of drying again at
// every other step on the little water it held.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "coupling/plane_beach_deck.hpp"
#include "output/h5dump_util.hpp"
#include "support/testutil.hpp"

namespace {

constexpr int kNx = 45, kNy = 3, kShore = 37;  // columns, rows, the shoreline column (1-based)
constexpr double kDx = 10.0, kHdry = 0.05, kDry = -999.0;

// Still-water depth of column c (1-based) [m]: -0.008 at the shoreline cell.
double depth(int c) { return -0.008 + 0.11667 * (kShore - c); }

std::string depth_text(int c) {
  char b[32];
  std::snprintf(b, sizeof b, "%.3f", depth(c));
  return b;
}

struct ShoreCase {
  const char* name;
  int direction_bin;  // 3 of 5 is normal to the shore, 2 oblique
  const char* cards;  // extra cards
};

class ShorelineBeach : public ::testing::TestWithParam<ShoreCase> {
 protected:
  // The deck: 12 steps of 60 s (0.2 h) after a ramp of 0.1 h, the levels written every step.
  void write_deck(const ShoreCase& c) {
    dir.write("beach.tacards", std::string("GRID_FILE beach_grid.cart\nHYDRO_TIMESTEP 60.0 sec\n"
                                           "DURATION_RUN 0.2 hours\nDURATION_RAMP 0.1 hours\nWATER_PONDING ON\n"
                                           "TIME_LIST_1 1 0.0 0.2 0.0166666\nWSE_OUT_TIMES_LIST 1\n"
                                           "VEL_OUT_TIMES_LIST 1\nWATER_BALANCE ON\n") +
                                   c.cards + "END_PARAMETERS\n");
    coupletest::write_plane_beach(dir, kNx, kNy, kDx, depth_text, c.direction_bin);
  }
  tavtest::TempDir dir;
};

// The run completes with finite levels; the level of column 36 passes the shoreline cell's
// wetting level within the run (the step at which the cell used to wet from no water and the
// solve diverge); a closed beach keeps its water: the model's cumulative storage change is zero
// to float accuracy of the volume, and the water of the wet cells is the volume at the start
// less at most what the cells shown dry can hold (under the drying depth each). Waves normal to
// the shore also set the level down offshore and up towards the shore, and the shoreline cell
// has filled by the end.
TEST_P(ShorelineBeach, ShorelineCellWetsAndTheRunKeepsItsWater) {
  const ShoreCase& c = GetParam();
  write_deck(c);
  const auto r = tavtest::run_tav("beach.tacards w/beach.sim 1 1 1 1", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  ASSERT_EQ(r.output.find("Model is divergent"), std::string::npos) << r.output;
  ASSERT_EQ(r.output.find("Time Step Reduced"), std::string::npos) << r.output;

  const std::vector<double> wse = tavtest::h5_values(dir.file("beach_sol.h5"), "/Simulation/Water_Elevation/Values");
  constexpr std::size_t n = kNx * kNy;
  ASSERT_EQ(wse.size(), 13u * n);  // 0 to 0.2 h every minute
  auto at = [&](std::size_t t, int i, int j) { return wse[t * n + static_cast<std::size_t>((j - 1) * kNx + i - 1)]; };
  double highest = -1.0;
  for (std::size_t t = 0; t < 13; ++t)
    for (int j = 1; j <= kNy; ++j) {
      for (int i = 1; i <= kNx; ++i) ASSERT_TRUE(std::isfinite(at(t, i, j))) << t << " " << i << " " << j;
      highest = std::max(highest, at(t, kShore - 1, j));
    }
  EXPECT_GT(highest, -depth(kShore) + kHdry + 0.001);

  // Volumes [m^3]: at the start (still water at 0), and in the wet cells at the end.
  const double area = kDx * kDx;
  double v0 = 0.0, wet = 0.0, hidden = 0.0;
  for (int j = 1; j <= kNy; ++j)
    for (int i = 1; i <= kNx; ++i) {
      v0 += std::max(depth(i), 0.0) * area;
      const double eta = at(12, i, j);
      if (eta == kDry) {
        if (depth(i) + highest > 0.0) hidden += kHdry * area;
      } else {
        wet += (eta + depth(i)) * area;
      }
    }
  EXPECT_GT(wet, v0 - hidden - 1e-5 * v0);
  EXPECT_LT(wet, v0 + 1e-5 * v0);
  // The last "Cumulative" balance line: storage change, boundary efflux, ... (m^3).
  const std::regex bal("\\n Cumulative +([-+.0-9E]+) +[-+.0-9E]+ +[-+.0-9E]+ +[-+.0-9E]+ +[-+.0-9E]+\\n");
  double stor = 1e30;
  for (auto m = std::sregex_iterator(r.output.begin(), r.output.end(), bal); m != std::sregex_iterator(); ++m)
    stor = std::stod((*m)[1].str());
  EXPECT_LT(std::fabs(stor), 1e-6 * v0) << r.output;

  if (c.direction_bin != 3) return;
  // Set-up: the row mean at the end sets down offshore, rises over the surf zone (columns 20
  // to 36) and stands 0.02 to 0.3 m above the offshore level at the last wet column, as the
  // wave set-up of a plane beach does (Bowen et al. 1968: some 3 g^2/8 / (1 + 3 g^2/8) of the
  // depth lost from the break point, g = H/h about 0.4 to 0.9).
  std::vector<double> mean(kNx + 1, 0.0);
  for (int i = 1; i < kShore; ++i)
    for (int j = 1; j <= kNy; ++j) mean[static_cast<std::size_t>(i)] += at(12, i, j) / kNy;
  EXPECT_LT(mean[1], 0.0);
  EXPECT_GT(mean[kShore - 1], 0.0);
  EXPECT_GT(mean[kShore - 1] - mean[1], 0.02);
  EXPECT_LT(mean[kShore - 1] - mean[1], 0.30);
  for (int i = 21; i < kShore; ++i) EXPECT_GT(mean[static_cast<std::size_t>(i)], mean[static_cast<std::size_t>(i - 1)]) << i;
  // By the end the shoreline cell has filled from its neighbour and is wet, its level with the
  // rest of the set-up.
  for (int j = 1; j <= kNy; ++j) {
    EXPECT_NE(at(12, kShore, j), kDry) << j;
    EXPECT_GT(at(12, kShore, j), at(12, kShore - 1, j) - 0.01) << j;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ShorelineBeach,
                         ::testing::Values(ShoreCase{"normal", 3, ""}, ShoreCase{"oblique", 2, ""},
                                           ShoreCase{"normal_mass_flux", 3, "WAVE_MASS_FLUX ON\n"}),
                         [](const ::testing::TestParamInfo<ShoreCase>& i) { return std::string(i.param.name); });

}  // namespace
