/*
 * Holds the one shared salinity state, sets its defaults and drops its arrays by assigning freshly
 * constructed members.
 */
#include "salinity/sal_vars.hpp"

#include "salinity/sal_cards.hpp"

namespace tav {

SalVars sal;

void sal_default() {
  SalVars::Settings& s = sal.settings;
  sal_card_defaults();
  s.tol = 1.0e-5f;
  s.ic = 35.0f;
  s.ic_kind = 1;
  sal.work.nbnd = 0;
  sal.work.bnd.clear();
}

void sal_dealloc() {
  sal.state = SalVars::State();
  sal.work = SalVars::Work();
}

}  // namespace tav
