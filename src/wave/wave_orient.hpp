// Orientation of the working grid: which corner of the input grid the march starts from (imod),
// chosen by the wind over a calm boundary; the copy of depths and cell sizes into the working
// orientation; and the turn of an incident spectrum computed on a grid of another azimuth.
#pragma once

#include "base/types.hpp"

namespace tav {

// Chooses imod for a single-view pass (pass 1 keeps 0, pass 2 has it set to 2), turning the wind
// direction and the incident spectrum with the grid.
void wave_orient_choose();
// Working depths (still-water level added, land -2.0002) and cell sizes in the orientation imod;
// exchanges ni and nj for an odd orientation.
void wave_working_grid();
// Turns every frequency of the incident spectrum by `bins` direction bins (a fraction shares
// the energy between two neighbouring bins).
void wave_rotate_bins(real bins);

}  // namespace tav
