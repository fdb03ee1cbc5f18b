// The wave model's outputs: the text files opened at set-up with their headers, the output step
// run after every pass of a spectrum (field preparation, field files, nest and station spectra,
// interpolated points) and the model data file appended after the last pass.
#pragma once

namespace tav {

// Set-up: the station files (after the options), the nest spectra file (after the station
// lists), the field files with their headers (once irs is final), the frequency header of the
// station spectra (after the spectrum-file header) and the nest headers with the nest archive
// files (after any skipping of spectra).
void wave_out_open_stations();
void wave_out_open_nest();
void wave_out_open_fields();
void wave_out_station_header();
void wave_out_nest_headers();

// Output step of one pass: prepares the output fields and writes the text outputs.
void wave_out_ascii();

// Appends the results of the spectrum to the model data file (after the last pass, ixmdf > 0).
void wave_out_xmdf();

}  // namespace tav
