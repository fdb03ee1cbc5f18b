#include "salinity/sal_vars.hpp"

namespace tav {

SalVars sal;

void sal_default() {
  SalVars::Settings& s = sal.settings;
  s.on = false;
  s.maxit = 30;
  s.tol = 1.0e-5f;
  s.ic = 35.0f;
  s.ic_kind = 1;
  s.schmidt = 1.0f;
  sal.work.nbnd = 0;
  sal.work.bnd.clear();
}

void sal_dealloc() {
  sal.state = SalVars::State();
  sal.work = SalVars::Work();
}

}  // namespace tav
