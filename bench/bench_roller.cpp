// Surface roller sweep on a 1000 x 1000 wave grid of 5 m: a beach from 6 m to 0.2 m along I with
// waves at 20 degrees to it, breaking (and so feeding the roller) in the shallower half, a
// longshore current, and every point active. One Gauss-Seidel sweep per iteration for each
// transport scheme; reports point-updates per second (items_per_second).
#include <benchmark/benchmark.h>

#include <cmath>

#include "base/array.hpp"
#include "coupling/roller_solve.hpp"
#include "coupling/roller_vars.hpp"

namespace {

using namespace tav;

constexpr int kSide = 1000;
constexpr real kSpacing = 5.0f;

struct Beach {
  // The sweep's fields, J first (square here, so the extents read the same).
  Array2<int> act{kSide, kSide};
  Array2<real> c{kSide, kSide}, u{kSide, kSide}, v{kSide, kSide}, dw{kSide, kSide}, r{kSide, kSide},
      rdiss{kSide, kSide};
  Array1<real> dxf{kSide}, dyf{kSide}, dxc{kSide}, dyc{kSide};
  Beach() {
    const real ex = std::cos(0.35f), ey = std::sin(0.35f);
    const RollerField<int> act_f(act);
    const RollerField<real> c_f(c), u_f(u), v_f(v), dw_f(dw), r_f(r);
    for (int j = 1; j <= kSide; ++j)
      for (int i = 1; i <= kSide; ++i) {
        const real h = 6.0f - 5.8f * static_cast<real>(i) / kSide;
        const real ci = std::sqrt(9.81f * h);
        act_f(i, j) = 1;
        c_f(i, j) = ci;
        u_f(i, j) = ci * ex;
        v_f(i, j) = ci * ey + 0.3f;
        dw_f(i, j) = i > kSide / 2 ? 50.0f * (1.0f + 0.1f * std::sin(0.01f * static_cast<real>(j))) : 0.0f;
        r_f(i, j) = i > kSide / 2 ? 20.0f : 0.0f;
      }
    dxf.fill(kSpacing);
    dyf.fill(kSpacing);
    dxc.fill(2.0f * kSpacing);
    dyc.fill(2.0f * kSpacing);
  }
  RollerSweep sweep() {
    RollerSweep s;
    s.ni = kSide;
    s.nj = kSide;
    s.dt = 0.5f * kSpacing / std::sqrt(9.81f * 6.0f);
    s.grav_beta = 9.81f * 0.1f;
    s.eff = 1.0f;
    s.dxf = dxf;
    s.dyf = dyf;
    s.dxc = dxc;
    s.dyc = dyc;
    s.act = act;
    s.c = c;
    s.u = u;
    s.v = v;
    s.dw = dw;
    s.r = r;
    s.rdiss = rdiss;
    return s;
  }
};

Beach& beach() {
  static Beach b;
  return b;
}

void BM_RollerSweep(benchmark::State& st) {
  const int scheme = static_cast<int>(st.range(0));
  const RollerSweep s = beach().sweep();
  for (auto _ : st) benchmark::DoNotOptimize(roller_sweep(s, scheme));
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(kSide - 2) * kSide);
  st.SetLabel(scheme == kRollerUpwind1 ? "UPWIND1" : scheme == kRollerLax ? "LAX" : "UPWIND2");
}
BENCHMARK(BM_RollerSweep)->Arg(kRollerUpwind1)->Arg(kRollerLax)->Arg(kRollerUpwind2)->Unit(benchmark::kMillisecond);

}  // namespace
