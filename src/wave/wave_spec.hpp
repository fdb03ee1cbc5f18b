// Input spectra of the wave model: the headers of the spectrum file and of the second spectrum
// file at set-up, the skipping of spectra before the model time of a hot-started coupled run,
// and the reading of one spectrum record (stamp, wind, peak frequency, still-water level,
// energies) with its echo, bin widths and significant height.
#pragma once
#include <string>

#include "base/types.hpp"

namespace tav {

// The iprp / iview conflicts and the header of the second spectrum file.
void wave_spec_views();
// Header and frequency list of the spectrum file (or of a "nest.dat" that replaces it). More than
// 50 frequencies, fewer than 2, more than 50 direction bins and an unreadable header or list stop
// the run naming the file.
void wave_spec_header();
// Hot-started first call of a coupled run: discards the records before the model time, one per
// steering interval [s] (none without an interval). False when the spectrum file ended while
// skipping.
bool wave_spec_skip(real steer_interval);

// Outcome of reading one record.
enum class WaveRecord { kRead, kEndAtStamp, kEndInEnergies };
// Reads the next record into the incident spectrum (pass 2 from the second spectrum file when it
// is open) and derives the bin widths and the significant height. `echo` writes the stamp line.
WaveRecord wave_read_record(bool echo);

// Significant height 4 sqrt(dtheta sum E df) of the incident spectrum over the working bins [m].
float wave_spc_height();
// Frequency bin widths from the working frequency list.
void wave_freq_widths();

}  // namespace tav
