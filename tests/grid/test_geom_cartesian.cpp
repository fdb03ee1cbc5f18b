#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "grid/geom_cartesian.hpp"
#include "grid/grid_cart_file.hpp"
#include "grid/grid_fixture.hpp"
#include "grid/grid_read_tel.hpp"
#include "grid/grid_vars.hpp"
#include "support/test_grid.hpp"

using namespace tav;
using gridtest::cart_text;
using gridtest::GridTest;
using gridtest::tel_text;

namespace {

class Geometry : public GridTest {
 protected:
  void cart(int ni, int nj, double dx, double dy, double angle = 0.0) {
    grid.settings.file = dir.write("g_grid.cart", cart_text(ni, nj, dx, dy, std::vector<double>(ni * nj, 2.0), {}, angle));
    grid_read_ascii();
    geom_cartesian();
  }
  void tel(const std::vector<gridtest::TelRec>& cells) {
    grid.settings.tel_file = dir.write("g.tel", tel_text(cells));
    grid.settings.type = 1;
    grid_read_telescoping();
    geom_cartesian();
  }
};

// Faces of the grid counted once: an unordered pair of cells for an interior face, the ghost
// for a boundary face.
std::set<std::pair<int, int>> distinct_faces() {
  std::set<std::pair<int, int>> s;
  for (int i = 1; i <= grid.ncells; ++i)
    for (int k = 1; k <= grid.ncface(i); ++k) {
      int nb = grid.cell2cell(k, i);
      s.insert({std::min(i, nb), std::max(i, nb)});
    }
  return s;
}

// A 20 x 20 cell at (0,0) with two 10 x 10 cells on its east side, at (15,5) and (15,-5).
const std::vector<gridtest::TelRec> kJunction{
    {0, 0, 20, 20, {0, 0, 2, 3, 0, 0, 0, 0}, 1.0},
    {15, 5, 10, 10, {0, 0, 0, 0, 3, 0, 1, 0}, 1.0},
    {15, -5, 10, 10, {2, 0, 0, 0, 0, 0, 1, 0}, 1.0},
};

}  // namespace

TEST_F(Geometry, RectangleCountsAreasAndFaces) {
  struct Case {
    int ni, nj;
    double dx, dy;
  };
  const Case cases[] = {{3, 2, 10, 20}, {4, 3, 10, 20}, {1, 5, 7, 3}, {5, 2, 2.5, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ni) + "x" + std::to_string(c.nj));
    reset_grid();
    cart(c.ni, c.nj, c.dx, c.dy);
    ASSERT_EQ(grid.ncells, c.ni * c.nj);
    EXPECT_EQ(grid.ncellsD - grid.ncells, 2 * (c.ni + c.nj));
    double area = 0;
    for (int i = 1; i <= grid.ncells; ++i) area += grid.areap(i);
    EXPECT_NEAR(area, c.ni * c.dx * c.nj * c.dy, 1e-9 * area);
    EXPECT_FLOAT_EQ(grid.geom_area_mean, static_cast<float>(c.dx * c.dy));
    // Owned faces visit every face of the grid exactly once. The lists by axis are built when
    // first asked.
    EXPECT_FALSE(grid.geom_kxface.allocated());
    geom_axis_faces();
    ASSERT_TRUE(grid.geom_kxface.allocated());
    int owned = 0, nx = 0, ny = 0;
    for (int i = 1; i <= grid.ncellsD; ++i) {
      owned += grid.geom_nfuniq(i);
      nx += grid.geom_nxface(i);
      ny += grid.geom_nyface(i);
    }
    const int unique = c.ni * (c.nj + 1) + c.nj * (c.ni + 1);
    EXPECT_EQ(owned, unique);
    EXPECT_EQ(static_cast<int>(distinct_faces().size()), unique);
    EXPECT_EQ(nx, c.nj * (c.ni + 1));
    EXPECT_EQ(ny, c.ni * (c.nj + 1));
    EXPECT_EQ(grid.ncellsimple, grid.ncells);
    EXPECT_EQ(grid.ncelljoint, 0);
    for (int i = 1; i <= grid.ncells; ++i)
      for (int k = 1; k <= 4; ++k) {
        int nb = grid.cell2cell(k, i);
        EXPECT_EQ(grid.cell2cell(grid.geom_kback(k, i), nb), i);
        bool ns = k == 1 || k == 3;
        // Face length along the face, centre distance across it: a full cell also at the boundary.
        EXPECT_FLOAT_EQ(grid.ds(k, i), static_cast<float>(ns ? c.dx : c.dy));
        EXPECT_FLOAT_EQ(grid.dn(k, i), static_cast<float>(ns ? c.dy : c.dx));
        EXPECT_FLOAT_EQ(grid.dsxy(k, i), static_cast<float>(ns ? c.dx / c.dy : c.dy / c.dx));
        EXPECT_FLOAT_EQ(grid.fnx(k, i) * grid.fnx(k, i) + grid.fny(k, i) * grid.fny(k, i), 1.0f);
        EXPECT_EQ(grid.rpx(k, i), 0.0f);
        EXPECT_EQ(grid.rpy(k, i), 0.0f);
        EXPECT_FLOAT_EQ(grid.rnx(k, i) * grid.fnx(k, i) + grid.rny(k, i) * grid.fny(k, i),
                        static_cast<float>(ns ? c.dy / 2 : c.dx / 2));
      }
  }
}

TEST_F(Geometry, FaceRatiosOfTenByTwentyCells) {
  cart(3, 2, 10, 20);
  // Cell 2 is (2,1): north face to cell 5, east to 3, west to 1.
  EXPECT_FLOAT_EQ(grid.dsxy(1, 2), 0.5f);
  EXPECT_FLOAT_EQ(grid.dsxy(2, 2), 2.0f);
  EXPECT_FLOAT_EQ(grid.areap(2), 200.0f);
  EXPECT_FLOAT_EQ(grid.dsx(2, 2), 20.0f);
  EXPECT_FLOAT_EQ(grid.dsy(3, 2), -10.0f);
  EXPECT_FLOAT_EQ(grid.geom_wfx(4, 2), -10.0f);
  EXPECT_FLOAT_EQ(grid.geom_dcc(1, 2), 20.0f);
  // Across the east face lies the west neighbour, and the other way round.
  EXPECT_EQ(grid.geom_facaux(2, 2), 1);
  EXPECT_EQ(grid.geom_facaux(2, 4), 3);
  // The first cell owns all four faces; cell 5 shares its south and west faces with earlier cells.
  EXPECT_EQ(grid.geom_nfuniq(1), 4);
  EXPECT_EQ(grid.geom_nfuniq(5), 2);
  EXPECT_EQ(grid.geom_kfuniq(1, 5), 1);
  EXPECT_EQ(grid.geom_kfuniq(2, 5), 2);
  geom_axis_faces();
  EXPECT_EQ(grid.geom_kxface(1, 5), 2);
  EXPECT_EQ(grid.geom_kyface(1, 5), 1);
  // Ghost columns of the face arrays hold zeros.
  for (int g = grid.ncells + 1; g <= grid.ncellsD; ++g)
    for (int k = 1; k <= 4; ++k) {
      EXPECT_EQ(grid.ds(k, g), 0.0f);
      EXPECT_EQ(grid.dn(k, g), 0.0f);
      EXPECT_EQ(grid.rpx(k, g), 0.0f);
      EXPECT_EQ(grid.geom_kback(k, g), 0);
    }
}

TEST_F(Geometry, TelescopingJunction) {
  tel(kJunction);
  ASSERT_EQ(grid.ncells, 3);
  ASSERT_EQ(grid.ncface(1), 5);
  // Faces of the large cell: north ghost, the two small cells, south ghost, west ghost.
  EXPECT_EQ(grid.cell2cell(2, 1), 2);
  EXPECT_EQ(grid.cell2cell(3, 1), 3);
  for (int k : {2, 3}) {
    EXPECT_FLOAT_EQ(grid.ds(k, 1), 10.0f);
    EXPECT_FLOAT_EQ(grid.dn(k, 1), 15.0f);
    EXPECT_FLOAT_EQ(grid.rx(k, 1), 10.0f);
    EXPECT_FLOAT_EQ(grid.rpx(k, 1), 0.0f);
    EXPECT_EQ(grid.geom_facaux(1, k), 0);
  }
  EXPECT_FLOAT_EQ(grid.ry(2, 1), 5.0f);
  EXPECT_FLOAT_EQ(grid.ry(3, 1), -5.0f);
  EXPECT_FLOAT_EQ(grid.rpy(2, 1), 5.0f);
  EXPECT_FLOAT_EQ(grid.rpy(3, 1), -5.0f);
  // The small cells' west faces see the large cell.
  EXPECT_EQ(grid.cell2cell(4, 2), 1);
  EXPECT_FLOAT_EQ(grid.ds(4, 2), 10.0f);
  EXPECT_FLOAT_EQ(grid.dn(4, 2), 15.0f);
  EXPECT_FLOAT_EQ(grid.rx(4, 2), -5.0f);
  EXPECT_FLOAT_EQ(grid.ry(4, 2), -5.0f);
  EXPECT_FLOAT_EQ(grid.ry(4, 3), 5.0f);
  EXPECT_EQ(grid.geom_kback(2, 1), 4);
  EXPECT_EQ(grid.geom_kback(4, 3), 3);
  EXPECT_EQ(grid.ncelljoint, 3);
  EXPECT_EQ(grid.ncellsimple, 0);
  EXPECT_EQ(grid.geom_idjoint(3), 3);
  int owned = 0;
  for (int i = 1; i <= grid.ncellsD; ++i) owned += grid.geom_nfuniq(i);
  EXPECT_EQ(owned, static_cast<int>(distinct_faces().size()));
  EXPECT_EQ(owned, 10);
}

TEST_F(Geometry, HalfSizeGhostsBesideRefinedHalves) {
  // A 20 x 20 cell A at (0,0). North side: a dry 10 x 10 cell on the west half, an active one
  // (B at (5,15)) on the east half. West side: a dry cell on the south half, an active one
  // (C at (-15,5)) on the north half. Each dry half becomes a half-size ghost.
  tel({
      {0, 0, 20, 20, {2, 3, 0, 0, 0, 0, 4, 5}, 1.0},
      {-5, 15, 10, 10, {0, 0, 3, 0, 1, 0, 0, 0}, -999.0},
      {5, 15, 10, 10, {0, 0, 0, 0, 1, 0, 2, 0}, 1.0},
      {-15, -5, 10, 10, {5, 0, 1, 0, 0, 0, 0, 0}, -999.0},
      {-15, 5, 10, 10, {0, 0, 1, 0, 4, 0, 0, 0}, 1.0},
  });
  ASSERT_EQ(grid.ncells, 3);
  ASSERT_EQ(grid.ncface(1), 6);
  // Faces of A in slot order: north-west ghost, B, east ghost, south ghost, south-west ghost, C.
  struct Face {
    int side;
    float gx, gy, gdx;  // centre and extent of the cell across the face
    float ds, dn, rx, ry, rpx, rpy;
  };
  const Face want[] = {
      {1, -5, 15, 10, 10, 15, -5, 10, -5, 0},   // half ghost: (x - dx/4, y + 3dy/4)
      {1, 5, 15, 10, 10, 15, 5, 10, 5, 0},      // B
      {2, 20, 0, 20, 20, 20, 10, 0, 0, 0},      // full ghost one extent east
      {3, 0, -20, 20, 20, 20, 0, -10, 0, 0},    // full ghost one extent south
      {4, -15, -5, 10, 10, 15, -10, -5, 0, -5}, // half ghost: (x - 3dx/4, y - dy/4)
      {4, -15, 5, 10, 10, 15, -10, 5, 0, 5},    // C
  };
  for (int k = 1; k <= 6; ++k) {
    const Face& f = want[k - 1];
    SCOPED_TRACE("face " + std::to_string(k));
    int nb = grid.cell2cell(k, 1);
    EXPECT_EQ(grid.geom_idir(k, 1), f.side);
    EXPECT_FLOAT_EQ(grid.x(nb), f.gx);
    EXPECT_FLOAT_EQ(grid.y(nb), f.gy);
    EXPECT_FLOAT_EQ(grid.dx(nb), f.gdx);
    EXPECT_FLOAT_EQ(grid.ds(k, 1), f.ds);
    EXPECT_FLOAT_EQ(grid.dn(k, 1), f.dn);
    EXPECT_FLOAT_EQ(grid.rx(k, 1), f.rx);
    EXPECT_FLOAT_EQ(grid.ry(k, 1), f.ry);
    EXPECT_FLOAT_EQ(grid.rpx(k, 1), f.rpx);
    EXPECT_FLOAT_EQ(grid.rpy(k, 1), f.rpy);
    // No face of A has an aligned face on the opposite side: every north and west face is offset.
    EXPECT_EQ(grid.geom_facaux(1, k), 0);
  }
  EXPECT_EQ(grid.cell2cell(2, 1), 2);
  EXPECT_EQ(grid.cell2cell(6, 1), 3);
  // A owns all six faces; B and C each leave their face towards A to it.
  EXPECT_EQ(grid.geom_nfuniq(1), 6);
  geom_axis_faces();
  EXPECT_EQ(grid.geom_nxface(1), 3);
  EXPECT_EQ(grid.geom_kxface(1, 1), 3);
  EXPECT_EQ(grid.geom_kxface(2, 1), 5);
  EXPECT_EQ(grid.geom_kxface(3, 1), 6);
  EXPECT_EQ(grid.geom_nyface(1), 3);
  EXPECT_EQ(grid.geom_kyface(3, 1), 4);
  EXPECT_EQ(grid.geom_nfuniq(2), 3);
  EXPECT_EQ(grid.geom_kfuniq(3, 2), 4);  // B's south face (3) belongs to A
  EXPECT_EQ(grid.geom_nfuniq(3), 3);
  EXPECT_EQ(grid.geom_kfuniq(2, 3), 3);  // C's east face (2) belongs to A
  EXPECT_EQ(grid.geom_kback(6, 1), 2);
  EXPECT_EQ(grid.geom_kback(2, 3), 6);
  EXPECT_EQ(grid.ncelljoint, 3);
}

TEST_F(Geometry, JunctionThresholdIsTwentyPercent) {
  struct Case {
    double dy1, dy2;
    bool joint;
  };
  // Heights 12 and 10 give the ratios 1.2 and 0.833 across the face; 10 and 12.5 give 0.8 and
  // 1.25, so the pair is joint through the second ratio.
  const Case cases[] = {{12, 10, false}, {10, 12, false}, {12.1, 10, true}, {10, 12.5, true}, {10, 10, false}, {20, 10, true}};
  for (const Case& c : cases) {
    reset_grid();
    tel({{0, 0, 10, c.dy1, {0, 0, 2, 0, 0, 0, 0, 0}, 1.0}, {10, 0, 10, c.dy2, {0, 0, 0, 0, 0, 0, 1, 0}, 1.0}});
    EXPECT_EQ(grid.ncelljoint, c.joint ? 2 : 0) << c.dy1 << " " << c.dy2;
    EXPECT_EQ(grid.ncellsimple, c.joint ? 0 : 2);
  }
}

TEST_F(Geometry, RotatedGridGlobalCoordinates) {
  grid.settings.file = dir.write("g_grid.cart", cart_text(3, 2, 10, 10, std::vector<double>(6, 2.0), {}, 30.0));
  grid_read_ascii();
  grid.settings.x0 = 1000.0f;
  grid.settings.y0 = 500.0f;
  geom_cartesian();
  EXPECT_FLOAT_EQ(grid.settings.angle, 330.0f);
  // Formed when first asked, once.
  EXPECT_FALSE(grid.xglob.allocated());
  grid_global_centres();
  ASSERT_EQ(grid.xglob.size(), grid.ncellsD);
  const real* const first = grid.xglob.data();
  grid_global_centres();
  EXPECT_EQ(grid.xglob.data(), first);
  // Cell 6 lies at (25,15) in the grid frame; the grid is turned by -30 degrees.
  const double a = -30.0 * std::acos(-1.0) / 180.0;
  EXPECT_NEAR(grid.xglob(6), 1000.0 + 25 * std::cos(a) - 15 * std::sin(a), 1e-3);
  EXPECT_NEAR(grid.yglob(6), 500.0 + 25 * std::sin(a) + 15 * std::cos(a), 1e-3);
  EXPECT_EQ(grid.settings.hproj_label, "\"LOCAL, LOCAL, ZONE    0, METERS\"");
  EXPECT_EQ(grid.settings.vproj_label, "\"LOCAL, METERS\"");
}

TEST_F(Geometry, FailuresStopTheRun) {
  // Horizontal units other than metres stop before any geometry array is made.
  reset_grid();
  grid.settings.file = dir.write("g_grid.cart", cart_text(2, 2, 10, 10, {1, 1, 1, 1}));
  grid_read_ascii();
  grid.settings.proj.hunits = 1;
  std::string text = fatal_text([] { geom_cartesian(); });
  EXPECT_NE(text.find("ERROR: Input horizontal units must be meters"), std::string::npos);
  EXPECT_FALSE(grid.areap.allocated());

  // A cell of no height: the face towards it has no length.
  grid.settings.proj.hunits = 2;
  grid.dy(2) = 0.0f;
  text = fatal_text([] { geom_cartesian(); });
  EXPECT_NE(text.find("Problem in calculating cell face length at:\n  Cell: 1\n  Face: 2\n  Neighbor: 2"),
            std::string::npos)
      << text;

  // Two centres on top of each other across a face.
  reset_grid();
  grid.settings.file = dir.write("g_grid.cart", cart_text(2, 2, 10, 10, {1, 1, 1, 1}));
  grid_read_ascii();
  grid.x(2) = grid.x(1);
  text = fatal_text([] { geom_cartesian(); });
  EXPECT_NE(text.find("Problem in calculating cell centre distance at:"), std::string::npos) << text;

  // A neighbour that does not point back.
  reset_grid();
  grid.settings.file = dir.file("g_grid.cart");
  grid_read_ascii();
  grid.cell2cell(4, 2) = 3;
  text = fatal_text([] { geom_cartesian(); });
  EXPECT_NE(text.find("Problem is calculating backwards cell to cell connectivity"), std::string::npos) << text;
}

TEST_F(Geometry, NoActiveCellsGivesEmptyStatistics) {
  grid.ncells = 0;
  grid.ncellsD = 0;
  geom_cartesian();
  EXPECT_EQ(grid.geom_area_mean, 0.0f);
  EXPECT_EQ(grid.geom_area_min, 3.4028235e38f);
  EXPECT_EQ(grid.geom_area_max, -3.4028235e38f);
}

// Column and row of each active cell of a land-masked Cartesian grid: the drawn position (rows
// drawn north first, row 1 the southern one); 0 for the ghost cells. A telescoping grid read
// afterwards has none.
TEST_F(Geometry, ColumnAndRowOfEachCell) {
  const std::vector<std::string> rows{"..#.", "#...", "...."};
  const tavtest::CellIds ids = tavtest::cart_rows(rows, 10.0, -1.0);
  int seen = 0;
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const int i = ids[r][c];
      if (rows[r][c] != '.') {
        EXPECT_EQ(i, 0);
        continue;
      }
      ++seen;
      EXPECT_EQ(grid.icol(i), static_cast<int>(c) + 1) << "cell " << i;
      EXPECT_EQ(grid.jrow(i), static_cast<int>(rows.size() - r)) << "cell " << i;
    }
  EXPECT_EQ(seen, grid.ncells);
  for (int g = grid.ncells + 1; g <= grid.ncellsD; ++g) {
    EXPECT_EQ(grid.icol(g), 0) << "ghost " << g;
    EXPECT_EQ(grid.jrow(g), 0) << "ghost " << g;
  }
  tel(kJunction);
  for (int i = 1; i <= grid.ncellsD; ++i) EXPECT_EQ(grid.icol(i) + grid.jrow(i), 0) << "telescoping cell " << i;
}
