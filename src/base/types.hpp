// Basic numeric types of the model: `real` is the 32-bit working precision of the flow and
// wave models; stored files and published results depend on it, so keep it where a routine uses it.
#pragma once
#include <cstdint>

namespace tav {
using real = float;
using real8 = double;
}  // namespace tav
