#include "wave/wave_refl.hpp"

#include <cmath>

#include "wave/wave_celltype.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {
// Entry of the forward reflection list ij (n entries) for column i, row j (the first that
// matches), or 0.
int fref_entry(View2<const int> ij, int n, int i, int j) {
  for (int e = 1; e <= n; ++e)
    if (ij(1, e) == i && ij(2, e) == j) return e;
  return 0;
}
int fref_entry(int i, int j) {
  const WaveGridVars::Work& grw = wave_grid.work;
  return fref_entry(grw.wave_fref_ij, grw.wave_nfref, i, j);
}
}  // namespace

real wave_fref_coef(int i, int j) {
  const int e = fref_entry(i, j);
  return e > 0 ? wave_grid.work.wave_fref_rc(e) : 0.0f;
}

real wave_refl_lookup(int i, int j) {
  const int e = fref_entry(i, j);
  return e > 0 ? wave_grid.work.wave_fref_ang(e) : 0.0f;
}

WaveReflFields wave_refl_fields() {
  const WaveVars::Settings& o = wave.settings;
  const WaveGridVars::Work& grw = wave_grid.work;
  const WaveSpecVars::State& sp = wave_spc.state;
  WaveReflFields rf;
  rf.ij = grw.wave_fref_ij;
  rf.rc = grw.wave_fref_rc;
  rf.ang = grw.wave_fref_ang;
  rf.n = grw.wave_nfref;
  rf.on = wave.state.wave_fref_on != 0;
  rf.deg2rad = o.wave_deg2rad;
  rf.halfpi = o.wave_halfpi;
  rf.dtheta = sp.wave_dtheta;
  rf.half_planes = o.sw.half_planes;
  rf.bin1 = sp.wave_bin1;
  rf.ndir = sp.wave_ndir;
  return rf;
}

void wave_refl_couple(int i, int r, int d, int n, int type, int nunk, View2<real> amat, View2<int> aidx) {
  wave_refl_couple(wave_refl_fields(), i, r, d, n, type, nunk, amat, aidx);
}

void wave_refl_couple(const WaveReflFields& rf, int i, int r, int d, int n, int type, int nunk, View2<real> amat,
                      View2<int> aidx) {
  // The dry side lies above the strip (slot 3), else below it (slot 2).
  const bool upper = type == wave_cell::kDryAbove || type == wave_cell::kDryBehindAbove;
  const int acted = upper ? 3 : 2;
  const int other = upper ? 2 : 3;

  const int e = fref_entry(rf.ij, rf.n, i, r);
  const real rc = rf.on && e > 0 ? rf.rc(e) : 0.0f;
  const real phi = (e > 0 ? rf.ang(e) : 0.0f) * rf.deg2rad;  // face angle [rad]
  real theta = static_cast<real>(d) * rf.dtheta - rf.halfpi;
  if (rf.half_planes) theta -= 0.5f * rf.dtheta;
  // Only energy heading into the face reflects: bins at or below the face angle on the upper side,
  // at or above it on the lower side. The reflected energy scales with R^2.
  const bool incoming = upper ? theta <= phi : theta >= phi;
  const real c = incoming ? amat(acted, n) * rc * rc : 0.0f;

  // Mirror image of bin d about the face direction.
  const int shift = static_cast<int>(std::trunc(2.0f * phi / rf.dtheta));
  const int dm = (rf.ndir - rf.bin1) + shift + 2 - d;
  const int m = n + (dm - d);
  if (dm < rf.bin1 || dm > rf.ndir || m < 1 || m > nunk) {
    // The mirrored direction lies outside the spectrum: the energy leaves it; the coupling to the
    // dry side is dropped with it.
    amat(acted, n) = 0.0f;
    aidx(acted, n) = 0;
    return;
  }
  if (m == n) amat(1, n) += c;
  else if (m == aidx(other, n)) amat(other, n) += c;
  else if (m == aidx(4, n)) amat(4, n) += c;
  else if (m == aidx(5, n)) amat(5, n) += c;
  else {
    amat(acted, n) = c;
    aidx(acted, n) = m;
  }
}

}  // namespace tav
