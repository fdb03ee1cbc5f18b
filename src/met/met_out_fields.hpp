// The global-output datasets of the meteorological forcing (rows of the output dataset table,
// common/out_fields.hpp).
#pragma once
#include <vector>

namespace tav {

struct OutField;

// The meteorology group: wind velocity and stress with their magnitudes, atmospheric pressure
// and its gradient.
std::vector<OutField> met_out_fields();

}  // namespace tav
