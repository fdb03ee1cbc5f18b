#include "wave/wave_out_vars.hpp"

#include <algorithm>

#include "wave/wave_vars.hpp"

namespace tav {

WaveOutVars wave_out;

void wave_out_alloc() {
  // The run-up plane is written in the working orientation: it holds the grid both ways.
  const int g = std::max(wave_grid.state.ni, wave_grid.state.nj);
  Array2<real>& r = wave_out.state.wave_runup;
  if (!r.allocated() || r.size(1) < g) r.resize(g, g);
  if (!wave_out.work.xc.allocated() || wave_out.work.xc.size() < g) {
    wave_out.work.xc.resize(g);
    wave_out.work.yc.resize(g);
  }
}

void wave_out_reset() { wave_out = WaveOutVars(); }

}  // namespace tav
