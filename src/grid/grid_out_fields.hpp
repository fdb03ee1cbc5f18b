// The global-output datasets of the bed (rows of the output dataset table, common/out_fields.hpp).
#pragma once
#include <vector>

namespace tav {

struct OutField;

// The morphology group: the bed as depths and its change since the start.
std::vector<OutField> grid_out_fields();

}  // namespace tav
