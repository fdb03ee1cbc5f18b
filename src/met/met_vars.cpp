/*
 * Defines the shared forcing data and resets its settings.
 */
#include "met/met_vars.hpp"

#include "met/met_cards.hpp"

namespace tav {

MetVars met;

void met_default() {
  // Comes first because it also overwrites proj.
  met.settings = MetVars::Settings();
  met_card_defaults();
  proj_default(met.settings.proj);
}

}  // namespace tav
