// Explicit predictor of depth and velocity, and the turbulent stress divergence.
#include "flow/flow_predictor.hpp"

#include <cmath>
#include <string>

#include "base/fixfmt.hpp"
#include "boundary/bnd_force.hpp"
#include "common/diag.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/der_vars.hpp"

namespace tav {

namespace {

// The prediction loop with the friction law fixed for the whole grid: quadratic current friction,
// or the wave-current bed stress when waves are present.
template <bool Waves>
void predict_cells(int n, real dt, real hmin, const FlowPredictIn& in, const FricWaveFields* w, View1<real> hpred,
                   View1<real> upred, View1<real> vpred) {
  for (int i = 1; i <= n; ++i) {
    real q = 0.0f;  // net outflow [m^3/s]
    for (int k = 1; k <= in.ncface(i); ++k) q += in.flux(k, i);
    // Continuity over one step; a dry cell keeps its depth.
    const real hp = in.h(i) - static_cast<real>(in.iwet(i)) * dt / in.areap(i) * q;
    if (hp < hmin) {
      hpred(i) = hmin;
      upred(i) = 0.0f;
      vpred(i) = 0.0f;
      continue;
    }
    hpred(i) = hp;
    const real h = in.h(i), u = in.u(i), v = in.v(i), f = in.fcor(i);
    const real fx = bnd_force_x(i), fy = bnd_force_y(i);
    // Non-conservative momentum: Coriolis, advection, surface forcing and pressure gradient.
    real up = u + ((f - in.duy(i)) * v + fx / h - in.dpx(i) - in.dux(i) * u) * dt;
    real vp = v + ((-in.dvx(i) - f) * u + fy / h - in.dpy(i) - in.dvy(i) * v) * dt;
    real a;  // bed friction factor [m/s]
    if constexpr (Waves)
      a = fric_wavecur_stress(h, in.cfrict(i), in.kstot(i), up, vp, in.us(i), in.vs(i), w->worb(i), w->worbrep(i),
                              w->wper(i), w->wang(i));
    else
      a = std::sqrt(up * up + vp * vp) * in.cfrict(i);
    // Bed friction taken implicitly over the step.
    const real d = 1.0f + a * dt / h;
    upred(i) = up / d;
    vpred(i) = vp / d;
  }
}

// Root-mean-square of a - b over cells 1..n.
real rms_diff(int n, View1<const real> a, View1<const real> b) {
  if (n <= 0) return 0.0f;
  double s = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double d = static_cast<double>(a(i)) - b(i);
    s += d * d;
  }
  return static_cast<real>(std::sqrt(s / n));
}

}  // namespace

void flow_predict_kernel(int n, real dt, real hmin, const FlowPredictIn& in, const FricWaveFields* waves,
                         View1<real> hpred, View1<real> upred, View1<real> vpred) {
  if (waves)
    predict_cells<true>(n, dt, hmin, in, waves, hpred, upred, vpred);
  else
    predict_cells<false>(n, dt, hmin, in, nullptr, hpred, upred, vpred);
}

void flow_predictor(const FricWaveFields* waves) {
  const FlowVars& f = flow;
  const int n = grid.ncells;
  const bool on = f.settings.pred_corr && f.work.hpred.allocated();
  const real eh = on ? rms_diff(n, f.work.hpred, f.state.h) : rms_diff(n, f.state.h, f.state.h1);
  const real eu = on ? rms_diff(n, f.work.upred, f.state.u) : rms_diff(n, f.state.u, f.state.u1);
  const real ev = on ? rms_diff(n, f.work.vpred, f.state.v) : rms_diff(n, f.state.v, f.state.v1);
  diag_print_message("RMSE of predicted values: ",
                     "   " + fmt_es(eh, 12, 4) + "   " + fmt_es(eu, 12, 4) + "   " + fmt_es(ev, 12, 4));
  // Without the predictor there are no predicted fields to fill.
  if (!on) return;
  const FlowPredictIn in{f.state.h,   f.state.u,   f.state.v,      grid.areap,     f.state.iwet,
                         grid.ncface, f.state.flux, f.settings.fcor, f.work.dux,     f.work.duy,
                         f.work.dvx,  f.work.dvy,  f.work.dpx,     f.work.dpy,     fric.work.cfrict,
                         fric.state.kstot, f.work.us, f.work.vs};
  const FricWaveFields* w = run_with_waves(run.run_mode) ? waves : nullptr;
  flow_predict_kernel(n, run.dtime, f.settings.hmin, in, w, flow.work.hpred, flow.work.upred, flow.work.vpred);
}

void flow_stress_div_kernel(int n, const DerCoefRec& st, View1<const real> vis, View1<const real> h, View1<const real> dux,
                            View1<const real> duy, View1<const real> dvx, View1<const real> dvy,
                            View1<const real> areap, View1<real> su, View1<real> sv) {
  // Stencil sums of vis h a and vis h b at cell i over one stencil, the products formed at each
  // stencil cell. The stencils are read through the set's accessors, in either storage form.
  auto sums = [&](int i, bool y, View1<const real> a, View1<const real> b, real& da, real& db) {
    da = db = 0.0f;
    const int nk = y ? st.y_count(i) : st.x_count(i);
    for (int k = 1; k <= nk; ++k) {
      const int c = y ? st.y_cell(k, i) : st.x_cell(k, i);
      const real w = y ? st.y_weight(k, i) : st.x_weight(k, i);
      const real vh = vis(c) * h(c);
      da += w * (vh * a(c));
      db += w * (vh * b(c));
    }
  };
  for (int i = 1; i <= n; ++i) {
    real sx_u, sx_v, sy_u, sy_v;  // d/dx of vis h du/dx, du/dy; d/dy of vis h dv/dx, dv/dy [m/s^2]
    sums(i, false, dux, duy, sx_u, sx_v);
    sums(i, true, dvx, dvy, sy_u, sy_v);
    su(i) += areap(i) * (sx_u + sy_u);
    sv(i) += areap(i) * (sx_v + sy_v);
  }
}

void flow_stress_div() {
  FlowVars& f = flow;
  const DerCoefRec& s = der.opts2;
  flow_stress_div_kernel(grid.ncells, s, f.work.vis, f.state.h, f.work.dux,
                         f.work.duy, f.work.dvx, f.work.dvy, grid.areap, f.work.su, f.work.sv);
}

}  // namespace tav
