// Set-up and summary of the meteorological forcing: the per-cell wind arrays the inputs need,
// the met stations, the curves, the wind and pressure fields, the forcing at the start time, and
// the hooks by which the flow steps call the forcing updates.
#pragma once
#include <string>
#include <vector>

namespace tav {

struct BndForceFields;

// Sizes the arrays, reads stations and curves, sets up the fields and computes the forcing at
// the current model time.
void met_init();

// What the flow steps call of the forcing, null where nothing is to update: the update of each
// step's time with the binding of wind and pressure into the boundaries' surface forcing (any
// wind or pressure input), and the relative-wind coefficient of the implicit step's outer
// iterations (wind in the Lagrangian frame). Rain and evaporation are settings of `met` that the
// run set-up hands to the implicit step.
struct MetStepHooks {
  void (*update)(BndForceFields& bf) = nullptr;
  void (*wind_stress)() = nullptr;
};
MetStepHooks met_step_hooks();

// The summary lines (without the leading empty line) and their writer (console, then log).
std::vector<std::string> met_print_lines();
void met_print();

}  // namespace tav
