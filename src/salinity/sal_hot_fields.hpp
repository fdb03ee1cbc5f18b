// The field of the salinity state that the hot-start file carries (a row of the hot-start field
// table, common/hot_fields.hpp).
#pragma once
#include <vector>

namespace tav {

struct HotField;

// With salinity transport, the salinity of each cell.
std::vector<HotField> sal_hot_fields();

}  // namespace tav
