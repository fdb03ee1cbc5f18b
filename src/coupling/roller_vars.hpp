// Surface roller module data that other modules read: whether the roller runs. The roller itself
// is not built yet; the switch stays off.
#pragma once

namespace tav {

struct RollerVars {
  struct Settings {
    bool on = false;  // surface roller runs
  } settings;
  struct State {
  } state;
  struct Work {
  } work;
};
extern RollerVars roller;

void roller_default();

}  // namespace tav
