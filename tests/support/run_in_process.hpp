// The whole program run inside the test process: the program's main routine on fresh modules in
// the case folder, its console captured, as a start of the built program would see it. Far
// cheaper than a process under the sanitizers where a test only looks at a set-up summary; the
// exit status, the lock file and the pause stay with the tests that start the program.
#pragma once
#include <string>

#include "support/testutil.hpp"

namespace tavtest {

// Runs the program's main routine with the blank-separated arguments in folder dir, the console
// input fed from `input`, and returns the exit status and the console text (the same as
// run_tav's for a run that writes only through the console). Every module is reset before and
// after the run; the working folder is restored.
RunResult run_in_process(const std::string& args, const std::string& dir, const std::string& input = "");

}  // namespace tavtest
