// Input spectra of the wave model: the headers of the spectrum file and of the second spectrum
// file at set-up, the skipping of spectra before the model time of a hot-started coupled run,
// and the reading of one spectrum record (stamp, wind, peak frequency, still-water level,
// energies) with its echo, bin widths and significant height.
#pragma once
#include <string>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// The iprp / iview conflicts and the header of the second spectrum file.
void wave_spec_views();
// The cycle of the second spectrum file in file-based steering ("wave1.dat"): its records of
// earlier cycles skipped, the file started again at its top once it has no record left.
void wave_spec2_cycle();
// Header and frequency list of the spectrum file (or of a "nest.dat" that replaces it). More than
// 50 frequencies, fewer than 2, more than 50 direction bins and an unreadable header or list stop
// the run naming the file.
void wave_spec_header();
// Hot-started first call of a coupled run: discards the records before the model time, one per
// steering interval [s] (none without an interval). False when the spectrum file ended while
// skipping.
bool wave_spec_skip(real steer_interval);

// Outcome of reading one record.
enum class WaveRecord { kRead, kEndAtStamp };
// Reads the next record into the incident spectrum (pass 2 from the second spectrum file when it
// is open) and derives the bin widths and the significant height. `echo` writes the stamp line.
WaveRecord wave_read_record(bool echo);

class CardFile;


// The stamp line of a nested or multi-spectrum record, one text line (its first 150 characters)
// of up to eight values. x and y come in holding the previous values of their entry and keep them
// when the line stops short; Hs is 0 when absent and a magnitude of 900 or more counts as 0.
struct WaveStamp {
  double d = 0;                       // index or date-time stamp
  real ws = 0, wd = 0, fp = 0, swl = 0;  // wind [m/s], wind direction [deg], peak [Hz], still-water level [m]
  real x = 0, y = 0, hs = 0;          // position [map units] and significant height [m]
  bool whole = false;                 // all eight values were decoded
};
// Reads and decodes the next stamp line; false at the end of the file.
bool wave_read_stamp_line(CardFile& f, WaveStamp& st);
// Reads the energies of one spectrum, for each input frequency the values of all input direction
// bins, into e(f, d). An unreadable value, or the end of the file before the last one (a record
// cut short), stops the run naming `what` (the spectrum and record), the file and the line.
void wave_read_energies(CardFile& f, View2<real> e, const std::string& what);

// Significant height 4 sqrt(dtheta sum E df) of the incident spectrum over the working bins [m].
float wave_spc_height();
// Frequency bin widths from the working frequency list.
void wave_freq_widths();

}  // namespace tav
