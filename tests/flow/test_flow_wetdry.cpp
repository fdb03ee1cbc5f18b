#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/array.hpp"
#include "boundary/bnd_vars.hpp"
#include "flow/flow_test_grid.hpp"
#include "flow/flow_vars.hpp"
#include "flow/flow_wetdry.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/solver_settings.hpp"
#include "common/run_vars.hpp"
#include "structures/struct_init.hpp"
#include "structures/struct_vars.hpp"
#include "support/module_reset.hpp"

using namespace tav;
using flowtest::make_grid;

namespace {

using Ids = std::vector<std::vector<int>>;

// Fresh settings and arrays on the current grid: water level 0 everywhere.
void fresh_flow() {
  tavtest::reset_module("run");
  tavtest::reset_module("flow");
  flow_alloc();
}

// Water depth d [m] in a cell: the bed goes to -d under a level of 0.
void set_depth(int c, float d) { grid.state.zb(c) = -d; }

// Wet flags of the drawn cells as text, '1' wet, '0' dry, '#' land.
std::vector<std::string> wet_map(const Ids& id) {
  std::vector<std::string> out;
  for (const auto& row : id) {
    std::string s;
    for (int c : row) s += c == 0 ? '#' : (flow.state.iwet(c) == 1 ? '1' : '0');
    out.push_back(s);
  }
  return out;
}

class WetDry : public ::testing::Test {
 protected:
  void SetUp() override { tavtest::reset_modules(); }
};

}  // namespace

// A cell as deep as the drying depth is wet; a dry cell holds the water above its bed, none
// when its level lies below the bed: no film of hmin is made up for it.
TEST_F(WetDry, DepthAtDryingDepthIsWetAndDryCellsHoldTheirWater) {
  Ids id = make_grid({"...", "...", "..."});
  fresh_flow();
  flow.settings.narrow = true;
  flow.settings.ponding = true;
  const int a = id[1][1], b = id[0][0], c = id[0][1], d = id[2][2];
  set_depth(a, 0.05f);  // exactly the drying depth
  set_depth(b, 0.04f);  // dry, above hmin 0.03
  set_depth(c, 0.01f);  // dry, below hmin
  set_depth(d, -0.5f);  // bed above the water level
  flow.settings.hmin = 0.03f;
  flow_wetdry({});
  EXPECT_EQ(flow.state.iwet(a), 1);
  EXPECT_EQ(flow.state.h(a), 0.05f);
  EXPECT_EQ(flow.state.iwet(b), 0);
  EXPECT_FLOAT_EQ(flow.state.h(b), 0.04f);
  EXPECT_EQ(flow.state.iwet(c), 0);
  EXPECT_FLOAT_EQ(flow.state.h(c), 0.01f);
  EXPECT_EQ(flow.state.iwet(d), 0);
  EXPECT_EQ(flow.state.h(d), 0.0f);
  // The depth of a wet cell is level minus bed.
  flow.state.p(a) = 0.5f * flow.settings.grav;
  flow_wetdry({});
  EXPECT_NEAR(flow.state.h(a), 0.55f, 1e-6);
}

// A cell dry at the previous level keeps the water it holds: its level (which follows its wet
// neighbours) decides only whether it wets; wetted, its level drops to its own water, and dry,
// it keeps both.
TEST_F(WetDry, CellDryBeforeKeepsItsWaterAndWetsWithIt) {
  Ids id = make_grid({"...", "...", "..."});
  fresh_flow();
  flow.settings.narrow = true;
  flow.settings.ponding = true;
  const real g = flow.settings.grav;
  for (int c = 1; c <= grid.ncellsD; ++c) set_depth(c, 1.0f);
  const int wets = id[1][2], stays = id[0][2];
  set_depth(wets, 0.5f);   // level 0 stands 0.5 m above its bed
  set_depth(stays, 0.01f);  // level 0 stands 0.01 m above its bed
  for (int c : {wets, stays}) {
    flow.state.iwet1(c) = 0;
    flow.state.h(c) = 0.002f;  // the water it holds [m]
  }
  flow_wetdry({});
  EXPECT_EQ(flow.state.iwet(wets), 1);
  EXPECT_FLOAT_EQ(flow.state.h(wets), 0.002f);
  EXPECT_NEAR(flow.state.p(wets), g * (-0.5f + 0.002f), 1e-5);
  EXPECT_EQ(flow.state.iwet(stays), 0);
  EXPECT_FLOAT_EQ(flow.state.h(stays), 0.002f);
  EXPECT_EQ(flow.state.p(stays), 0.0f);
}

// A wet cell whose own water fell below the drying depth stays wet, with that water, while a wet
// neighbour's level stands the drying depth (0.05 m) or more above its bed: water runs in from
// there, as it would wet the cell were it dry. Neighbours at 0.04 m: the cell 0.02 m below that
// level (bed -0.02) stays wet; the cell whose bed is at 0 holds no water and dries.
TEST_F(WetDry, WetCellBelowTheDryingDepthStaysWetWhileItsNeighboursWouldWetIt) {
  Ids id = make_grid({"...", "...", "..."});
  fresh_flow();
  flow.settings.narrow = true;
  flow.settings.ponding = true;
  const real g = flow.settings.grav;
  for (int c = 1; c <= grid.ncellsD; ++c) {
    set_depth(c, 1.0f);
    flow.state.p(c) = 0.04f * g;
  }
  const int fills = id[1][0], dries = id[1][2];
  set_depth(fills, 0.02f);
  set_depth(dries, 0.0f);
  flow.state.p(fills) = 0.0f;  // its own level: 0.02 m of water
  flow.state.p(dries) = 0.0f;  // no water
  flow_wetdry({});
  EXPECT_EQ(flow.state.iwet(fills), 1);
  EXPECT_FLOAT_EQ(flow.state.h(fills), 0.02f);
  EXPECT_EQ(flow.state.p(fills), 0.0f);
  EXPECT_EQ(flow.state.iwet(dries), 0);
  // Once the neighbours' level falls below 0.03 m (the cell's bed plus the drying depth) the
  // cell dries too.
  for (int c = 1; c <= grid.ncellsD; ++c)
    if (c != fills && c != dries) flow.state.p(c) = 0.029f * g;
  flow_wetdry({});
  EXPECT_EQ(flow.state.iwet(fills), 0);
  EXPECT_FLOAT_EQ(flow.state.h(fills), 0.02f);
}

// One-cell-wide channels with narrow channels off and on; water 1 m deep unless stated, an open
// boundary along the north side of the basin.
TEST_F(WetDry, NarrowChannelRules) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    std::vector<std::pair<int, int>> shallow;  // (row, column) of cells 0.2 m deep
    bool narrow;
    bool open_south;  // a second open boundary along the south row
    std::vector<std::string> want;
  };
  const std::vector<std::string> dead_end = {"...", "...", "#.#", "#.#", "#.#"};
  const std::vector<std::string> link = {"...", "...", "#.#", "#.#", "...", "..."};
  const Case cases[] = {
      {"dead-end channel dries from its end", dead_end, {}, false, false, {"111", "111", "#0#", "#0#", "#0#"}},
      {"dead-end channel stays with narrow channels", dead_end, {}, true, false, {"111", "111", "#1#", "#1#", "#1#"}},
      {"deep link between basins stays", link, {}, false, true, {"111", "111", "#1#", "#1#", "111", "111"}},
      {"one shallow cell dries the whole link",
       link,
       {{2, 1}},
       false,
       true,
       {"111", "111", "#0#", "#0#", "111", "111"}},
      {"shallow link stays with narrow channels",
       link,
       {{2, 1}},
       true,
       true,
       {"111", "111", "#1#", "#1#", "111", "111"}},
      {"without its own boundary the far basin dries with the link",
       link,
       {{2, 1}},
       false,
       false,
       {"111", "111", "#0#", "#0#", "000", "000"}},
  };
  for (const Case& c : cases) {
    Ids id = make_grid(c.rows);
    fresh_flow();
    for (int cell = 1; cell <= grid.ncells; ++cell) set_depth(cell, 1.0f);
    for (auto [r, col] : c.shallow) set_depth(id[r][col], 0.2f);
    std::vector<int> north;
    for (int col = 0; col < static_cast<int>(c.rows[0].size()); ++col) north.push_back(id[0][col]);
    flowtest::add_cell_string(north, 1);
    if (c.open_south) {
      std::vector<int> south;
      for (int col = 0; col < static_cast<int>(c.rows.back().size()); ++col) south.push_back(id.back()[col]);
      flowtest::add_cell_string(south, 3);
    }
    flowtest::close_all_boundaries();
    flow.settings.narrow = c.narrow;
    flow_wetdry({});
    EXPECT_EQ(wet_map(id), c.want) << c.what;
  }
}

TEST_F(WetDry, TwoCellWideStrips) {
  // Along x: rows 2 and 3 between land rows, open at the west end; 0.08 m deep (below the
  // two-cell depth 0.1 m and the one-cell depth 0.25 m). The northern cells fall to the two-cell
  // test, their southern partners then to the one-cell rule.
  {
    Ids id = make_grid({"#####", ".....", ".....", "#####"});
    fresh_flow();
    for (int c = 1; c <= grid.ncells; ++c) set_depth(c, 0.08f);
    flowtest::add_cell_string({id[1][0], id[2][0]}, 4);
    flowtest::close_all_boundaries();
    flow_wetdry({});
    EXPECT_EQ(wet_map(id), (std::vector<std::string>{"#####", "00000", "00000", "#####"}));
  }
  // The same strip 0.15 m deep: above the two-cell depth, below the one-cell depth; it has wet
  // cells on both sides in both directions, so it stays.
  {
    Ids id = make_grid({"#####", ".....", ".....", "#####"});
    fresh_flow();
    for (int c = 1; c <= grid.ncells; ++c) set_depth(c, 0.15f);
    flowtest::add_cell_string({id[1][0], id[2][0]}, 4);
    flowtest::close_all_boundaries();
    flow_wetdry({});
    EXPECT_EQ(wet_map(id), (std::vector<std::string>{"#####", "11111", "11111", "#####"}));
  }
  // Along y, 0.08 m deep: both cells of each pair are tested directly.
  {
    Ids id = make_grid({"#..#", "#..#", "#..#", "#..#"});
    fresh_flow();
    for (int c = 1; c <= grid.ncells; ++c) set_depth(c, 0.08f);
    flowtest::add_cell_string({id[0][1], id[0][2]}, 1);
    flowtest::close_all_boundaries();
    flow_wetdry({});
    EXPECT_EQ(wet_map(id), (std::vector<std::string>{"#00#", "#00#", "#00#", "#00#"}));
  }
}

TEST_F(WetDry, PondWithoutBoundaryDriesUnlessPondingAllowed) {
  // A basin open to the west and a pond behind a land bar.
  const std::vector<std::string> rows = {"...#...", "...#...", "...#..."};
  for (bool ponding : {false, true}) {
    Ids id = make_grid(rows);
    fresh_flow();
    for (int c = 1; c <= grid.ncells; ++c) set_depth(c, 1.0f);
    flowtest::add_cell_string({id[0][0], id[1][0], id[2][0]}, 4);
    flowtest::close_all_boundaries();
    flow.settings.ponding = ponding;
    flow_wetdry({});
    const std::string pond = ponding ? "111" : "000";
    EXPECT_EQ(wet_map(id), (std::vector<std::string>{"111#" + pond, "111#" + pond, "111#" + pond}))
        << "ponding " << ponding;
    // The open boundary's ghost cells stay wet, the closed ones are dry.
    for (int j = 1; j <= bnd.ncell; ++j) EXPECT_EQ(flow.state.iwet(grid.cell2cell(bnd.kface(j), bnd.icell(j))), 0);
    const BndCellStringRec& s = bnd.cellstring(1);
    for (int j = 1; j <= s.ncells; ++j) EXPECT_EQ(flow.state.iwet(grid.cell2cell(s.faces(j), s.cells(j))), 1);
  }
}

TEST_F(WetDry, StructureJoinsThePondToTheBasin) {
  // A culvert cell in the bar links the pond to the open basin.
  Ids id = make_grid({"...#...", ".......", "...#..."});
  fresh_flow();
  for (int c = 1; c <= grid.ncells; ++c) set_depth(c, 1.0f);
  const int culvert = id[1][3];
  set_depth(culvert, -1.0f);  // the culvert cell itself lies dry
  flowtest::add_cell_string({id[0][0], id[1][0], id[2][0]}, 4);
  flowtest::close_all_boundaries();
  flow_wetdry({});
  EXPECT_EQ(wet_map(id), (std::vector<std::string>{"111#000", "1110000", "111#000"}));

  // The culvert joins the cells on either side of the bar.
  structs.culv.n = 1;
  structs.culv.cells = Array2<int>(1, 2);
  structs.culv.cells(1, 1) = id[1][2];
  structs.culv.cells(1, 2) = id[1][4];
  flow_wetdry({});
  EXPECT_EQ(wet_map(id), (std::vector<std::string>{"111#111", "1110111", "111#111"}));

  // A gate of blocked cells in the same place dries its cell even under water.
  set_depth(culvert, 1.0f);
  StructLineRec& g = structs.gate;
  g.n = 1;
  g.cell_start = Array1<int>(0, 1);
  g.cell_start(1) = 1;
  g.cells = Array1<int>(1);
  g.cells(1) = culvert;
  g.open = Array1<int>(1);
  g.meth = Array1<StructMethod>(1);
  g.meth(1) = StructMethod::kFaceDischarge;
  g.orient = g.orient_back = Array1<int>(1);
  g.op_type = Array1<GateOperation>(1);
  g.op_type(1) = GateOperation::kAlwaysOpen;
  g.ctrl_start = Array1<int>(0, 1);
  StepHooks gates;  // the structure hook of the step record, as the set-up gives it
  gates.struct_gates = struct_step_hooks().gates;
  flow_wetdry(gates);
  EXPECT_EQ(flow.state.iwet(culvert), 0);
}

TEST_F(WetDry, StartingStateWithoutOpenBoundaryTurnsPondingOn) {
  Ids id = make_grid({"...", "...", "..."});
  fresh_flow();
  for (int c = 1; c <= grid.ncells; ++c) set_depth(c, 1.0f);
  flowtest::close_all_boundaries();
  flow_wetdry_start({});
  EXPECT_TRUE(flow.settings.ponding);
  EXPECT_EQ(wet_map(id), (std::vector<std::string>{"111", "111", "111"}));
  for (int g = grid.ncells + 1; g <= grid.ncellsD; ++g) EXPECT_EQ(flow.state.iwet(g), 0) << "ghost " << g;
  // With an open boundary the first pass already leaves water: ponding stays off.
  id = make_grid({"...", "...", "..."});
  fresh_flow();
  for (int c = 1; c <= grid.ncells; ++c) set_depth(c, 1.0f);
  flowtest::add_cell_string({id[0][0]}, 1);
  flowtest::close_all_boundaries();
  flow_wetdry_start({});
  EXPECT_FALSE(flow.settings.ponding);
}

TEST_F(WetDry, NewlyWettedCellStartsFromItsNeighbours) {
  Ids id = make_grid({"...", "...", "..."});
  fresh_flow();
  flow.settings.ponding = true;
  for (int c = 1; c <= grid.ncells; ++c) set_depth(c, 1.0f);
  const int mid = id[1][1], n = id[0][1], e = id[1][2], s = id[2][1], w = id[1][0];
  flow.state.iwet1(mid) = 0;
  flow.state.u(n) = 1.0f, flow.state.u(e) = 2.0f, flow.state.u(s) = 3.0f, flow.state.u(w) = 2.0f;
  flow.state.v(n) = -0.4f;
  flow.work.vis(n) = 0.1f, flow.work.vis(e) = 0.3f;
  flow_wetdry({});
  // Mean of the four wet neighbours, damped by 1/1.25.
  EXPECT_FLOAT_EQ(flow.state.u(mid), 8.0f / 4.0f / 1.25f);
  EXPECT_FLOAT_EQ(flow.state.v(mid), -0.4f / 4.0f / 1.25f);
  EXPECT_FLOAT_EQ(flow.work.vis(mid), 0.4f / 4.0f);
  // Cells wet before keep their values.
  EXPECT_EQ(flow.state.u(n), 1.0f);

  // Dry neighbours count in the sums but not in the divisor.
  fresh_flow();
  flow.settings.ponding = true;
  flow.settings.narrow = true;
  set_depth(s, 0.0f);
  flow.state.iwet1(mid) = 0;
  flow.state.u(n) = 1.0f, flow.state.u(e) = 2.0f, flow.state.u(s) = 3.0f, flow.state.u(w) = 2.0f;
  for (int c = 1; c <= grid.ncells; ++c)
    if (c != s) set_depth(c, 1.0f);
  flow_wetdry({});
  ASSERT_EQ(flow.state.iwet(s), 0);
  EXPECT_FLOAT_EQ(flow.state.u(mid), 8.0f / 3.0f / 1.25f);
}

TEST_F(WetDry, FacesBesideDryCellsAreClosedAndEdgeCellsFlagged) {
  Ids id = make_grid({"...", "...", "..."});
  fresh_flow();
  flow.settings.ponding = true;
  flow.settings.narrow = true;
  for (int c = 1; c <= grid.ncells; ++c) set_depth(c, 1.0f);
  const int dry = id[0][0];
  set_depth(dry, 0.0f);
  flow.state.flux.fill(1.0f);
  flow.work.visk.fill(2.0f);
  flow_wetdry({});
  const int e = id[0][1], s = id[1][0];
  // Face 2 (east) of the dry corner and face 4 (west) of its neighbour, and so on.
  EXPECT_EQ(flow.state.flux(2, dry), 0.0f);
  EXPECT_EQ(flow.state.flux(4, e), 0.0f);
  EXPECT_EQ(flow.work.visk(3, dry), 0.0f);
  EXPECT_EQ(flow.work.visk(1, s), 0.0f);
  // Between two wet cells nothing changes.
  EXPECT_EQ(flow.state.flux(2, e), 1.0f);
  EXPECT_EQ(flow.work.visk(3, e), 2.0f);
  // Closed-boundary ghosts were never listed here, so their faces are open only if both are wet:
  // the north face of the centre-top cell leads to a wet ghost.
  EXPECT_EQ(flow.state.flux(1, e), 1.0f);
  // Edge flags: a wet cell with two or more dry neighbours (ghost cells included).
  flowtest::close_all_boundaries();
  flow_wetdry({});
  EXPECT_EQ(flow.state.flux(1, e), 0.0f);
  // Listed in ascending order: the dry corner to the west and a closed ghost to the north of e,
  // the corners between two closed ghosts; not the centre with its four wet neighbours, nor the
  // dry cell itself.
  const int corners[] = {id[0][2], id[2][0], id[2][2]};
  std::vector<int> expect = {e, s, corners[0], corners[1], corners[2]};
  std::sort(expect.begin(), expect.end());
  EXPECT_EQ(flow.work.edge_cells, expect);
}

TEST_F(WetDry, WallDistanceForMixingLength) {
  Ids id = make_grid({"....", "....", "...."}, 10.0f);
  fresh_flow();
  flow.settings.ponding = true;
  flow.settings.narrow = true;
  flow.settings.turb_model = kTurbMixingLength;
  flow_alloc();
  for (int c = 1; c <= grid.ncellsD; ++c) set_depth(c, 1.0f);
  flow_wetdry({});
  // Nothing dry anywhere: no wall within reach.
  for (int c = 1; c <= grid.ncells; ++c) EXPECT_EQ(flow.work.walldist(c), 1.0e6f);
  // One dry cell: its neighbour is half a cell from the shared face, diagonal cells
  // sqrt(2) x 10 - 5 m; the dry cell itself measures to the nearest other dry cell (none: 1e6).
  const int dry = id[1][1];
  set_depth(dry, 0.0f);
  flow_wetdry({});
  EXPECT_FLOAT_EQ(flow.work.walldist(id[1][2]), 5.0f);
  EXPECT_FLOAT_EQ(flow.work.walldist(id[0][0]), std::sqrt(200.0f) - 5.0f);
  EXPECT_FLOAT_EQ(flow.work.walldist(dry), 1.0e6f);
}

// The work-list update must leave the same cells wet as the literal rule: passes over the
// active cells in index order, a cell dried in a pass counting as dry for the later cells,
// repeated until a pass dries nothing; then the flood fill from the boundary cell strings.
TEST_F(WetDry, WorkListMatchesRepeatedPasses) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> depth(0.0f, 0.4f);
  std::bernoulli_distribution land(0.25);
  const float hdry_one = 0.25f, hdry_two = 0.1f, hdry = 0.05f;
  for (int trial = 0; trial < 60; ++trial) {
    std::vector<std::string> rows(8, std::string(9, '.'));
    for (auto& r : rows)
      for (auto& ch : r) ch = land(rng) ? '#' : '.';
    rows[0][0] = rows[0][1] = '.';
    // The grid reader refuses an active cell without an active neighbour: such cells are land.
    auto open = [&](int r, int c) { return r >= 0 && r < 8 && c >= 0 && c < 9 && rows[r][c] == '.'; };
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 9; ++c)
        if (!open(r - 1, c) && !open(r + 1, c) && !open(r, c - 1) && !open(r, c + 1)) rows[r][c] = '#';
    Ids id = make_grid(rows);
    fresh_flow();
    flowtest::add_cell_string({id[0][0]}, 1);
    flowtest::close_all_boundaries();
    const bool narrow = trial % 4 == 3;
    flow.settings.narrow = narrow;
    // Two rounds on the same work storage, the second on new depths: nothing the first round's
    // queue left behind may keep a cell from being examined again.
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      for (int c = 1; c <= grid.ncellsD; ++c) set_depth(c, depth(rng));
      flow_wetdry({});

      // Reference.
      const int n = grid.ncells, nd = grid.ncellsD;
      std::vector<int> w(static_cast<std::size_t>(nd + 1));
      for (int c = 1; c <= nd; ++c) w[c] = -grid.state.zb(c) < hdry ? 0 : 1;
      for (int j = 1; j <= bnd.ncell; ++j) w[grid.cell2cell(bnd.kface(j), bnd.icell(j))] = 0;
      auto across = [&](int c, int dir) {
        for (int k = 1; k <= grid.ncface(c); ++k)
          if (grid.geom_idir(k, c) == dir && w[grid.cell2cell(k, c)] == 1) return true;
        return false;
      };
      auto two = [&](int c, int dir, int back) {
        if (across(c, dir)) return false;
        for (int k = 1; k <= grid.ncface(c); ++k)
          if (grid.geom_idir(k, c) == back && across(grid.cell2cell(k, c), back)) return false;
        return true;
      };
      for (bool dried = true; dried;) {
        dried = false;
        for (int c = 1; c <= n; ++c) {
          if (w[c] != 1) continue;
          int s = 0;
          for (int k = 1; k <= grid.ncface(c); ++k) s += w[grid.cell2cell(k, c)];
          const float h = -grid.state.zb(c);
          bool dry;
          if (narrow) {
            dry = s == 0;
          } else {
            dry = s <= 1 || (h < hdry_one && (!(across(c, 1) || across(c, 3)) || !(across(c, 2) || across(c, 4)))) ||
                  (h < hdry_two && (two(c, 1, 3) || two(c, 2, 4) || two(c, 4, 2)));
          }
          if (dry) {
            w[c] = 0;
            dried = true;
          }
        }
      }
      std::vector<int> con(static_cast<std::size_t>(nd + 1), 0);
      {
        const BndCellStringRec& st = bnd.cellstring(1);
        const int c = st.cells(1), g = grid.cell2cell(st.faces(1), c);
        con[c] = w[c];
        con[g] = w[g];
      }
      for (bool raised = true; raised;) {
        raised = false;
        for (int c = 1; c <= n; ++c)
          if (con[c] == 1)
            for (int k = 1; k <= grid.ncface(c); ++k) {
              const int nb = grid.cell2cell(k, c);
              if (con[nb] == 0 && w[nb] == 1) con[nb] = 1, raised = true;
            }
      }
      for (int c = 1; c <= nd; ++c)
        if (w[c] == 1 && con[c] == 0) w[c] = 0;

      for (int c = 1; c <= nd; ++c) ASSERT_EQ(flow.state.iwet(c), w[c]) << "trial " << trial << " cell " << c;
    }
  }
}

// Three cells in a row (faces 1 west, 2 east; ghosts 4 and 5 at the ends), 100 m^2 and 1 m deep,
// 10 s step. A current that carries five cell volumes through every cell in one step is not a
// cell running dry: nothing is limited. A cell draining both ways with nothing coming in gives
// exactly what it holds, and its neighbours' sides of its faces follow.
TEST(WetDryLimit, ThroughFlowIsKeptAndADrainingCellGivesWhatItHolds) {
  Array1<int> ncface(3);
  Array2<int> c2c(2, 3), kback(2, 3);
  Array1<real> areap(3), h1(3), h(3), eta(3), p(3), zb(3);
  Array1<int> iwet(3);
  Array2<real> flux(2, 3);
  for (int i = 1; i <= 3; ++i) {
    ncface(i) = 2;
    c2c(1, i) = i == 1 ? 4 : i - 1;
    c2c(2, i) = i == 3 ? 5 : i + 1;
    kback(1, i) = i == 1 ? 0 : 2;
    kback(2, i) = i == 3 ? 0 : 1;
    areap(i) = 100.0f;
    h1(i) = 1.0f;
    zb(i) = -1.0f;
    iwet(i) = 1;
    flux(1, i) = -50.0f;
    flux(2, i) = 50.0f;
  }
  wd_limit_outflow(3, ncface, c2c, kback, areap, h1, h1, {}, 10.0f, flux);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(flux(1, i), -50.0f) << "cell " << i;
    EXPECT_EQ(flux(2, i), 50.0f) << "cell " << i;
  }

  // Cell 2 drains 20 m^3/s each way; its neighbours hold still otherwise.
  flux.fill(0.0f);
  flux(1, 2) = 20.0f;
  flux(2, 1) = -20.0f;
  flux(2, 2) = 20.0f;
  flux(1, 3) = -20.0f;
  wd_limit_outflow(3, ncface, c2c, kback, areap, h1, h1, {}, 10.0f, flux);
  EXPECT_FLOAT_EQ(flux(1, 2), 5.0f);
  EXPECT_FLOAT_EQ(flux(2, 2), 5.0f);
  EXPECT_FLOAT_EQ(flux(2, 1), -5.0f);
  EXPECT_FLOAT_EQ(flux(1, 3), -5.0f);
  wd_depth_from_fluxes(3, ncface, areap, zb, h1, h1, {}, 10.0f, 9.81f, flux, iwet, h, eta, p);
  EXPECT_NEAR(h(2), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(h(1), 1.5f);
  EXPECT_FLOAT_EQ(h(3), 1.5f);

  // A porous cell 1 (half its area holds water) takes the same 50 m^3 in half the area: its level
  // rises twice as far, and the water it holds, 0.5 h A, gains the same 50 m^3.
  Array1<real> stor(3);
  stor.fill(1.0f);
  stor(1) = 0.5f;
  wd_depth_from_fluxes(3, ncface, areap, zb, h1, h1, {}, 10.0f, 9.81f, flux, iwet, h, eta, p, stor);
  EXPECT_FLOAT_EQ(h(1), 2.0f);
  EXPECT_FLOAT_EQ(h(3), 1.5f);
  EXPECT_FLOAT_EQ(eta(1), 1.0f);
}
