// Set-up and summary of the sediment model: the working values of the settings, the size classes
// and their grain properties, the initial bed composition and layer thicknesses, every state
// array with its starting value, the hard bottom and the inflow and source series; then the
// settings summary on the console and in the log.
#pragma once

namespace tav {

// Prepares the sediment model once, after the grid, flow and structures set-up (sediment on).
void sed_init();
// The sediment block of the settings summary (console, then log); "OFF" alone when sediment
// transport is off.
void sed_print();

}  // namespace tav
