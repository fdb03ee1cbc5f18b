// The global-output dataset of the salinity model (a row of the output dataset table,
// common/out_fields.hpp).
#pragma once
#include <vector>

namespace tav {

struct OutField;
struct OutStat;

// The salinity group.
std::vector<OutField> sal_out_fields();
// Statistics families of the Salinity group (rows of the statistics table,
// common/out_fields_stat.hpp): extremes and mean salinity, the solve's residual.
std::vector<OutStat> sal_stat_fields();

}  // namespace tav
