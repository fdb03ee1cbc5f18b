// Erosion of dry cells on real Cartesian grids: the weight of a candidate against its linear
// ramp between the two slopes (a step when they are equal), the shares of four steep candidates,
// a weight-0 candidate, the channel whose dry banks take half the erosion of the bank-side rows,
// volume conservation and the class shares, and the refusal of crossed slope cards.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/array.hpp"
#include "base/fatal.hpp"
#include "grid/grid_vars.hpp"
#include "sediment/sed_dryero.hpp"
#include "support/test_grid.hpp"
#include "support/testutil.hpp"

using namespace tav;

namespace {

struct WeightCase {
  real s, smin, smax, w;
};
constexpr std::array<WeightCase, 9> kWeights{{
    {0.10f, 0.2f, 0.5f, 0.0f},   // between 0.05 and Smin
    {0.20f, 0.2f, 0.5f, 0.0f},   // at Smin
    {0.35f, 0.2f, 0.5f, 0.5f},   // half-way
    {0.50f, 0.2f, 0.5f, 1.0f},   // at Smax
    {0.60f, 0.2f, 0.5f, 1.0f},   // above Smax
    {0.29f, 0.3f, 0.3f, 0.0f},   // equal slopes: below
    {0.30f, 0.3f, 0.3f, 1.0f},   // equal slopes: at
    {0.90f, 0.3f, 0.3f, 1.0f},   // equal slopes: above
    {0.10f, 0.0f, 0.0f, 1.0f},
}};

TEST(DryEro, WeightRampAndStep) {
  for (const auto& c : kWeights) EXPECT_NEAR(sed_dryero_weight(c.s, c.smin, c.smax), c.w, 1e-6f) << c.s;
}

// Bed, bed change and previous bed of the current grid module, with zb = zb1 + dzb.
struct Bed {
  Array1<real> zb, zb1, dzb;
  Array1<int> iwet;
  Array2<real> dzbk;
  Array3<real> pbk;
  explicit Bed(int nsed) {
    const int n = grid.ncellsD;
    zb.resize(n);
    zb1.resize(n);
    dzb.resize(n);
    iwet.resize(n);
    dzbk.resize(n, nsed);
    pbk.resize(n, nsed, 1);
    zb1.fill(0.0f);
    dzb.fill(0.0f);
    iwet.fill(0);
    dzbk.fill(0.0f);
    pbk.fill(1.0f / static_cast<real>(nsed));
  }
  void set(int i, real z1, real dz, int wet) {
    zb1(i) = z1;
    dzb(i) = dz;
    iwet(i) = wet;
  }
  SedDryEroResult run(int nsed, real frac = 0.5f, real smin = 0.2f, real smax = 0.5f) {
    for (int i = 1; i <= grid.ncellsD; ++i) zb(i) = zb1(i) + dzb(i);
    return sed_dry_erosion(grid.ncells, grid.ncellsD, grid.cell2cell, grid.ncface, grid.geom_dcc, grid.areap, iwet,
                           dzb, zb, zb1, dzbk, pbk, nsed, frac, smin, smax);
  }
  double volume() const {
    double s = 0.0;
    for (int i = 1; i <= grid.ncells; ++i) s += static_cast<double>(grid.areap(i)) * dzb(i);
    return s;
  }
};

TEST(DryEro, FourSteepCandidatesTakeAQuarterOfTheMovedShareEach) {
  const auto id = tavtest::cart_rows({"...", "...", "..."}, 1.0, 0.0);
  Bed b(1);
  for (int i = 1; i <= grid.ncells; ++i) b.set(i, 1.0f, 0.0f, 0);
  const int c = id[1][1];
  b.set(c, 0.0f, -0.1f, 1);
  tavtest::Console con;
  const auto r = b.run(1);
  EXPECT_NEAR(b.dzb(c), -0.05f, 1e-7f);  // keeps 1 - R
  for (int j : {id[0][1], id[1][0], id[1][2], id[2][1]}) {
    EXPECT_NEAR(b.dzb(j), -0.0125f, 1e-7f);  // R/4 each
    EXPECT_NEAR(b.zb(j), 1.0f - 0.0125f, 1e-6f);
  }
  EXPECT_EQ(b.dzb(id[0][0]), 0.0f);
  EXPECT_NEAR(b.volume(), -0.1, 1e-6);
  EXPECT_EQ(r.nwet, 1);
  EXPECT_EQ(r.ndry, 4);
  const auto lines = con.lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "  Erosion of dry cells:");
  EXPECT_EQ(lines[1], "    Number of wet cells with reduced erosion: " + std::string(5, ' ') + "1");
  EXPECT_EQ(lines[2], "    Number of dry cells with erosion:         " + std::string(5, ' ') + "4");
  EXPECT_EQ(lines[3], "    Maximum erosion of dry cell:             " + std::string(4, ' ') + "-1.25E-02 m");
}

TEST(DryEro, GentleCandidateCountsWithWeightZero) {
  const auto id = tavtest::cart_rows({"..."}, 1.0, 0.0);
  Bed b(1);
  b.set(id[0][0], 0.1f, 0.0f, 0);  // slope 0.1: between 0.05 and Smin
  b.set(id[0][1], 0.0f, -0.1f, 1);
  b.set(id[0][2], 1.0f, 0.0f, 0);  // slope 1: full weight
  tavtest::Console con;
  const auto r = b.run(1);
  EXPECT_NEAR(b.dzb(id[0][1]), -0.075f, 1e-7f);  // d = (0 + 1) R / 2
  EXPECT_EQ(b.dzb(id[0][0]), 0.0f);
  EXPECT_NEAR(b.dzb(id[0][2]), -0.025f, 1e-7f);
  EXPECT_EQ(r.ndry, 2);
  EXPECT_NEAR(r.dzmin, -0.025f, 1e-7f);
}

TEST(DryEro, NoCandidateNoChangeNoLines) {
  const auto id = tavtest::cart_rows({"...."}, 1.0, 0.0);
  Bed b(1);
  b.set(id[0][0], -1.0f, 0.0f, 0);   // dry but lower
  b.set(id[0][1], 0.0f, -0.1f, 1);
  b.set(id[0][2], 0.0f, -1e-16f, 1);  // not eroding
  b.set(id[0][3], 0.05f, 0.0f, 0);   // slope 0.05 from cell 3 is no candidate
  tavtest::Console con;
  const auto r = b.run(1);
  EXPECT_EQ(r.nwet, 0);
  EXPECT_EQ(b.dzb(id[0][1]), -0.1f);
  EXPECT_EQ(con.text(), "");
}

// A channel of 10 m cells, 10 long: rows 2-4 wet and eroding alike, rows 1 and 5 dry banks 6 m
// above (slope 0.6 >= Smax, weight 1, one candidate): each bank-side cell keeps half its erosion
// and its bank cell takes the other half; with two classes the moved volume carries the wet
// cell's mixing-layer shares.
TEST(DryEro, ChannelBanksTakeHalfTheBankSideErosion) {
  const std::vector<std::string> rows(5, "..........");
  for (int nsed : {1, 2}) {
    const auto id = tavtest::cart_rows(rows, 10.0, 0.0);
    Bed b(nsed);
    for (std::size_t r = 0; r < 5; ++r)
      for (int i : id[r]) {
        const bool wet = r >= 1 && r <= 3;
        b.set(i, wet ? 0.0f : 6.0f, wet ? -0.01f : 0.0f, wet ? 1 : 0);
        if (nsed == 2) {
          b.pbk(i, 1, 1) = 0.3f;
          b.pbk(i, 2, 1) = 0.7f;
          b.dzbk(i, 1) = 0.3f * b.dzb(i);
          b.dzbk(i, 2) = 0.7f * b.dzb(i);
        }
      }
    tavtest::Console con;
    const auto res = b.run(nsed);
    for (int c = 0; c < 10; ++c) {
      const auto at = [&](std::size_t r) { return b.dzb(id[r][static_cast<std::size_t>(c)]); };
      EXPECT_NEAR(at(0), -0.005f, 1e-8f);
      EXPECT_NEAR(at(1), -0.005f, 1e-8f);
      EXPECT_NEAR(at(2), -0.01f, 1e-8f);
      EXPECT_NEAR(at(3), -0.005f, 1e-8f);
      EXPECT_NEAR(at(4), -0.005f, 1e-8f);
    }
    EXPECT_NEAR(b.volume(), -0.01 * 100.0 * 30.0, 1e-3);
    if (nsed == 2) {
      for (int i = 1; i <= grid.ncells; ++i) EXPECT_NEAR(b.dzbk(i, 1) + b.dzbk(i, 2), b.dzb(i), 1e-8f) << i;
    }
    EXPECT_EQ(res.nwet, 20);
    EXPECT_EQ(res.ndry, 20);
    EXPECT_LT(res.dzmin, 0.0f);
    EXPECT_EQ(res.nproblem, 0);
    EXPECT_FALSE(tavtest::contains(con.text(), "Problem distributing erosion at dry cells"));
  }
}

TEST(DryEro, MinimumSlopeAboveMaximumIsRefused) {
  tavtest::Console con;
  EXPECT_NO_THROW(sed_dryero_check_slopes(0.3f, 0.3f));
  EXPECT_THROW(sed_dryero_check_slopes(0.6f, 0.5f), FatalError);
  EXPECT_TRUE(tavtest::contains(con.text(), "EROSION_DRY_CELLS_MIN_SLOPE = 0.6"));
  EXPECT_TRUE(tavtest::contains(con.text(), "EROSION_DRY_CELLS_MAX_SLOPE = 0.5"));
}

}  // namespace
