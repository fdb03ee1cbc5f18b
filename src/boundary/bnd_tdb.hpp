// Set-up of the tidal-database boundaries (kinds 9 and 10): from the database the block names,
// the constituents the boundary carries with their speeds, node factors and equilibrium arguments
// for the run's start year, and per entry the amplitude and phase of the water level (and of the
// two current components of kind 10), ready for the tidal synthesis of every time step.
#pragma once
#include <string>

#include "boundary/bnd_vars.hpp"

namespace tav {

// Fills the constituent fields and tables of a record whose string and entry coordinates
// (cs_x, cs_y, model grid projection) are set. A database projection left LOCAL is taken as
// geographic NAD83 degrees, with a warning, and kept so in the record; the entries are converted
// to it on copies. Afterwards speeds are in rad/h, equilibrium arguments and phases in radians;
// an even smoothing width that is used is raised by one in the record. Kind 10 also gets the
// turn of the database currents onto the grid axes (the grid angle [deg]). A boundary wholly
// outside a mesh database stops the run, one partly outside warns; `who` names the boundary in
// those messages.
void tide_db_bnd_init(BndTdbWseRec& r, int start_year, const std::string& who = "");
void tide_db_bnd_init(BndTdbWsevelRec& r, int start_year, const std::string& who = "");

}  // namespace tav
