// The boundary section of the settings summary ("  Boundaries"), written to the console and then,
// line for line the same, to the log; then, when OUTPUT_ASCII_INPUT is on, the Boundary ID file
// of all cell strings, out.settings.grid_rec + ".bid" (never written over a string file that the
// run reads: a warning says so instead).
#pragma once
#include <string>
#include <vector>

namespace tav {

// The summary lines: the damping line, then one section per boundary of kinds 1 to 6, 9 and 10 in
// kind and record order. Kinds 7 and 8 stop bnd_init until their initialisation is built.
std::vector<std::string> bnd_print_lines();

void bnd_print();

}  // namespace tav
