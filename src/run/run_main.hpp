// The program's entry: command line, log, banner and the choice between the wave-only frame and
// the flow run. main() only wraps it with the fatal-error pause and the exit status.
#pragma once
#include <string>
#include <vector>

namespace tav {

// Runs the whole program for the given arguments; returns the exit status of a normal end.
// A fatal error leaves as tav::FatalError after its message has been written.
int run_main(int argc, char** argv);

// Finds the control files from the arguments (those after the program name) or, with none, from
// console prompts; reads the steering cards of a card file; sets the run mode, the steering
// interval and coupling methods, and the default file names and log file. A missing or unknown
// control file or an unreadable argument or answer is reported on the console (the log does not
// exist yet) and ends the run with tav::FatalError.
void run_command_line(const std::vector<std::string>& args);

// The start-up banner, line by line.
std::vector<std::string> run_banner();

}  // namespace tav
