#include "input/interp_vars.hpp"

namespace tav {
InterpVars interp;
}  // namespace tav
