// Set-up of the hydraulic structures once the grid is read: the rubble mounds of the block form
// from their datasets, the cell numbers turned from the full grid to active cells, the checks that
// refuse structures the step could not compute, the bed under the structures; and the structure
// part of the settings summary.
#pragma once
#include <string>
#include <vector>

#include "base/types.hpp"

namespace tav {

// grav [m/s^2] and viscos [m^2/s] as they stand, for the Forchheimer coefficients of the mounds.
void struct_init(real grav, real viscos);

// The summary lines, and their writer (console, then log).
std::vector<std::string> struct_print_lines();
void struct_print();

}  // namespace tav
