// Observation cells: plain-text time series of chosen quantities at listed cells, one file per
// variable ("_<variable>.txt"), a line per output time with one value per listed cell.
#pragma once

namespace tav {

// Once at set-up, after the grid is read: fixes the intervals (at least the card time step),
// names and creates the files with their headers, checks the listed cells and turns them into
// active cells. A listed cell outside the full grid or not active stops the run.
void out_obs_init();
// Writes the lines of every group that is due at the model time.
void out_obs_write();

}  // namespace tav
