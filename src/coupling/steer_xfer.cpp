// The two transfers of a steering time. Flow to wave: still-water depth, water level and current
// on the wave grid by the three coupling methods, points the flow sees as dry marked, and the
// result written into the wave model's input planes. Wave to flow: the wave results brought into
// the input grid's orientation, conditioned on the wave grid (breaking index, smoothing, forcing
// kept to the breaking zone, mass-flux correction, roller) and interpolated to the flow cells as
// the newer steering level. Both work through the stored stencils and scratch made at set-up:
// plain sweeps over the grids, no search and no allocation.
#include <algorithm>
#include <cmath>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/time.hpp"
#include "coupling/roller_solve.hpp"
#include "coupling/roller_vars.hpp"
#include "coupling/steer.hpp"
#include "coupling/steer_wave.hpp"
#include "coupling/wave_smooth.hpp"
#include "flow/bathy_update.hpp"
#include "flow/flow_vars.hpp"
#include "flow/q3d_output.hpp"
#include "flow/q3d_setup.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_apply.hpp"
#include "numerics/series_utils.hpp"
#include "wave/wave_disp.hpp"
#include "wave/wave_msg.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

constexpr real kFill = -999.0f;         // value of a target whose sources are all masked
constexpr real kDeg2Rad = 0.017453292f;

void copy_field(const Array2<real>& from, Array2<real>& to) {
  const int n = from.size();
  const real* s = from.data();
  real* d = to.data();
  for (int k = 0; k < n; ++k) d[k] = s[k];
}

// Flow-to-wave transfer of one per-cell field (or a pair) with the stored stencil, the flow wet
// flags as mask and the given outside-point mode.
void f2w(View1<const real> cell, Array2<real>& out, int mode) {
  const SteerWaveVars::Work& w = steer_wg.work;
  interp_scal_apply(cell, flow.state.iwet, interp_point_view(w.f2w_idx), interp_point_view(w.f2w_wgt), out, kFill,
                    mode);
}

// Wave-grid depths by the bed method.
void transfer_depth() {
  SteerWaveVars::State& s = steer_wg.state;
  SteerWaveVars::Work& w = steer_wg.work;
  const int n = grid.ncellsD;
  switch (steer.steer_zb_mode) {
    case 1:
      copy_field(s.dep0, s.dep);
      for (int i = 1; i <= n; ++i) w.cell(i) = -grid.state.zb(i);
      f2w(w.cell, s.dep, 2);
      break;
    case 2: {
      s.dep.fill(0.0f);
      for (int i = 1; i <= n; ++i) w.cell(i) = grid.state.zb0(i) - grid.state.zb(i);
      f2w(w.cell, s.dep, 1);
      const int np = s.dep.size();
      real* d = s.dep.data();
      const real* d0 = s.dep0.data();
      for (int k = 0; k < np; ++k) d[k] += d0[k];
      break;
    }
    case 3:
      copy_field(s.dep0, s.dep);
      w.cell.fill(0.0f);
      bathy_update_step(w.cell, 1);
      f2w(w.cell, s.dep, 2);
      break;
    default:
      break;
  }
}

// Wave-grid water level by the water-level method.
void transfer_level() {
  SteerWaveVars::State& s = steer_wg.state;
  const SteerVars::Levels& l = steer.levels;
  const real ginv = flow.settings.gravinv;
  const int np = s.wse.size();
  real* e = s.wse.data();
  switch (steer.steer_wse_mode) {
    case 0:
      diag_print_message("   wse(wave_time,wave_grid) = 0.0 m");
      s.wse.fill(0.0f);
      break;
    case 1:
      diag_print_message("   wse(wave_time,wave_grid) = wse(flow_time,flow_grid)");
      f2w(flow.state.p, s.wse, 3);
      for (int k = 0; k < np; ++k) e[k] *= ginv;
      break;
    case 2:
      s.wse.fill(l.tide_wave);
      break;
    case 3: {
      diag_print_message("   wse(wave_time,wave_grid) = wse(flow_time,flow_grid)");
      diag_print_message("            + tide(wave_time) - tide(flow_time)");
      diag_print_message(wave_free({"   tide(flow_time) = ", l.tide_flow, "tide(wave_time) = ", l.tide_wave, " m"}).substr(1));
      f2w(flow.state.p, s.wse, 3);
      const real shift = l.tide_wave - l.tide_flow;
      for (int k = 0; k < np; ++k) e[k] = e[k] * ginv + shift;
      break;
    }
    default:
      break;
  }
}

// Wave-grid current by the current method, turned into the wave grid's axes.
void transfer_current() {
  SteerWaveVars::State& s = steer_wg.state;
  SteerWaveVars::Work& w = steer_wg.work;
  if (steer.steer_vel_mode == 0) {
    diag_print_message("   vel(wave_time,wave_grid)=0.0");
    s.u.fill(0.0f);
    s.v.fill(0.0f);
    return;
  }
  if (steer.steer_vel_mode != 1) return;
  diag_print_message("   vel(wave_time,wave_grid)=vel(flow_time,flow_grid)");
  const int n = grid.ncellsD;
  if (q3d.settings.wave_effvel == kQ3dEffMean) {
    // The depth-averaged current without the wave mass flux.
    for (int i = 1; i <= n; ++i) {
      w.ueff(i) = flow.state.u(i) - flow.work.us(i);
      w.veff(i) = flow.state.v(i) - flow.work.vs(i);
    }
  } else if (q3d.settings.wave_effvel == kQ3dEffSurface) {
    q3d_wave_velocity(w.ueff, w.veff);
  }
  // NONE and WEIGHTED leave the pair as it is (zero from the set-up): the waves feel no current.
  interp_vec_apply(w.ueff, w.veff, flow.state.iwet, interp_point_view(w.f2w_idx), interp_point_view(w.f2w_wgt), s.u,
                   s.v, kFill, 1);
  const real th = (grid.settings.angle - steer_wg.settings.azimuth) * kDeg2Rad;
  const real c = std::cos(th), sn = std::sin(th);
  const int np = s.u.size();
  real* u = s.u.data();
  real* v = s.v.data();
  for (int k = 0; k < np; ++k) {
    const real ut = u[k] * c - v[k] * sn;
    v[k] = u[k] * sn + v[k] * c;
    u[k] = ut;
  }
}

}  // namespace

void steer_flow2wave() {
  SteerWaveVars::State& s = steer_wg.state;
  SteerWaveVars::Work& w = steer_wg.work;
  const int ni = steer_wg.settings.ni, nj = steer_wg.settings.nj;
  console_line("");
  console_line(" Starting flow-to-wave interpolation");
  // Coverage of each point by cells that were wet since the last wave run.
  w.cover.fill(1.0f);
  f2w(steer.levels.wetflag, w.cover, 0);
  transfer_depth();
  transfer_level();
  transfer_current();
  // Points dry for the flow carry no level, no current and a token depth; the wave model keeps
  // its own depth where the flow grid covers a point only partly or not at all.
  const real hdry = flow.settings.hdry;
  Array3<real>& planes = wave_res.state.wave_flow_in;
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      const real total = s.dep(i, j) + s.wse(i, j);
      if (hdry > total || w.cover(i, j) < 0.001f) {
        w.cover(i, j) = 0.0f;
        s.wse(i, j) = 0.0f;
        s.u(i, j) = 0.0f;
        s.v(i, j) = 0.0f;
        s.h(i, j) = 0.00001f;
      } else {
        s.h(i, j) = total;
      }
      planes(i, j, 2) = s.wse(i, j);
      planes(i, j, 3) = s.u(i, j);
      planes(i, j, 4) = s.v(i, j);
      if (w.cover(i, j) > 0.95f) planes(i, j, 1) = s.dep(i, j);
    }
  console_line(" Flow-to-wave interpolation complete");
  console_line("");
}

namespace {

// Orientation of the working grid: the working point (a, b) of input point (i, j) and the extra
// turn of vectors [deg].
struct Orient {
  int imod, ni, nj;
  void point(int i, int j, int& a, int& b) const {
    switch (imod) {
      case 0: a = i; b = j; break;
      case 1: a = j; b = ni + 1 - i; break;
      case 2: a = ni + 1 - i; b = nj + 1 - j; break;
      default: a = nj + 1 - j; b = i; break;
    }
  }
  real extra() const { return imod == 1 ? -90.0f : imod == 2 ? -180.0f : imod == 3 ? 90.0f : 0.0f; }
};

void announce(int imod) {
  console_line(" Starting wave-to-flow interpolation");
  console_line("  imod=" + fmt_i(imod, 3));
  const int index = wave_spc.state.wave_spc_index;
  console_line("  Wave index = " + fmt_i(index, 10));
  if (index > 10000000) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    bool year_only = false;
    time_int2cal(index, y, mo, d, h, mi, s, year_only);
    console_line("  Wave date = " + fmt_i(y, 4) + " " + fmt_i(mo, 2) + " " + fmt_i(d, 2) + " " + fmt_i(h, 2) + " " +
                 fmt_i(mi, 2) + " " + fmt_i(s, 2));
  }
}

// Wave results of the working grid into the input grid's orientation.
void copy_results(const Orient& o) {
  SteerWaveVars::Work& w = steer_wg.work;
  const WaveResVars::State& r = wave_res.state;
  const real rhow = flow.settings.rhow;
  for (int j = 1; j <= o.nj; ++j)
    for (int i = 1; i <= o.ni; ++i) {
      int a = 0, b = 0;
      o.point(i, j, a, b);
      w.strx(i, j) = r.wave_strx(a, b);
      w.stry(i, j) = r.wave_stry(a, b);
      w.hgt(i, j) = r.wave_hgt(a, b);
      w.per(i, j) = std::max(r.wave_per(a, b), 1.0f);
      const real d = r.wave_dir(a, b) * kDeg2Rad;
      w.unitx(i, j) = std::cos(d);
      w.unity(i, j) = std::sin(d);
      const real f = static_cast<real>(r.wave_ibrk(a, b));
      w.brk(i, j) = std::max(f, 0.0f);
      w.diss(i, j) = -(r.wave_diss(a, b) * rhow * f);
    }
}

// Breaking index, smoothing and the forcing kept where waves break.
void condition_results() {
  SteerWaveVars::Work& w = steer_wg.work;
  const SteerVars& st = steer;
  const int np = w.brk.size();
  real* brk = w.brk.data();
  const real* diss = w.diss.data();
  for (int k = 0; k < np; ++k)
    if (diss[k] <= st.steer_brk_thresh) brk[k] = 0.0f;
  // The breaking index spreads from the surf zone and the dry shore into a smooth band.
  const real hdry = flow.settings.hdry;
  const real* h = steer_wg.state.h.data();
  for (int n = 1; n <= st.steer_smooth_brk; ++n) {
    brk = w.brk.data();
    for (int k = 0; k < np; ++k)
      if (h[k] <= hdry) brk[k] = 1.0f;
    smooth_wave_scal(w.brk, 1, w.tmp);
  }
  smooth_wave_scal(w.diss, st.steer_smooth_diss, w.tmp);
  smooth_wave_scal(w.strx, st.steer_smooth_str, w.tmp);
  smooth_wave_scal(w.stry, st.steer_smooth_str, w.tmp);
  brk = w.brk.data();
  real* sx = w.strx.data();
  real* sy = w.stry.data();
  for (int k = 0; k < np; ++k) {
    sx[k] *= brk[k];
    sy[k] *= brk[k];
  }
  smooth_wave_scal(w.per, st.steer_smooth_per, w.tmp);
}

}  // namespace

void interp_wave2flow_scal(const Array2<real>& wave, Array1<real>& flow) {
  const SteerWaveVars::Work& w = steer_wg.work;
  interp_scal_ext(wave, w.mask, w.w2f_ij, w.w2f_wgt, grid.ncellsD, flow, kFill, 1);
}

void interp_wave2flow_vec(const Array2<real>& wx, const Array2<real>& wy, Array1<real>& fx, Array1<real>& fy) {
  const SteerWaveVars::Work& w = steer_wg.work;
  interp_vec_ext(wx, wy, w.mask, w.w2f_ij, w.w2f_wgt, grid.ncellsD, fx, fy, kFill, 1);
}

void steer_roller_solve() {
  SteerWaveVars::Work& w = steer_wg.work;
  const SteerWaveVars::State& s = steer_wg.state;
  const RollerWaveFields f{s.h, w.hgt, w.unitx, w.unity, s.u, s.v, w.diss, w.strx, w.stry};
  // A divergent solve leaves the wave fields without roller terms; the transfer goes on.
  roller_solve(f, roller_env_coupled());
  roller_fill_flow(interp_wave2flow_scal, interp_wave2flow_vec);
}

void steer_wave2flow() {
  SteerWaveVars::Work& w = steer_wg.work;
  SteerVars::Levels& l = steer.levels;
  const Orient o{wave.state.imod, steer_wg.settings.ni, steer_wg.settings.nj};
  announce(o.imod);
  copy_results(o);
  if (flow.settings.wave_mass_flux) wave_mflux_correct();
  condition_results();
  if (roller.settings.on) steer_roller_solve();

  const int n = grid.ncellsD;
  interp_wave2flow_vec(w.strx, w.stry, l.wavestrx_new, l.wavestry_new);
  interp_wave2flow_scal(w.hgt, l.whgt_new);
  interp_wave2flow_scal(w.per, l.wper_new);
  interp_wave2flow_vec(w.unitx, w.unity, l.wunitx_new, l.wunity_new);
  interp_wave2flow_scal(w.brk, l.wbrkind_new);
  interp_wave2flow_scal(w.diss, l.wdiss_new);
  for (int i = 1; i <= grid.ncells; ++i) {
    l.whgt_new(i) = std::max(l.whgt_new(i), 0.0f);
    l.wbrkind_new(i) = std::max(l.wbrkind_new(i), 0.0f);
    l.wper_new(i) = std::max(l.wper_new(i), 1.0f);
  }
  // Vectors from the working grid's axes into the flow grid's.
  const real alpha = grid.settings.angle - steer_wg.settings.azimuth + o.extra();
  rotate_vectors(n, n, alpha, l.wavestrx_new, l.wavestry_new);
  rotate_vectors(n, n, alpha, l.wunitx_new, l.wunity_new);
  console_line(" Wave-to-flow interpolation complete");
}

void wave_mflux_correct() {
  SteerWaveVars::Work& w = steer_wg.work;
  const SteerWaveVars::State& s = steer_wg.state;
  const int ni = steer_wg.settings.ni, nj = steer_wg.settings.nj;
  const real g = flow.settings.grav, rho = flow.settings.rhow;
  // Momentum flux of the depth-averaged wave mass flux (linear theory): Us = e E / (rho C h) along
  // the wave direction e, M = h Us Us.
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      const real h = s.h(i, j), hs = w.hgt(i, j);
      real mxx = 0.0f, myy = 0.0f, mxy = 0.0f;
      if (h >= 0.01f && hs >= 1e-4f) {
        const real ex = w.unitx(i, j), ey = w.unity(i, j), t = w.per(i, j);
        real c = 0.0f, cg = 0.0f, sig = 0.0f, k = 0.0f;
        dispersion_current(std::atan2(ey, ex), h, s.u(i, j), s.v(i, j), 6.2831855f / t, c, cg, sig, k);
        const real cph = (6.2831855f / k) / t;
        const real e = 0.0625f * rho * g * hs * hs;
        const real us = ex * e / (rho * cph * h), vs = ey * e / (rho * cph * h);
        mxx = h * us * us;
        myy = h * vs * vs;
        mxy = h * us * vs;
      }
      w.mxx(i, j) = mxx;
      w.myy(i, j) = myy;
      w.mxy(i, j) = mxy;
    }
  if (ni < 3 || nj < 3) return;
  const Array1<real>& dxc = roller.work.dxc;
  const Array1<real>& dyc = roller.work.dyc;
  for (int j = 2; j <= nj - 1; ++j)
    for (int i = 2; i <= ni - 1; ++i) {
      w.strx(i, j) -= (w.mxx(i + 1, j) - w.mxx(i - 1, j)) / dxc(i) + (w.mxy(i, j + 1) - w.mxy(i, j - 1)) / dyc(j);
      w.stry(i, j) -= (w.mxy(i + 1, j) - w.mxy(i - 1, j)) / dxc(i) + (w.myy(i, j + 1) - w.myy(i, j - 1)) / dyc(j);
    }
}

}  // namespace tav
