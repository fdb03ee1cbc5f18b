// Wave datasets in the grid file that stand in for the wave model (run mode 4): the check of the
// datasets the WAVE_*_DATASET cards name (present, one value per grid cell, a time unit that
// converts to seconds), and the read of one time step of them into the older or newer steering
// level, prepared for the flow: dissipation as a positive rate, the breaking index, the direction
// as a unit vector, smoothing over wet cells and the forcing kept only where waves break.
#pragma once

namespace tav {

// Checks every given wave dataset of the grid file and records the number of time steps all of
// them hold and the factor of each one's time unit to seconds; a dataset that is missing or of
// the wrong size stops the run naming the card, the file and the path.
void steer_dset_check();
// Reads time step `step` of the given datasets into the older (old true) or newer level and
// prepares it; time receives the step's time [s]. False (the level untouched) when the step is
// beyond the datasets.
bool steer_dset_read(int step, bool old, double& time);

}  // namespace tav
