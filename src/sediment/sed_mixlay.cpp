#include "sediment/sed_mixlay.hpp"

#include <algorithm>

#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "sediment/sed_vars.hpp"

namespace tav {

void sed_mixlay_kernel(int n, const SedMixlaySettings& s, View1<const real> d50, View1<const real> worb,
                       View1<const real> wper, View1<real> db1) {
  if (s.constant) {
    for (int i = 1; i <= n; ++i) db1(i) = std::min(std::max(s.thick, 2.0f * d50(i)), s.tmax);
    return;
  }
  if (!s.waves) {
    for (int i = 1; i <= n; ++i) db1(i) = std::min(std::max({71.42857f * d50(i), 2.0f * d50(i), s.tmin}), s.tmax);
    return;
  }
  for (int i = 1; i <= n; ++i) {
    const real d = d50(i);
    // Ripple height from the mobility number and the orbital excursion; wave ripples vanish in
    // sheet flow, at a mobility of 250 and above.
    const real psi = worb(i) * worb(i) / (s.rgrav * d + 1e-15f);
    const real aw = worb(i) * wper(i) / 6.2831855f;
    real ripple = 0.0f;
    if (psi <= 10.0f) {
      ripple = 0.22f * aw;
    } else if (psi < 250.0f) {
      const real r = 250.0f - psi;
      ripple = 2.8e-13f * r * r * r * r * r * aw;
    }
    db1(i) = std::min(std::max({0.5f * std::max(ripple, 142.85715f * d), 2.0f * d, s.tmin}), s.tmax);
  }
}

void sed_mixlay_thickness(bool waves, View1<const real> worb, View1<const real> wper) {
  const SedVars::Settings& s = sed.settings;
  SedMixlaySettings m;
  m.constant = s.mixlay_const;
  m.thick = s.mixlay_thick;
  m.tmin = s.mixlay_min;
  m.tmax = s.laymax_thick;
  m.rgrav = (s.rhosed / flow.settings.rhow - 1.0f) * flow.settings.grav;
  // Wave fields not yet sized (no wave data at this time) count as no waves.
  m.waves = waves && worb.size() >= grid.ncells && wper.size() >= grid.ncells;
  Array2<real>& db = sed.state.db;
  sed_mixlay_kernel(grid.ncells, m, sed.work.d50, worb, wper, View1<real>(db.data(), 1, db.size(1)));
}

}  // namespace tav
