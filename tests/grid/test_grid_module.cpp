// The grid module end to end: cards from a card file, the reader chosen by grid_read,
// grid_init, the output prefix and the summary with the text echo of the grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/grid_cart_file.hpp"
#include "grid/grid_fixture.hpp"
#include "grid/grid_init.hpp"
#include "grid/grid_print.hpp"
#include "grid/grid_vars.hpp"
#include "common/out_vars.hpp"

using namespace tav;
using gridtest::cart_text;
using gridtest::GridTest;
using gridtest::tel_text;

namespace {

class GridModule : public GridTest {
 protected:
  // Set-up order of a flow run: cards, reader, grid_init, output set-up, summary.
  std::vector<std::string> setup_and_print(const std::string& cards) {
    CardFile cf;
    auto found = offer_cards(cf, cards);
    for (bool f : found) EXPECT_TRUE(f);
    grid_read();
    grid_init();
    out_file_names();
    std::size_t before = con.text().size();
    grid_print();
    return tavtest::split_lines(con.text().substr(before));
  }
  static std::string label(const std::string& s, std::size_t w) { return s + std::string(w - s.size(), ' '); }
};

}  // namespace

TEST_F(GridModule, CartesianGridSummaryAndEcho) {
  dir.write("bay_grid.cart", cart_text(3, 2, 10, 10, {1, 2, 3, 4, 5, 6}));
  auto lines = setup_and_print(
      "GRID_FILE bay_grid.cart\n"
      "GRID_ANGLE 30\n"
      "AVERAGE_LATITUDE 35.25\n"
      "OUTPUT_ASCII_INPUT ON\n");
  // The grid file's own angle (0) was read after the card; the card file gives the origin.
  const std::vector<std::string> want{
      "",
      "Grid",
      label("  Grid File:", 31) + " bay_grid.cart",
      "  Depth Dataset:",
      label("  Orientation:", 31) + " 360.000 deg",
      label("  x-Origin:", 31) + "        0.000 m",
      label("  y-Origin:", 31) + "        0.000 m",
      label("  Average Latitude:", 31) + " 35.25 deg",
      label("  Total cells:", 31) + "     16",
      label("  Active cells:", 31) + "      6",
      "  Telescoping:                  OFF",
      "  Horizontal Projection",
      label("    Coordinate System:", 32) + "LOCAL",
      label("    Units:", 32) + "METERS",
      "Writing ASCII grid file",
  };
  EXPECT_EQ(lines, want);
  // The same block reached the log.
  EXPECT_NE(log().find(label("  Total cells:", 31) + "     16\n"), std::string::npos);

  // The echo reads back to the same cells and geometry.
  const std::string echo = dir.folder() + "case_grid.cart";
  ASSERT_FALSE(tavtest::read_file(echo).empty());
  Array1<real> area = grid.areap, xs = grid.x;
  int nd = grid.ncellsD;
  reset_grid();
  grid.settings.file = echo;
  grid_read_ascii();
  grid_init();
  ASSERT_EQ(grid.ncellsD, nd);
  for (int i = 1; i <= nd; ++i) {
    EXPECT_EQ(grid.areap(i), area(i));
    EXPECT_EQ(grid.x(i), xs(i));
  }
}

TEST_F(GridModule, RotatedGridReportsStoredOrientation) {
  dir.write("bay_grid.cart", cart_text(3, 2, 10, 10, {1, 2, 3, 4, 5, 6}, {}, 30.0));
  auto lines = setup_and_print(
      "GRID_FILE bay_grid.cart\n"
      "HORIZ_PROJ_BEGIN\nDATUM NAD83\nSYSTEM STATE_PLANE\nZONE 1801\nUNITS METERS\nHORIZ_PROJ_END\n");
  ASSERT_GE(lines.size(), 14u);
  EXPECT_EQ(lines[4], label("  Orientation:", 31) + " 330.000 deg");
  EXPECT_EQ(lines[12], label("    Coordinate System:", 32) + "STATE_PLANE");
  EXPECT_EQ(lines[13], label("    Datum:", 32) + "NAD83");
  EXPECT_EQ(lines[14], label("    Zone:", 32) + "1801");
  EXPECT_EQ(lines[15], label("    Units:", 32) + "METERS");
  EXPECT_EQ(lines.size(), 16u);  // no text echo without OUTPUT_ASCII_INPUT
}

TEST_F(GridModule, TelescopingSummary) {
  dir.write("case.tel", tel_text({{0, 0, 20, 20, {0, 0, 2, 3, 0, 0, 4, 0}, 1.0},
                                  {15, 5, 10, 10, {0, 0, 0, 0, 3, 0, 1, 0}, 1.0},
                                  {15, -5, 10, 10, {2, 0, 0, 0, 0, 0, 1, 0}, 1.0},
                                  {-20, 0, 20, 20, {0, 0, 1, 0, 0, 0, 0, 0}, 1.0}}));
  auto lines = setup_and_print("HORIZ_PROJ_BEGIN\nSYSTEM UTM\nZONE 0\nEND\nOUTPUT_ASCII_INPUT ON\n");
  EXPECT_EQ(grid.settings.type, 1);
  const std::vector<std::string> tail{
      label("  Total cells:", 31) + "     13",
      label("  Active cells:", 31) + "      4",
      "  Telescoping:                  ON",
      label("  Regular cells:", 30) + "      1",
      label("  Joint cells:", 30) + "      3",
      "  Horizontal Projection",
      label("    Coordinate System:", 32) + "UTM",
      label("    Datum:", 32) + "LOCAL",
      label("    Zone:", 32) + "   0",
      label("    Units:", 32) + "METERS",
      "Writing ASCII grid file",
  };
  ASSERT_GE(lines.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(tail.size()), lines.end()), tail);
  // The text format has no place for refined cells: nothing is written.
  EXPECT_TRUE(tavtest::read_file(dir.folder() + "case_grid.cart").empty());
}

TEST_F(GridModule, UnknownGridFileTypeStops) {
  std::string text = fatal_text([&] {
    CardFile cf;
    offer_cards(cf, "GRID_FILE bay.grd\n");
    grid_read();
  });
  EXPECT_NE(text.find("Unsupported grid file type:\n" + dir.folder() + "bay.grd"), std::string::npos) << text;
}
