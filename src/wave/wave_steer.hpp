// What the wave model takes from the flow model in a coupled run: the water level and depth of
// the input grid, and the currents turned into the working grid, from the transfer planes
// wave_flow_in that the flow side fills before each call (values below -900 mark cells without
// flow data).
#pragma once

namespace tav {

// Water level (0 where the flow has none) and depth = flow depth + water level, every cycle.
void wave_steer_level();
// Currents of planes 3 and 4 (0 where the flow has none) into the working grid and its axes.
void wave_steer_currents();

}  // namespace tav
