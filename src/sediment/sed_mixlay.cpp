#include "sediment/sed_mixlay.hpp"

#include <algorithm>

#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "sediment/sed_vars.hpp"

namespace tav {

void sed_mixlay_thickness(bool waves, View1<const real> worb, View1<const real> wper) {
  const SedVars::Settings& s = sed.settings;
  const Array1<real>& d50 = sed.work.d50;
  Array2<real>& db = sed.state.db;
  const real rgrav = (s.rhosed / flow.settings.rhow - 1.0f) * flow.settings.grav;
  for (int i = 1; i <= grid.ncells; ++i) {
    const real d = d50(i);
    real t;
    if (s.mixlay_const) {
      t = std::max(s.mixlay_thick, 2.0f * d);
    } else if (!waves) {
      t = std::max({71.42857f * d, 2.0f * d, s.mixlay_min});
    } else {
      // Ripple height from the mobility number and the orbital excursion (wave ripples vanish
      // in sheet flow, mobility 250 and above).
      const real psi = worb(i) * worb(i) / (rgrav * d + 1e-15f);
      const real aw = worb(i) * wper(i) / 6.2831855f;
      real ripple = 0.0f;
      if (psi <= 10.0f) {
        ripple = 0.22f * aw;
      } else if (psi < 250.0f) {
        const real r = 250.0f - psi;
        ripple = 2.8e-13f * r * r * r * r * r * aw;
      }
      t = std::max({0.5f * std::max(ripple, 142.85715f * d), 2.0f * d, s.mixlay_min});
    }
    db(i, 1) = std::min(t, s.laymax_thick);
  }
}

}  // namespace tav
