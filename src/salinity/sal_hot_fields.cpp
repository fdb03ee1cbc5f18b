// Row of the hot-start field table for the salinity state.
#include "salinity/sal_hot_fields.hpp"

#include "common/hot_fields.hpp"
#include "salinity/sal_init.hpp"
#include "salinity/sal_vars.hpp"

namespace tav {

std::vector<HotField> sal_hot_fields() {
  // A file without it starts from fresh water.
  return {
      {.name = "Salinity", .unit = "ppt", .group = "salinity", .owner = "sal", .what = "salinity",
       .on = [] { return sal.settings.on; }, .array = []() -> Array1<real>& { return sal.state.sal; },
       .quantity = kSalDsetRange.quantity, .range = {kSalDsetRange.lo, kSalDsetRange.hi},
       .read_message = "Read salinity concentrations: ",
       .missing_warning = {"Unable to find initial salinity concentrations", "   Setting salinity concentrations to zero"},
       .missing_fill = 0.0f},
  };
}

}  // namespace tav
