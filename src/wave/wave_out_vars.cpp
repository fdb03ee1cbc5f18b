#include "wave/wave_out_vars.hpp"

#include <utility>

#include "wave/wave_vars.hpp"

namespace tav {

WaveOutVars wave_out;

void wave_out_alloc() {
  if (!wave_out.state.wave_runup.allocated()) wave_out.state.wave_runup.resize(kWaveMaxGrid, kWaveMaxGrid);
  if (!wave_out.work.xc.allocated()) {
    wave_out.work.xc.resize(kWaveMaxGrid);
    wave_out.work.yc.resize(kWaveMaxGrid);
  }
}

void wave_out_reset() {
  Array2<real> runup = std::move(wave_out.state.wave_runup);
  wave_out = WaveOutVars();
  wave_out.state.wave_runup = std::move(runup);
}

}  // namespace tav
