// Thickness of the mixing (active) layer at the bed surface, from the grain size and, with
// waves, the ripple height of the wave field.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// What the mixing-layer rule reads besides the per-cell fields.
struct SedMixlaySettings {
  bool constant = false;   // a constant thickness was given
  real thick = 0.01f;      // that thickness [m]
  real tmin = 1e-4f;       // minimum mixing-layer thickness [m]
  real tmax = 0.5f;        // maximum thickness of a bed layer [m]
  real rgrav = 15.5f;      // reduced gravity (s - 1) g [m/s^2]
  bool waves = false;      // the wave fields are read
};

// db1(i) of cells 1..n [m]: the constant thickness (at least 2 d50), or half the larger of the
// ripple height and 142.86 d50 (no waves: no ripples), at least 2 d50 and the minimum; never
// above the maximum. worb [m/s] and wper [s] are read only with waves.
void sed_mixlay_kernel(int n, const SedMixlaySettings& s, View1<const real> d50, View1<const real> worb,
                       View1<const real> wper, View1<real> db1);

// The rule on column 1 of the module's layer thicknesses, every active cell.
void sed_mixlay_thickness(bool waves, View1<const real> worb, View1<const real> wper);

}  // namespace tav
