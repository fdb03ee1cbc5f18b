// The fields of the sediment state that the hot-start file carries (rows of the hot-start field
// table, common/hot_fields.hpp).
#pragma once
#include <vector>

namespace tav {

struct HotField;

// With sediment transport: the bed, the concentrations and, with several size classes, the
// thickness and composition of the bed layers.
std::vector<HotField> sed_hot_fields();

}  // namespace tav
