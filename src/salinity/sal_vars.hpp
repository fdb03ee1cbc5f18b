// Salinity transport module data that other modules read: whether salinity is computed and the
// salinity of every cell. The transport itself is not built yet; the switch stays off.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

struct SalVars {
  struct Settings {
    bool on = false;  // salinity transport runs
  } settings;
  struct State {
    Array1<real> sal;  // salinity [ppt], ncellsD entries
  } state;
  struct Work {
  } work;
};
extern SalVars sal;

void sal_default();

}  // namespace tav
