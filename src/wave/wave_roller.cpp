#include "wave/wave_roller.hpp"

#include <algorithm>
#include <cmath>

#include "wave/wave_rs.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

void wave_roller_march(int n, int m, int iroll, real grav, real deg2rad, View1<const real> dx,
                       View1<const real> dy, View2<const real> dep, View2<const real> hs, View2<const real> dir,
                       View2<const real> diss, View2<const int> ibrk, View2<real> cel, View2<real> e) {
  // (shallow-water celerity of the roller, c = sqrt(g h))
  for (int j = 1; j <= m; ++j)
    for (int i = 1; i <= n; ++i) cel(i, j) = std::sqrt(grav * std::max(dep(i, j), 0.01f));
  if (m < 3) return;  // no interior row to march
  const real alpha_d = 0.025f * static_cast<real>(iroll) * grav;  // roller dissipation [m/s^2]
  const real alpha_s = 0.25f * static_cast<real>(iroll);          // share of the wave breaking [-]
  for (int i = 1; i <= n - 1; ++i) {
    for (int j = 2; j <= m - 1; ++j) {
      if (dep(i, j) < 0.01f || hs(i, j) < 0.01f) {
        e(i + 1, j) = 0.0f;  // no roller past dry land or calm water
        continue;
      }
      const real ty = (std::sin(dir(i, j + 1) * deg2rad) * cel(i, j + 1) * e(i, j + 1) -
                       std::sin(dir(i, j - 1) * deg2rad) * cel(i, j - 1) * e(i, j - 1)) /
                      (0.5f * dy(j - 1) + dy(j) + 0.5f * dy(j + 1));
      // (roller energy balance, d(E c cos th)/dx = -d(E c sin th)/dy - alpha_d E / c + alpha_s D_w)
      real src = -ty - alpha_d * e(i, j) / cel(i, j) + alpha_s * diss(i + 1, j);
      // On coarse columns a roller may only decay slowly where the next column does not break
      // all across.
      if (dx(i) > 10.0f && (ibrk(i + 1, j) == 0 || ibrk(i + 1, j - 1) == 0 || ibrk(i + 1, j + 1) == 0))
        src = std::max(src, -1e-7f);
      const real th0 = dir(i, j) * deg2rad, th1 = dir(i + 1, j) * deg2rad;
      // Energy flux along the march; the speed below 0.5 m/s is not trusted (waves across or
      // against the march).
      e(i + 1, j) = (e(i, j) * cel(i, j) * std::cos(th0) + dx(i) * src) / std::max(0.5f, cel(i + 1, j) * std::cos(th1));
    }
    e(i + 1, 1) = e(i + 1, 2);
    e(i + 1, m) = e(i + 1, m - 1);
  }
}

void wave_roller_stress(int n, int m, real deg2rad, View2<const real> dir, View2<const real> e, View2<real> sxx,
                        View2<real> sxy, View2<real> syy) {
  // The roller energy is 0 or negative, so these raise the stresses.
  for (int j = 1; j <= m; ++j)
    for (int i = 1; i <= n; ++i) {
      // (roller radiation stresses, E cos^2 th, E sin 2th and E sin^2 th)
      const real th = dir(i, j) * deg2rad, c = e(i, j), sn = std::sin(th), cs = std::cos(th);
      syy(i, j) -= c * sn * sn;
      sxx(i, j) -= c * cs * cs;
      sxy(i, j) -= c * std::sin(2.0f * th);
    }
}

void wave_roller() {
  WaveVars::State& s = wave.state;
  WaveResVars::State& rs = wave_res.state;
  WaveSysVars::Work& sy = wave_sys.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const WaveVars::Settings& o = wave.settings;
  const int n = s.wave_ngx, m = s.wave_ngy;
  if (o.sw.break_diss_out && o.sw.roller) {
    const View2<real> roller_e = sy.wave_roller_e;
    for (int j = 1; j <= m; ++j)
      for (int i = 1; i <= n; ++i) roller_e(i, j) = 0.0f;
    wave_roller_march(n, m, o.iroll, o.wave_grav, o.wave_deg2rad, wg.wave_dxw, wg.wave_dyw, wg.wave_depw,
                      rs.wave_hs_fwd, rs.wave_dir, rs.wave_diss, rs.wave_ibrk, rs.wave_roller_cel, sy.wave_roller_e);
    wave_roller_stress(n, m, o.wave_deg2rad, rs.wave_dir, sy.wave_roller_e, rs.wave_sxx, rs.wave_sxy, rs.wave_syy);
  }
  wave_force();
}

}  // namespace tav
