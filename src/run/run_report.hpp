// The reports that frame a run on the console and in the log: the start block, the end block
// with the clock time, computational speed and CPU time, and the run-control summary that opens
// the settings summaries of the flow set-up.
#pragma once
#include <span>

namespace tav {

// Start block; sets the CPU and clock marks (run.run_cpu_start, run.run_clock_start,
// run.run_clock_last, run.timesec_last) that the progress lines and the end block measure from.
void run_print_start();
// End block: clock time, the speed (flow runs only) and the CPU time since run_print_start.
void run_print_end();
// After the end block, in the log only: the clock time of each phase of the time step that ran
// (whose watch was started), given by its watch number, and its share of the time of them all.
void run_print_phases(std::span<const int> watches);
// Run-control summary: card file and version, wave file, steering interval and coupling methods
// or the wave datasets, as the run mode asks.
void run_print();

}  // namespace tav
