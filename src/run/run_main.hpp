// The program's entry: command line, log, banner and the choice between the wave-only frame and
// the flow run. main() only wraps it with the fatal-error pause and the exit status.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace tav {

// Runs the whole program for the given arguments; returns the exit status of a normal end.
// A fatal error leaves as tav::FatalError after its message has been written.
int run_main(int argc, char** argv);

// Runs body and turns every way it can fail into the program's fatal-error end: a FatalError has
// already been reported; any other exception (an allocation failure, a library error) is reported
// now as "ERROR: " with its message on the console and in the log. Either way the user is asked
// to press a key (never waiting at the end of input) and the result is exit status 1.
int run_protected(const std::function<int()>& body);

// Finds the control files from the arguments (those after the program name) or, with none, from
// console prompts; reads the steering cards of a card file; sets the run mode, the steering
// interval and coupling methods, and the default file names and log file. A missing or unknown
// control file or an unreadable argument or answer is reported on the console (the log does not
// exist yet) and ends the run with tav::FatalError.
void run_command_line(const std::vector<std::string>& args);

// The start-up banner, line by line.
std::vector<std::string> run_banner();

// The program's version as the banner gives it ("4.10.51"), from the version record of `run`.
std::string run_version();

// The usage lines that "--help" prints: how to start each kind of run.
std::vector<std::string> run_usage();

}  // namespace tav
