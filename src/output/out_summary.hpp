// Summary of the output settings: the output folder, the simulation label, the result files of
// the groups that write, the observation-cell increments and the save-point groups with their
// points. Written once after the output, observation and save-point set-ups.
#pragma once

namespace tav {

// Console, then log.
void out_print();

}  // namespace tav
