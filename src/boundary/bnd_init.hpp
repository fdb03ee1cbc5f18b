// Initialisation of the boundaries, after the grid is built and before the flow arrays exist:
// checks what the cards left in the boundary records.
#pragma once

namespace tav {

// Refuses a nested boundary that names no parent simulation (its block had no parent
// sub-block): such a boundary has nothing to take its levels from. Then builds the wall-face
// list of the closed part of the domain's edge (bnd_wall_faces).
void bnd_init();

}  // namespace tav
