// One reset of every module's process-wide data for the tests: each module is assigned a fresh
// instance and given its defaults, so that no test sees what an earlier one left behind
// (boundary strings, structures, wet flags, open logs). Every fixture calls reset_modules(), and
// every suite starts and ends with it (suite_reset.cpp). No test assigns a module by hand.
// A test (test_module_reset.cpp) holds the table to every module instance declared under src/.
#pragma once
#include <string_view>
#include <vector>

namespace tavtest {

// A module's instance name as its header declares it, and how a test resets it (null when the
// module is deliberately kept; `why` says why).
struct ModuleReset {
  std::string_view name;
  void (*reset)();
  std::string_view why;
};
const std::vector<ModuleReset>& module_resets();

// Resets every module in the table's order (defaults that read other modules come after them).
// The console and input capture of diag is kept, its log closed.
void reset_modules();

// Resets one module by its row of the table (a test that sets up the same module afresh twice,
// the others kept as the test has made them). A name without a reset is std::invalid_argument.
void reset_module(std::string_view name);

}  // namespace tavtest
