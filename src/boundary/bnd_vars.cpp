#include "boundary/bnd_vars.hpp"

namespace tav {
BndVars bnd;
}
