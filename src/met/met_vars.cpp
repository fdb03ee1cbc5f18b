#include "met/met_vars.hpp"

namespace tav {

MetVars met;

void met_default() { met.settings = MetVars::Settings(); }

}  // namespace tav
