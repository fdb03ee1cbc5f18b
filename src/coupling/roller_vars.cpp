#include "coupling/roller_vars.hpp"

namespace tav {

RollerVars roller;

void roller_default() { roller.settings.on = false; }

}  // namespace tav
