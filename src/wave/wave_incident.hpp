// The incident spectrum of a record made ready for the march: light-wind and calm-boundary rules,
// the coarse direction grid of the fast mode, the bin angles, the seed of an empty record, the
// peak direction and the height cap; then, on the working grid, the frequency processing: wind-sea
// seeds, folding of weak tails into the peak, grouping of the bins by threes, the final height and
// the raising of the incident height by a strong onshore wind.
#pragma once

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Frequency spectrum wave_spec1d over the working direction bins; returns the first bin of the
// largest value (the peak).
int wave_frequency_spectrum();

// Direction bins, fast mode, bin angles, the merge of the other spectra of a nested or
// multi-spectrum record, and the seed of an empty record. False when the spectrum file ends
// inside a multi-spectrum record.
bool wave_incident_bins();
// Peak direction, bin widths, height, and the cap of the height by wave_hb1 (after nested
// spectra are merged and turned).
void wave_incident_height();
// Frequency processing on the working grid: seeds, trimming, grouping, final height and
// direction of the incident spectrum. Leaves the wind direction in radians.
void wave_incident_freqs();

// Fast mode: gathers the 35 input bins of e(f, d), f = 1..nfreq, into `nd` (5 or 7) bins of
// 35/nd bins each, scaled by (nd + 1)/36 so that the height over the wider bins stays the same.
void wave_fast_group(View2<real> e, int nfreq, int nd);

// Folds the three-bin groups of the working frequency list into one bin each (energy of each
// group kept); `p` is the peak bin, updated to the group that holds it.
void wave_group_threes(int& p);

}  // namespace tav
