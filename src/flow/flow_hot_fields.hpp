// The fields of the hydrodynamic and friction state that the hot-start file carries (rows of the
// hot-start field table, common/hot_fields.hpp).
#pragma once
#include <vector>

namespace tav {

struct HotField;

// Water level and pressure, current velocity, wet flags and face fluxes.
std::vector<HotField> flow_hot_fields();
// With the dynamic roughness, the roughness length and the ripples that carry over.
std::vector<HotField> fric_hot_fields();

}  // namespace tav
