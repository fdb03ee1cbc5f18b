// Tecplot ASCII files of the flow state in block format: the snapshot file, rewritten with the
// latest state, and the history file, which gains a zone titled with the model time [h]. Every
// cell 1..ncellsD (ghost cells included) in the grid's own frame.
#pragma once
namespace tav {

// Replaces the snapshot file with the current state.
void out_tecplot_dat();
// Appends one zone to the history file, opening it for appending when no zone has been written
// in this run yet (a hot-started run that never saw step 0 still gets its zones).
void out_tecplot_his();
// Opens the history file anew (step 0 of a run): a file of an earlier run is written over.
void out_tecplot_his_open();
// Closes the history file at the end of the run.
void out_tecplot_close();

}  // namespace tav
