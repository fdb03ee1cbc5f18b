/*
 * Holds the one definition of the global run state object.
 */
#include "run/run_vars.hpp"

namespace tav {
RunVars run;
}
