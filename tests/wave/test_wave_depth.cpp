// The depth grid: header kinds of cell size, row order, clamps and the depth scalars.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wave/wave_depth.hpp"
#include "wave/wave_fixture.hpp"
#include "wave/wave_opts.hpp"
#include "wave/wave_vars.hpp"

namespace {
using namespace tav;
using tavtest::TempDir;
using wavetest::contains;

// Feeds a small depth file to the two readers in the order the file is laid out. The depth rows
// come first, then any cell sizes behind them, read from the same open file.
class WaveDepth : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    tav::run.run_mode = tav::kRunWaveOnly;  // the wave model on its own
  }
  void TearDown() override { tavtest::reset_modules(); }
  // Returns only the console text of the two readers, since the capture starts after the file is
  // opened.
  std::string read(const std::string& text, int iwet = 0) {
    // The reset comes first, so that a test can read several files in turn and the wet rule set
    // next is not wiped.
    SetUp();
    wave.settings.wave_iwet = iwet;
    wave_name_options();
    dir.write("dep.in", text);
    wave.work.dep_file.open(dir.file("dep.in"));
    tavtest::Console con;
    wave_read_depth_rows();
    wave_read_cell_sizes();
    return con.text();
  }
  TempDir dir;
};

TEST_F(WaveDepth, CellSizesByTheFourthHeaderValue) {
  struct Case {
    std::string text;
    // Expected widths of columns 1 and 3, heights of rows 1 and 2, and the summed column widths: 4
    // + 5 + 6 = 15 for the variable grid, 3 x 10 = 30 for the others.
    float dx1, dx3, dy1, dy2, len_i;
    std::string message;
  };
  // A fourth value of 999 announces size lists after the depths; a short or unreadable list drops
  // both, and every cell falls back to the 10 of the header.
  const std::vector<Case> cases{
      {"3 2 10\n 1 1 1\n 2 2 2\n", 10, 10, 10, 10, 30, ""},
      {"3 2 10 5\n 1 1 1\n 2 2 2\n", 10, 10, 5, 5, 30, "\n Constant dx= 10\n Constant dy= 5\n"},
      {"3 2 10 999\n 1 1 1\n 2 2 2\n 4 5 6\n 7 8\n", 4, 6, 7, 8, 15, " *** Variable dx and dy arrays ***\n"},
      {"3 2 10 999\n 1 1 1\n 2 2 2\n 4 5 6\n 7 x\n", 10, 10, 10, 10, 30,
       " *** Incomplete dx dy arrays ***\n   So switch to square cell grid\n"},
      {"3 2 10 999\n 1 1 1\n 2 2 2\n 4 5\n", 10, 10, 10, 10, 30, " *** Incomplete dx dy arrays ***\n"},
  };
  for (const Case& c : cases) {
    std::string out = read(c.text);
    const WaveGridVars::State& gr = wave_grid.state;
    EXPECT_EQ(gr.wave_dx(1), c.dx1) << c.text;
    EXPECT_EQ(gr.wave_dx(3), c.dx3) << c.text;
    EXPECT_EQ(gr.wave_dy(1), c.dy1) << c.text;
    EXPECT_EQ(gr.wave_dy(2), c.dy2) << c.text;
    EXPECT_EQ(gr.wave_len_i, c.len_i) << c.text;
    if (c.message.empty()) {
      EXPECT_FALSE(contains(out, "dx")) << out;
    } else {
      EXPECT_TRUE(contains(out, c.message)) << c.text << "\n" << out;
    }
    // The first row of the file is the row J = nj.
    EXPECT_EQ(gr.wave_dep_in(2, 1), 2.0f) << c.text;
    EXPECT_EQ(gr.wave_dep_in(2, 2), 1.0f) << c.text;
  }
}

TEST_F(WaveDepth, ClampsAndDepthScalars) {
  read("3 2 10\n 12 -50 30\n 12 0.005 2\n");
  const WaveGridVars::State& gr = wave_grid.state;
  const WaveResVars::State& rs = wave_res.state;
  EXPECT_EQ(gr.wave_dep_in(2, 2), -20.0f);
  EXPECT_EQ(gr.wave_dep_in(2, 1), 0.005f);
  // The 12 stands in both rows of column 1; the deepest cell, 30, goes to wave_depmax instead.
  EXPECT_EQ(gr.wave_hmax, 12.0f);
  // 0.78 x 12 = 9.36.
  EXPECT_NEAR(gr.wave_hb1, 9.36f, 1e-5f);
  EXPECT_EQ(gr.wave_depmax, 30.0f);
  EXPECT_EQ(gr.wave_depmin, -20.0f);
  EXPECT_EQ(gr.wave_hdry, 0.05f);
  EXPECT_EQ(rs.wave_flow_in(3, 2, 1), 30.0f);
  read("3 2 10\n 2 -50 3\n 2 0.005 2\n", 1);
  EXPECT_EQ(wave_grid.state.wave_dep_in(2, 1), -10.0f);  // thin water is land under the wet rule
  EXPECT_EQ(wave_grid.state.wave_hdry, 0.001f);
}

TEST_F(WaveDepth, LargestGridFitsTheStorage) {
  std::string row(2500 * 2, ' ');
  // A 5 at every odd position gives 2500 values separated by blanks on one line of 5000
  // characters.
  for (std::size_t k = 1; k < row.size(); k += 2) row[k] = '5';
  std::string text = "2500 2 10\n" + row + "\n" + row + "\n";
  read(text);
  EXPECT_EQ(wave_grid.state.ni, 2500);
  EXPECT_EQ(wave_grid.state.wave_dep_in(2500, 2), 5.0f);
}

}  // namespace
