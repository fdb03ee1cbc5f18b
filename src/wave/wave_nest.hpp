// Nested and multi-spectrum boundaries: records of several spectra along the seaward boundary
// (typically a parent model's, "nest.dat") merged into one incident spectrum, with an energy
// factor and a direction offset per boundary row interpolated from the spectra; the turn of the
// merged spectrum from the azimuth of the parent grid; the nest cycle number of "nest1.dat" and
// the records it skips.
#pragma once
#include <string>

#include "base/types.hpp"

namespace tav {

// Set-up: the nest cycle number from "nest1.dat" (0 without it); with "nest.dat" the file is
// rewritten with the next cycle. A "nest1.dat" that does not hold an integer stops the run.
void wave_nest_cycle_file();

// The record of this pass is read as a nested or multi-spectrum record: the spectrum file with
// ibnd set, or the second spectrum file in pass 2.
bool wave_nest_active();

// Start of a record of the spectrum file with ibnd set. In a spectrum cycle (`in_cycle`) it skips
// wave_nest_cycle records, and a "nest.dat" that ends here restarts once per run at its last
// complete record; the hot-start skipping passes records one by one. False when no record can
// be read (the run ends).
bool wave_nest_record_start(bool in_cycle);

// Reads the spectra 2..wave_nspc of the record (spectrum 1 is in the incident spectrum, its bins
// set), merges them, sets the record height and the per-row factors and shifts, and with ibnd
// >= 1 turns the merged spectrum from the parent grid's azimuth. A file that ends inside the
// record stops the run naming the file and its last line.
bool wave_nest_merge();

// Hot-start skipping of a record whose spectrum 1 has been read: discards its other spectra. A
// file that ends inside the record stops the run as in wave_nest_merge.
bool wave_nest_discard_rest();

// Energy factor and direction shift of every boundary row 1..nj from the wave_bspc lists of
// `nspc` spectra (the two end points are added here); `from_far_end` counts the rows from the far
// end of the boundary (pass 2).
void wave_nest_rows(int nspc, bool from_far_end);

// "the energies of spectrum k of record N" for the messages on unreadable values.
std::string wave_nest_label(int k);

}  // namespace tav
