#include "wave/wave_main.hpp"

#include "common/diag.hpp"

namespace tav {

// The spectral wave model is not yet part of this build: say so and return, so that a wave-only
// or coupled run still ends cleanly.
void wave_main() { diag_print_message(" The spectral wave model is not part of this build; no waves computed."); }

}  // namespace tav
