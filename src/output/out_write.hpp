// Output driver of the flow run: once before the first step and after every step it writes
// whatever is due (Tecplot files, the global solution datasets, ASCII super files, observation
// cells, save points), and the test of whether an output group is due at the model time.
#pragma once

namespace tav {

// The driver. Writes nothing, allocates nothing and opens no file when nothing is due.
void out_write();

// Whether group g (1..13) is due now. Each listed time is due once: at the first step whose
// model time (double precision) comes within half a step of it; the next listed time is due only
// at a later step. Listed times that an earlier step already reached without writing them (several
// within one step) are passed over. When due, the model time in hours and seconds (not the
// accumulator timesec8) is set to the listed time, so the step is written under exactly that
// time; a second test at the same step answers the same. No allocation.
bool out_time_due(int g);

// The global solution datasets of every due group. progress: whether this driver call has
// already written its " WRITING GLOBAL OUTPUT - " line (set when this call writes it).
void out_global_write(bool& progress);

// The " WRITING GLOBAL OUTPUT - " line, once per driver call (progress records it).
void out_progress_line(bool& progress);

}  // namespace tav
