// Avalanching over a real Cartesian grid: a bed stepping 1 m down between two columns of 1 m
// cells, against the closed-form correction 0.5 (1 - tan 32 deg) with full relaxation and the
// geometric shrinking of the excess slope by 1 - relax per pass; volume conservation, the hard
// bottom, and the class shares.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "base/array.hpp"
#include "grid/grid_vars.hpp"
#include "sediment/sed_aval.hpp"
#include "support/test_grid.hpp"
#include "support/testutil.hpp"

using namespace tav;

namespace {

const real kTanPhi = static_cast<real>(std::tan(32.0 * std::numbers::pi / 180.0));

SedAvalGrid aval_grid() {
  SedAvalGrid g;
  g.ncells = grid.ncells;
  g.cell2cell = grid.cell2cell;
  g.ncface = grid.ncface;
  g.kback = grid.geom_kback;
  g.dcc = grid.geom_dcc;
  g.areap = grid.areap;
  g.dx = grid.dx;
  g.dy = grid.dy;
  g.idsimple = grid.geom_idsimple;
  g.nsimple = grid.ncellsimple;
  g.idjoint = grid.geom_idjoint;
  g.njoint = grid.ncelljoint;
  g.npoly = grid.ncellpoly;
  g.kfuniq = grid.geom_kfuniq;
  g.nfuniq = grid.geom_nfuniq;
  g.idfull = grid.idfull;
  return g;
}

// The 4 x 3 step bed: columns 1-2 at 1 m, columns 3-4 at 0 m.
struct StepBed {
  tavtest::CellIds id = tavtest::cart_rows({"....", "....", "...."}, 1.0, 0.0);
  Array1<real> zb, dzb, hard;
  Array2<real> dzbk;
  Array3<real> pbk;
  explicit StepBed(int nsed = 1) {
    const int n = grid.ncellsD;
    zb.resize(n);
    dzb.resize(n);
    hard.resize(n);
    dzbk.resize(n, nsed);
    pbk.resize(n, nsed, 1);
    zb.fill(0.0f);
    dzb.fill(0.0f);
    hard.fill(-100.0f);
    dzbk.fill(0.0f);
    pbk.fill(1.0f / static_cast<real>(nsed));
    for (auto& row : id)
      for (int c = 0; c < 2; ++c) zb(row[static_cast<std::size_t>(c)]) = 1.0f;
  }
  real volume_change() const {
    double s = 0.0;
    for (int i = 1; i <= grid.ncells; ++i) s += static_cast<double>(grid.areap(i)) * dzb(i);
    return static_cast<real>(s);
  }
  SedAvalResult run(real relax, int nsed = 1) {
    return sed_avalanche(aval_grid(), zb, dzb, dzbk, pbk, hard, nsed, grid.nmaxfaces, kTanPhi, relax, 200);
  }
};

struct RelaxCase {
  real relax;
  int passes;
  real change;      // magnitude of the change of either column [m]
  bool line_50;     // a progress line for pass 50
};

class AvalRelax : public ::testing::TestWithParam<RelaxCase> {};

TEST_P(AvalRelax, StepBedFallsToTheReposeSlopeConservingVolume) {
  const RelaxCase c = GetParam();
  StepBed b;
  tavtest::Console con;
  const SedAvalResult r = b.run(c.relax);
  EXPECT_EQ(r.passes, c.passes);
  EXPECT_EQ(r.faces_first, 3);
  for (auto& row : b.id) {
    EXPECT_NEAR(b.dzb(row[1]), -c.change, 2e-5f);
    EXPECT_NEAR(b.dzb(row[2]), c.change, 2e-5f);
    EXPECT_EQ(b.dzb(row[0]), 0.0f);
    EXPECT_EQ(b.dzb(row[3]), 0.0f);
    EXPECT_NEAR(b.zb(row[1]) - b.zb(row[2]), kTanPhi, c.relax == 1.0f ? 1e-5f : 1.1e-4f);
  }
  EXPECT_NEAR(b.volume_change(), 0.0f, 1e-5f);
  EXPECT_NEAR(std::fabs(r.dzmax), c.change, 2e-5f);
  const int col = (r.icell - 1) % 4 + 1;
  EXPECT_TRUE(col == 2 || col == 3) << r.icell;

  const auto lines = con.lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], " Avalanching:  Iteration    Number");
  EXPECT_EQ(lines[1], std::string(19, ' ') + "1" + std::string(11, ' ') + "3");
  EXPECT_EQ(tavtest::contains(con.text(), std::string(18, ' ') + "50" + std::string(11, ' ') + "3\n"), c.line_50);
  EXPECT_TRUE(tavtest::contains(lines.back(), "   dzbav(")) << lines.back();
  EXPECT_TRUE(tavtest::contains(lines.back(), std::to_string(c.change).substr(0, 7))) << lines.back();

  // A later call finds nothing steep: no change, no lines.
  tavtest::Console con2;
  const SedAvalResult again = b.run(c.relax);
  EXPECT_EQ(again.faces_first, 0);
  EXPECT_EQ(con2.text(), "");
}

// Full relaxation: 0.5 (1 - tan 32 deg) = 0.18757 m in one pass. Relaxation 0.1: the excess
// 1 - tan 32 deg shrinks by 0.9 per pass until it is at most 1e-4, which takes 79 passes, and the
// change is 0.18757 (1 - 0.9^79) = 0.18752 m.
INSTANTIATE_TEST_SUITE_P(Relax, AvalRelax,
                         ::testing::Values(RelaxCase{1.0f, 1, 0.18757f, false}, RelaxCase{0.1f, 79, 0.18752f, true}));

TEST(Aval, UpperCellAtItsHardBottomGivesNothing) {
  StepBed b;
  b.hard.fill(1.0f);  // the upper columns sit on their hard bottom
  tavtest::Console con;
  const SedAvalResult r = b.run(1.0f);
  EXPECT_EQ(r.faces_first, 0);
  for (int i = 1; i <= grid.ncells; ++i) EXPECT_EQ(b.dzb(i), 0.0f);
  EXPECT_EQ(con.text(), "");
}

TEST(Aval, ClassSharesFollowTheMixingLayer) {
  StepBed b(2);
  for (int i = 1; i <= grid.ncellsD; ++i) {
    b.pbk(i, 1, 1) = 0.25f;
    b.pbk(i, 2, 1) = 0.75f;
  }
  tavtest::Console con;
  b.run(1.0f, 2);
  for (int i = 1; i <= grid.ncells; ++i) {
    EXPECT_NEAR(b.dzbk(i, 1) + b.dzbk(i, 2), b.dzb(i), 1e-6f);
    EXPECT_NEAR(b.dzbk(i, 1), 0.25f * b.dzb(i), 1e-6f);
  }
}

}  // namespace
