// Steps of the march that belong to later pieces of the wave model (structures and output
// points, backward reflection, run-up, set-up, radiation stresses). The march
// calls them at their places in the column post-treatment; each does nothing yet.
#include "wave/wave_march.hpp"

namespace tav {

void wave_march_runup_trackers(int, int) {}
void wave_march_radstress(int) {}
void wave_march_setup(int) {}

}  // namespace tav
