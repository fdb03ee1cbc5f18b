// Sediment inflow and source series read at set-up from model data files: the flux cell strings
// and source cell strings of the cards, and the cell-string groups of the open boundaries that
// also carry sediment data ("Sed_Times" with "Sediment" or "Sediment_<k>" for every class).
#pragma once

namespace tav {

// Builds sed.work.bnd (boundary records 1..nflux, then the sources), sets nflux and nbnd_total,
// sizes the rate array and makes the step's inflow records (sed.work.inflow) views of these
// series. Every failure stops the run naming the file, the group and the value: a missing file,
// a series of the wrong length or of fewer than two times, times that do not increase, cells
// outside the grid.
void sed_bnd_read();

}  // namespace tav
