// The global-output datasets of the sediment model (rows of the output dataset table,
// common/out_fields.hpp).
#pragma once
#include <vector>

namespace tav {

struct OutField;
struct OutStat;

// The sediment group (concentrations, capacities, transport, adaptation, correction factors,
// wave-induced transport) and the bed-composition group (percentile diameters, layer thickness
// and fractions).
std::vector<OutField> sed_out_fields();
// Statistics families of the Sediment group (rows of the statistics table,
// common/out_fields_stat.hpp): total-load transport and the concentration residual.
std::vector<OutStat> sed_stat_fields();

}  // namespace tav
