// Save points: named positions at which the flow model writes time series of the quantities of
// their groups (HYDRO, SEDIMENT, SALINITY, WAVES, "Morhology") into one ".sp" text file per
// quantity, listed in the ".spx" file. Each point is pinned at set-up to the cell nearest to
// its coordinates.
#pragma once

namespace tav {

// Once at set-up (after the output set-up): intervals, file names, files and headers, cells.
void savept_init();
// One record per quantity of every due group.
void savept_write();
// The end line of every time series, at the end of the run.
void savept_close();

}  // namespace tav
