/*
 * Reads small ASCII grids from text and checks the cells, ghost cells and coordinates built from
 * them, the stops on bad files, and the way back through grid_write_cart. Everything passes
 * through the global grid, so a test that reads more than once calls reset_grid in between. Cells
 * count from 1, row by row from the south-west corner; active cells are numbered 1 to ncells and
 * the ghosts follow up to ncellsD. Before a write, out_file_names is called so that the output
 * lands in the case's own grid file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/geom_cartesian.hpp"
#include "grid/grid_cart_file.hpp"
#include "grid/grid_fixture.hpp"
#include "grid/grid_init.hpp"
#include "grid/grid_vars.hpp"
#include "common/out_vars.hpp"

using namespace tav;
using gridtest::cart_text;
using gridtest::GridTest;

namespace {

class CartFile : public GridTest {
 protected:
  // Goes straight to the ASCII reader, past grid_read. The fixed file name matters, since the
  // error cases look for it in the message.
  void read(const std::string& text) {
    grid.settings.file = dir.write("bay_grid.cart", text);
    grid_read_ascii();
  }
};

// Everything a reader builds, for comparing two reads of the same grid.
struct GridImage {
  // Two numberings meet here: idact runs over all cells of the file, while the lists per cell run
  // over active cells and ghosts.
  int ncellsfull, ncells, ncellsD;
  std::vector<int> idact, ncface, cell2cell;
  std::vector<float> x, y, dx, dy, zb, coordsi, coordsj;
  // The comparison is exact, floats included, so a reread grid must match to the last bit.
  bool operator==(const GridImage&) const = default;
};

GridImage image() {
  GridImage g{grid.ncellsfull, grid.ncells, grid.ncellsD, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
  for (int k = 1; k <= grid.ncellsfull; ++k) g.idact.push_back(grid.idact(k));
  for (int i = 1; i <= grid.ncellsD; ++i) {
    g.ncface.push_back(grid.ncface(i));
    for (int f = 1; f <= 4; ++f) g.cell2cell.push_back(grid.cell2cell(f, i));
    g.x.push_back(grid.x(i));
    g.y.push_back(grid.y(i));
    g.dx.push_back(grid.dx(i));
    g.dy.push_back(grid.dy(i));
    g.zb.push_back(grid.state.zb(i));
  }
  // The edges are kept besides dx and dy because the width of a column without active cells
  // appears in the dx of no active cell.
  for (int i = 1; i <= grid.ni; ++i) g.coordsi.push_back(grid.coordsi(i));
  for (int j = 1; j <= grid.nj; ++j) g.coordsj.push_back(grid.coordsj(j));
  return g;
}

}  // namespace

TEST_F(CartFile, RegularGridCellsAndGhosts) {
  read(cart_text(3, 2, 10, 10, {1, 2, 3, 4, 5, 3.5}));
  EXPECT_EQ(grid.ncellsfull, 6);
  EXPECT_EQ(grid.ncells, 6);
  // One ghost stands beyond each outer face: three to the north and south each, two to the east
  // and west each, so 16 cells in all.
  EXPECT_EQ(grid.ncellsD, 6 + 2 * (3 + 2));
  EXPECT_EQ(grid.coordsi(3), 30.0f);
  EXPECT_EQ(grid.coordsj(2), 20.0f);
  // Cell 5 is (2,2): centre (15,15), neighbours north ghost, east 6, south 2, west 4.
  EXPECT_FLOAT_EQ(grid.x(5), 15.0f);
  EXPECT_FLOAT_EQ(grid.y(5), 15.0f);
  EXPECT_GT(grid.cell2cell(1, 5), grid.ncells);
  EXPECT_EQ(grid.cell2cell(2, 5), 6);
  EXPECT_EQ(grid.cell2cell(3, 5), 2);
  EXPECT_EQ(grid.cell2cell(4, 5), 4);
  // The file gives depths, positive downwards, and the grid stores bed elevations, so 3.5 becomes
  // -3.5. A ghost takes the bed of its cell, as cell 7 does from cell 1 below.
  EXPECT_FLOAT_EQ(grid.state.zb(6), -3.5f);
  // Ghosts of cell 1 come first, in face order north (none: cell 4), east (none: cell 2),
  // south, west; each lies a full cell beyond its face and points back across the opposite face.
  EXPECT_EQ(grid.cell2cell(3, 1), 7);
  EXPECT_EQ(grid.cell2cell(4, 1), 8);
  // Cell 1 has its centre at 5 and is 10 wide, so a ghost one full cell further out lies at 5 - 10
  // = -5.
  EXPECT_FLOAT_EQ(grid.y(7), -5.0f);
  EXPECT_FLOAT_EQ(grid.x(8), -5.0f);
  EXPECT_EQ(grid.cell2cell(1, 7), 1);
  EXPECT_EQ(grid.cell2cell(2, 8), 1);
  // A ghost is linked across one face; its other faces hold 0, although ncface still says 4.
  EXPECT_EQ(grid.cell2cell(3, 7), 0);
  EXPECT_FLOAT_EQ(grid.state.zb(7), -1.0f);
  // Ghosts have no place in the file's grid, hence the zero column index and the zero full-grid
  // number.
  for (int g = grid.ncells + 1; g <= grid.ncellsD; ++g) {
    EXPECT_EQ(grid.ncface(g), 4);
    EXPECT_EQ(grid.geom_idir(1, g), 0);
    EXPECT_EQ(grid.idfull(g), 0);
  }
}

TEST_F(CartFile, RectilinearWidthsAndCoordinateLists) {
  const std::string head = "GRID_NUMBER_CELLS_X 3\nGRID_NUMBER_CELLS_Y 1\nGRID_RESOLUTION_Y 5\n";
  const std::string depths = "GRID_DEPTHS_BEGIN\n1 1 1\nGRID_DEPTHS_END\n";
  // Two ways to state the same columns. Widths 10, 10, 20 add up to the far edges 10, 20, 40,
  // which the coordinate list gives directly, and the third centre is (20 + 40) / 2 = 30. One list
  // has a value per line and the other has all on one line; both must read alike.
  for (const std::string& widths : {std::string("GRID_RESOLUTION_X_BEGIN\n10\n10\n20\nGRID_RESOLUTION_X_END\n"),
                                    std::string("GRID_COORDSI_BEGIN\n10 20 40\nGRID_COORDSI_END\n")}) {
    reset_grid();
    read(head + widths + depths);
    ASSERT_EQ(grid.ni, 3);
    EXPECT_EQ(grid.coordsi(1), 10.0f);
    EXPECT_EQ(grid.coordsi(2), 20.0f);
    EXPECT_EQ(grid.coordsi(3), 40.0f);
    EXPECT_FLOAT_EQ(grid.x(1), 5.0f);
    EXPECT_FLOAT_EQ(grid.x(2), 15.0f);
    EXPECT_FLOAT_EQ(grid.x(3), 30.0f);
    // One row: every cell has ghosts north and south.
    EXPECT_EQ(grid.ncellsD, 3 + 3 + 3 + 2);
  }
}

TEST_F(CartFile, ActivityFromDepths) {
  // Without an activity section a depth within 1 of -999 marks a cell that is not computed.
  read(cart_text(6, 1, 10, 10, {-999.0, -998.5, -998.0, -997.9, 0.0, 2.0}));
  std::vector<int> act;
  for (int k = 1; k <= 6; ++k) act.push_back(grid.idact(k));
  // The limit itself is active: -998.5 is 0.5 away from -999 and drops out, -998.0 is exactly 1
  // away and becomes cell 1. A depth of 0 is active too. Inactive cells get 0 and the others are
  // numbered without gaps.
  EXPECT_EQ(act, (std::vector<int>{0, 0, 1, 2, 3, 4}));
}

TEST_F(CartFile, ResolutionBeforeCountsStillSizesByTheCounts) {
  read("GRID_RESOLUTION_X 10\nGRID_RESOLUTION_Y 20\nGRID_NUMBER_CELLS_X 3\nGRID_NUMBER_CELLS_Y 2\n"
       "GRID_DEPTHS_BEGIN\n1 1 1 1 1 1\nGRID_DEPTHS_END\n");
  // The edges can be laid out only once the counts are known, so a resolution given earlier has to
  // be held until then. The sizes are asserted first because the lines below index up to them.
  ASSERT_EQ(grid.coordsi.size(), 3);
  ASSERT_EQ(grid.coordsj.size(), 2);
  EXPECT_EQ(grid.coordsi(3), 30.0f);
  EXPECT_EQ(grid.coordsj(2), 40.0f);
  EXPECT_EQ(grid.ncells, 6);
}

TEST_F(CartFile, BadFilesStopNamingFileLineAndValue) {
  struct Case {
    std::string text;
    std::vector<std::string> want;
  };
  const std::string counts = "GRID_NUMBER_CELLS_X 2\nGRID_NUMBER_CELLS_Y 1\n";
  const std::string res = "GRID_RESOLUTION_X 10\nGRID_RESOLUTION_Y 10\n";
  const std::string depths = "GRID_DEPTHS_BEGIN\n1\n2\nGRID_DEPTHS_END\n";
  // In the case with edges 10 and 5 the second column would be 5 - 10 = -5 wide, which is the
  // width the message has to show.
  const Case cases[] = {
      {res + depths, {"Problem reading water depths", "GRID_NUMBER_CELLS_X", "Line 3"}},
      {"GRID_RESOLUTION_X_BEGIN\n10\n" + counts, {"Problem reading grid resolution in x-direction", "Line 1"}},
      {counts + "GRID_RESOLUTION_X_BEGIN\n10\nten\n", {"Problem reading grid resolution in x-direction", "Line 5: ten"}},
      {counts + "GRID_COORDSJ_BEGIN\nx\n", {"Problem reading grid resolution in y-direction"}},
      {counts + res + "GRID_DEPTHS_BEGIN\n1 deep\n", {"Problem reading water depths", "value 2 of 2", "1 deep"}},
      {counts + res + depths + "GRID_ACTIVITY_BEGIN\n1\n", {"Problem reading cell activity"}},
      {counts + res, {"No water depths given"}},
      {counts + "GRID_RESOLUTION_Y 10\n" + depths, {"No grid resolution in x-direction given"}},
      {"GRID_NUMBER_CELLS_X -2\n", {"Invalid number of grid cells", "GRID_NUMBER_CELLS_X -2"}},
      {counts + "GRID_COORDSI_BEGIN\n10 5\nEND\nGRID_RESOLUTION_Y 10\n" + depths,
       {"Invalid column width in grid file:", "  Column: 2", "  Width: -5"}},
      {counts + "GRID_RESOLUTION_X 10\nGRID_RESOLUTION_Y 0\n" + depths, {"Invalid row height", "  Row: 1"}},
      {"GRID_NUMBER_CELLS_X 2\n" + res, {"GRID_NUMBER_CELLS_X and GRID_NUMBER_CELLS_Y must be given"}},
      // Lists longer than the grid: the values beyond it are not dropped.
      {counts + res + "GRID_DEPTHS_BEGIN\n1\n2\n3\n4 5\nGRID_DEPTHS_END\n",
       {"Problem reading water depths", "The list holds 5 values where the grid has 2", "Line 8: 3"}},
      {counts + res + "GRID_DEPTHS_BEGIN\n1 2 3\nGRID_DEPTHS_END\n",
       {"Problem reading water depths", "holds 3 values where the grid has 2", "Line 6: 1 2 3"}},
      {counts + res + depths + "GRID_ACTIVITY_BEGIN\n1 1\n1\nGRID_ACTIVITY_END\n",
       {"Problem reading cell activity", "holds 3 values where the grid has 2", "Line 11: 1"}},
      {counts + "GRID_RESOLUTION_X_BEGIN\n10\n10\n10\nGRID_RESOLUTION_X_END\nGRID_RESOLUTION_Y 10\n" + depths,
       {"Problem reading grid resolution in x-direction", "holds 3 values where the grid has 2", "Line 6: 10"}},
      {counts + "GRID_COORDSI_BEGIN\n10 20 30\nGRID_COORDSI_END\nGRID_RESOLUTION_Y 10\n" + depths,
       {"Problem reading grid resolution in x-direction", "holds 3 values where the grid has 2"}},
  };
  for (const Case& c : cases) {
    // Each case stops partway through a read, so whatever it had already set must be cleared
    // before the next.
    reset_grid();
    std::string text = fatal_text([&] { read(c.text); });
    for (const std::string& w : c.want) EXPECT_NE(text.find(w), std::string::npos) << c.text << "\n--\n" << text;
    EXPECT_NE(text.find("bay_grid.cart"), std::string::npos) << text;
  }
  reset_grid();
  // Does not use read, which would create the file.
  grid.settings.file = dir.file("missing_grid.cart");
  std::string text = fatal_text([] { grid_read_ascii(); });
  EXPECT_NE(text.find("ERROR: Grid file:\n" + dir.file("missing_grid.cart") + "\n  not found."), std::string::npos)
      << text;
}

// Every depth -999: no cell is computed, and the run stops naming the file rather than stepping
// an empty grid. One active cell among inactive ones reads.
TEST_F(CartFile, GridWithoutActiveCellStops) {
  // Type 0 is what the GRID_FILE card sets for a .cart name; it is set by hand because no card is
  // offered here.
  grid.settings.type = 0;
  grid.settings.file = dir.write("land_grid.cart", cart_text(3, 1, 10, 10, {-999, -999, -999}));
  std::string text = fatal_text([] { grid_read(); });
  EXPECT_NE(text.find("ERROR: Grid has no active cell\n  Grid file: " + dir.file("land_grid.cart") +
                      "\n  Cells in the file: 3  Active cells: 0"),
            std::string::npos)
      << text;
  reset_grid();
  grid.settings.type = 0;
  // The two active cells are neighbours on purpose, since a single one would be rejected as
  // isolated.
  grid.settings.file = dir.write("land_grid.cart", cart_text(3, 1, 10, 10, {-999, 2, 2}));
  grid_read();
  EXPECT_EQ(grid.ncells, 2);
}

TEST_F(CartFile, IsolatedWetCellIsRejected) {
  // The centre of a 3x3 grid is the only active cell.
  std::string text = fatal_text([&] { read(cart_text(3, 3, 10, 10, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 0, 0, 0, 0})); });
  // The fifth activity value is the only 1, which in rows of three is column 2, row 2.
  EXPECT_NE(text.find("ERROR: Invalid ocean cell at:\ni=     2 j=     2"), std::string::npos) << text;
  // One active neighbour is enough; a negative type counts as inactive.
  reset_grid();
  // Cells 1 and 2 are each other's only active neighbour, which is just enough for both.
  read(cart_text(3, 1, 10, 10, {1, 1, 1}, {1, 1, -1}));
  EXPECT_EQ(grid.ncells, 2);
  EXPECT_GT(grid.cell2cell(2, 2), grid.ncells);  // a ghost towards the inactive cell
}

TEST_F(CartFile, WrittenFileReadsBackToTheSameGrid) {
  struct Case {
    std::string text;
    bool regular;
  };
  const Case cases[] = {
      {cart_text(3, 2, 10, 10, {1, 2, 3, 4, 5, 6}, {1, 0, 1, 1, 1, 1}, 30.0), true},
      {"GRID_NUMBER_CELLS_X 3\nGRID_NUMBER_CELLS_Y 2\nGRID_ORIGIN_X 100.5\nGRID_ORIGIN_Y -20\n"
       "GRID_COORDSI_BEGIN\n10 20 40\nEND\nGRID_RESOLUTION_Y 7.5\n"
       "GRID_DEPTHS_BEGIN\n1.25 2 3 4 5 6\nGRID_DEPTHS_END\n",
       false},
      // Active cells all alike, but an inactive column of another width: the edges must survive.
      {"GRID_NUMBER_CELLS_X 3\nGRID_NUMBER_CELLS_Y 2\nGRID_COORDSI_BEGIN\n10 30 40\nEND\nGRID_RESOLUTION_Y 10\n"
       "GRID_DEPTHS_BEGIN\n1 -999 1 1 -999 1\nGRID_DEPTHS_END\n",
       false},
  };
  for (const Case& c : cases) {
    reset_grid();
    read(c.text);
    GridImage first = image();
    // Saved before the reset wipes them, as the image holds neither angle nor origin.
    real angle = grid.settings.angle, x0 = grid.settings.x0, y0 = grid.settings.y0;
    // Has to come before the write, which is then expected under the case name.
    out_file_names();
    grid_write_cart();
    const std::string written = dir.folder() + "case_grid.cart";
    std::string body = tavtest::read_file(written);
    // In the last case the edges 10, 30, 40 give widths 10, 20, 10, and the wide column is
    // inactive. Judged by active cells alone the grid would pass as regular, and its edges would
    // come back as 10, 20, 30.
    EXPECT_NE(body.find(c.regular ? "GRID_TYPE                REGULAR" : "GRID_TYPE                RECTILINEAR"),
              std::string::npos)
        << body;
    reset_grid();
    grid.settings.file = written;
    grid_read_ascii();
    // Exact equality can hold because the values in these cases fit the five significant digits
    // that the file keeps.
    EXPECT_TRUE(image() == first) << body;
    EXPECT_FLOAT_EQ(grid.settings.angle, angle);
    EXPECT_FLOAT_EQ(grid.settings.x0, x0);
    EXPECT_FLOAT_EQ(grid.settings.y0, y0);
  }
}

TEST_F(CartFile, WrittenLayout) {
  read(cart_text(3, 1, 10, 10, {3.5, 2, 1}, {1, 1, 0}, 30.0));
  out_file_names();
  grid_write_cart();
  auto lines = tavtest::split_lines(tavtest::read_file(dir.folder() + "case_grid.cart"));
  // The third cell was given depth 1 with activity 0 and comes out as -999: the writer marks
  // inactive cells in the depth list as well as in the activity list. Equal widths throughout
  // reduce each direction to a single resolution card.
  const std::vector<std::string> want{
      "GRID_TYPE                REGULAR",
      "GRID_VERSION              1.0",
      "GRID_MODIFICATION_NUMBER       0",
      "GRID_ANGLE              3.0000E+01 'deg'",
      "GRID_ORIGIN_X           0.0000E+00 'm'",
      "GRID_ORIGIN_Y           0.0000E+00 'm'",
      "GRID_NUMBER_CELLS_X       3",
      "GRID_NUMBER_CELLS_Y       1",
      "GRID_RESOLUTION_X       1.0000E+01 m",
      "GRID_RESOLUTION_Y       1.0000E+01 m",
      "GRID_DEPTHS_BEGIN",
      "   3.5000E+00",
      "   2.0000E+00",
      "  -9.9900E+02",
      "GRID_DEPTHS_END",
      "GRID_ACTIVITY_BEGIN",
      "    1",
      "    1",
      "    0",
      "GRID_ACTIVITY_END",
  };
  // Comparing the whole list fixes order, spacing and line count together, so an extra line fails
  // as well.
  EXPECT_EQ(lines, want);
}
