// Per-spectrum fields of the working grid and the geometry of a pass, run in-process on small
// decks so that the planes can be looked at: water level added to the depths, friction by depth,
// currents and wind in the working frame, cell types, reflection cells and blocked cells; and the
// kernels on hand-worked cases.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "common/diag.hpp"
#include "common/run_vars.hpp"
#include "wave/wave_celltype.hpp"
#include "wave/wave_deck.hpp"
#include "wave/wave_fields.hpp"
#include "wave/wave_main.hpp"
#include "wave/wave_vars.hpp"

namespace {
using namespace tav;
using tavtest::contains;
using tavtest::TempDir;
using wavetest::field_rows;
using wavetest::write_wave_deck;

class WaveFields : public wavetest::WaveHarness {
 protected:
  // Runs the deck of the folder as a wave-only run; returns the console.
  std::string run() {
    tavtest::Console con;
    wave_main(WaveCall{dir.folder(), "x.sim", 0, 0});
    return con.text();
  }
  // Runs one cycle as the first call of a coupled run without flow currents, which leaves the
  // planes of the pass in place (a wave-only run clears them for the read that ends the file).
  // Flow currents and water level start at zero: an earlier run leaves its set-up in the level.
  std::string one_cycle() {
    Array3<real>& f = wave_res.state.wave_flow_in;
    for (int j = 1; j <= f.size(2); ++j)
      for (int i = 1; i <= f.size(1); ++i) f(i, j, 3) = f(i, j, 4) = 0.0f;
    wave_grid.state.wave_eta.fill(0.0f);
    return call(1);
  }
};

TEST_F(WaveFields, WaterLevelFillsGapsAndAddsToTheDepths) {
  write_wave_deck(dir, {}, 2, 3, 5);
  dir.write("dep.in", "2 3 10\n 6 6\n 5 5\n 4 5\n");
  dir.write("eta.in", "surge\n1\n 0.7 0.7\n 999 0.2\n 0.5 999\n");
  run();
  const WaveGridVars::State& gr = wave_grid.state;
  // Column 1: 0.5, missing, 0.7 from J = 1 up: the gap takes the mean of its neighbours.
  EXPECT_FLOAT_EQ(gr.wave_dep_in(1, 2), 5.6f);
  EXPECT_FLOAT_EQ(gr.wave_dep_in(1, 1), 4.5f);
  // Column 2: row 1 as deep as row 2 takes its level in place of the missing one.
  EXPECT_FLOAT_EQ(gr.wave_dep_in(2, 1), 5.2f);
  EXPECT_FLOAT_EQ(gr.wave_dep_in(2, 3), 6.7f);
}

TEST_F(WaveFields, WaterLevelRecordsOfLaterCyclesReadTheDepthsAgain) {
  write_wave_deck(dir, {}, 2, 2, 5, 2);
  dir.write("dep.in", "2 2 10\n -30 5\n 5 5\n");
  dir.write("eta.in", "surge\n1\n 0 0\n 0 0\n2\n 0.3 0.3\n 0.3 0.3\n");
  run();
  const WaveGridVars::State& gr = wave_grid.state;
  EXPECT_FLOAT_EQ(gr.wave_dep_in(1, 2), -19.7f);  // land limited to 20 m above the water
  EXPECT_FLOAT_EQ(gr.wave_dep_in(2, 1), 5.3f);
}

TEST_F(WaveFields, StrongWavesSwitchFrictionToTheDepthLaw) {
  write_wave_deck(dir, {{"ibf", 1}, {"bf", 0.1}}, 6, 5, 8, 1);
  const std::string out = run();
  ASSERT_TRUE(contains(out, "Original 4*sqrt(E) :")) << out;
  EXPECT_GT(wave_spc.state.wave_hs_in, 0.5f);
  EXPECT_TRUE(contains(out, " Use friction coef= 0.1\n")) << out;
  EXPECT_EQ(wavetest::summary_values(out).at(wavetest::kIbf), 3);
  // f^2 / d^(1/3) = 0.01 / 8^(1/3) = 0.005 in 8 m of water.
  EXPECT_NEAR(wave_wgrid.work.wave_fric(3, 3), 0.005f, 1e-6f);
}

TEST_F(WaveFields, CurrentFileRecordsAndInfragravityFactor) {
  write_wave_deck(dir, {{"icur", 1}, {"igrav", 1}}, 4, 3, 5, 2);
  dir.write("current.in", "4 3\n1\n" + field_rows(4, 3, [](int, int) { return std::string("0.5 0"); }));
  const std::string out = run();
  EXPECT_TRUE(contains(out, " Current Index = 1\n")) << out;
  EXPECT_EQ(wave.settings.icur, 3);  // the file ended after its last record
  EXPECT_EQ(wavetest::summary_values(out).at(wavetest::kIcur), 3);
  EXPECT_FLOAT_EQ(wave_wgrid.work.wave_node_u(2, 2), 0.6f);  // 0.5 m/s raised by a fifth
}

TEST_F(WaveFields, ShorelineReflectionCells) {
  struct Case {
    const char* opt;
    std::string land;  // depth file with the land row or column
    const char* line;
    int count;
  };
  auto grid = [](bool row) {
    return "6 5 10\n" + field_rows(6, 5, [row](int i, int j) {
             return (row ? j == 5 : i == 6) ? std::string("-1") : std::string("5");
           });
  };
  for (const Case& c : {Case{"iark", grid(true), " Total forward reflection cells  = 4\n", 4},
                        Case{"iarkr", grid(false), " Total backward reflection cells = 5\n", 5}}) {
    SetUp();
    write_wave_deck(dir, {{c.opt, 1}});
    dir.write("dep.in", c.land);
    const std::string out = one_cycle();
    EXPECT_TRUE(contains(out, c.line)) << out;
    const WaveGridVars::Work& grw = wave_grid.work;
    const WaveWorkGridVars::Work& wg = wave_wgrid.work;
    if (std::string(c.opt) == "iark") {
      ASSERT_EQ(grw.wave_nfref, 4);
      for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(grw.wave_fref_ij(2, k), 4);
        EXPECT_EQ(wg.wave_celltype(grw.wave_fref_ij(1, k), 4), 5);
        EXPECT_EQ(grw.wave_fref_ang(k), 0.0f);
        EXPECT_EQ(grw.wave_fref_rc(k), 0.5f);
      }
    } else {
      ASSERT_EQ(grw.wave_nbref, 5);
      for (int k = 1; k <= 5; ++k) EXPECT_EQ(grw.wave_bref_ij(1, k), 5);
    }
  }
}

TEST_F(WaveFields, ReflectionCoefficientsFollowTheTurnedGrid) {
  // Wind from the side over a calm boundary turns the grid (imod 1): the land column I = 1 of the
  // input grid becomes the last working row, and the reflection cells lie on input column I = 2.
  write_wave_deck(dir, {{"iprp", 0}, {"iark", 2}});
  dir.write("spec.in", "3 5\n 0.05 0.1 0.15\n1 8.0 90.0 0.1 0.0\n" + field_rows(5, 3, [](int, int) { return std::string("0"); }));
  dir.write("dep.in", "6 5 10\n" + field_rows(6, 5, [](int i, int) { return std::string(i == 1 ? "-1" : "5"); }));
  dir.write("forward.dat", "6 5 10\n" + field_rows(6, 5, [](int i, int) { return std::string(i == 2 ? "0.9" : "0.2"); }));
  const std::string out = one_cycle();
  ASSERT_EQ(wave.state.imod, 1) << out;
  const WaveGridVars::Work& grw = wave_grid.work;
  ASSERT_EQ(grw.wave_nfref, 3) << out;
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(grw.wave_fref_ij(2, k), 5);
    EXPECT_FLOAT_EQ(grw.wave_fref_rc(k), 0.9f);
  }
}

TEST_F(WaveFields, BlockedCellsAreDryAndTyped) {
  write_wave_deck(dir, {});
  dir.write("block.dat", "2\n3 3\n1 2\n");
  const std::string out = one_cycle();
  EXPECT_TRUE(contains(out, "  *** block.dat FILE FOUND ***\n      Read block cell file\n")) << out;
  const WaveWorkGridVars::Work& wg = wave_wgrid.work;
  EXPECT_EQ(wg.wave_celltype(3, 3), -1);
  EXPECT_EQ(wg.wave_depw(3, 3), 0.0f);
  EXPECT_EQ(wg.wave_celltype(1, 2), -1);
  EXPECT_GT(wg.wave_depw(1, 2), 1.0f);  // the seaward column keeps its depth
  EXPECT_EQ(wg.wave_celltype(3, 4), 2);  // reopened beside the block instead of type 4
  EXPECT_EQ(wg.wave_celltype(3, 2), 2);  // and instead of type 5
}

TEST_F(WaveFields, MoundCrestAboveTheWater) {
  struct Case {
    const char* structs;
    real depth;
  };
  // The set-up marks the crest 0.01 m deep (dry), or leaves a run-up crest at -0.5 m; the march
  // then gives a crest marked dry the depth of the waves H of the column before that run over
  // it: 0.89 H + (water over the crest).
  for (const Case& c : {Case{"1\n3 3 4 0.5\n", 0.01f}, Case{"2\n3 3 4 0.5\n3 3 2 -1\n", -0.5f}}) {
    SetUp();
    write_wave_deck(dir, {});
    dir.write("struct.dat", c.structs);
    one_cycle();
    if (wave_grid.work.wave_runup_n == 0) {
      const real h = wave_res.state.wave_hs_fwd(2, 3);
      const real over = c.depth == 0.01f ? 0.89f * h - 0.5f : c.depth + 0.5f * h;
      EXPECT_NEAR(wave_wgrid.work.wave_depw(3, 3), over, 1e-5f) << c.structs;
    } else {
      // A crest that is also a run-up cell: the run-up's smoothing of the column ahead may wet
      // it after the mound step, so the run-up list entry is checked.
      EXPECT_EQ(wave_grid.work.wave_runup_n, 1);
      EXPECT_EQ(wave_grid.work.wave_runup_list(1, 1), 3.0f);
      EXPECT_EQ(wave_grid.work.wave_runup_list(2, 1), 3.0f);
    }
    EXPECT_FLOAT_EQ(wave_grid.work.wave_mound_zc(1), -0.5f);
    EXPECT_EQ(wave_wgrid.work.wave_struct_col1, 2);
  }
}

TEST_F(WaveFields, UniformDeepChannelIsRegularThroughout) {
  write_wave_deck(dir, {}, 6, 5, 8);
  one_cycle();
  const WaveWorkGridVars::Work& wg = wave_wgrid.work;
  EXPECT_EQ(wg.wave_first_irr, 6);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(wg.wave_diffr_col(i), 0);
    EXPECT_EQ(wg.wave_col_flag2(i), 0);
  }
  EXPECT_FLOAT_EQ(wg.wave_col_dmin(1), 8.0f);
  EXPECT_FLOAT_EQ(wg.wave_node_h(7, 6), 8.0f);
}

// --- Kernels -------------------------------------------------------------------------------------

TEST(WaveFieldKernels, CellTypesFromDryNeighbours) {
  struct Case {
    std::vector<std::pair<int, int>> dry;  // dry cells around the centre cell (3, 3)
    int type;
  };
  const std::vector<Case> cases{
      {{}, 1},         {{{3, 2}}, 4},          {{{3, 4}}, 5},          {{{3, 2}, {3, 4}}, 5},
      {{{2, 3}}, 8},   {{{2, 3}, {3, 2}}, 6},  {{{2, 3}, {3, 4}}, 7},
  };
  for (const Case& c : cases) {
    Array2<real> d(5, 5);
    Array2<int> t(5, 5);
    d.fill(4.0f);
    for (auto [i, j] : c.dry) d(i, j) = -1.0f;
    wave_cell_types(5, 5, d, t);
    EXPECT_EQ(t(3, 3), c.type);
    EXPECT_EQ(t(4, 1), 2);
  }
  Array2<real> d(3, 3);
  Array2<int> t(3, 3);
  d.fill(4.0f);
  d(1, 1) = 0.0f;
  wave_cell_types(3, 3, d, t);
  EXPECT_EQ(t(1, 1), 0);
  EXPECT_EQ(t(2, 1), 9);  // a lateral wet cell after a dry one
}

TEST(WaveFieldKernels, NodeValuesAverageTheirCells) {
  Array2<real> c(2, 2), node(3, 3);
  c(1, 1) = 1;
  c(2, 1) = 2;
  c(1, 2) = 3;
  c(2, 2) = 4;
  wave_node_values(2, 2, 0.01f, c, node);
  EXPECT_FLOAT_EQ(node(1, 1), 1.0f);  // corners copy their cell
  EXPECT_FLOAT_EQ(node(3, 3), 4.0f);
  EXPECT_FLOAT_EQ(node(2, 1), 1.5f);  // edge nodes the mean of two cells
  EXPECT_FLOAT_EQ(node(1, 2), 2.0f);
  EXPECT_FLOAT_EQ(node(2, 2), 2.5f);  // interior nodes the mean of four
  c.fill(-1.0f);
  wave_node_values(2, 2, 0.01f, c, node);
  EXPECT_FLOAT_EQ(node(2, 2), 0.01f);
  EXPECT_FLOAT_EQ(node(2, 1), -1.0f);  // lateral rows keep the mean
}

TEST(WaveFieldKernels, DepthCleanup) {
  Array2<real> d(4, 4);
  d.fill(3.0f);
  d(1, 2) = -1.0f;   // first column made wet
  d(4, 2) = -0.5f;   // single gap of the last column closed
  d(2, 3) = 0.005f;  // thin water dry
  d(3, 2) = 2.0f;
  d(3, 1) = -1.0f;
  d(3, 3) = -1.0f;   // (3, 2) isolated between dry cells along J
  wave_depth_cleanup(4, 4, d);
  EXPECT_FLOAT_EQ(d(1, 2), 0.01f);
  EXPECT_FLOAT_EQ(d(4, 2), 3.0f);
  EXPECT_FLOAT_EQ(d(2, 3), 0.0f);
  EXPECT_FLOAT_EQ(d(3, 2), 0.0f);
}

TEST(WaveFieldKernels, FrictionLimitsAndWindStatistics) {
  Array2<real> d(2, 1), f(2, 1), wx(2, 1), wy(2, 1);
  d(1, 1) = 8.0f;
  d(2, 1) = 0.1f;
  f.fill(0.1f);
  EXPECT_FLOAT_EQ(wave_fric_limits(2, 1, true, d, f), 0.01f / std::cbrt(0.3f));
  EXPECT_FLOAT_EQ(f(1, 1), 0.005f);
  f.fill(0.0f);
  EXPECT_FLOAT_EQ(wave_fric_limits(2, 1, false, d, f), 0.001f);
  wx(1, 1) = 3;
  wy(1, 1) = 4;
  wx(2, 1) = 0;
  wy(2, 1) = -6;
  real mean = 0, wmax = 0, dir = 0;
  wave_wind_stats(2, 1, wx, wy, mean, wmax, dir);
  EXPECT_FLOAT_EQ(mean, 11.0f / 4.0f);
  EXPECT_FLOAT_EQ(wmax, 6.0f);
  EXPECT_NEAR(dir, -90.0f, 1e-3f);
}

TEST(WaveFieldKernels, CellMapRoundTripsAndTurnsVectors) {
  for (int m = 0; m < 4; ++m) {
    const WaveCellMap map{m, 4, 3};
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 4; ++i) {
        int iw = 0, jw = 0, i2 = 0, j2 = 0;
        map.work(i, j, iw, jw);
        map.input(iw, jw, i2, j2);
        EXPECT_EQ(i2, i);
        EXPECT_EQ(j2, j);
      }
  }
  real u = 1, v = 0;
  WaveCellMap{1, 4, 3}.turn(u, v);
  EXPECT_EQ(u, 0.0f);
  EXPECT_EQ(v, -1.0f);
}

}  // namespace
