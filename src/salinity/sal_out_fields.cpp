// Row of the global-output dataset table for the salinity model.
#include "salinity/sal_out_fields.hpp"

#include "common/out_fields.hpp"
#include "common/out_vars.hpp"
#include "salinity/sal_vars.hpp"

namespace tav {

std::vector<OutField> sal_out_fields() {
  return {
      {.group = kOutSalt, .name = "Salinity", .unit = "ppt", .array = []() -> const Array1<real>& { return sal.state.sal; },
       .what = "salinity", .sup = "sal", .tec = " ,\"sal\"\n",
       .tec_on = [] { return sal.settings.on; }, .tec_write = [](const OutTecSink& w) { w.block(sal.state.sal); },
       .obs_group = 3, .obs = "sal", .obs_on = [] { return sal.settings.on; },
       .obs_write = [](const OutObsSink& w) { w.values("sal", sal.state.sal); }, .sp_group = kSpSalt, .sp = "salt",
       .sp_write = [](const OutSpSink& w) { w.scalar("salt", sal.state.sal); }},
  };
}

}  // namespace tav
