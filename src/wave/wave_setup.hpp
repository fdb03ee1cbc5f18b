// Wave set-up and run-up of the column march: the mean water level driven by the radiation-stress
// gradients (Longuet-Higgins and Stewart 1962; in the surf zone Bowen, Inman and Simmons 1968),
// built column by column into `wave_eta`, and the run-up of the water onto the beach cells of the
// run-up list, which wets the dry cells ahead so that the march carries waves onto them.
#pragma once
#include <cmath>

#include "base/types.hpp"

namespace tav {

// Slope factor of the run-up limit for a beach slope [-] falling toward the beach: 34 s^2.8 +
// 0.299 for slopes between 0 and 0.25, else 0.99999.
inline real wave_runup_slope_factor(real slope) {
  return (slope > 0.0f && slope < 0.25f) ? 34.0f * std::pow(slope, 2.8f) + 0.299f : 0.99999f;
}

// Period factor of the run-up limit: 1 + 1.5 tanh(Tp - 3) for peak periods Tp above 3 s, else 1.
inline real wave_runup_period_factor(real tp) { return tp > 3.0f ? 1.0f + 1.5f * std::tanh(tp - 3.0f) : 1.0f; }

// At the start of each spectrum: the slope factor of the run-up limit of every row back to 1
// (not yet set).
void wave_runup_spectrum_start();

// At the start of each sweep: the three run-up height trackers of every row take the incident
// height `wave_hs_in`.
void wave_runup_sweep_start();

// Peakedness sum Q = sum_f f E(f)^2 / df of row j of the current column from `wave_row_efreq`
// (Goda's spectral peakedness before its normalisation by m0^2) [m^4].
real wave_runup_peakedness(int j);

// Run-up trackers of row j of column col from its height `wave_hs_fwd`(col, j) and peakedness
// sum q; only where the row does not break and carries waves above 1 mm.
void wave_runup_track(int col, int j, real q);
// The same for every row of column col, each with its own peakedness sum.
void wave_runup_track_column(int col);

// Column stage of the set-up and run-up of column col, after its stresses: set-up from the
// stress gradients, dry neighbours, smoothing across rows, run-up and wetting of the column
// ahead; for the last column the edge columns of the set-up field. Columns 1 and wave_ngx get no
// set-up of their own; grids of fewer than three rows get none.
void wave_setup_column(int col);

}  // namespace tav
