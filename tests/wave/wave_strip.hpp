// The wave model's constants, storage and working counts for a grid of ni x nj cells and a direction grid of nbins
// bins of width dtheta centred on the march direction, as the set-up leaves them: for tests and benchmarks of the column kernels
// without a whole wave run.
#pragma once
#include <cmath>

#include "wave/wave_vars.hpp"

namespace wavetest {

inline void strip_constants(int nbins, tav::real dtheta, int ni, int nj) {
  tav::wave_size(ni, nj);
  tav::wave.state.wave_ngx = ni;
  tav::wave.state.wave_ngy = nj;
  tav::WaveVars::Settings& o = tav::wave.settings;
  tav::WaveSpecVars::State& s = tav::wave_spc.state;
  o.wave_grav = 9.806f;
  o.wave_pi = 3.1415927f;
  o.wave_halfpi = 1.5707964f;
  o.wave_twopi = 6.2831855f;
  o.wave_deg2rad = 0.017453292f;
  s.wave_bin1 = 1;
  s.wave_ndir = nbins;
  s.wave_ndir_in = nbins;
  s.wave_dtheta = dtheta;
  for (int d = 1; d <= nbins; ++d) {
    s.wave_theta(d) = (static_cast<tav::real>(d) - 0.5f * static_cast<tav::real>(nbins + 1)) * dtheta;
    s.wave_cosd(d) = std::cos(s.wave_theta(d));
    s.wave_sind(d) = std::sin(s.wave_theta(d));
  }
}

}  // namespace wavetest
