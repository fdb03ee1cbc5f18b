// Output driver of the flow run: once before the first step and after every step it writes
// whatever is due (Tecplot files, the global solution datasets, ASCII super files, observation
// cells, save points), and the test of whether an output group is due at the model time.
#pragma once

namespace tav {

// The driver. Writes nothing, allocates nothing and opens no file when nothing is due.
void out_write();

// Whether group g (1..13) is due now. Output times the model time has passed by more than a
// third of a step (implicit scheme) or half a step (other schemes) are skipped; when due, the
// model time in hours and seconds (not the accumulator timesec8) is set to the output time, so
// the step is written under exactly that time.
bool out_time_due(int g);

// The global solution datasets of every due group. progress: whether this driver call has
// already written its " WRITING GLOBAL OUTPUT - " line (set when this call writes it).
void out_global_write(bool& progress);

// The " WRITING GLOBAL OUTPUT - " line, once per driver call (progress records it).
void out_progress_line(bool& progress);

}  // namespace tav
