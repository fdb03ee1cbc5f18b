/*
 * Exercises the reader of telescoping grids, where a cell may border two smaller cells on one
 * side. Tests write cell records to a text file, read it, and inspect the cells, faces and ghosts
 * left in the shared grid object. Sides without an active neighbor get ghost cells, numbered after
 * the active ones, and dry cells drop out of the active numbering. Malformed files must stop the
 * run with a message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/grid_fixture.hpp"
#include "grid/grid_init.hpp"
#include "grid/grid_read_tel.hpp"
#include "grid/grid_vars.hpp"

using namespace tav;
using gridtest::GridTest;
using gridtest::TelRec;
using gridtest::tel_text;

namespace {

class Telescoping : public GridTest {
 protected:
  // A record holds x, y, dx, dy, eight neighbor slots and a depth. Slots come in pairs for north,
  // east, south and west, with 0 for none, so slot 3 is the first east neighbor.
  void read(const std::vector<TelRec>& cells) { read_text(tel_text(cells)); }
  void read_text(const std::string& text) {
    grid.settings.tel_file = dir.write("bay.tel", text);
    grid_read_telescoping();
  }
  static std::vector<int> faces(int i) {
    std::vector<int> v;
    for (int k = 1; k <= grid.ncface(i); ++k) v.push_back(grid.cell2cell(k, i));
    return v;
  }
  // Direction of each face in face order: 1 north, 2 east, 3 south, 4 west. A refined side repeats
  // its number.
  static std::vector<int> sides(int i) {
    std::vector<int> v;
    for (int k = 1; k <= grid.ncface(i); ++k) v.push_back(grid.geom_idir(k, i));
    return v;
  }
};

// A 20 x 20 cell refined on its north and east sides into 10 x 10 cells.
const std::vector<TelRec> kTwoSidesRefined{
    {0, 0, 20, 20, {2, 3, 4, 5, 0, 0, 0, 0}, 1.0},
    {-5, 15, 10, 10, {0, 0, 3, 0, 1, 0, 0, 0}, 1.0},
    {5, 15, 10, 10, {0, 0, 0, 0, 1, 0, 2, 0}, 1.0},
    {15, 5, 10, 10, {0, 0, 0, 0, 5, 0, 1, 0}, 1.0},
    {15, -5, 10, 10, {4, 0, 0, 0, 0, 0, 1, 0}, 1.0},
};

}  // namespace

TEST_F(Telescoping, TwoCellsSideBySide) {
  read({{5, 5, 10, 10, {0, 0, 2, 0, 0, 0, 0, 0}, 2.0}, {15, 5, 10, 10, {0, 0, 0, 0, 0, 0, 1, 0}, 3.0}});
  // The face table is six wide even though neither cell has more than four faces.
  EXPECT_EQ(grid.nmaxfaces, 6);
  EXPECT_EQ(grid.nmaxsub, 4);
  EXPECT_EQ(grid.ncellsfull, 2);
  EXPECT_EQ(grid.ncells, 2);
  // Two cells plus a ghost on each of the six outer sides.
  EXPECT_EQ(grid.ncellsD, 8);
  // Ghosts in the order cell 1 north, south, west, then cell 2 north, east, south.
  EXPECT_EQ(faces(1), (std::vector<int>{3, 2, 4, 5}));
  EXPECT_EQ(sides(1), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(faces(2), (std::vector<int>{6, 7, 8, 1}));
  EXPECT_FLOAT_EQ(grid.y(3), 15.0f);
  EXPECT_FLOAT_EQ(grid.x(5), -5.0f);
  EXPECT_FLOAT_EQ(grid.x(7), 25.0f);
  EXPECT_EQ(grid.cell2cell(3, 3), 1);  // a north ghost points back through its south face
  EXPECT_EQ(grid.cell2cell(2, 5), 1);
  EXPECT_EQ(grid.ncface(5), 4);
  // Ghost 7 lies east of cell 2 and takes its bed: depth 3 is stored as elevation -3.
  EXPECT_FLOAT_EQ(grid.state.zb(7), -3.0f);
  EXPECT_EQ(grid.idfull(2), 2);
  EXPECT_EQ(grid.idact(0), 0);
}

TEST_F(Telescoping, RefinedSidesGiveUpToSixFaces) {
  read(kTwoSidesRefined);
  EXPECT_EQ(grid.ncface(1), 6);
  EXPECT_EQ(faces(1), (std::vector<int>{2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(sides(1), (std::vector<int>{1, 1, 2, 2, 3, 4}));
  for (int i = 2; i <= 5; ++i) EXPECT_EQ(grid.ncface(i), 4) << i;
  // Every ghost of the grid is full size here: the big cell's south and west ghosts are 20 m.
  EXPECT_FLOAT_EQ(grid.dx(6), 20.0f);
  EXPECT_FLOAT_EQ(grid.y(6), -20.0f);
}

TEST_F(Telescoping, DryHalfSideGetsHalfSizeGhost) {
  std::vector<TelRec> cells{
      {0, 0, 20, 20, {0, 0, 2, 3, 0, 0, 0, 0}, 1.0},
      {15, 5, 10, 10, {0, 0, 0, 0, 3, 0, 1, 0}, 1.0},
      {15, -5, 10, 10, {2, 0, 0, 0, 0, 0, 1, 0}, -999.0},
  };
  read(cells);
  EXPECT_EQ(grid.ncells, 2);
  EXPECT_EQ(grid.idact(3), 0);
  // East side of the big cell: the small active cell, then a half-size ghost on the dry half.
  ASSERT_EQ(grid.ncface(1), 5);
  EXPECT_EQ(grid.cell2cell(2, 1), 2);
  int g = grid.cell2cell(3, 1);
  EXPECT_GT(g, grid.ncells);
  EXPECT_EQ(grid.geom_idir(3, 1), 2);
  // The ghost takes the place and size of the dry cell, centre (15, -5), not the size of the big
  // cell.
  EXPECT_FLOAT_EQ(grid.x(g), 15.0f);
  EXPECT_FLOAT_EQ(grid.y(g), -5.0f);
  EXPECT_FLOAT_EQ(grid.dx(g), 10.0f);
  EXPECT_FLOAT_EQ(grid.dy(g), 10.0f);
  EXPECT_EQ(grid.cell2cell(4, g), 1);
  // The small cell's south side lists only the dry cell: it becomes a full-size ghost.
  int gs = grid.cell2cell(3, 2);
  EXPECT_GT(gs, grid.ncells);
  EXPECT_FLOAT_EQ(grid.y(gs), -5.0f);
  EXPECT_FLOAT_EQ(grid.dy(gs), 10.0f);
}

TEST_F(Telescoping, RecordsSplitOverLinesAndNumberedOutOfOrder) {
  read_text("title\n0 0 0 2\n"
            "9 5 5 10 10 0 0 2 0\n 0 0 0 0 2.0\n"
            "4 15 5 10 10 0 0 0 0 0 0 1 0 3.0 extra values 1 2 3\n");
  // Slots refer to the position of a record in the file, not to its own number: 2 means the record
  // numbered 4. A record ends after 14 values, wherever the lines break, and the rest of that line
  // is ignored.
  EXPECT_EQ(grid.ncells, 2);
  EXPECT_EQ(grid.cell2cell(2, 1), 2);
  EXPECT_EQ(grid.cell2cell(4, 2), 1);
  EXPECT_FLOAT_EQ(grid.state.zb(2), -3.0f);
}

TEST_F(Telescoping, SingleCellIsRejected) {
  std::string text = fatal_text([&] { read({{5, 5, 10, 10, {0, 0, 0, 0, 0, 0, 0, 0}, 1.0}}); });
  // The ghosts exist before the check stops the run: 1 cell + 4 ghosts = 5.
  EXPECT_EQ(grid.ncellsD, 5);
  EXPECT_NE(text.find("ERROR: Invalid ocean cell\n  id=     1\n   Coordinates: 5 5"), std::string::npos) << text;
}

TEST_F(Telescoping, BadFilesStopNamingFileRecordAndValue) {
  struct Case {
    std::string text;
    std::vector<std::string> want;
  };
  const std::string head = "title\n0 0 0 2\n";
  const std::string cell2 = "2 15 5 10 10 0 0 0 0 0 0 1 0 3.0\n";
  const Case cases[] = {
      {head + "1 5 5 10 10 0 0 7 0 0 0 0 0 2.0\n" + cell2, {"invalid neighbor id 7 in slot 3", "Line 3"}},
      {head + "1 5 5 10 10 0 0 -2 0 0 0 0 0 2.0\n" + cell2, {"invalid neighbor id -2"}},
      {head + "1 5 5 10 10 0 0 1 0 0 0 0 0 2.0\n" + cell2, {"invalid neighbor id 1"}},
      {head + "1 5 5 -10 10 0 0 2 0 0 0 0 0 2.0\n" + cell2, {"Cell 1: invalid cell size -10 x 10"}},
      {head + "1 5 5 10 10 0 0 2 0 0 0 0 0 deep\n" + cell2, {"Could not read cell record 1", "Line 3"}},
      {head + "1 5 5 10 10 0 0 2 0 0 0 0 0 2.0\n", {"Could not read cell record 2"}},
      {"title\n0 0 0\n", {"Could not read the number of cells"}},
      {"title\n0 0 0 -4\n", {"Invalid number of cells: -4"}},
      {"", {"The file is empty"}},
      // Records beyond the header's count, whole or split over lines, are counted and refused.
      {head + "1 5 5 10 10 0 0 2 0 0 0 0 0 2.0\n" + cell2 + "\n3 25 5 10 10 0 0 0 0\n0 0 2 0 3.0\n" + cell2,
       {"The file holds 4 cell records where the header gives 2", "First further record at line 6"}},
  };
  for (const Case& c : cases) {
    // A stopped read can leave cells behind, so each case starts from a reset grid.
    reset_grid();
    std::string text = fatal_text([&] { read_text(c.text); });
    EXPECT_NE(text.find("Problem reading telescoping file"), std::string::npos) << text;
    EXPECT_NE(text.find("bay.tel"), std::string::npos) << text;
    for (const std::string& w : c.want) EXPECT_NE(text.find(w), std::string::npos) << c.text << "\n--\n" << text;
  }
}

TEST_F(Telescoping, MoreThanSixFacesIsRejected) {
  // The big cell of kTwoSidesRefined also refined on its south side: 2 + 2 + 2 + 1 faces.
  std::vector<TelRec> cells = kTwoSidesRefined;
  // cells[0] is cell 1; its south slots 5 and 6 name the two cells appended below as 6 and 7.
  cells[0].slot = {2, 3, 4, 5, 6, 7, 0, 0};
  cells.push_back({5, -15, 10, 10, {1, 0, 0, 0, 0, 0, 7, 0}, 1.0});
  cells.push_back({-5, -15, 10, 10, {1, 0, 6, 0, 0, 0, 0, 0}, 1.0});
  cells[4].slot = {4, 0, 0, 0, 0, 0, 1, 0};
  std::string text = fatal_text([&] { read(cells); });
  EXPECT_NE(text.find("Cell 1 has 7 faces"), std::string::npos) << text;
}

TEST_F(Telescoping, TelFileBesideCardFileWinsOverCards) {
  CardFile cf;
  offer_cards(cf, "GRID_FILE other_grid.h5\n");
  EXPECT_EQ(grid.settings.type, 0);
  // Written after the cards were handled, so the file is found by grid_read itself, which then
  // turns type 0 into 1.
  dir.write("case.tel", tel_text({{5, 5, 10, 10, {0, 0, 2, 0, 0, 0, 0, 0}, 2.0},
                                  {15, 5, 10, 10, {0, 0, 0, 0, 0, 0, 1, 0}, 3.0}}));
  grid_read();
  EXPECT_EQ(grid.settings.type, 1);
  EXPECT_EQ(grid.ncells, 2);
  EXPECT_EQ(grid.nmaxfaces, 6);
}
