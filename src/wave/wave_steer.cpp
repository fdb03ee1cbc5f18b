#include "wave/wave_steer.hpp"

#include "wave/wave_fields.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

// A transfer value, or 0 where the flow model has no data.
real flow_value(real v) { return v < -900.0f ? 0.0f : v; }

}  // namespace

void wave_steer_level() {
  WaveVars::State& s = wave.state;
  for (int j = 1; j <= s.nj; ++j)
    for (int i = 1; i <= s.ni; ++i) {
      s.wave_eta(i, j) = flow_value(s.wave_flow_in(i, j, 2));
      s.wave_dep_in(i, j) = s.wave_flow_in(i, j, 1) + s.wave_eta(i, j);
    }
}

void wave_steer_currents() {
  const WaveVars::State& s = wave.state;
  WaveVars::Work& w = wave.work;
  const WaveCellMap m = wave_cell_map();
  for (int j = 1; j <= m.nj; ++j)
    for (int i = 1; i <= m.ni; ++i) {
      real u = flow_value(s.wave_flow_in(i, j, 3)), v = flow_value(s.wave_flow_in(i, j, 4));
      m.turn(u, v);
      int iw = 0, jw = 0;
      m.work(i, j, iw, jw);
      w.wave_cur_u(iw, jw) = u;
      w.wave_cur_v(iw, jw) = v;
    }
}

}  // namespace tav
