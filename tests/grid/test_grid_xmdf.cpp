/*
 * Checks that a Cartesian grid stored in an HDF5 file is read correctly, and that bad files stop
 * with a message naming the cause. Each test describes a small grid, has it written to the test
 * folder through the model's own data file functions, points grid.settings at it and calls a
 * reader. The readers fill the global grid, so results are checked there and must be copied out
 * before reset_grid() if a second read is to be compared. Stops are checked through the text that
 * fatal_text returns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "datafile/datafile.hpp"
#include "grid/geom_cartesian.hpp"
#include "grid/grid_cart_file.hpp"
#include "grid/grid_fixture.hpp"
#include "grid/grid_init.hpp"
#include "grid/grid_vars.hpp"
#include "grid/grid_xmdf.hpp"

using namespace tav;
using gridtest::cart_text;
using gridtest::GridTest;

namespace {

// Input of write_xmdf. Nothing ties the list lengths to each other, so a test can describe a grid
// whose datasets do not match.
struct XmdfGrid {
  // The coordinates are the far edges of columns and rows measured from 0, not widths: 10, 20, 40
  // means columns of 10, 10 and 20 m. Depths hold one value per cell, inactive cells included.
  std::vector<float> coordsi, coordsj, depths;
  std::vector<std::int32_t> types;
  int wkt_units = 2;   // horizontal units code of the Coordinates group, -1 for no group
  std::string wkt;
};

// Writes a grid file laid out as the model reads it: "Grid/PROPERTIES/CellTypes", "Grid/CoordsI",
// "Grid/CoordsJ", the depth dataset "Grid/Datasets/Depth" and "Grid/Coordinates".
void write_xmdf(const std::string& name, const XmdfGrid& g) {
  xid f = -1, grp = -1, props = -1, dep = -1, crd = -1;
  // A failed ASSERT leaves only this function, so the calling test still goes on to its read.
  ASSERT_GE(datafile_create(name, true, f), 0);
  ASSERT_GE(group_create_grid(f, "Grid", grp), 0);
  ASSERT_GE(props_group_create(grp, props), 0);
  // The count comes from the list itself, so a list of the wrong length is stored as it is and the
  // mismatch is left for the reader to find.
  ASSERT_GE(prop_write_int(props, "CellTypes", static_cast<int>(g.types.size()), g.types, 0), 0);
  ASSERT_GE(prop_write_float(grp, "CoordsI", static_cast<int>(g.coordsi.size()), g.coordsi, 0), 0);
  ASSERT_GE(prop_write_float(grp, "CoordsJ", static_cast<int>(g.coordsj.size()), g.coordsj, 0), 0);
  ASSERT_GE(dset_create_scalar(grp, "Datasets/Depth", "m", "hours", 0, dep), 0);
  ASSERT_GE(dset_write_scalar_step(dep, 0.0, static_cast<int>(g.depths.size()), g.depths), 0);
  // Negative units leave out the whole group, while an empty wkt still writes units and vertical
  // datum; the reader labels these two cases differently.
  if (g.wkt_units >= 0) {
    ASSERT_GE(coords_group_create(grp, crd), 0);
    ASSERT_GE(coords_write_horiz_units(crd, g.wkt_units), 0);
    ASSERT_GE(coords_write_vert_units(crd, 2), 0);
    ASSERT_GE(coords_write_vert_datum(crd, 2), 0);
    if (!g.wkt.empty()) {
      ASSERT_GE(coords_write_wkt(crd, g.wkt), 0);
    }
    group_close(crd);
  }
  group_close(dep);
  group_close(props);
  group_close(grp);
  ASSERT_GE(datafile_close(f), 0);
}

// Two rows of three 10 m cells, all active, with depths 1 to 6. Tests copy it and change one
// thing.
const XmdfGrid kThreeByTwo{{10, 20, 30}, {10, 20}, {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}, 2, ""};

class XmdfGridTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    // reset_grid() calls in the tests below are followed by setting these paths again wherever the
    // read needs them.
    grid.settings.celltypes_path = "Grid/PROPERTIES/CellTypes";
    grid.settings.depth_path = "Grid/Datasets/Depth";
  }
  // Stops short of grid_init(), which a test calls itself when it needs the derived geometry.
  void read(const XmdfGrid& g) {
    grid.settings.file = dir.file("bay_grid.h5");
    write_xmdf(grid.settings.file, g);
    grid_read_xmdf();
  }
};

// The numbers a flow computation reads from the grid.
struct Snapshot {
  int ncells, ncellsD;
  std::vector<int> c2c;
  std::vector<float> geo;
  // Compares floats exactly, without a tolerance.
  bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot() {
  Snapshot s{grid.ncells, grid.ncellsD, {}, {}};
  // Cells count from 1, and the loop runs to ncellsD to take in the boundary cells that follow the
  // ncells active ones.
  for (int i = 1; i <= grid.ncellsD; ++i) {
    s.geo.insert(s.geo.end(), {grid.x(i), grid.y(i), grid.areap(i), grid.state.zb(i)});
    for (int k = 1; k <= 4; ++k) {
      s.c2c.push_back(grid.cell2cell(k, i));
      s.geo.insert(s.geo.end(), {grid.ds(k, i), grid.dn(k, i), grid.fnx(k, i), grid.fny(k, i)});
    }
  }
  return s;
}

}  // namespace

TEST_F(XmdfGridTest, SameGridAsTheTextFile) {
  read(kThreeByTwo);
  grid_init();
  Snapshot from_h5 = snapshot();
  EXPECT_EQ(grid.ncells, 6);
  // The 6 cells plus one for each outer cell edge: 2 * (3 + 2) = 10.
  EXPECT_EQ(grid.ncellsD, 16);

  reset_grid();
  // The same grid given by cell sizes of 10 m instead of edge positions.
  grid.settings.file = dir.write("bay_grid.cart", cart_text(3, 2, 10, 10, {1, 2, 3, 4, 5, 6}));
  grid_read();
  grid_init();
  EXPECT_TRUE(snapshot() == from_h5);
}

TEST_F(XmdfGridTest, ReaderChosenByExtension) {
  CardFile cf;
  write_xmdf(dir.file("bay_grid.h5"), kThreeByTwo);
  offer_cards(cf, "GRID_FILE bay_grid.h5\nBATHYMETRY_DATASET bay_grid.h5 \"Grid/Datasets/Depth\"\n"
                  "GRID_CELL_TYPES \"Grid/PROPERTIES/CellTypes\"\n");
  // The general entry point, not grid_read_xmdf(), so the reader has to be picked from the file
  // name.
  grid_read();
  EXPECT_EQ(grid.settings.type, 0);
  EXPECT_EQ(grid.ncells, 6);
}

TEST_F(XmdfGridTest, InactiveCellsAndCoordinates) {
  XmdfGrid g = kThreeByTwo;
  g.coordsi = {10, 20, 40};
  g.types = {1, 0, 1, 1, 1, 1};
  read(g);
  // Only active cells are counted and numbered. With full cell 2 inactive, full cell 3 becomes
  // cell 2, whereas idact is indexed by the full number. Its column runs from 20 to 40, which puts
  // the centre at 30.
  EXPECT_EQ(grid.ncells, 5);
  EXPECT_EQ(grid.idact(2), 0);
  EXPECT_FLOAT_EQ(grid.x(2), 30.0f);  // full cell 3, the 20 m column
  EXPECT_FLOAT_EQ(grid.dx(2), 20.0f);
}

TEST_F(XmdfGridTest, FailuresNameFileAndDataset) {
  struct Case {
    XmdfGrid g;
    std::string depth_path;
    std::vector<std::string> want;
  };
  XmdfGrid five = kThreeByTwo;
  // Five types cannot fill the 3 x 2 = 6 cells that the coordinates describe.
  five.types = {1, 1, 1, 1, 1};
  XmdfGrid short_depths = kThreeByTwo;
  short_depths.depths = {1, 2, 3};
  XmdfGrid nan_depth = kThreeByTwo;
  // Index 4 counts from 0, so the message speaks of cell 5.
  nan_depth.depths[4] = std::nanf("");
  // The grid group is taken from the depth path: "Mesh/Depth" makes the reader look for "Mesh/",
  // although the cell types path still says "Grid".
  const Case cases[] = {
      {five, "Grid/Datasets/Depth", {"Grid structure is not understood by this code", "CellTypes: 5"}},
      {kThreeByTwo, "Grid/Datasets/Elevation", {"Could not open depth dataset:", "Grid/Datasets/Elevation"}},
      {short_depths, "Grid/Datasets/Depth", {"Could not read depth dataset:", "Grid/Datasets/Depth"}},
      {kThreeByTwo, "Mesh/Depth", {"Could not open grid group:", "Group: Mesh/"}},
      {nan_depth, "Grid/Datasets/Depth",
       {"Problem reading water depths", "Dataset: Grid/Datasets/Depth", "Depth of cell 5 is not a number: nan"}},
  };
  for (const Case& c : cases) {
    reset_grid();
    grid.settings.celltypes_path = "Grid/PROPERTIES/CellTypes";
    grid.settings.depth_path = c.depth_path;
    std::string text = fatal_text([&] { read(c.g); });
    EXPECT_NE(text.find("bay_grid.h5"), std::string::npos) << text;
    for (const std::string& w : c.want) EXPECT_NE(text.find(w), std::string::npos) << text;
  }
  reset_grid();
  // Only the group of the cell-types path counts; the property's name is always "CellTypes".
  grid.settings.celltypes_path = "Grid/CellTypes";
  grid.settings.depth_path = "Grid/Datasets/Depth";
  // The group is now "Grid" itself, but write_xmdf puts CellTypes in its PROPERTIES subgroup, so
  // none is found.
  std::string text = fatal_text([&] { read(kThreeByTwo); });
  EXPECT_NE(text.find("Could not read grid cell types:"), std::string::npos) << text;

  reset_grid();
  grid.settings.file = dir.file("none_grid.h5");
  // Called directly because read() would create the file first.
  text = fatal_text([] { grid_read_xmdf(); });
  EXPECT_NE(text.find("Could not open grid file:\n  Grid file: " + dir.file("none_grid.h5")), std::string::npos)
      << text;
}

TEST_F(XmdfGridTest, CoordinateDescription) {
  // units and wkt go into the file; the other members are the settings expected back.
  struct Case {
    int units;
    std::string wkt;
    int hproj, hzone, hdatum, hunits;
    std::string hlabel;
  };
  // Projection, zone and datum come from the names in the text, such as zone 18 from
  // "UTM_Zone_18N", while the unit comes from the units code: 0 is read back as 1, US ft. Without
  // a text everything is local, and without the group the label shortens to "Local, m".
  const Case cases[] = {
      {2,
       "PROJCS[\"UTM_Zone_18N\",GEOGCS[\"GCS_North_American_1983\",DATUM[\"D_North_American_1983\",SPHEROID[\"GRS_1980\"]]]]",
       1, 18, 1, 2, "\"NAD83, UTM, 18, m\""},
      {0,
       "PROJCS[\"NAD83_New_York_Long_Island_Zone\",GEOGCS[\"GCS\",DATUM[\"NAD83\",SPHEROID[\"GRS_1980\"]]]]",
       2, 3104, 1, 1, "\"NAD83, State Plane, 3104, US ft\""},
      {2, "", 22, 0, 2, 2, "\"Local, Local, , m\""},
      {-1, "", 22, 0, 2, 2, "\"Local, m\""},
  };
  for (const Case& c : cases) {
    reset_grid();
    grid.settings.celltypes_path = "Grid/PROPERTIES/CellTypes";
    grid.settings.file = dir.file("bay_grid.h5");
    XmdfGrid g = kThreeByTwo;
    g.wkt_units = c.units;
    g.wkt = c.wkt;
    write_xmdf(grid.settings.file, g);
    // Reads only the coordinate description, so no depth path is set after the reset.
    grid_read_coords();
    EXPECT_EQ(grid.settings.proj.hproj, c.hproj) << c.wkt;
    EXPECT_EQ(grid.settings.proj.hzone, c.hzone) << c.wkt;
    EXPECT_EQ(grid.settings.proj.hdatum, c.hdatum) << c.wkt;
    EXPECT_EQ(grid.settings.proj.hunits, c.hunits) << c.wkt;
    EXPECT_EQ(grid.settings.hproj_label, c.hlabel);
    // write_xmdf stores the same vertical codes each time, so this label depends only on whether
    // the group exists.
    EXPECT_EQ(grid.settings.vproj_label, c.units >= 0 ? "\"NAVD88, m\"" : "\"Local, m\"");
  }
}

// A zone number in the projection text too long for any zone stops naming the grid file and the
// text, instead of ending the program on an unexpected exception.
TEST_F(XmdfGridTest, OverlongZoneNumberIsBadInput) {
  reset_grid();
  grid.settings.celltypes_path = "Grid/PROPERTIES/CellTypes";
  grid.settings.file = dir.file("bay_grid.h5");
  XmdfGrid g = kThreeByTwo;
  g.wkt_units = 2;
  // Twenty nines exceed even an unsigned 64-bit integer, whose largest value is about 1.8e19.
  g.wkt = "PROJCS[\"UTM_Zone_99999999999999999999N\",GEOGCS[\"GCS\",DATUM[\"D_North_American_1983\",SPHEROID[\"GRS_1980\"]]]]";
  write_xmdf(grid.settings.file, g);
  const std::string text = fatal_text([] { grid_read_coords(); });
  EXPECT_NE(text.find("Invalid projection zone in grid file:"), std::string::npos) << text;
  // The digits are quoted as they stand in the text, since no number could hold them.
  EXPECT_NE(text.find("  Zone: 99999999999999999999"), std::string::npos) << text;
  EXPECT_NE(text.find("bay_grid.h5"), std::string::npos) << text;
}
