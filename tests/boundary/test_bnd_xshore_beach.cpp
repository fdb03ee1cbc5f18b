// A uniform plane beach cut out of a longer coast by two cross-shore boundaries: 35 x 5 cells of
// 5 m, a 1:20 slope from 7.9 m offshore (west, a water-level boundary at 0) to the shoreline
// between columns 32 and 33, the south and north rows cross-shore strings. Oblique waves of 1 m
// and 8 s from the wave model drive a longshore current to the south. The strings stand for the
// coast beyond them, so the current must come out the same in every row, the rows on the strings
// included, and along the beach the bed stress must carry off the wave force the flow receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "coupling/plane_beach_deck.hpp"
#include "output/h5dump_util.hpp"
#include "support/testutil.hpp"

namespace {

constexpr int kNx = 35, kNy = 5;                  // columns (cross-shore), rows (alongshore)
constexpr double kDx = 5.0, kRho = 1025.0, kDry = -999.0;

// Still-water depth of column c (1-based) [m]: 0.25 m a column, the shoreline at column 32.5.
double depth(int c) { return 0.05 * kDx * (32.5 - c); }

std::string depth_text(int c) {
  char b[32];
  std::snprintf(b, sizeof b, "%.4f", depth(c));
  return b;
}

// Full-grid cell id of column i, row j (rows from the south).
int cell(int i, int j) { return (j - 1) * kNx + i; }

class CrossShoreBeach : public ::testing::Test {
 protected:
  // 0.4 h at 20 s steps after a ramp of 0.1 h (the current has settled by then), the state
  // written at the start and the end.
  void write_deck() {
    std::ostringstream ids;
    ids << "3\n" << kNy << "\n";
    for (int j = 1; j <= kNy; ++j) ids << cell(1, j) << (j < kNy ? " " : "\n");
    for (int row : {1, kNy}) {  // the cross-shore strings, every column from offshore to the dune
      ids << kNx << "\n";
      for (int i = 1; i <= kNx; ++i) ids << cell(i, row) << (i < kNx ? " " : "\n");
    }
    dir.write("strings.bid", ids.str());
    dir.write("beach.tacards",
              "GRID_FILE beach_grid.cart\nHYDRO_TIMESTEP 20.0 sec\nDURATION_RUN 0.4 hours\nDURATION_RAMP 0.1 hours\n"
              "WATER_PONDING ON\nWATER_DENSITY 1025.0\nTIME_LIST_1 1 0.0 0.4 0.4\nWSE_OUT_TIMES_LIST 1\n"
              "VEL_OUT_TIMES_LIST 1\nWAVE_OUT_TIMES_LIST 1\nWAVE_RAD_OUTPUT ON\nMEAN_BED_SHEAR_STRESS_OUTPUT ON\n"
              "WATER_BALANCE ON\nBOUNDARY_BEGIN\nCELLSTRING strings.bid 1\nWSE_BEGIN\nWSE_CONSTANT 0.0\nEND\n"
              "BOUNDARY_END\nCROSS-SHORE_CELLSTRING strings.bid 2\nCROSS-SHORE_CELLSTRING strings.bid 3\n"
              "END_PARAMETERS\n");
    // Waves of the second direction bin, oblique to the shore.
    coupletest::write_plane_beach(dir, kNx, kNy, kDx, depth_text, 2);
  }
  tavtest::TempDir dir;
};

// The last record of a dataset of n values per cell.
std::vector<double> last_record(const std::vector<double>& all, std::size_t per_cell) {
  const std::size_t n = static_cast<std::size_t>(kNx * kNy) * per_cell;
  return all.size() >= n ? std::vector<double>(all.end() - static_cast<std::ptrdiff_t>(n), all.end())
                         : std::vector<double>();
}

// The run goes to its end at its own step and keeps its water (storage change against the
// boundary fluxes). At the end: in every wet column the longshore current of the five rows
// differs by at most 5 % of the peak current, the rows on the two cross-shore strings included;
// and in every row the alongshore bed stress summed over the wet profile, tau_y = tau v/|U|,
// balances the alongshore wave force rho F_y summed over it within 15 % (the momentum balance of
// a uniform beach, where the lateral mixing only moves momentum across the profile).
TEST_F(CrossShoreBeach, LongshoreCurrentIsUniformAndBalancesTheWaveForce) {
  write_deck();
  const auto r = tavtest::run_tav("beach.tacards w/beach.sim 1 1 1 1", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  ASSERT_EQ(r.output.find("Model is divergent"), std::string::npos) << r.output;
  ASSERT_EQ(r.output.find("Time Step Reduced"), std::string::npos) << r.output;

  // Cumulative storage change and its balance against the boundary fluxes [m^3].
  const std::regex bal("\\n Cumulative +([-+.0-9E]+) +[-+.0-9E]+ +[-+.0-9E]+ +[-+.0-9E]+ +([-+.0-9E]+)\\n");
  double stored = 0.0, unbalanced = 1e30;
  for (auto m = std::sregex_iterator(r.output.begin(), r.output.end(), bal); m != std::sregex_iterator(); ++m) {
    stored = std::stod((*m)[1].str());
    unbalanced = std::stod((*m)[2].str());
  }
  double volume = 0.0;
  for (int i = 1; i <= kNx; ++i) volume += std::max(depth(i), 0.0) * kDx * kDx * kNy;
  EXPECT_LT(std::fabs(unbalanced), 1e-6 * volume) << r.output;
  EXPECT_GT(stored, 0.0);  // the set-up holds water over the surf zone

  const std::string sol = dir.file("beach_sol.h5");
  const std::vector<double> vel = last_record(tavtest::h5_values(sol, "/Simulation/Current_Velocity/Values"), 2);
  const std::vector<double> tau = last_record(tavtest::h5_values(sol, "/Simulation/Bed_Shear_Stress_Mean/Values"), 1);
  const std::vector<double> fw = last_record(tavtest::h5_values(sol, "/Simulation/Wave_Rad_Str/Values"), 2);
  ASSERT_FALSE(vel.empty());
  ASSERT_FALSE(tau.empty());
  ASSERT_FALSE(fw.empty());
  auto at = [](int i, int j) { return static_cast<std::size_t>(cell(i, j) - 1); };
  auto u = [&](int i, int j) { return vel[2 * at(i, j)]; };
  auto v = [&](int i, int j) { return vel[2 * at(i, j) + 1]; };

  double peak = 0.0;
  int wet_columns = 0;
  for (int i = 1; i <= kNx; ++i) {
    if (v(i, 1) == kDry) continue;
    ++wet_columns;
    for (int j = 1; j <= kNy; ++j) {
      ASSERT_NE(v(i, j), kDry) << "column " << i << " wet in row 1 only, row " << j;
      ASSERT_TRUE(std::isfinite(v(i, j))) << i << " " << j;
      peak = std::max(peak, -v(i, j));
    }
  }
  EXPECT_EQ(wet_columns, 32);
  ASSERT_GT(peak, 0.3);  // a longshore current to the south, with the wave force
  for (int i = 1; i <= wet_columns; ++i) {
    double lo = 1e30, hi = -1e30;
    for (int j = 1; j <= kNy; ++j) {
      lo = std::min(lo, v(i, j));
      hi = std::max(hi, v(i, j));
    }
    EXPECT_LE(hi - lo, 0.05 * peak) << "column " << i << ": " << lo << " to " << hi << " m/s, peak " << peak;
  }
  for (int j = 1; j <= kNy; ++j) {
    double stress = 0.0, force = 0.0;
    for (int i = 1; i <= wet_columns; ++i) {
      const double speed = std::hypot(u(i, j), v(i, j));
      if (speed > 0.0) stress += tau[at(i, j)] * v(i, j) / speed * kDx;
      force += kRho * fw[2 * at(i, j) + 1] * kDx;
    }
    ASSERT_LT(force, 0.0) << "row " << j;
    EXPECT_NEAR(stress / force, 1.0, 0.15) << "row " << j << ": bed stress " << stress << " N/m, wave force " << force
                                           << " N/m";
  }
}

}  // namespace
