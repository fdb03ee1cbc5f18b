// The wave model's storage: records sized from the grid (planes exactly, turned with the march), lists
// that grow keeping their entries, fresh instances on reset, and the checked build's bounds
// checks catching a column past the grid.
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/module_reset.hpp"
#include "wave/wave_celltype.hpp"
#include "wave/wave_vars.hpp"

namespace {
using namespace tav;

class WaveVarsTest : public ::testing::Test {
 protected:
  void SetUp() override { tavtest::reset_modules(); }
  void TearDown() override { tavtest::reset_modules(); }
};

TEST_F(WaveVarsTest, PlanesHoldTheirGridExactly) {
  wave_size(6, 4);
  const Array2<real>& d = wave_wgrid.work.wave_depw;
  // Six cells along I and four along J, and no more.
  EXPECT_EQ(d.size(1), 6);
  EXPECT_EQ(d.size(2), 4);
  EXPECT_EQ(wave_grid.state.wave_dep_in.size(1), 6);
  EXPECT_EQ(wave_grid.state.wave_dep_in.size(2), 4);
  EXPECT_EQ(wave_wgrid.work.wave_node_h.size(1), 7);  // corners: one more than the cells
  EXPECT_EQ(wave_wgrid.work.wave_node_h.size(2), 5);
  EXPECT_EQ(wave_res.state.wave_hgt.size(2), 4);
  EXPECT_EQ(wave_res.state.wave_flow_in.size(1), 6);
  EXPECT_EQ(wave_res.state.wave_flow_in.size(2), 4);
  EXPECT_EQ(wave_res.state.wave_flow_in.size(3), 4);
  // Lines and the rows of the column system serve either orientation: the longer side.
  EXPECT_EQ(wave_wgrid.work.wave_dxw.size(), 6);
  EXPECT_EQ(wave_sys.work.wave_spec.size(1), 6);
  EXPECT_EQ(wave_sys.work.wave_cnode.lbound(1), 0);
  EXPECT_EQ(wave_sys.work.wave_cnode.ubound(1), 6);

  // A second sizing for the same grid keeps the storage and what it holds.
  wave_wgrid.work.wave_depw(3, 2) = 7.0f;
  wave_size(6, 4);
  EXPECT_EQ(wave_wgrid.work.wave_depw(3, 2), 7.0f);

  // A record that turns the grid turns the working planes; a plane of one value keeps it, and
  // the input planes stay as they are.
  wave_res.state.wave_per_bwd.fill(1.0f);
  wave_size_working(4, 6);
  EXPECT_EQ(d.size(1), 4);
  EXPECT_EQ(d.size(2), 6);
  EXPECT_EQ(wave_wgrid.work.wave_node_u.size(1), 5);
  EXPECT_EQ(wave_wgrid.work.wave_node_u.size(2), 7);
  EXPECT_EQ(wave_res.state.wave_per_bwd(4, 6), 1.0f);
  EXPECT_EQ(wave_grid.state.wave_dep_in.size(1), 6);
  wave_size_eta(4, 6);
  EXPECT_EQ(wave_grid.state.wave_eta.size(1), 4);

  // A larger grid grows every plane to it.
  wave_size(9, 2);
  EXPECT_EQ(wave_wgrid.work.wave_depw.size(1), 9);
  EXPECT_EQ(wave_res.state.wave_hgt.size(2), 2);
  EXPECT_EQ(wave_sys.work.wave_spec.size(1), 9);
}

TEST_F(WaveVarsTest, ListsGrowKeepingTheirEntries) {
  Array2<real>& l = wave_grid.work.wave_brk_list;
  for (int k = 1; k <= 5; ++k) {
    wave_list_room(l, 6, k, kWaveMaxPoints);
    l(1, k) = static_cast<real>(k);
    l(6, k) = static_cast<real>(10 * k);
  }
  EXPECT_GE(l.size(2), 5);
  EXPECT_EQ(l.size(1), 6);
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(l(1, k), static_cast<real>(k));
    EXPECT_EQ(l(6, k), static_cast<real>(10 * k));
  }
  // Never past the limit.
  Array1<int> small;
  wave_list_room(small, 3, 2);
  EXPECT_EQ(small.size(), 2);
}

TEST_F(WaveVarsTest, ResetGivesFreshRecords) {
  wave_size(5, 5);
  wave_grid.state.ni = 5;
  wave.settings.iprp = 2;
  wave_reset();
  EXPECT_EQ(wave_grid.state.ni, 0);
  EXPECT_EQ(wave.settings.iprp, 1);
  EXPECT_FALSE(wave_wgrid.work.wave_depw.allocated());
  EXPECT_FALSE(wave_res.state.wave_flow_in.allocated());
}

#ifdef TAV_BOUNDS_CHECK
// The cell types and corner depths of a 5 x 3 working grid over views of the planes: a sweep
// that counts one row or column more than the grid has (an off-by-one in the count) stops at the
// first index past the plane, along either side, and so does a row of the turned grid.
TEST_F(WaveVarsTest, CheckedBuildCatchesAColumnPastTheGrid) {
  wave_size(5, 3);
  WaveWorkGridVars::Work& w = wave_wgrid.work;
  w.wave_depw.fill(3.0f);
  EXPECT_NO_THROW(wave_cell_types(5, 3, w.wave_depw, w.wave_celltype));
  EXPECT_NO_THROW(wave_node_values(5, 3, 0.01f, w.wave_depw, w.wave_node_h));
  EXPECT_THROW(wave_cell_types(5, 4, w.wave_depw, w.wave_celltype), std::out_of_range);
  EXPECT_THROW(wave_node_values(6, 3, 0.01f, w.wave_depw, w.wave_node_h), std::out_of_range);
  wave_size_working(3, 5);
  EXPECT_NO_THROW(wave_cell_types(3, 5, w.wave_depw, w.wave_celltype));
  EXPECT_THROW(wave_cell_types(4, 5, w.wave_depw, w.wave_celltype), std::out_of_range);
}
#endif

}  // namespace
