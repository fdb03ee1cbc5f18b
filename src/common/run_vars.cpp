/*
 * Defines the one shared run-control object that the header declares extern.
 */
#include "common/run_vars.hpp"

namespace tav {
RunVars run;
}
