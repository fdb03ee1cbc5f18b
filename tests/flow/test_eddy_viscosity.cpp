// Horizontal eddy viscosity and the wall distance on small Cartesian grids.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_eddy_viscosity.hpp"
#include "flow/flow_test_grid.hpp"
#include "flow/flow_vars.hpp"
#include "flow/flow_wetdry.hpp"
#include "flow/friction.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_face.hpp"
#include "input/interp_vars.hpp"
#include "support/module_reset.hpp"

namespace {
using namespace tav;
using Ids = std::vector<std::vector<int>>;

class EddyViscosity : public ::testing::Test {
 protected:
  void SetUp() override { tavtest::reset_modules(); }
  // A grid from its drawing, the flow arrays and still friction (cfrict 0.0025, u* 0).
  Ids build(const std::vector<std::string>& rows, int model) {
    const Ids id = flowtest::make_grid(rows);
    grid.geom_idsimple.resize(grid.ncells);
    for (int i = 1; i <= grid.ncells; ++i) grid.geom_idsimple(i) = i;
    interp_weights_alloc();
    run.run_mode = kRunFlowOnly;
    flow.settings.turb_model = model;
    flow.settings.visc_smag = flow.settings.visc_hor * flow.settings.visc_hor * grid.geom_area_mean;
    flow.settings.visc_smag2 = flow.settings.visc_smag * flow.settings.visc_smag;
    flow_alloc();
    flow.state.h.fill(10.0f);
    fric_init();
    fric.work.cfrict.fill(0.0025f);
    fric.work.taubmax.fill(0.0f);
    return id;
  }
};

// FALCONER: c0 + cb cd U h = 1e-6 + 0.0667 x 0.0025 x 1 x 10.
TEST_F(EddyViscosity, FalconerFromDragAndCurrent) {
  build({"...", "...", "..."}, kTurbFalconer);
  flow.work.uv.fill(1.0f);
  flow_eddy_viscosity();
  EXPECT_NEAR(flow.work.vis(5), 1.6685e-3f, 1e-8f);
  EXPECT_NEAR(flow.work.visk(2, 5), 1.6685e-3f, 1e-8f);
}

// SUBGRID in a uniform shear u = gamma y: c0 + cb u* h + ch^2 A gamma in the interior, and the
// cells on a straight closed wall take their inward neighbour's value.
TEST_F(EddyViscosity, SubgridInUniformShear) {
  const Ids id = build({".....", ".....", ".....", ".....", "....."}, kTurbSubgrid);
  const real gamma = 0.01f, ustar = 0.05f;
  flow.work.duy.fill(gamma);
  fric.work.taubmax.fill(ustar);
  // Bigger shear along the walls so that the correction shows.
  for (int i = 1; i <= grid.ncells; ++i)
    if (grid.cell2cell(1, i) > grid.ncells || grid.cell2cell(3, i) > grid.ncells) flow.work.duy(i) = 5 * gamma;
  flow_eddy_viscosity();
  const FlowVars::Settings& s = flow.settings;
  const real want = s.visc_const + s.visc_bot * ustar * 10.0f + s.visc_hor * s.visc_hor * 100.0f * gamma;
  const int centre = id[2][2];
  EXPECT_NEAR(flow.work.vis(centre), want, 1e-6f);
  EXPECT_NEAR(flow.work.vis(id[0][2]), flow.work.vis(id[1][2]), 1e-7f);  // north wall
  EXPECT_NEAR(flow.work.vis(id[4][2]), flow.work.vis(id[3][2]), 1e-7f);  // south wall
  // The ghost cell behind the north wall carries the wall cell's value.
  EXPECT_NEAR(flow.work.vis(grid.cell2cell(1, id[0][2])), flow.work.vis(id[1][2]), 1e-7f);
}

// The shear models give dry cells 1e-6; USE_MIXING_TERMS OFF (CONSTANT with c0 = 0) gives zero
// viscosity in every cell and on every face.
TEST_F(EddyViscosity, DryCellsAndNoMixing) {
  const Ids id = build({".....", ".....", "....."}, kTurbMixingLength);  // walldist allocated
  flow.work.duy.fill(0.1f);
  const int dry = id[1][4];
  flow.state.iwet(dry) = 0;
  const EddyCellIn in = eddy_cell_inputs();
  for (int model : {kTurbSubgridWu, kTurbMixingLength, kTurbSubgrid}) {
    for (int i = 1; i <= grid.ncells; ++i) flow.work.vis(i) = -1.0f;
    eddy_cell_values(model, in, flow.work.vis);
    EXPECT_EQ(flow.work.vis(dry), 1e-6f) << model;
  }
  for (int i = 1; i <= grid.ncells; ++i) flow.work.vis(i) = 0.0f;
  flow.settings.turb_model = kTurbConstant;
  flow.settings.visc_const = 0.0f;
  flow_eddy_viscosity();
  for (int i = 1; i <= grid.ncellsD; ++i) EXPECT_EQ(flow.work.vis(i), 0.0f) << i;
  for (real v : flow.work.visk) EXPECT_EQ(v, 0.0f);
}

// Wall distance: half a cell beside a dry cell on a uniform grid; 1e6 m with no dry cell at all.
TEST_F(EddyViscosity, WallDistance) {
  const Ids id = build({".....", ".....", "....."}, kTurbMixingLength);
  Array1<real> d(grid.ncells);
  flow.state.iwet.fill(1);
  flow_wall_distance(d);
  for (int i = 1; i <= grid.ncells; ++i) EXPECT_EQ(d(i), 1.0e6f) << i;
  flow.state.iwet(id[1][4]) = 0;
  flow_wall_distance(d);
  EXPECT_NEAR(d(id[1][3]), 5.0f, 1e-5f);
  EXPECT_NEAR(d(id[1][2]), 15.0f, 1e-5f);
}

}  // namespace
