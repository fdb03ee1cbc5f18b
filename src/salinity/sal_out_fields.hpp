// The global-output dataset of the salinity model (a row of the output dataset table,
// common/out_fields.hpp).
#pragma once
#include <vector>

namespace tav {

struct OutField;

// The salinity group.
std::vector<OutField> sal_out_fields();

}  // namespace tav
