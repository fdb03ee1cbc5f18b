#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "grid/face_geom.hpp"
#include "grid/geom_cartesian.hpp"
#include "grid/grid_fixture.hpp"
#include "grid/grid_vars.hpp"
#include "support/test_grid.hpp"

using namespace tav;
using gridtest::GridTest;

namespace {

// The face quantities of the grid module with their names, for the messages.
struct Qty {
  const char* name;
  FaceGeom GridVars::*member;
};
const Qty kQty[] = {{"ds", &GridVars::ds},     {"dcc", &GridVars::geom_dcc}, {"fnx", &GridVars::fnx},
                    {"fny", &GridVars::fny},   {"dn", &GridVars::dn},        {"rx", &GridVars::rx},
                    {"ry", &GridVars::ry},     {"rnx", &GridVars::rnx},      {"rny", &GridVars::rny},
                    {"rpx", &GridVars::rpx},   {"rpy", &GridVars::rpy},      {"dsx", &GridVars::dsx},
                    {"dsy", &GridVars::dsy},   {"dsxy", &GridVars::dsxy},    {"wfx", &GridVars::geom_wfx},
                    {"wfy", &GridVars::geom_wfy}};

// Face geometry of a Cartesian cell worked from the centres and extents: face side, normal,
// length (shorter extent of the two cells), centre distance along the normal and the
// centre-to-face vector.
struct Want {
  real fnx, fny, ds, dn, rx, ry;
};
Want want(int k, int i) {
  const GridVars& g = grid;
  const int nb = g.cell2cell(k, i);
  const bool ew = g.geom_idir(k, i) == 2 || g.geom_idir(k, i) == 4;
  const real sgn = g.geom_idir(k, i) <= 2 ? 1.0f : -1.0f;
  Want w{};
  w.fnx = ew ? sgn : 0.0f;
  w.fny = ew ? 0.0f : sgn;
  w.ds = ew ? std::min(g.dy(i), g.dy(nb)) : std::min(g.dx(i), g.dx(nb));
  w.dn = ew ? std::fabs(g.x(nb) - g.x(i)) : std::fabs(g.y(nb) - g.y(i));
  w.rx = ew ? sgn * 0.5f * g.dx(i) : g.x(nb) - g.x(i);
  w.ry = ew ? g.y(nb) - g.y(i) : sgn * 0.5f * g.dy(i);
  return w;
}

class FaceGeometry : public GridTest {
 protected:
  void rect(const std::vector<double>& wx, const std::vector<double>& wy) {
    tavtest::read_grid_text(tavtest::kCartesian, tavtest::rect_text(wx, wy), dir, false, "r_grid.cart");
    geom_cartesian();
  }
  // Every face of every cell, ghosts included, against the worked values (ghost columns zero).
  void expect_worked() {
    const GridVars& g = grid;
    for (int i = 1; i <= g.ncellsD; ++i)
      for (int k = 1; k <= g.nmaxfaces; ++k) {
        const bool face = i <= g.ncells && k <= g.ncface(i);
        const Want w = face ? want(k, i) : Want{};
        SCOPED_TRACE("cell " + std::to_string(i) + " face " + std::to_string(k));
        EXPECT_EQ(g.fnx(k, i), w.fnx);
        EXPECT_EQ(g.fny(k, i), w.fny);
        EXPECT_EQ(g.ds(k, i), w.ds);
        EXPECT_EQ(g.dn(k, i), w.dn);
        EXPECT_EQ(g.rx(k, i), w.rx);
        EXPECT_EQ(g.ry(k, i), w.ry);
        EXPECT_EQ(g.dsx(k, i), w.fnx * w.ds);
        EXPECT_EQ(g.dsy(k, i), w.fny * w.ds);
        EXPECT_EQ(g.geom_wfx(k, i), w.fnx * w.dn);
        EXPECT_EQ(g.geom_wfy(k, i), w.fny * w.dn);
        EXPECT_EQ(g.dsxy(k, i), face ? w.ds / w.dn : 0.0f);
        EXPECT_EQ(g.rpx(k, i), w.rx - std::fabs(w.rx) * w.fnx);
        EXPECT_EQ(g.rpy(k, i), w.ry - std::fabs(w.ry) * w.fny);
        // A view reads what the array reads.
        const FaceView v = g.ds;
        EXPECT_EQ(v(k, i), g.ds(k, i));
      }
  }
};

}  // namespace

// Equal cells: every quantity is kept once per face position, and reads as the worked geometry
// at every face of every cell, with zero ghost columns.
TEST_F(FaceGeometry, EqualCellsShareOneColumn) {
  rect(std::vector<double>(5, 10.0), std::vector<double>(4, 20.0));
  ASSERT_EQ(grid.ncells, 20);
  for (const Qty& q : kQty) {
    EXPECT_TRUE((grid.*q.member).compressed()) << q.name;
    // One column for the active cells and one per ghost.
    EXPECT_EQ((grid.*q.member).bytes(), sizeof(real) * 4u * (1u + static_cast<unsigned>(grid.ncellsD - grid.ncells)))
        << q.name;
  }
  expect_worked();
}

// Uneven columns: the lengths, distances and vectors along x differ from cell to cell and are
// kept per cell; the normals are the same everywhere and stay shared.
TEST_F(FaceGeometry, UnevenColumnsKeepTheirOwnValues) {
  rect({3, 1, 1, 2}, {2, 2, 2});
  EXPECT_TRUE(grid.fnx.compressed());
  EXPECT_TRUE(grid.fny.compressed());
  EXPECT_FALSE(grid.ds.compressed());
  EXPECT_FALSE(grid.dn.compressed());
  EXPECT_FALSE(grid.rx.compressed());
  expect_worked();
}

// A write to one face of a shared quantity changes that face alone.
TEST_F(FaceGeometry, WriteToOneFaceLeavesTheOthers) {
  rect(std::vector<double>(3, 10.0), std::vector<double>(3, 10.0));
  ASSERT_TRUE(grid.dsx.compressed());
  grid.dsx(2, 5) = 12.0f;
  EXPECT_FALSE(grid.dsx.compressed());
  for (int i = 1; i <= grid.ncells; ++i)
    EXPECT_EQ(grid.dsx(2, i), i == 5 ? 12.0f : 10.0f) << i;
  EXPECT_EQ(grid.dsx(4, 5), -10.0f);
  EXPECT_EQ(grid.dsx(2, grid.ncellsD), 0.0f);
}
