// Set-up of the hydraulic structures once the grid is read: the rubble mounds of the block form
// from their datasets, the cell numbers turned from the full grid to active cells, the checks that
// refuse structures the step could not compute, the bed under the structures; and the structure
// part of the settings summary.
#pragma once
#include <string>
#include <vector>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// grav [m/s^2] and viscos [m^2/s] as they stand, for the Forchheimer coefficients of the mounds.
void struct_init(real grav, real viscos);

// What the flow step calls of the structures once per wet/dry pass or step, null where there is
// nothing to do: the open or shut state of the tide gates and weirs at the model time with the
// wet flags of their cells (struct_gate_state), and the discharge report of the gates, weirs and
// culverts at the end of an implicit step (struct_flow_report). The terms of the structures in
// the flow equations are not hooks: the flow step calls them as part of its discretisation.
struct StructStepHooks {
  void (*gates)(View1<int> iwet, View1<const real> p, View1<const real> zb, real grav, real hmin, real timehrs,
                real timesec) = nullptr;
  void (*report)(View2<const real> flux, real timesec) = nullptr;
};
// The hooks of the structures the set-up left (after struct_init).
StructStepHooks struct_step_hooks();

// The summary lines, and their writer (console, then log).
std::vector<std::string> struct_print_lines();
void struct_print();

}  // namespace tav
