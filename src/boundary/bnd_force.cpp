#include "boundary/bnd_force.hpp"

#include <cmath>

#include "boundary/bnd_flow_fields.hpp"
#include "boundary/bnd_vars.hpp"
#include "numerics/der_eval.hpp"
#include "numerics/der_vars.hpp"

namespace tav {

namespace {

// One component of the forcing: the x set when x is true, the y set otherwise.
real force(int i, bool x) {
  const BndForceFields& f = bnd.work.force;
  real F = 0.0f;
  if (f.waves) {
    F = x ? f.wavestrx(i) : f.wavestry(i);
    if (f.streaming && f.bbl_streaming) {
      const real s = f.bbl_streaming(f.rhow, f.kstot(i), f.worbrep(i), f.wper(i), f.wlen(i));
      F += s * (x ? f.wunitx(i) : f.wunity(i)) / f.rhow;
    }
    if (f.q3d_disp) {
      // Divergence of the dispersion of the current's vertical profile, ramped like the forcing:
      // the same source the momentum equations take from it.
      real a = 0.0f, b = 0.0f;
      der_sumx(der.opts2, i, x ? f.f3dxx : f.f3dxy, a);
      der_sumy(der.opts2, i, x ? f.f3dxy : f.f3dyy, b);
      F -= (a + b) * f.ramp;
    }
    if (f.wave_mass_flux && f.fric_aux1.size() > 0) F += f.fric_aux1(i) * (x ? f.us(i) : f.vs(i)) / f.areap(i);
  }
  if (f.wind_lagrangian) {
    // The wind relative to the current (less the wave mass-flux velocity).
    const real vel = x ? f.u(i) : f.v(i);
    const real stokes = f.us.size() > 0 ? (x ? f.us(i) : f.vs(i)) : 0.0f;
    const real a = f.wind_aux.size() > 0 ? f.wind_aux(i) / f.areap(i) : 0.0f;
    if (f.wind_curve_on) F += ((x ? f.wind_velx : f.wind_vely) - vel + stokes) * a;
    if (f.wind_field_on) F += ((x ? f.wind_u(i) : f.wind_v(i)) - vel + stokes) * a;
  } else {
    if (f.wind_curve_on) F += x ? f.wind_taux : f.wind_tauy;
    if (f.wind_field_on) F += x ? f.wind_tauxc(i) : f.wind_tauyc(i);
  }
  if (f.press_field_on) F -= (x ? f.dpatmx(i) : f.dpatmy(i)) * f.h(i) / f.rhow;
  return F;
}

real step(const BndMesh& m, int c1, int c2, bool x) {
  const View1<const real> h = bnd.work.force.h;
  const real hs = h(c1) + h(c2);
  if (!(hs > 0.0f)) return 0.0f;
  const real d = x ? m.x(c1) - m.x(c2) : m.y(c1) - m.y(c2);
  return d * (force(c1, x) + force(c2, x)) / hs / bnd.work.grav;
}

// Step from cell cp (already reached) to cell c, whose boundary face is k: a face north or south
// of the centre means the string runs along x, east or west along y, otherwise both.
real string_step(const BndMesh& m, int c, int cp, int k) {
  if (std::abs(m.ry(k, c)) >= 0.999f) return step(m, c, cp, true);
  if (std::abs(m.rx(k, c)) >= 0.999f) return step(m, c, cp, false);
  return step(m, c, cp, true) + step(m, c, cp, false);
}

}  // namespace

real bnd_force_x(int i) { return force(i, true); }
real bnd_force_y(int i) { return force(i, false); }
real bnd_force_step_x(int c1, int c2) { return step(bnd_mesh(), c1, c2, true); }
real bnd_force_step_y(int c1, int c2) { return step(bnd_mesh(), c1, c2, false); }

void bnd_wse_forcing_correct(int n, View1<const int> cells, View1<const int> faces, View1<const real> in,
                             View1<real> out) {
  if (n < 2) {
    for (int j = 1; j <= n; ++j) out(j) = in(j);
    return;
  }
  const BndMesh mesh = bnd_mesh();
  const int m = n / 2;
  // out holds the set-up while it is integrated, then the level.
  out(m) = 0.0f;
  for (int j = m + 1; j <= n; ++j) out(j) = out(j - 1) + string_step(mesh, cells(j), cells(j - 1), faces(j));
  for (int j = m - 1; j >= 1; --j) out(j) = out(j + 1) + string_step(mesh, cells(j), cells(j + 1), faces(j));
  for (int j = 1; j <= n; ++j) out(j) += in(j);
}

}  // namespace tav
