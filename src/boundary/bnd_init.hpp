// Initialisation of the boundaries, after the grid is built and before the flow arrays exist:
// every boundary reads its string and its forcing, derives what the forcing needs at run time,
// smooths its series and creates its working arrays; then the cell-string list of all open
// boundaries and the wall-face list of the closed part of the domain's edge are built.
#pragma once
#include <string>

#include "base/types.hpp"
#include "boundary/bnd_cards.hpp"

namespace tav {

// What the initialisation takes of the flow module (a higher floor): gravity for the long-wave
// speed of tidal phase lags, and the run start from which TSD series times are counted.
struct BndInitRun {
  real grav = 9.81f;  // [m/s^2]
  BndRunStart start;
  double end_hrs = 1.0e30;  // end of the run [h after its start]
};

// The order: drop multiple water-level boundaries that a water-level and velocity boundary
// repeats; check the pairing of the legacy tidal cards; set up the flux, tidal, single, multiple,
// water-level and velocity and cross-shore boundaries (kinds 1 to 6) in kind and record order;
// refuse a nested boundary without a parent simulation; set up the parent simulations and the
// nested boundaries (kinds 7 and 8), then release the parent grids; set up the tidal-database
// boundaries (kinds 9 and 10, tide_db_bnd_init) for the start year; register every
// string in bnd.cellstring; build the wall faces (bnd_wall_faces).
void bnd_init(const BndInitRun& run = {});

// Set-up check of a run under the explicit or semi-implicit scheme (named by scheme): a warning,
// naming the boundary, for every cross-shore boundary and every boundary whose velocity series
// would be ignored, since these act only under the implicit scheme. The run goes on.
void bnd_warn_not_implicit(const std::string& scheme);

}  // namespace tav
