#include "salinity/sal_vars.hpp"

namespace tav {

SalVars sal;

void sal_default() { sal.settings.on = false; }

}  // namespace tav
