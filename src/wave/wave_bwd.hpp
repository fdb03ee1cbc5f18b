// Backward reflection pass of the march: the spectra captured at the backward reflection cells
// during the forward march are reflected with each cell's coefficient and face angle and marched
// back to the seaward column over the working grid mirrored along the march. It yields the
// height, period and direction of the reflected waves per cell (`wave_hs_bwd`, `wave_per_bwd`,
// `wave_dir_bwd`) and adds their radiation stresses to those of the forward waves.
#pragma once

#include "base/types.hpp"

namespace tav {

// Keeps the cell types of the working grid as the sweep starts (the column solves recode them),
// for the mirrored grid of the backward pass. Does nothing when backward reflection is off.
void wave_bwd_keep_types();

// --- Kernels ------------------------------------------------------------------------------------

// Bins by which the reflection off a face at angle `angle_deg` [deg] turns a spectrum of bins
// `dtheta` [rad] wide: twice the angle in whole bins, toward zero, one more when what is left
// reaches half a radian.
int wave_bwd_shift(real angle_deg, real dtheta);

// Cell type t of the forward grid as the mirrored grid sees it: seaward and landward codes
// exchange; a code of a reflecting cell or of a cell with a wet interior or edge cell ahead
// (type ahead in 1..5) stays.
int wave_bwd_type(int t, int t_ahead, bool reflecting);

// Reflected spectrum of backward reflection entry n into row j of `wave_spec`: the captured
// spectrum times rc^2, moved down by the shift of its face angle; bins shifted out of the
// direction range are dropped, bins of the row that receive nothing keep their values.
void wave_bwd_reflect_row(int j, int n);

// Largest reflected energy [m^2] of a cell of depth d [m] under a forward height hf [m]: the
// forward and reflected heights together, sqrt(hf^2 + hb^2), stay at most the depth.
real wave_bwd_energy_cap(real d, real hf);

}  // namespace tav
