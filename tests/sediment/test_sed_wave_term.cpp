// The wave-induced transport term on real Cartesian grids with wave fields the test sets: no
// divergence of a uniform transport field, conservation over a closed domain, nothing across a
// face to a dry cell or out of an exposed hard bottom, and a cell that exports loses bed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/array.hpp"
#include "grid/grid_vars.hpp"
#include "sediment/sed_wave_term.hpp"
#include "support/test_grid.hpp"
#include "support/testutil.hpp"

using namespace tav;

namespace {

// Fields of one class on the current grid module; every ghost cell dry (a closed domain) unless
// a test opens it.
struct Waves {
  Array3<real> pbk;
  Array2<real> qwave, ctk, qwon, facf, sb, wf;
  Array1<real> wx, wy, zb, hard;
  Array1<int> iwet, bcell, bface, idhard;
  int nbnd = 0;
  Waves() {
    const int n = grid.ncellsD;
    pbk.resize(n, 1, 1);
    pbk.fill(1.0f);
    for (auto* a : {&qwave, &ctk, &qwon, &sb}) {
      a->resize(n, 1);
      a->fill(0.0f);
    }
    facf.resize(grid.nmaxfaces, n);
    wf.resize(grid.nmaxfaces, n);
    wf.fill(0.5f);
    for (auto* a : {&wx, &wy, &zb, &hard}) {
      a->resize(n);
      a->fill(0.0f);
    }
    hard.fill(-10.0f);
    iwet.resize(n);
    iwet.fill(0);
    for (int i = 1; i <= grid.ncells; ++i) iwet(i) = 1;
    std::vector<int> cells, faces;
    for (int i = 1; i <= grid.ncells; ++i)
      for (int f = 1; f <= grid.ncface(i); ++f)
        if (grid.cell2cell(f, i) > grid.ncells) {
          cells.push_back(i);
          faces.push_back(f);
        }
    nbnd = static_cast<int>(cells.size());
    bcell.resize(nbnd);
    bface.resize(nbnd);
    for (int m = 1; m <= nbnd; ++m) {
      bcell(m) = cells[static_cast<std::size_t>(m - 1)];
      bface(m) = faces[static_cast<std::size_t>(m - 1)];
    }
    idhard.resize(grid.ncells);
    for (int i = 1; i <= grid.ncells; ++i) idhard(i) = i;
  }
  void direction(real ex, real ey) {
    wx.fill(ex);
    wy.fill(ey);
  }
  void run() {
    SedWaveGrid g;
    g.ncells = grid.ncells;
    g.cell2cell = grid.cell2cell;
    g.ncface = grid.ncface;
    g.kback = grid.geom_kback;
    g.ds = grid.ds;
    g.fnx = grid.fnx;
    g.fny = grid.fny;
    g.interp_wf = wf;
    g.areap = grid.areap;
    g.bcell = bcell;
    g.bface = bface;
    g.nbnd = nbnd;
    g.idhard = idhard;
    g.nhard = grid.ncells;
    sed_wave_transport(g, 1, pbk, qwave, wx, wy, iwet, zb, hard, ctk, View2<const real>(), qwon, facf, sb);
  }
};

TEST(WaveTerm, UniformFieldHasNoDivergenceInside) {
  const auto id = tavtest::cart_rows(std::vector<std::string>(5, "....."), 1.0, 0.0);
  Waves w;
  w.direction(0.6f, 0.8f);
  for (int i = 1; i <= grid.ncells; ++i) {
    w.qwave(i, 1) = 2.0f;
    w.pbk(i, 1, 1) = 0.5f;
  }
  for (int i = grid.ncells + 1; i <= grid.ncellsD; ++i) w.iwet(i) = 1;  // open boundaries
  w.run();
  for (std::size_t r = 1; r <= 3; ++r)
    for (std::size_t c = 1; c <= 3; ++c) EXPECT_NEAR(w.sb(id[r][c], 1), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(w.qwon(id[2][2], 1), 1.0f);
  // Ghosts carry their boundary cell's rate: the open boundary cells see no divergence either.
  EXPECT_NEAR(w.sb(id[0][0], 1), 0.0f, 1e-6f);
}

TEST(WaveTerm, ClosedDomainConservesSediment) {
  tavtest::cart_rows(std::vector<std::string>(4, "....."), 2.0, 0.0);
  Waves w;
  for (int i = 1; i <= grid.ncells; ++i) {
    const real t = static_cast<real>(i);
    w.qwave(i, 1) = 1.0f + 0.5f * std::sin(t);
    w.wx(i) = std::cos(0.3f * t);
    w.wy(i) = std::sin(0.3f * t);
  }
  w.run();
  double total = 0.0, gross = 0.0;
  for (int i = 1; i <= grid.ncells; ++i) {
    total += static_cast<double>(grid.areap(i)) * w.sb(i, 1);
    gross += std::fabs(static_cast<double>(grid.areap(i)) * w.sb(i, 1));
  }
  EXPECT_GT(gross, 1.0);
  EXPECT_NEAR(total, 0.0, 1e-5 * gross);
}

// Waves along +x over a row of cells, the last cell without transport of its own: the first
// cell exports its rate through its east face and loses bed; the second receives it.
TEST(WaveTerm, ExportingCellLosesBed) {
  const auto id = tavtest::cart_rows({".."}, 1.0, 0.0);
  Waves w;
  w.direction(1.0f, 0.0f);
  w.qwave(id[0][0], 1) = 1.0f;
  w.run();
  EXPECT_FLOAT_EQ(w.sb(id[0][0], 1), -1.0f);
  EXPECT_FLOAT_EQ(w.sb(id[0][1], 1), 1.0f);
}

struct ClosedFaceCase {
  const char* what;
  int dry_second;     // second cell dry
  real zb1, zb2;      // beds of the two cells; the first at its hard bottom 0 when zb1 = 0
  bool open;
};

class WaveTermFaces : public ::testing::TestWithParam<ClosedFaceCase> {};

TEST_P(WaveTermFaces, ClosedFacesCarryNothing) {
  const ClosedFaceCase c = GetParam();
  const auto id = tavtest::cart_rows({".."}, 1.0, 0.0);
  Waves w;
  w.direction(1.0f, 0.0f);
  const int a = id[0][0], b = id[0][1];
  w.qwave(a, 1) = 1.0f;
  w.qwave(b, 1) = 1.0f;
  w.zb(a) = c.zb1;
  w.zb(b) = c.zb2;
  w.hard(a) = 0.0f;
  w.iwet(b) = c.dry_second ? 0 : 1;
  w.run();
  // Face 2 (east) of the first cell and face 4 (west) of the second.
  EXPECT_EQ(w.facf(2, a) != 0.0f, c.open) << c.what;
  EXPECT_EQ(w.facf(4, b) != 0.0f, c.open) << c.what;
  EXPECT_FLOAT_EQ(w.sb(a, 1), c.open ? -1.0f : 0.0f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Faces, WaveTermFaces,
                         ::testing::Values(ClosedFaceCase{"dry neighbour", 1, 1.0f, 1.0f, false},
                                           ClosedFaceCase{"exposed hard bottom above a lower cell", 0, 0.0f, -1.0f, false},
                                           ClosedFaceCase{"exposed hard bottom below a higher cell", 0, 0.0f, 1.0f, true},
                                           ClosedFaceCase{"bed above its hard bottom", 0, 1.0f, 0.5f, true}));

}  // namespace
