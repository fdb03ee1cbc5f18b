// Structure cells of the wave grid and the reflection coefficient fields: the structure file
// (land, reef and trench depths, run-up beaches, floating, bottom-mound and permeable
// breakwaters) read into class lists with the depth changes each class makes, run-up cells found
// along the shoreline, and the forward and backward reflection coefficient per cell.
#pragma once

namespace tav {

// Run-sequence step 7: the structure file named in the simulation file, or "struct.dat" of the
// working folder in its place. A missing file means no structures (no file is created).
void wave_struct_open();
// Step 16: the class lists, the depth changes, the run-up cells and the summary. A line that
// cannot be read, a cell outside the grid or more than 4000 cells of a class stop the run.
void wave_struct_read();
// Step 17: the forward and backward reflection coefficient fields.
void wave_refl_read();

}  // namespace tav
