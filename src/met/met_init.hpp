// Set-up and summary of the meteorological forcing: the per-cell wind arrays the inputs need,
// the met stations, the curves, the wind and pressure fields, the forcing at the start time, and
// the links by which the flow steps call the forcing updates.
#pragma once
#include <string>
#include <vector>

namespace tav {

// Sizes the arrays, reads stations and curves, sets up the fields, computes the forcing at the
// current model time and points the flow steps at the updates.
void met_init();

// The summary lines (without the leading empty line) and their writer (console, then log).
std::vector<std::string> met_print_lines();
void met_print();

}  // namespace tav
