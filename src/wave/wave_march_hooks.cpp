// Steps of the march that belong to later pieces of the wave model (structures and output
// points, backward reflection, run-up, set-up, radiation stresses). The march
// calls them at their places in the column post-treatment; each does nothing yet.
#include "wave/wave_march.hpp"

namespace tav {

void wave_march_structures(int) {}
void wave_march_capture_bref(int, int) {}
void wave_march_mounds(int) {}
void wave_march_backward() {}

}  // namespace tav
