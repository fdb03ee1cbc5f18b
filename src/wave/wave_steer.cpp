/*
 * Copies the flow model's transfer planes into the wave model cell by cell: planes 1 and 2 set
 * depth and level on the input grid, planes 3 and 4 give currents that are turned and stored at
 * mapped working cells.
 */
#include "wave/wave_steer.hpp"

#include "wave/wave_fields.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

// A transfer value, or 0 where the flow model has no data.
real flow_value(real v) { return v < -900.0f ? 0.0f : v; }

}  // namespace

void wave_steer_level() {
  WaveGridVars::State& gr = wave_grid.state;
  WaveResVars::State& rs = wave_res.state;
  for (int j = 1; j <= gr.nj; ++j)
    for (int i = 1; i <= gr.ni; ++i) {
      gr.wave_eta(i, j) = flow_value(rs.wave_flow_in(i, j, 2));
      // Uses the level already cleaned of its mark: flow depth 5 with level -999 gives 5, not
      // -994.
      gr.wave_dep_in(i, j) = rs.wave_flow_in(i, j, 1) + gr.wave_eta(i, j);
    }
}

void wave_steer_currents() {
  const WaveResVars::State& rs = wave_res.state;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const WaveCellMap m = wave_cell_map();
  for (int j = 1; j <= m.nj; ++j)
    for (int i = 1; i <= m.ni; ++i) {
      real u = flow_value(rs.wave_flow_in(i, j, 3)), v = flow_value(rs.wave_flow_in(i, j, 4));
      // Marks are zeroed before the turn, so none enters as a velocity.
      m.turn(u, v);
      int iw = 0, jw = 0;
      m.work(i, j, iw, jw);
      wg.wave_cur_u(iw, jw) = u;
      wg.wave_cur_v(iw, jw) = v;
    }
}

}  // namespace tav
