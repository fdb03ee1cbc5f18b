// The dredging settings summary: the file "dredge_module_setup.txt" in the working folder,
// written anew once the set-up has filled the cell counts, dredge depths and start cells.
#pragma once

namespace tav {

// Writes the summary of every operation with its source area, trigger, start method, rate and
// placement areas. A file that cannot be created stops the run naming it.
void dredge_print();

}  // namespace tav
