// The wave model's outputs: the text files opened at set-up with their headers, the output step
// run after every pass of a spectrum (field preparation, field files, nest and station spectra,
// interpolated points) and the model data file appended after the last pass, with the writers of
// its "Dataset" group that the roller output of a coupled run shares.
#pragma once
#include <span>
#include <string>

#include "datafile/datafile.hpp"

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

// What a writer of the model data file does when the file, the "Dataset" group or a dataset
// cannot be made: the wave model's own output writes its console line, waits for a line and goes
// on without it; the roller output writes the line and stops the run (main's prompt and exit).
enum class WaveOutFail { pause, stop };

// How the datasets of one writer are stamped: the location codes of a vector's two components,
// and the reference time [Julian day] written when a dataset is made and/or before every step.
struct WaveOutRule {
  WaveOutFail fail = WaveOutFail::pause;
  int vector_loc_i = 0, vector_loc_j = 0;
  bool reftime_at_create = false;
  bool reftime_each_step = false;
  double reftime = 0.0;
};

// Opens the model data file `file` for writing, creating it when it cannot be opened ("BINARY
// FILE CREATED: "), and its group "Dataset", created when missing. False (after the console line
// and the pause) when either cannot be made; with WaveOutFail::stop that stops the run instead.
bool wave_out_open_group(const std::string& file, WaveOutFail fail, DataFile& f, xid& group);
// Closes the group and the file opened by wave_out_open_group.
void wave_out_close_group(DataFile& f, xid group);
// Appends one step at `time` [h] of `points` values (pairs for a vector) to the dataset `name` of
// the group, creating it ("CREATED DATASET - ", units "none", time units "Hours") when missing.
void wave_out_append(xid group, const std::string& file, const WaveOutRule& rule, const std::string& name, bool vector,
                     double time, int points, std::span<const float> values);

}  // namespace tav
