// Per-step wave properties of the flow cells on 250,000 cells (a 500 x 500 beach from 8 m to
// 0.5 m with a longshore current, every tenth column dry): the depth-limited height, the
// wavelength with the current, the orbital velocities and the mass-flux velocity
// (wave_props_kernel), and the constant waves' wavelength and orbital velocities
// (cwave_props_kernel). Each case reports cell-updates per second (items_per_second).
#include <benchmark/benchmark.h>

#include <cmath>

#include "base/array.hpp"
#include "coupling/cwave.hpp"
#include "coupling/wave_forcing.hpp"
#include "flow/flow_vars.hpp"

namespace {

using namespace tav;

constexpr int kSide = 500;
constexpr int kCells = kSide * kSide;

struct Cells {
  Array1<real> h{kCells}, u{kCells}, v{kCells}, per{kCells}, ang{kCells}, ux{kCells}, uy{kCells}, hgt{kCells},
      fx{kCells}, fy{kCells}, len{kCells}, orb{kCells}, orbrep{kCells}, rol{kCells}, us{kCells}, vs{kCells},
      wet{kCells};
  Array1<int> iwet{kCells};
  Cells() {
    for (int j = 1; j <= kSide; ++j)
      for (int i = 1; i <= kSide; ++i) {
        const int c = i + (j - 1) * kSide;
        h(c) = 8.0f - 7.5f * static_cast<real>(i) / kSide;
        u(c) = 0.1f * std::sin(0.01f * static_cast<real>(j));
        v(c) = 0.5f;
        per(c) = 8.0f + static_cast<real>(j % 4);
        ang(c) = 0.2f;
        ux(c) = std::cos(0.2f);
        uy(c) = std::sin(0.2f);
        fx(c) = 0.01f;
        fy(c) = 0.002f;
        rol(c) = 0.0f;
        wet(c) = 0.0f;
        iwet(c) = i % 10 == 0 ? 0 : 1;
      }
  }
  void heights() {
    for (int c = 1; c <= kCells; ++c) hgt(c) = 1.5f;
  }
};

Cells& cells() {
  static Cells c;
  return c;
}

void BM_WavePropsFlowgrid(benchmark::State& st) {
  Cells& c = cells();
  WavePropsIn in;
  in.n = kCells;
  in.grav = 9.81f;
  in.mass_flux = true;
  in.wet_history = true;
  in.h = c.h;
  in.u = c.u;
  in.v = c.v;
  in.iwet = c.iwet;
  in.wper = c.per;
  in.wang = c.ang;
  in.wunitx = c.ux;
  in.wunity = c.uy;
  in.whgt = c.hgt;
  in.wavestrx = c.fx;
  in.wavestry = c.fy;
  in.wlen = c.len;
  in.worb = c.orb;
  in.worbrep = c.orbrep;
  in.rolenergy = c.rol;
  in.us = c.us;
  in.vs = c.vs;
  in.wetflag = c.wet;
  for (auto _ : st) {
    st.PauseTiming();
    c.heights();
    st.ResumeTiming();
    wave_props_kernel(in);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(static_cast<int64_t>(st.iterations()) * kCells);
}
BENCHMARK(BM_WavePropsFlowgrid)->Unit(benchmark::kMillisecond);

void BM_ConstantWaveStep(benchmark::State& st) {
  Cells& c = cells();
  c.heights();
  flow.settings.grav = 9.81f;
  for (auto _ : st) {
    cwave_props_kernel(kCells, true, 6.2831855f / 8.0f, 0.2f, 9.81f, c.h, c.u, c.v, c.hgt, c.per, c.len, c.orb,
                       c.orbrep);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(static_cast<int64_t>(st.iterations()) * kCells);
}
BENCHMARK(BM_ConstantWaveStep)->Unit(benchmark::kMillisecond);

}  // namespace
