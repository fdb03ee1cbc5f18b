// The program's entry: command line, log, banner and the choice between the wave-only frame and
// the flow run. main() only wraps it with the fatal-error pause and the exit status.
#pragma once

namespace tav {
// Runs the whole program for the given arguments; returns the exit status of a normal end.
int run_main(int argc, char** argv);
}  // namespace tav
