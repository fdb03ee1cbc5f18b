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

// Sets the named settings (wave.settings.sw) from the option codes. Run after the options are
// read and after every reset of a code below.
void wave_name_options();

// A coupled run: the stresses always, the set-up only when irs is 2.
void wave_options_coupled();

// At the head of every spectrum cycle: a breaking law other than 2 or 4 runs as 2; a coupled
// run computes the stresses.
void wave_options_cycle(bool coupled);

// Code resets of the run, each followed by the naming: the reason is at the caller.
void wave_options_no_views();              // iview 0
void wave_options_prop_standard();         // iprp 0
void wave_options_friction_by_depth();     // ibf 1 becomes 3
void wave_options_currents_reopen();       // icur 3
void wave_options_wind(bool off);          // iwnd 1 or 0
void wave_options_no_mud();                // imud 1
void wave_options_setup();                 // irs 2
void wave_options_partitions(bool total_only);  // iwet -2 or -3
void wave_options_text_fields();           // ixmdf 0
void wave_options_break_explicit();        // iwvbk 2
void wave_options_reflection_coefs();      // ark, arkr 0 when off; iark/iarkr 2 without a field file become 1
void wave_options_fref_constant();         // iark 1
void wave_options_bref_constant();         // iarkr 1

// Fixed form only: the station pairs, the nest point count and the nest pairs that follow the
// first line of the options file.
void wave_read_stations();

// The nine summary lines to the console; in a coupled run also to the log.
void wave_print_options();

// True when the options file was in the free form (its stations are read with the options).
bool wave_options_free_form();

}  // namespace tav
