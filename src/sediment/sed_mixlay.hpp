// Thickness of the mixing (active) layer at the bed surface, from the grain size and, with
// waves, the ripple height of the wave field.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// db(i,1) of every active cell [m]: the constant thickness (at least 2 d50), or half the larger
// of the ripple height and 142.86 d50 (no waves: no ripples), at least 2 d50 and the minimum
// mixing-layer thickness; never above the maximum layer thickness. worb [m/s] and wper [s] are
// read only with waves.
void sed_mixlay_thickness(bool waves, View1<const real> worb, View1<const real> wper);

}  // namespace tav
