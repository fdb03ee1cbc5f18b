#include "met/met_vars.hpp"

namespace tav {

MetVars met;

void met_default() {
  met.settings = MetVars::Settings();
  proj_default(met.settings.proj);
}

}  // namespace tav
