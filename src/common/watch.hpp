// Stop-watches for timing sections of the model: up to 50 named watches, each accumulating the
// processor time and the wall-clock time spent between its start and stop calls, and a table
// that reports them. The module owns the watch table and the count of named watches.
#pragma once
#include <string>
#include <string_view>

#include "base/array.hpp"

namespace tav {

struct WatchRec {
  bool active = false;       // set by the first start; cleared only by re-initialisation
  bool running = false;      // true between a start and the next stop
  std::string name;          // watch name, at most 30 characters, without trailing blanks
  double cpu_start = 0.0;    // processor time at the last start [s]
  double cpu_total = 0.0;    // accumulated processor time [s]
  double clock_start = 0.0;  // wall-clock seconds at the last start [s]
  double clock_total = 0.0;  // accumulated wall-clock time [s]
};

struct WatchVars {
  static constexpr int max_watches = 50;  // size of the table
  static constexpr int name_len = 30;     // length of a watch name
  Array1<WatchRec> table;                 // watches 1..max_watches, allocated by watch_init
  int count = 0;                          // named watches, 0..max_watches; 1..count are in use
  WatchRec blank;                         // template copied into every record by watch_init
};
extern WatchVars watch;

// Count 0 and a blank template (no name, flags off, times 0).
void watch_default();
// Allocates the table of 50 watches and copies the template into each.
void watch_init();
// Releases the table; count 0.
void watch_free();
// The number of the named watch, adding the name when it is new. The name is compared after
// cutting it to 30 characters and removing trailing blanks. A 51st name is a fatal error.
int watch_index(std::string_view name);
// Starts the named watch and returns its number. Starting a running watch gives a warning and
// changes nothing.
int watch_start(std::string_view name);
// Starts the watch of the given number (1..50) as watch_start does by name, without a name
// lookup: for the time loop, which does no string work.
void watch_start(int number);
// Stops watch `from` and starts watch `to` at one reading of the clocks, so that no time falls
// between them: consecutive phases of a computation. The checks of watch_stop and watch_start
// apply.
void watch_switch(int from, int to);
// Stops a watch given by name (added when new, and then an error since it never started) or by
// number, adding the processor and wall-clock time since its last start to its totals. A number
// outside 1..50, or a watch that was never started, is a fatal error; the call without a name or
// a number is one as well. Stopping a stopped watch adds the time since its last start again.
void watch_stop(std::string_view name);
void watch_stop(int number);
void watch_stop();
// Writes an empty line, the header and one line per named watch: name, clock and CPU totals.
void watch_print();
// Settings-summary line of the watches.
void watch_print_status();

}  // namespace tav
