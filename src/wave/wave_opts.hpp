// The wave options file: 25 switches and coefficients in a fixed form (all values on the first
// line) or a free form (one value per line tagged "!name"), the stations and nest points, the
// override file "std.dat" of the working folder, the range checks and the options summary
// printed at the head of every spectrum.
#pragma once

namespace tav {

// Reads the options file held open in wave.work.opts_file from its first line, then "std.dat",
// then checks and resets the values. An empty file, a free-form value that is not a number, a
// short station list or more than 4000 stations or nest points stop the run naming the file.
void wave_read_options();

// Fixed form only: the station pairs, the nest point count and the nest pairs that follow the
// first line of the options file.
void wave_read_stations();

// The nine summary lines to the console; in a coupled run also to the log.
void wave_print_options();

// True when the options file was in the free form (its stations are read with the options).
bool wave_options_free_form();

}  // namespace tav
