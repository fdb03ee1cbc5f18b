/*
 * Checks how card text turns into grid settings and projection codes. Most tests hand lines to
 * offer_cards, which returns one accepted-or-refused flag per card, and then look at the shared
 * grid.settings; the name tables are tested through horiz and vert, which run a block reader on a
 * record of their own. Settings stay in the global grid from one offer to the next, so the loops
 * that offer a list of cases call reset_grid before each one. Stops are caught as text and
 * searched for the message and the offending value.
 */
#include <gtest/gtest.h>

#include <string>

#include "grid/grid_cards.hpp"
#include "grid/grid_fixture.hpp"
#include "grid/grid_vars.hpp"

using namespace tav;
using gridtest::GridTest;

namespace {

class GridCards : public GridTest {};

// A horizontal block with one item line, read into a fresh record.
ProjRec horiz(const std::string& item) {
  CardFile cf;
  cf.open_text("HORIZONTAL_PROJECTION_BEGIN\n" + item + "\nHORIZONTAL_PROJECTION_END\nNEXT\n", "c.tacards");
  std::string line;
  // Takes the begin line, because the block reader is entered with that card already consumed. The
  // item may itself hold several lines, as when a ZONE line follows the system name.
  cf.read_line(line);
  ProjRec rec;
  proj_read_horiz_block(cf, rec);
  return rec;
}

ProjRec vert(const std::string& item) {
  CardFile cf;
  cf.open_text("VERT_PROJ_BEGIN\n" + item + "\nVERT_PROJ_END\n", "c.tacards");
  std::string line;
  // The same hand-over as in horiz. The end card is the last line of this text, so the block has
  // to finish without a line after it.
  cf.read_line(line);
  ProjRec rec;
  proj_read_vert_block(cf, rec);
  return rec;
}

}  // namespace

TEST_F(GridCards, DefaultsZeroCountsAndSetFaceTables) {
  EXPECT_EQ(grid.ncells, 0);
  EXPECT_EQ(grid.ncellsD, 0);
  EXPECT_EQ(grid.nmaxfaces, 4);
  EXPECT_EQ(grid.nmaxsub, 2);
  EXPECT_EQ(grid.nmaxcellsnode, 4);
  EXPECT_EQ(grid.settings.file, dir.folder() + "case_grid.h5");
  EXPECT_EQ(grid.settings.tel_file, dir.folder() + "case.tel");
  for (int k = 1; k <= 4; ++k) {
    // Opposite faces form pairs: crossing over twice returns to the starting face, and no face is
    // its own opposite.
    EXPECT_EQ(grid.geom_oppface(grid.geom_oppface(k)), k);
    EXPECT_NE(grid.geom_oppface(k), k);
  }
  EXPECT_EQ(grid.geom_facesign(1), 1.0f);
  EXPECT_EQ(grid.geom_facesign(4), -1.0f);
  // The grid's projection is the local frame in metres with zone 0.
  EXPECT_EQ(grid.settings.proj.hdatum, 2);
  EXPECT_EQ(grid.settings.proj.hproj, 22);
  EXPECT_EQ(grid.settings.proj.hzone, 0);
  EXPECT_EQ(grid.settings.proj.hunits, 2);
  EXPECT_EQ(grid.settings.proj.vdatum, 9);
  EXPECT_EQ(grid.settings.proj.vunits, 2);
}

TEST_F(GridCards, CardValues) {
  CardFile cf;
  // The flags come back in card order, so the single false at the end belongs to UNKNOWN_CARD.
  auto found = offer_cards(cf,
                           "GRID_MODIFICATION_NUMBER 7\n"
                           "GRID_ANGLE 30\n"
                           "GRID_ORIGIN_X 1000.0\n"
                           "GRID_ORIGIN_Y 2 km\n"
                           "AVERAGE_LATITUDE 41.5\n"
                           "AVERAGE_LONGITUDE -70.2\n"
                           "BATHYMETRY_DATASET other.h5 \"Grid/Datasets/Depth\"\n"
                           "GRID_CELL_TYPES \"Grid/Properties/CellTypes\"\n"
                           "BATHYMETRY_UPDATE_DATASET upd.h5 \"Bathy/Depths\"\n"
                           "UNKNOWN_CARD 1\n");
  EXPECT_EQ(found, (std::vector<bool>{true, true, true, true, true, true, true, true, true, false}));
  EXPECT_EQ(grid.settings.nmod, 7);
  // The angle is stored as 360 less the card's value, so 30 becomes 330.
  EXPECT_FLOAT_EQ(grid.settings.angle, 330.0f);
  EXPECT_FLOAT_EQ(grid.settings.x0, 1000.0f);
  // The unit after the number is applied: 2 km is stored as 2000. The X origin has no unit and
  // keeps its number.
  EXPECT_FLOAT_EQ(grid.settings.y0, 2000.0f);
  EXPECT_FLOAT_EQ(grid.settings.latavg, 41.5f);
  EXPECT_TRUE(grid.settings.latavg_given);
  // The depth dataset is always read from the grid file; only its path is taken.
  EXPECT_EQ(grid.settings.depth_path, "Grid/Datasets/Depth");
  EXPECT_EQ(grid.settings.file, dir.folder() + "case_grid.h5");
  EXPECT_EQ(grid.settings.celltypes_path, "Grid/Properties/CellTypes");
  EXPECT_TRUE(grid.settings.bathyupd);
  EXPECT_EQ(grid.settings.bathyupd_file, dir.folder() + "upd.h5");
  EXPECT_EQ(grid.settings.bathyupd_path, "Bathy/Depths");

  // By the same subtraction 0 becomes 360 and is not folded back to 0. The grid is not reset
  // first, so this card replaces the 330 from above.
  offer_cards(cf, "GRID_ANGLE 0\n");
  EXPECT_FLOAT_EQ(grid.settings.angle, 360.0f);
}

TEST_F(GridCards, GridFileFolderAndType) {
  struct Case {
    std::string line;
    std::string want_file;
    int want_type;
  };
  const std::string f = dir.folder();
  // A relative name goes behind the card file's folder, while an absolute path is kept as given.
  // The type follows the name: the upper-case .2DM gives 2, the .h5 and .cart names give 0.
  const Case cases[] = {
      {"GRID_FILE mesh.2DM", f + "mesh.2DM", 2},
      {"GRID_FILE \"/data/run/grid.h5\"", "/data/run/grid.h5", 0},
      {"GRID_FILE bay_grid.cart", f + "bay_grid.cart", 0},
      // A folder of the name's own lies inside the card file's folder.
      {"GRID_FILE 'grids/bay_grid.cart'", f + "grids/bay_grid.cart", 0},
      {"TELESCOPING bay.tel", f + "case_grid.h5", 0},
  };
  for (const Case& c : cases) {
    // Without the reset the TELESCOPING case would find the file name of the case before it
    // instead of the default.
    reset_grid();
    CardFile cf;
    offer_cards(cf, c.line + "\n");
    EXPECT_EQ(grid.settings.file, c.want_file) << c.line;
    EXPECT_EQ(grid.settings.type, c.want_type) << c.line;
  }
  // Reads what the last pass of the loop left behind, so the TELESCOPING case has to stay last in
  // the list.
  EXPECT_EQ(grid.settings.tel_file, f + "bay.tel");
}

TEST_F(GridCards, HorizontalBlockNames) {
  // The position of a name in its table is its code, so reordering a table would change the
  // meaning of the cards.
  for (int c = 0; c < 3; ++c)
    EXPECT_EQ(horiz("DATUM " + std::string(proj_datum_names[c])).hdatum, c) << c;
  // A zone goes with every system because State Plane, code 2, stops the run without one.
  for (int c = 0; c < 23; ++c)
    EXPECT_EQ(horiz("COORDINATE_SYSTEM " + std::string(proj_names[c]) + "\nZONE 1").hproj, c) << c;
  for (int c = 0; c <= 4; ++c) EXPECT_EQ(horiz("HORIZONTAL_UNITS " + std::string(proj_unit_names[c])).hunits, c);
  // Only the first five characters of a datum count; the units know no US or international feet.
  EXPECT_EQ(horiz("HORIZONTAL_DATUM NAD83_HARN").hdatum, 1);
  // An unknown unit ends as metres (2) and an unknown system as the local frame (22), both without
  // a stop. The vertical block is stricter: it stops on a unit it does not know.
  EXPECT_EQ(horiz("UNITS US_FEET").hunits, 2);
  EXPECT_EQ(horiz("UNITS INTL_FEET").hunits, 2);
  EXPECT_EQ(horiz("SYSTEM NOT_A_SYSTEM").hproj, 22);
  EXPECT_EQ(horiz("COORDINATE_ZONE 18").hzone, 18);
  EXPECT_EQ(horiz("ZONE 3104").hzone, 3104);
}

TEST_F(GridCards, StatePlaneNeedsZone) {
  CardFile cf;
  std::string text = fatal_text([&] {
    offer_cards(cf, "HORIZ_PROJ_BEGIN\nSYSTEM STATE_PLANE\nDATUM NAD83\nHORIZ_PROJ_END\n");
  });
  EXPECT_NE(text.find("ERROR: Invalid horizontal projection specified"), std::string::npos);
  EXPECT_NE(text.find("  Zone must be specified for State Plane Coordinate System"), std::string::npos);

  // The same block with a zone passes. The plain END closes it just as the named end card does
  // above.
  offer_cards(cf, "HORIZ_PROJ_BEGIN\nSYSTEM STATE_PLANE\nDATUM NAD83\nZONE 3104\nUNITS METERS\nEND\n");
  EXPECT_EQ(grid.settings.proj.hproj, 2);
  EXPECT_EQ(grid.settings.proj.hdatum, 1);
  EXPECT_EQ(grid.settings.proj.hzone, 3104);
}

TEST_F(GridCards, VerticalBlockNames) {
  for (int c = 0; c < 10; ++c)
    EXPECT_EQ(vert("VERTICAL_DATUM " + std::string(proj_vdatum_names[c])).vdatum, c) << c;
  // Unlike the horizontal block, this one tells the two special kinds of feet apart, as 3 and 4.
  const std::pair<const char*, int> units[] = {{"FEET", 1}, {"METERS", 2}, {"US_FEET", 3}, {"INTL_FEET", 4}};
  for (auto [name, code] : units) EXPECT_EQ(vert(std::string("UNITS ") + name).vunits, code) << name;
  EXPECT_FLOAT_EQ(vert("VERTICAL_OFFSET -0.25").voffset, -0.25f);
}

TEST_F(GridCards, BlockErrorsNameTheValue) {
  struct Case {
    std::string text;
    std::string want;
  };
  // Where the wanted text spans a line break, it also requires the value to stand on the line
  // right after the message.
  const Case cases[] = {
      {"VERT_PROJ_BEGIN\nDATUM MEAN\nEND\n", "Invalid Input Vertical Coordinate Datum:\nMEAN"},
      {"VERT_PROJ_BEGIN\nUNITS YARDS\nEND\n", "Invalid Input Vertical Coordinate Units:\nYARDS"},
      {"VERT_PROJ_BEGIN\nVERT_PROJ_BEGIN\n", "Found a vertical projection block within another"},
      {"HORIZ_PROJ_BEGIN\nHORIZONTAL_PROJECTION_BEGIN\n", "Found a horizontal projection block within another"},
      {"HORIZ_PROJ_BEGIN\nZONE north\nEND\n", "ZONE north"},
      {"GRID_FILE\n", "Could not read value of card:\nGRID_FILE"},
      {"GRID_MODIFICATION_NUMBER x\n", "GRID_MODIFICATION_NUMBER x"},
  };
  for (const Case& c : cases) {
    reset_grid();
    CardFile cf;
    std::string text = fatal_text([&] { offer_cards(cf, c.text); });
    EXPECT_NE(text.find(c.want), std::string::npos) << c.text << "\n" << text;
  }
}

TEST_F(GridCards, BlockStopsAfterTenLinesAndSkipsComments) {
  CardFile cf;
  std::string text = "HORIZ_PROJ_BEGIN\n! comment\n# comment\nDATUM NAD27\n";
  for (int i = 0; i < 7; ++i) text += "FILLER\n";
  text += "ZONE 5\nEND\n";  // lines 11 and 12 of the block reach the card loop
  auto found = offer_cards(cf, text);
  EXPECT_EQ(grid.settings.proj.hdatum, 0);
  EXPECT_EQ(grid.settings.proj.hzone, 0);
  // ZONE and END are offered as cards: no reader accepts ZONE; END outside a block is taken,
  // without effect, by the output cards.
  EXPECT_EQ(found, (std::vector<bool>{true, false, true}));
}

// A projection block that the card file ends inside stops the run naming the block and its line.
TEST_F(GridCards, ProjectionBlockWithoutItsEndStops) {
  for (const char* begin : {"HORIZONTAL_PROJECTION_BEGIN", "VERTICAL_PROJECTION_BEGIN"}) {
    CardFile cf;
    cf.open_text(std::string("GRID_ANGLE 0\n") + begin + "\nUNITS METERS\n", "c.tacards");
    std::string line;
    cf.read_line(line);
    cf.read_line(line);
    ProjRec rec;
    tavtest::Console con;
    if (begin[0] == 'H') EXPECT_THROW(proj_read_horiz_block(cf, rec), FatalError);
    else EXPECT_THROW(proj_read_vert_block(cf, rec), FatalError);
    EXPECT_NE(con.text().find(std::string("Block without its end card: ") + begin), std::string::npos) << con.text();
    EXPECT_NE(con.text().find("Line 2 of c.tacards"), std::string::npos) << con.text();
  }
}
