/*
 * Rebuilds cell profiles from the present flow state and evaluates them at points, at the output
 * layers or at the surface. Each entry point gathers its own inputs, handles dry cells itself and
 * leaves the choice of form to q3d_cell_profile, so flow and friction fields must be current
 * beforehand.
 */
#include "flow/q3d_output.hpp"

#include "flow/q3d_setup.hpp"

namespace tav {

// z(1) should be the lowest height: the LOG form bounds its roughness ratio by z(1) alone, and a
// height below that bound would make the logarithm negative.
void q3d_profile_eval(const Q3dCellProfile& p, int n, View1<const real> z, View1<real> u, View1<real> v) {
  switch (p.kind) {
    case kQ3dKindLog:
      q3d_log_eval(n, z, p.ue, p.ve, p.as, p.bs, p.zb, p.wrx, p.wry, p.zs, u, v);
      break;
    case kQ3dKindPower:
      q3d_power_eval(n, z, p.ue, p.ve, p.as, p.bs, p.mb, p.wrx, p.wry, p.mw, u, v);
      break;
    case kQ3dKindQuad:
      q3d_quad_eval(n, z, p.ue, p.ve, p.quad, u, v);
      break;
    case kQ3dKindLinVisc:
      q3d_logvisc_eval(n, z, p.ue, p.ve, p.lin, u, v);
      break;
    default:
      break;
  }
}

void q3d_profile_points(int i, int n, View1<const real> z, Q3dCellProfile& prof, View1<real> uprof, View1<real> vprof,
                        const Q3dWaveFields* waves, const Q3dWind* wind) {
  const Q3dCellIn in = q3d_cell_inputs(waves, wind);
  if (in.iwet(i) == 0) {
    prof = Q3dCellProfile();
    for (int k = 1; k <= n; ++k) {
      uprof(k) = 0.0f;
      vprof(k) = 0.0f;
    }
    return;
  }
  prof = q3d_cell_profile(in, i, false);
  q3d_profile_eval(prof, n, z, uprof, vprof);
}

void q3d_layer_velocity(const Q3dWaveFields* waves, const Q3dWind* wind) {
  Q3dVars::Work& w = q3d.work;
  const Q3dCellIn in = q3d_cell_inputs(waves, wind);
  const int nl = q3d.settings.nlay;
  for (int i = 1; i <= in.n; ++i) {
    // The views lay over column i of ulay and vlay, which relies on the layer index running
    // fastest in storage.
    const View1<real> u(&w.ulay(1, i), 1, nl), v(&w.vlay(1, i), 1, nl);
    if (in.iwet(i) == 0) {
      for (int k = 1; k <= nl; ++k) {
        u(k) = 0.0f;
        v(k) = 0.0f;
      }
      continue;
    }
    q3d_profile_eval(q3d_cell_profile(in, i, false), nl, w.zlay, u, v);
  }
}

void q3d_wave_velocity(View1<real> ux, View1<real> uy, const Q3dWaveFields* waves, const Q3dWind* wind) {
  Q3dVars::Work& w = q3d.work;
  const Q3dCellIn in = q3d_cell_inputs(waves, wind);
  for (int i = 1; i <= in.n; ++i) {
    if (in.iwet(i) == 0) {
      ux(i) = 0.0f;
      uy(i) = 0.0f;
      continue;
    }
    const Q3dCellProfile p = q3d_cell_profile(in, i, true);
    // Under waves the kind is never 0 here, so the stored deviation is read back only without
    // waves.
    const Q3dVec d = p.kind == kQ3dKindNone ? Q3dVec{w.udsx(i), w.udsy(i)} : q3d_profile_dev(p);
    w.udsx(i) = d.x;
    w.udsy(i) = d.y;
    ux(i) = p.ue + d.x;
    uy(i) = p.ve + d.y;
  }
}

}  // namespace tav
