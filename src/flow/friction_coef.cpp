// Friction module: per-step drag coefficient, bed stress and dynamic roughness.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "grid/grid_vars.hpp"

namespace tav {

namespace {

// Depth cap of the drag coefficient and Manning conversions [m].
constexpr real kHcap = 10.0f;

// --- Roughness measures, cells 1..n -----------------------------------------------------------

// Drag coefficient and roughness length; a derived Manning's n follows from both in
// manning_from_stored_cd.

// From the roughness length (dynamic roughness, roughness height).
void measures_from_z0(int n, View1<const real> h, View1<const real> z0, View1<real> cd) {
  for (int i = 1; i <= n; ++i) cd(i) = fric_cd_from_z0(z0(i), h(i));
}

// The drag coefficient is the input and does not change during a run, so the depth-free factor of
// the roughness length, exp(-(1 + 0.4/sqrt(cd))), is formed once for each run of cells with the
// same coefficient (once in all for a constant coefficient) instead of once per cell and call.
// The same operations on the same values: the result is that of fric_z0_from_cd.
void measures_from_cd(int n, View1<const real> h, View1<const real> cd, View1<real> z0) {
  std::uint32_t last_bits = 0;
  real factor = 0.0f;
  bool have = false;
  for (int i = 1; i <= n; ++i) {
    // Compared bit for bit: +0 and -0 give different factors, a NaN none to reuse.
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(cd(i));
    if (!have || bits != last_bits) {
      factor = fric_z0_factor(cd(i));
      last_bits = bits;
      have = true;
    }
    z0(i) = fric_z0_from_factor(factor, h(i));
  }
}

void measures_from_manning(int n, real g, View1<const real> h, View1<const real> mann, View1<real> cd, View1<real> z0) {
  for (int i = 1; i <= n; ++i) {
    cd(i) = fric_cd_from_manning(g, mann(i), h(i), kHcap);
    z0(i) = fric_z0_from_cd(cd(i), h(i));
  }
}

// Linear law: the bed stress rho r h U, written as a drag coefficient on the effective velocity
// ue, so that rho cd U ue is that stress.
void measures_linear(int n, real r, View1<const real> h, View1<const real> ue, View1<real> cd, View1<real> z0) {
  for (int i = 1; i <= n; ++i) {
    cd(i) = r * h(i) / std::max(ue(i), 1e-15f);
    z0(i) = fric_z0_from_cd(cd(i), h(i));
  }
}

// The linear law's bed stress and friction velocity once its drag coefficient follows the
// effective velocity of the same call: rho cd U ue = rho r h U.
void stress_linear(int n, real rho, View1<const real> uv, View1<const real> ue, View1<const real> cd,
                   View1<real> taubm, View1<real> taubmax) {
  for (int i = 1; i <= n; ++i) {
    taubm(i) = rho * cd(i) * uv(i) * ue(i);
    taubmax(i) = fric_shear_velocity(taubm(i), rho);
  }
}

// Manning's n from the stored drag coefficient and the depth, with the depth cap of the roughness
// input (none for the linear law); the input itself with the Manning roughness.
void manning_from_stored_cd(int n, real g, int rough_type, View1<const real> h, View1<const real> cd,
                            View1<real> mann) {
  switch (rough_type) {
    case kRoughDynamic:
    case kRoughHeight:
    case kRoughDrag:
      for (int i = 1; i <= n; ++i) mann(i) = fric_manning_from_cd(g, cd(i), h(i), kHcap);
      break;
    case kRoughLinear:
      for (int i = 1; i <= n; ++i) mann(i) = fric_manning_from_cd(g, cd(i), h(i), h(i));
      break;
    default: break;
  }
}

// Bed-slope factor: the bed area over its plan area.
void bedslope_factor(int n, View1<const real> dzbx, View1<const real> dzby, View1<real> f) {
  for (int i = 1; i <= n; ++i) f(i) = std::sqrt(1.0f + dzbx(i) * dzbx(i) + dzby(i) * dzby(i));
}

// --- Bed stress, cells 1..n ---------------------------------------------------------------------

struct StressOut {
  View1<real> uv, uelwc, taubm, taubmax;
};

void stress_nowave(int n, real rho, View1<const real> u, View1<const real> v, View1<const real> cd, StressOut o) {
  for (int i = 1; i <= n; ++i) {
    const real U = std::sqrt(u(i) * u(i) + v(i) * v(i));
    const real taum = rho * cd(i) * U * U;
    o.uv(i) = U;
    o.uelwc(i) = U;
    o.taubm(i) = taum;
    o.taubmax(i) = fric_shear_velocity(taum, rho);
  }
}

// stress_nowave with a drag coefficient of +0 into a bed stress array that holds +0 already:
// rho 0 U^2 = +0 for every finite current, so only the speeds and the friction velocity (its
// floor) are written.
void stress_nodrag(int n, real rho, View1<const real> u, View1<const real> v, StressOut o) {
  const real ustar = fric_shear_velocity(0.0f, rho);
  for (int i = 1; i <= n; ++i) {
    const real U = std::sqrt(u(i) * u(i) + v(i) * v(i));
    o.uv(i) = U;
    o.uelwc(i) = U;
    o.taubmax(i) = ustar;
  }
}

// A wave-current model cell by cell: model(i) returns the FricStress of cell i.
template <class Model>
void stress_waves(int n, real rho, StressOut o, Model model) {
  for (int i = 1; i <= n; ++i) {
    const FricStress s = model(i);
    o.uv(i) = s.U;
    o.uelwc(i) = s.ue;
    o.taubm(i) = s.taum;
    o.taubmax(i) = fric_shear_velocity(s.taum, rho);
  }
}

void stress_with_waves(int n, real rho, const FricWaveFields& wv, StressOut o) {
  const FricVars::Settings& s = fric.settings;
  const FricWcCoef& c = s.wc;
  const View1<const real> u = flow.state.u, v = flow.state.v, h = fric.work.depth;  // as fric_coef formed it
  const View1<const real> us = flow.work.us, vs = flow.work.vs;
  const View1<const real> cd = fric.work.cfrict, z0 = fric.state.kstot;
  const View1<const real> worb = wv.worb, wrep = wv.worbrep, wper = wv.wper, wang = wv.wang;
  switch (s.wc_model) {
    case kWcQuad: {
      const real k = s.wave_coef;
      stress_waves(n, rho, o, [&](int i) { return fric_stress_quad(k, rho, cd(i), u(i), v(i), us(i), vs(i), worb(i)); });
      break;
    }
    case kWcData2:
      stress_waves(n, rho, o, [&](int i) {
        return fric_stress_data2(rho, cd(i), z0(i), u(i), v(i), us(i), vs(i), wrep(i), wper(i));
      });
      break;
    case kWcData13:
      stress_waves(n, rho, o, [&](int i) {
        return fric_stress_data13(c, rho, cd(i), z0(i), u(i), v(i), us(i), vs(i), wrep(i), wper(i), wang(i));
      });
      break;
    case kWcHt91:
      stress_waves(n, rho, o, [&](int i) {
        return fric_stress_ht91(c, rho, h(i), z0(i), u(i), v(i), us(i), vs(i), wrep(i), wper(i), wang(i));
      });
      break;
    case kWcF84:
    case kWcDsk88:
    case kWcGm79:
      // The three share one procedure; the coefficient table holds the chosen model's fit.
      stress_waves(n, rho, o, [&](int i) {
        return fric_stress_gm79(c, rho, cd(i), z0(i), u(i), v(i), us(i), vs(i), wrep(i), wper(i), wang(i));
      });
      break;
    default:
      break;
  }
}

// --- Dynamic roughness ---------------------------------------------------------------------------

struct RoughIn {
  int n;
  real g, rhow, rhos, viscos, dt;
  View1<const real> h, uv, areap, d50, d90;
  View1<const real> wrep, wper, wang;  // empty without waves
  real (*shields_crit)(real);
};

struct RoughOut {
  View1<real> ripple_len, ripple_hgt, ripple_aux, dune_len, dune_hgt, megar_len, megar_hgt;
  View1<real> ksripple, ksmegar, ksdune, ksgrain, kstrans, kstot;
};

// Ripple methods: 1 SOULSBY, 2 RAUDKIVI, 4 SOULSBY_WHITEHOUSE, 0 none (the stored ripples stand).
// Transport methods: 1 grain-stress excess, 2 sheet flow, 0 none (the stored roughness stands).
template <int Ripple, int Transp, bool Waves>
void roughness_cells(const RoughIn& in, const RoughOut& o, const FricVars::Settings& s) {
  const real s_rel = in.rhos / in.rhow;
  const real dstar_scale = std::pow((s_rel - 1.0f) * in.g, 0.3333333f) / std::pow(in.viscos, 0.6666667f);
  for (int i = 1; i <= in.n; ++i) {
    const real h = in.h(i), U = in.uv(i), d50 = in.d50(i);
    const real Uw = Waves ? in.wrep(i) : 0.0f;
    const real T = Waves ? in.wper(i) : 8.0f;
    const real wdir = Waves ? in.wang(i) : 0.0f;
    const real cell = std::sqrt(in.areap(i));
    // Grain roughness and the skin Shields number of the current.
    const real ksg = s.grain_scale * fric_ks_grain(in.d90(i));
    o.ksgrain(i) = ksg;
    const real cdg = fric_cd_from_z0(ksg / 30.0f, h);
    const real theta = cdg * in.rhow * U * U / ((in.rhos - in.rhow) * in.g * d50);
    const real dstar = dstar_scale * d50;
    const real theta_cr = in.shields_crit(dstar);
    const real stage = theta / theta_cr - 1.0f;
    // Dunes; those as long as the cell or longer add nothing.
    fric_dune_dims(h, d50, stage, o.dune_hgt(i), o.dune_len(i));
    o.ksdune(i) = s.dune_scale * fric_ks_dune(o.dune_hgt(i), o.dune_len(i)) *
                  (0.5f + 0.5f * std::cos(3.1415927f * std::min(o.dune_len(i) / cell, 1.0f)));
    // Megaripples.
    fric_megaripple_dims(h, U, Uw, o.megar_hgt(i), o.megar_len(i));
    o.ksmegar(i) = s.megar_scale * fric_ks_bedform(o.megar_hgt(i), o.megar_len(i));
    // Ripples.
    if constexpr (Ripple == 1) fric_ripple_soulsby(d50, o.ripple_len(i), o.ripple_hgt(i));
    if constexpr (Ripple == 2) fric_ripple_raudkivi(d50, o.ripple_len(i), o.ripple_hgt(i));
    if constexpr (Ripple == 4)
      fric_ripple_sw(in.g, s_rel, d50, dstar, theta_cr, h, U, Uw, T, wdir, s.ripple_tscale, o.ripple_hgt(i),
                     o.ripple_len(i), o.ripple_aux(i), &in.dt);
    o.ksripple(i) = s.ripple_scale * fric_ks_bedform(o.ripple_hgt(i), o.ripple_len(i));
    // Roughness of the moving sediment.
    if constexpr (Transp == 1) o.kstrans(i) = s.transp_scale * fric_ks_transp1(d50, theta, theta_cr);
    if constexpr (Transp == 2) o.kstrans(i) = s.transp_scale * fric_ks_transp2(d50, stage);
    o.kstot(i) = (o.ksripple(i) + o.ksmegar(i) + o.ksdune(i) + o.ksgrain(i) + o.kstrans(i)) / 30.0f;
  }
}

template <int Ripple, int Transp>
void roughness_waves(bool waves, const RoughIn& in, const RoughOut& o, const FricVars::Settings& s) {
  if (waves) roughness_cells<Ripple, Transp, true>(in, o, s);
  else roughness_cells<Ripple, Transp, false>(in, o, s);
}

template <int Ripple>
void roughness_transp(bool waves, const RoughIn& in, const RoughOut& o, const FricVars::Settings& s) {
  switch (s.transp_method) {
    case 1: roughness_waves<Ripple, 1>(waves, in, o, s); break;
    case 2: roughness_waves<Ripple, 2>(waves, in, o, s); break;
    default: roughness_waves<Ripple, 0>(waves, in, o, s); break;
  }
}

// The depth the roughness and drag formulas see: the water depth, at least hmin. A cell keeps
// only the water its faces brought, so a cell just wetted, or one left nearly dry, can hold less
// than hmin (none at all); the formulas (ln(h / z0), the bedform heights over d50 / h) are made
// for a water column, and a film's drag is that of the thinnest column the model carries.
View1<const real> coef_depth(int n) {
  FricVars::Work& w = fric.work;
  if (w.depth.size() < grid.ncellsD) w.depth.resize(grid.ncellsD);
  const View1<const real> h = flow.state.h;
  const real hmin = flow.settings.hmin;
  for (int i = 1; i <= n; ++i) w.depth(i) = std::max(h(i), hmin);
  return w.depth;
}

}  // namespace

namespace {

// A constant drag coefficient of +0 without a bed-slope factor or waves: the roughness length
// is then max(0 h, 1e-6) = 1e-6 m, the bed stress rho 0 U^2 = 0 and the friction velocity its
// floor sqrt(1e-15) at every (finite) depth and current, Manning's n sqrt(0 ...) = 0.
// With a constant drag coefficient of +0, waves or not, the drag coefficient and Manning's n are
// +0 in every cell at every depth, which their arrays hold from their creation: neither is
// written, nor the depth the conversion would read, and so none of the three takes memory.
bool zero_drag_input() {
  const FricVars::Settings& s = fric.settings;
  return s.rough_type == kRoughDrag && s.const_on && std::bit_cast<std::uint32_t>(s.const_value) == 0u;
}
bool zero_drag(bool waves) { return zero_drag_input() && !fric.settings.bedslope_apply && !waves; }

// The current speed, which is also the effective velocity without waves: the values
// stress_nowave forms.
void current_speed(int n, View1<const real> u, View1<const real> v, View1<real> uv, View1<real> uelwc) {
  for (int i = 1; i <= n; ++i) {
    const real U = std::sqrt(u(i) * u(i) + v(i) * v(i));
    uv(i) = U;
    uelwc(i) = U;
  }
}

}  // namespace

void fric_coef(const FricWaveFields* waves, bool with_manning) {
  const FricVars::Settings& s = fric.settings;
  FricVars::Work& w = fric.work;
  Array1<real>& z0 = fric.state.kstot;  // roughness length [m]
  const FlowVars& f = flow;
  const int n = grid.ncells;
  const real g = f.settings.grav;
  const bool with_waves = run_with_waves(run.run_mode) && waves;
  // Without drag, once a full call has formed the roughness length, bed stress and friction
  // velocity (the same at every depth and current), a call forms only the current speed; a
  // Manning's n asked for is 0, as it was formed, and one left behind keeps its depth as below.
  if (zero_drag(with_waves) && w.zero_drag_formed) {
    current_speed(n, f.state.u, f.state.v, flow.work.uv, w.uelwc);
    w.manning_behind = false;
    return;
  }
  w.zero_drag_formed = zero_drag(with_waves);
  // Without drag the roughness length is the same on the water depth as on the depth floored at
  // hmin (0 h = 0 for both), so the floored depth is not formed.
  const View1<const real> h = w.zero_drag_formed ? View1<const real>(flow.state.h) : coef_depth(n);
  const bool linear = s.rough_type == kRoughLinear;
  switch (s.rough_type) {
    case kRoughDynamic:
    case kRoughHeight: measures_from_z0(n, h, z0, w.cfrict); break;
    case kRoughDrag: measures_from_cd(n, h, w.cfrict, z0); break;
    case kRoughManning: measures_from_manning(n, g, h, w.manning, w.cfrict, z0); break;
    // The linear law's coefficient of the previous effective velocity: only the wave-current
    // models that weigh the current stress against the wave stress read it, below.
    case kRoughLinear: measures_linear(n, s.const_value, h, w.uelwc, w.cfrict, z0); break;
    default: break;
  }
  if (s.bedslope_apply) bedslope_factor(n, grid.state.dzbx, grid.state.dzby, w.bedslope);

  const real rho = f.settings.rhow;
  const StressOut o{flow.work.uv, w.uelwc, w.taubm, w.taubmax};
  if (with_waves) stress_with_waves(n, rho, *waves, o);
  else if (w.zero_drag_formed && w.taubm_zero) stress_nodrag(n, rho, f.state.u, f.state.v, o);
  else stress_nowave(n, rho, f.state.u, f.state.v, w.cfrict, o);
  // The bed stress array holds +0 in every cell from its creation until a call writes a stress.
  w.taubm_zero = w.taubm_zero && w.zero_drag_formed;

  // The linear law's coefficient then follows the effective velocity of this call, so that the
  // stress is rho r h U from the first call on: on the previous call's velocity it would divide by
  // the speed of the step before (zero at a start in motion, a bed stress without bound) and lag
  // a changing current by a step.
  if (linear) {
    measures_linear(n, s.const_value, h, w.uelwc, w.cfrict, z0);
    stress_linear(n, rho, flow.work.uv, w.uelwc, w.cfrict, w.taubm, w.taubmax);
  }
  if (zero_drag_input()) {
    w.manning_behind = false;
    return;
  }
  if (with_manning) {
    manning_from_stored_cd(n, g, s.rough_type, h, w.cfrict, w.manning);
  } else if (w.manning_depth.allocated()) {
    // The depth this call saw: the state moves on before a reader brings Manning's n level.
    for (int i = 1; i <= n; ++i) w.manning_depth(i) = h(i);
  }
  w.manning_behind = !with_manning;
}

void fric_manning_update() {
  FricVars::Work& w = fric.work;
  if (!w.manning_behind) return;
  // The depth of the call that left it: kept apart with the dynamic roughness (whose update forms
  // the depth anew before the next call), otherwise still the one that call formed.
  const View1<const real> h = w.manning_depth.allocated() ? View1<const real>(w.manning_depth)
                              : w.depth.allocated()       ? View1<const real>(w.depth)
                                                          : View1<const real>(flow.state.h);
  manning_from_stored_cd(grid.ncells, flow.settings.grav, fric.settings.rough_type, h, w.cfrict, w.manning);
  w.manning_behind = false;
}

real fric_wavecur_stress(real h, real cd, real z0, real u, real v, real us, real vs, real worb, real worbrep,
                         real wper, real wang) {
  const FricVars::Settings& s = fric.settings;
  const real rho = flow.settings.rhow;
  FricStress r;
  switch (s.wc_model) {
    case kWcQuad: r = fric_stress_quad(s.wave_coef, rho, cd, u, v, us, vs, worb); break;
    case kWcData2: r = fric_stress_data2(rho, cd, z0, u, v, us, vs, worbrep, wper); break;
    case kWcData13: r = fric_stress_data13(s.wc, rho, cd, z0, u, v, us, vs, worbrep, wper, wang); break;
    case kWcHt91: r = fric_stress_ht91(s.wc, rho, h, z0, u, v, us, vs, worbrep, wper, wang); break;
    default: r = fric_stress_gm79(s.wc, rho, cd, z0, u, v, us, vs, worbrep, wper, wang); break;
  }
  return cd * r.ue;
}

void fric_roughness_update(const FricBedMaterial& bed, const FricWaveFields* waves) {
  const FricVars::Settings& s = fric.settings;
  FricVars::Work& w = fric.work;
  const FlowVars& f = flow;
  const bool wv = run_with_waves(run.run_mode) && waves;
  RoughIn in{grid.ncells,  f.settings.grav, f.settings.rhow, bed.rhosed, f.settings.viscos, run.dtime,
             coef_depth(grid.ncells), f.work.uv, grid.areap, bed.d50,  bed.d90,
             {},           {},              {},              bed.shields_crit};
  if (wv) {
    in.wrep = waves->worbrep;
    in.wper = waves->wper;
    in.wang = waves->wang;
  }
  FricVars::State& st = fric.state;
  const RoughOut o{st.ripple_len, st.ripple_hgt, st.ripple_aux, w.dune_len,  w.dune_hgt,  w.megar_len, w.megar_hgt,
                   w.ksripple,    w.ksmegar,     w.ksdune,      w.ksgrain,   w.kstrans,   st.kstot};
  switch (s.ripple_method) {
    case 1: roughness_transp<1>(wv, in, o, s); break;
    case 2: roughness_transp<2>(wv, in, o, s); break;
    case 4: roughness_transp<4>(wv, in, o, s); break;
    default: roughness_transp<0>(wv, in, o, s); break;
  }
}

}  // namespace tav
